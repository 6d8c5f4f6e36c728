#pragma once
// The one-time set-up of a PostgreSQL server for the register, done with an administrator's
// connection: the alias with every table of the catalogue, the indexes the rules number by,
// the number holds, and the group roles that give employees their rights. Employees'
// programs then create nothing.

#include <QString>
#include <memory>

namespace orvika::core::storage {
class Database;
class ServerAdmin;
} // namespace orvika::core::storage

namespace orvika::core::database {

void InitServerAlias(storage::ServerAdmin& admin, const QString& alias);

// The connection string for `user` on the server named "name@host[:port]". An empty
// password leaves it to libpq's PGPASSWORD and password file.
QString ServerUserConnInfo(const QString& server, const QString& user, const QString& password);

// How a login role's rights read ("les/skriv", "bare lesing"), and the line that says one was
// added, in the command-line tool and the users window alike.
QString ServerUserRights(bool readOnly);
QString ServerUserAddedText(const QString& loginName, const QString& alias, bool readOnly);

// An administrator's connection to the server named "name@host[:port]", with the TLS mode and
// root certificate of the settings, as `orvika-cli server` and the login window's users
// window make it. An empty password leaves it to libpq's PGPASSWORD and password file; when
// the server still asks for one this throws Error with Reason::PasswordNeeded.
std::unique_ptr<storage::ServerAdmin>
ConnectServerAdmin(const QString& server, const QString& admin, const QString& password);
// An employee's session on the server's database, made the same way (`orvika-cli migrate`
// and the login window's move of the database).
std::unique_ptr<storage::Database> ConnectServerUser(const QString& server, const QString& user,
                                                     const QString& password);

} // namespace orvika::core::database
