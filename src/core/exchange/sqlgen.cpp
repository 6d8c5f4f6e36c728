/*
 * Turns a table's definition and rows into MySQL text and hands it line by line to a sink, which
 * may fill a string list or write to a device. The create part maps each field to a column and
 * adds a generated key; the insert part walks the records and lets SqlValue write each value.
 * Column types and value forms are chosen in two separate switches that have to agree. A statement
 * spans several lines, so a single line cannot be run alone.
 */
#include "sqlgen.h"

#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "storage/error.h"
#include "storage/field.h"
#include "storage/table.h"

#include <QDateTime>

namespace orvika::core::exchange {

using database::ControlsOff;

namespace st = orvika::core::storage;
using st::FieldType;

namespace {
// Ties the busy state to a scope, so it is also taken back when an exception leaves the list forms
// below.
class Busy {
public:
    Busy() { foundation::ui().setBusy(true); }
    ~Busy() { foundation::ui().setBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

} // namespace

QString SqlIdentifier(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// O'Brien becomes 'O''Brien' and C:\temp becomes 'C:\\temp'. The backslash forms need a server
// that does not run in NO_BACKSLASH_ESCAPES mode. Since CR and LF are written as escapes, a text
// with line breaks still takes one line in the sink.
QString SqlString(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\'':
            out += QStringLiteral("''");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case 0:
            out += QStringLiteral("\\0");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case 26:
            out += QStringLiteral("\\Z");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

// A text field of size 40 gives VARCHAR(40); a size of 0 or less gives 255. Booleans get CHAR(1)
// because SqlValue writes them as 1 or 0. Picture fields keep their column, although their rows
// hold NULL.
QString SqlColumnType(const st::FieldDef& field) {
    switch (field.type) {
    case FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(field.size > 0 ? field.size : 255);
    case FieldType::Smallint:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QStringLiteral("INT");
    case FieldType::Boolean:
        return QStringLiteral("CHAR(1)");
    // A single-precision FLOAT keeps about seven digits: amounts would not come back to
    // their four decimals.
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("DOUBLE");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Memo:
        return QStringLiteral("BLOB");
    case FieldType::Graphic:
    case FieldType::Blob:
        return QStringLiteral("LONGBLOB");
    }
    return QStringLiteral("BLOB");
}

QString SqlKeyColumn(const st::TableDef& def) {
    return def.field(QStringLiteral("id")) ? QStringLiteral("sql_id") : QStringLiteral("id");
}

// Text fields are handled before the null test, so a null text becomes an empty string while other
// types give NULL. An invalid date or time also gives NULL, and fractions of a second are dropped.
QString SqlValue(const st::FieldDef& field, const QVariant& value) {
    const QString null = QStringLiteral("NULL");
    if (field.type == FieldType::String)
        return SqlString(value.isNull() ? QString() : value.toString());
    if (value.isNull() || !value.isValid())
        return null;
    switch (field.type) {
    case FieldType::String:
        break;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Float:
    case FieldType::Currency:
        return foundation::NumberText(value.toDouble(), 100, 4);
    // The variant may hold a full date and time; just the date part is used then, as the time part
    // is for a Time field.
    case FieldType::Date: {
        const QDate d =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? SqlString(d.toString(QStringLiteral("yyyy-MM-dd"))) : null;
    }
    case FieldType::Time: {
        const QTime t =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        return t.isValid() ? SqlString(t.toString(QStringLiteral("HH:mm:ss"))) : null;
    }
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? SqlString(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : null;
    }
    case FieldType::Memo:
        return SqlString(value.typeId() == QMetaType::QByteArray
                             ? QString::fromUtf8(value.toByteArray())
                             : value.toString());
    case FieldType::Graphic:
    case FieldType::Blob:
        return null;
    }
    return null;
}

// The script drops an existing table of that name with its rows. The generated key comes first and
// the PRIMARY KEY line last, so every column line can end with a comma, even when the table has no
// fields.
void SqlCreateStatements(const SqlLineSink& sink, const st::TableDef& def, const QString& name) {
    const QString table = SqlIdentifier(name);
    const QString key = SqlIdentifier(SqlKeyColumn(def));
    sink(QStringLiteral("DROP TABLE IF EXISTS ") + table + QLatin1Char(';'));
    sink(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" ( ") + key +
         QStringLiteral(" INT NOT NULL AUTO_INCREMENT, "));
    for (const st::FieldDef& f : def.fields)
        sink(SqlIdentifier(f.name) + QLatin1Char(' ') + SqlColumnType(f) +
             QStringLiteral(" default NULL,"));
    sink(QStringLiteral("PRIMARY KEY (") + key + QLatin1Char(')'));
    sink(QStringLiteral(" ) DEFAULT CHARSET=utf8mb4;"));
}

// The generated key is not in the column list, so the server numbers the rows itself. Names and
// values are both taken in the order of the definition, and every field adds exactly one value,
// which keeps the two lists equally long.
bool SqlInsertStatements(const SqlLineSink& sink, st::Table& table, const QString& name) {
    ControlsOff off(table);
    if (!database::FirstRecord(table))
        return false;
    const auto& fields = table.definition().fields;
    QString columns;
    for (const st::FieldDef& f : fields)
        columns += QLatin1Char(',') + SqlIdentifier(f.name);
    // Each name was added with a comma in front; the first comma goes. The values below are built
    // the same way.
    columns.remove(0, 1);
    const QString head = QStringLiteral("INSERT INTO ") + SqlIdentifier(name) + QLatin1Char('(') +
                         columns + QLatin1Char(')');
    for (; !table.eof(); table.next()) {
        QString values;
        for (int i = 0; i < int(fields.size()); ++i) {
            const st::FieldDef& f = fields[size_t(i)];
            QString v = QStringLiteral("NULL"); // pictures stay out of the statements
            try {
                if (f.type != FieldType::Graphic && f.type != FieldType::Blob)
                    v = SqlValue(f, table.field(i).value());
            } catch (const st::Error&) {
                v = QStringLiteral("NULL"); // the column count must hold
            }
            values += QLatin1Char(',') + v;
        }
        values.remove(0, 1);
        sink(head);
        sink(QStringLiteral("values(") + values + QStringLiteral(");"));
    }
    return true;
}

void SqlCreateStatements(QStringList& lines, st::Table& table, const QString& name) {
    Busy busy;
    SqlCreateStatements([&lines](const QString& l) { lines << l; }, table.definition(), name);
}

// The result of the walk is not passed on: if the table cannot be moved to its start, no lines are
// added.
void SqlInsertStatements(QStringList& lines, st::Table& table, const QString& name) {
    Busy busy;
    SqlInsertStatements([&lines](const QString& l) { lines << l; }, table, name);
}

// The sink keeps references to the device and the flag, so both must outlive it. The flag is only
// ever set to true; the caller clears it beforehand, and one check after the last line covers all
// of them. It may be null.
SqlLineSink SqlDeviceSink(QIODevice& out, bool* failed) {
    return [&out, failed](const QString& line) {
        const QByteArray bytes = line.toUtf8() + "\r\n";
        if (out.write(bytes) != bytes.size() && failed)
            *failed = true;
    };
}

} // namespace orvika::core::exchange
