#pragma once

#include <QWidget>

class QDateEdit;

namespace parlowen {

class Station;

// "Delete Call Data": every call row of the days before the picked day is deleted after "Do you want to
// Delete "; the picked day itself is kept, so the display keeps today's calls.
class frmcallDelete final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmcallDelete)

public:
    explicit frmcallDelete(Station& station, QWidget* parent = nullptr);
    ~frmcallDelete() override;

    void deleteCalls();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Station& m_station;
    QDateEdit* m_day;
};

} // namespace parlowen
