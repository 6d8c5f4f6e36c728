#pragma once
// orvika-cli server ...: an administrator's set-up of a PostgreSQL server for the register.

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

namespace orvika::core::storage {
class Database;
}

namespace orvika::cli {

int ServerCommand(const QStringList& args);

// A session on the server "name@host[:port]" as `role`: libpq's PGPASSWORD or password file
// first, a hidden prompt on the terminal when the server still asks. Throws storage::Error.
std::unique_ptr<core::storage::Database> ConnectServerRole(const QString& server,
                                                           const QString& role);
extern const char* const kServerUsage;

// `run` between the program's start-up and its finish; a storage error it throws is told on
// `err` (message and detail) and gives exit code 1.
int RunInEnvironment(QTextStream& err, const std::function<int(QTextStream& out)>& run);

} // namespace orvika::cli
