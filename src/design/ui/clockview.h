#pragma once

#include <QTime>
#include <QWidget>

#include <functional>
#include <memory>

class QMovie;
class QSvgRenderer;

namespace parlowen {

// Shows a clock file of files/clock in its box: an SVG face with its hands ("hour", "minute", "second")
// turned to the time, an animated GIF playing, or a still picture. The time comes from a function, so the
// display can follow its own clock and tests can fix it; the hands move once a second.
class ClockView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClockView)

public:
    explicit ClockView(QWidget* parent = nullptr);
    ~ClockView() override;

    // Loads the file; false (and an empty view) when it cannot be shown.
    bool setFile(const QString& path);
    QString file() const { return m_file; }
    void setTimeSource(std::function<QTime()> now) { m_now = std::move(now); }
    // Whether the loaded file is an analogue face with hands the view turns.
    bool hasHands() const { return m_hands; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clear();

    QString m_file;
    std::unique_ptr<QSvgRenderer> m_svg;
    std::unique_ptr<QMovie> m_movie;
    QImage m_still;
    bool m_hands = false;
    std::function<QTime()> m_now;
};

} // namespace parlowen
