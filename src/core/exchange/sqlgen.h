#pragma once
// MySQL statements that recreate a table and its rows: identifiers quoted, every value
// escaped for the MySQL/MariaDB string syntax, every statement ended with ";".

#include "storage/schema.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::exchange {

using SqlLineSink = std::function<void(const QString& line)>;

QString SqlIdentifier(const QString& name); // `name`, inner backticks doubled
QString SqlString(const QString& text);     // 'text' with \ ' NUL CR LF Ctrl-Z escaped
QString SqlColumnType(const storage::FieldDef& field);
// The generated key column: "id", unless the table has a field of that name.
QString SqlKeyColumn(const storage::TableDef& def);
// A value as it stands in an INSERT; NULL for a null value and for pictures.
QString SqlValue(const storage::FieldDef& field, const QVariant& value);

void SqlCreateStatements(const SqlLineSink& sink, const storage::TableDef& def,
                         const QString& name);
// Walks the table from its first record with its display updates off; false when the
// table could not be moved to its start (reported by the table operations).
bool SqlInsertStatements(const SqlLineSink& sink, storage::Table& table, const QString& name);

// The list forms the table information window shows.
void SqlCreateStatements(QStringList& lines, storage::Table& table, const QString& name);
void SqlInsertStatements(QStringList& lines, storage::Table& table, const QString& name);

// A sink that writes each line in UTF-8 with CR LF to `out`; `failed` turns true when the
// device took less than a line.
SqlLineSink SqlDeviceSink(QIODevice& out, bool* failed);

} // namespace orvika::core::exchange
