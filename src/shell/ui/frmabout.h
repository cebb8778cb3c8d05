#pragma once

#include <QDialog>

namespace parlowen {

class Station;

// "About Parlowen": the product picture, name and version.
class frmAbout final : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(Station& station, QWidget* parent = nullptr);
};

} // namespace parlowen
