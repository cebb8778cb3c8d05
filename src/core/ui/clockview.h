#pragma once

#include <QImage>
#include <QTime>
#include <QWidget>

#include <functional>
#include <memory>

class QMovie;
class QSvgRenderer;

namespace parlowen {

// Shows a clock file of files/clock in its box, for the theme editor's preview and for the display's time
// zone. An SVG whose elements "hour" and "minute" (and optionally "second") exist is a face with its own
// hands: the rest of the file is the dial and the hands, drawn at 12 o'clock, are turned about the centre
// of the view box. An SVG without them is taken as the dial and plain hands are drawn over it. An animated
// GIF plays; any other picture is shown still. The time comes from a function, so the display can follow
// its own clock and tests can fix it; the hands are repainted when the shown second changes.
class ClockView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClockView)

public:
    explicit ClockView(QWidget* parent = nullptr);
    ~ClockView() override;

    // Loads the file; false (and an empty view) when it cannot be shown.
    bool setFile(const QString& path);
    QString file() const { return m_file; }
    // Where the time comes from; the wall clock unless set.
    void setTimeSource(std::function<QTime()> now);
    // Repaints the hands when the time source has moved on to another second (also done once a second).
    void refresh();
    // Whether the loaded file is an SVG face with hands of its own that the view turns.
    bool hasHands() const { return m_hands; }
    // Whether the loaded file is an SVG dial without hands, so the view draws the hands itself.
    bool drawsOwnHands() const { return m_svg && !m_hands; }
    // Whether a GIF or still picture fills the whole box (the display's zone) instead of keeping its shape.
    void setStretched(bool stretched);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clear();
    void paintPicture(QPainter& p, const QImage& image) const;

    QString m_file;
    std::unique_ptr<QSvgRenderer> m_svg;  // the file as it is: its hands are drawn from it
    std::unique_ptr<QSvgRenderer> m_dial; // the file with its hands left out
    std::unique_ptr<QMovie> m_movie;
    QImage m_still;
    bool m_hands = false;
    bool m_stretched = false;
    QTime m_shown;
    std::function<QTime()> m_now;
};

} // namespace parlowen
