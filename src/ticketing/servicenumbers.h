#pragma once

#include "core/grid.h"
#include "core/result.h"
#include "core/saveoutcome.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlowen {

class Database;

// One service day start number as its edit screen shows it.
struct ServiceNumber {
    QString service; // the service's name
    QDate date;
    QString number; // the "Start No" box's text
    bool active = true;
};

// The per-date start numbers of the services (tblServiceNo): the list of one date, loading, the checks and
// saving of the edit screen. Token numbering does not read these records; the back office keeps them.
class ServiceNumbers final {
    Q_DISABLE_COPY_MOVE(ServiceNumbers)

public:
    explicit ServiceNumbers(const Database& db)
        : m_db(db) {}

    // The list's grid: key, "SN", "Service Name", "Date", "Start", "Active", and an empty last column.
    static Grid layout();
    // The records of the day, in the order returned.
    Status addRows(Grid& grid, const QDate& day) const;
    // The names of the active services (addServ), in the order returned.
    Result<QStringList> addServ() const;
    // The record of the key (getData); empty when there is none.
    Result<std::optional<ServiceNumber>> getData(qint64 key) const;
    // Checks and inserts (key 0; refused when the service already has a record for the date) or updates the
    // record of the key (no duplicate check, as a correction may move a record onto any date).
    SaveOutcome save(qint64 key, const ServiceNumber& entry) const;

    // The "Start No" box's text as saved: a text that is not a whole number becomes "0".
    static QString startNumberText(const QString& typed);
    static QString selectService();
    static QString sameDateEntry();

private:
    const Database& m_db;
};

} // namespace parlowen
