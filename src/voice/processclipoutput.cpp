#include "voice/processclipoutput.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace parlowen {

ProcessClipOutput::ProcessClipOutput() = default;

ProcessClipOutput::~ProcessClipOutput() {
    stop();
}

std::unique_ptr<ClipOutput> ProcessClipOutput::detect() {
    if (QStandardPaths::findExecutable(QStringLiteral("aplay")).isEmpty())
        return nullptr;
    // Without a sound card there is nothing to hear.
    const QStringList cards = QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*p")}, QDir::System);
    if (cards.isEmpty())
        return nullptr;
    return std::make_unique<ProcessClipOutput>();
}

bool ProcessClipOutput::start(const QString& file) {
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->start(QStringLiteral("aplay"), {QStringLiteral("-q"), file});
    return m_process->waitForStarted(2000);
}

void ProcessClipOutput::stop() {
    if (!m_process)
        return;
    // The player has had the clip's whole length; what it still holds is cut.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(500)) {
            m_process->kill();
            m_process->waitForFinished(500);
        }
    }
    m_process.reset();
}

} // namespace parlowen
