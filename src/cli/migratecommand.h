#pragma once
// orvika-cli migrate: the register from the embedded database to a PostgreSQL server set up
// with `server init`, or back.

#include <QStringList>

namespace orvika::cli {

int MigrateCommand(const QStringList& args);
extern const char* const kMigrateUsage;

} // namespace orvika::cli
