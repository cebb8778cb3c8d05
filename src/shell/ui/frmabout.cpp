/*
 * Builds the About dialog from three parts. A label shows logo.jpg from the station's home folder,
 * scaled to fit 360 by 200 with its aspect ratio kept. Below it are the product name with the
 * PARLOWEN_VERSION build macro, and an OK button that accepts the dialog.
 */
#include "shell/ui/frmabout.h"

#include "core/station.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace parlowen {

frmAbout::frmAbout(Station& station, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Parlowen"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAlignment(Qt::AlignCenter);
    const QPixmap logo(station.homeFile(QStringLiteral("logo.jpg")));
    // A missing or unreadable logo leaves the picture label empty instead of failing.
    if (!logo.isNull())
        picture->setPixmap(logo.scaled(360, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* name = new QLabel(QStringLiteral("Parlowen ") + QStringLiteral(PARLOWEN_VERSION), this);
    name->setObjectName(QStringLiteral("lblVersion"));
    name->setAlignment(Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(name);
    layout->addWidget(buttons);
}

} // namespace parlowen
