#pragma once
// Looking after an embedded database file from outside a session: its integrity check and a
// consistent copy made while the program may be writing to it.

#include <QString>
#include <QStringList>

namespace orvika::core::storage {

// The problems SQLite's integrity check finds in `file` (empty when the file is sound).
// Throws Error when the file cannot be opened.
QStringList checkDatabaseFile(const QString& file);

// Copies `source` into `target` through SQLite's online backup, page by page, so that other
// connections may go on writing; `target` is replaced only when the copy is complete.
// Throws Error on failure.
void backupDatabaseFile(const QString& source, const QString& target);

} // namespace orvika::core::storage
