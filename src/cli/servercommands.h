#pragma once
// orvika-cli server ...: an administrator's set-up of a PostgreSQL server for the register.

#include <QStringList>

namespace orvika::cli {

int ServerCommand(const QStringList& args);
extern const char* const kServerUsage;

} // namespace orvika::cli
