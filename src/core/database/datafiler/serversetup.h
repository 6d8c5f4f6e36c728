#pragma once
// The one-time set-up of a PostgreSQL server for the register, done with an administrator's
// connection: the alias with every table of the catalogue, the indexes the rules number by,
// the number holds, and the group roles that give employees their rights. Employees'
// programs then create nothing.

#include <QString>

namespace orvika::core::storage {
class ServerAdmin;
}

namespace orvika::core::database {

void InitServerAlias(storage::ServerAdmin& admin, const QString& alias);

// The connection string for `user` on the server named "name@host[:port]". An empty
// password leaves it to libpq's PGPASSWORD and password file.
QString ServerUserConnInfo(const QString& server, const QString& user, const QString& password);

} // namespace orvika::core::database
