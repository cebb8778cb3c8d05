#pragma once

#include "core/result.h"

#include <QStringList>

namespace parlowen {

class Database;

// The services the call console offers in "Select Service".
namespace consoleservices {

// The names of the active services.
Result<QStringList> activeServices(const Database& db);
// getDetails: whether the service of that name has any ticket at all (of any day); the console's call
// buttons are usable only then.
Result<bool> hasTickets(const Database& db, const QString& serviceName);

} // namespace consoleservices

} // namespace parlowen
