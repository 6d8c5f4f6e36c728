#pragma once
// Moves an alias' tables from one database to another (the embedded files to a PostgreSQL
// server, or back): every row with its hidden row key and version, and the number holds.
// Everything is written in one transaction on the target, which commits only after each
// table's row count and checksum, read back from the target, equal the source's: a copy cut
// short leaves the target as it was. The source is only read.

#include "schema.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace orvika::core::storage {

class Database;

struct TableCopyCheck {
    QString table;
    qint64 sourceRows = 0;
    qint64 targetRows = 0;
    // SHA-256 over the values in row-key order, each normalised by its field's type (a
    // boolean, number or date compares as a value, not as a backend stores it).
    QByteArray sourceSum;
    QByteArray targetSum;
    bool ok() const { return sourceRows == targetRows && sourceSum == targetSum; }
};

struct TableCopyOptions {
    // Replace what the target's tables hold; without it a target with rows is refused.
    bool replace = false;
    // Told before each table and every few thousand rows; false stops the copy (nothing is
    // kept at the target).
    std::function<bool(const QString& table, qint64 rowsDone, qint64 rowsTotal)> progress;
    // Told the same way while each table is read back from the target for the check.
    std::function<bool(const QString& table, qint64 rowsDone, qint64 rowsTotal)> checking;
};

// The tables of `tables` that the source's alias has, and the number holds. Returns the check
// of every table copied; throws Error (nothing changed at the target) when the target's alias
// or a table is missing, holds rows without `replace`, a check fails, or progress says stop.
std::vector<TableCopyCheck> copyAliasTables(Database& source, Database& target,
                                            const QString& alias,
                                            const std::vector<TableDef>& tables,
                                            const TableCopyOptions& options = {});

// Rows in the alias' tables of this list (and holds) at `db`: what a copy would replace.
qint64 rowsInAliasTables(Database& db, const QString& alias, const std::vector<TableDef>& tables);

// The normalised checksum of one table as `copyAliasTables` computes it (tests, diagnostics).
TableCopyCheck checksumTable(Database& db, const QString& alias, const TableDef& def);

} // namespace orvika::core::storage
