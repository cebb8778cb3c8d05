#pragma once

#include "voice/clipplayer.h"

#include <memory>

class QProcess;

namespace parlowen {

// Clips sounded by the ALSA player `aplay`, for the command-line tool, which links no multimedia library.
class ProcessClipOutput final : public ClipOutput {
    Q_DISABLE_COPY_MOVE(ProcessClipOutput)

public:
    ProcessClipOutput();
    ~ProcessClipOutput() override;

    // An output when the machine has the player and a sound card, else null.
    static std::unique_ptr<ClipOutput> detect();

    bool start(const QString& file) override;
    void stop() override;

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace parlowen
