#pragma once
// Moving the register from one PC to a shared server, or back: every catalogue table of every
// alias the settings name, with the number holds, into a PostgreSQL database set up with
// `orvika-cli server init` (or into the embedded files), checked table by table before it is
// kept; then, when asked, the settings point at the new place.

#include "storage/tablecopy.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace orvika::core::storage {
class Database;
}

namespace orvika::core::database {

// The aliases the settings groups name, the default one and the fixed "Vindral", each once.
QStringList RegisterAliases();

struct MigrationReport {
    QStringList aliases; // those the source had and that were copied
    std::vector<storage::TableCopyCheck> tables;
};

// Copies the aliases (those the source has) from `source` to `target`; an embedded target
// gets a missing alias made first. Refuses before copying anything when the target holds rows
// and `replace` is false. Each alias is one transaction: it is either there whole or not.
// `progress` (the copy) and `checking` (the read-back) may stop the move (false). Throws
// storage::Error.
using MigrationProgress = std::function<bool(const QString& table, qint64 done, qint64 total)>;
MigrationReport MigrateRegister(storage::Database& source, storage::Database& target,
                                const QStringList& aliases, bool replace,
                                const MigrationProgress& progress = {},
                                const MigrationProgress& checking = {});

// Points the main and the per-user settings file at the server `server` ("TCP/IP"), or with
// an empty `server` at the embedded database ("Single User"); every settings group names its
// alias explicitly afterwards.
void SwitchConnectionSettings(const QString& server);

} // namespace orvika::core::database
