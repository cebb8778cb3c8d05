#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>
#include <optional>

namespace parlowen {

// A colour field: a button showing its colour inside its frame. A click asks the colour chooser; a cancelled choice
// keeps the colour. The value is the stored form 0x00BBGGRR.
class ColourSwatch final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColourSwatch)

public:
    using Chooser = std::function<std::optional<QColor>(const QColor& current, QWidget* parent)>;

    explicit ColourSwatch(QWidget* parent = nullptr);

    qint64 stored() const;
    void setStored(qint64 value);
    QColor colour() const { return m_colour; }
    // Replaces the platform's colour chooser (tests answer it themselves).
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();

    QColor m_colour;
    Chooser m_chooser;
};

} // namespace parlowen
