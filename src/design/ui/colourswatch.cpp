#include "design/ui/colourswatch.h"

#include "core/grid.h"

#include <QColorDialog>
#include <QPainter>

namespace parlowen {

ColourSwatch::ColourSwatch(QWidget* parent)
    : QPushButton(parent) {
    setMinimumSize(48, 24);
    setFlat(false);
    connect(this, &QPushButton::clicked, this, &ColourSwatch::choose);
    setStored(0);
}

qint64 ColourSwatch::stored() const {
    return colorToStored(m_colour);
}

void ColourSwatch::setStored(qint64 value) {
    m_colour = colorFromStored(value);
    setToolTip(m_colour.name());
    update();
}

void ColourSwatch::paintEvent(QPaintEvent* event) {
    // The colour is painted inside the button's own frame rather than set by a style sheet: a style sheet
    // would reach every widget the swatch parents, the colour chooser's buttons among them.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect inside = rect().adjusted(4, 4, -5, -5);
    painter.fillRect(inside, m_colour);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(inside);
}

void ColourSwatch::choose() {
    std::optional<QColor> chosen;
    if (m_chooser) {
        chosen = m_chooser(m_colour, this);
    } else {
        const QColor c = QColorDialog::getColor(m_colour, this);
        if (c.isValid())
            chosen = c;
    }
    if (chosen && chosen->isValid())
        setStored(colorToStored(*chosen));
}

} // namespace parlowen
