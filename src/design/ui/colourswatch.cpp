#include "design/ui/colourswatch.h"

#include "core/grid.h"

#include <QColorDialog>

namespace parlowen {

ColourSwatch::ColourSwatch(QWidget* parent)
    : QPushButton(parent) {
    setMinimumSize(48, 24);
    setFlat(false);
    setAutoFillBackground(true);
    connect(this, &QPushButton::clicked, this, &ColourSwatch::choose);
    setStored(0);
}

qint64 ColourSwatch::stored() const {
    return colorToStored(m_colour);
}

void ColourSwatch::setStored(qint64 value) {
    m_colour = colorFromStored(value);
    setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }").arg(m_colour.name()));
    setToolTip(m_colour.name());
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
