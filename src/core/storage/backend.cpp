#include "backend.h"

#include "error.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <array>
#include <cstdio>

namespace orvika::core::storage {

namespace {

// One text form for moments on both backends: it sorts as text in SQLite and PostgreSQL
// reads it as a timestamp.
QString dateTimeText(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (!d.isValid() || d.year() < 0 || d.year() > 9999)
        return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The same text written directly: formatting through the locale costs more than the
    // query that binds it.
    char buf[32];
    const int n =
        t.msec() ? std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(),
                                 d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec())
                 : std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(),
                                 d.month(), d.day(), t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buf, n);
}

QDateTime convertDateTime(QString s) {
    s.replace(QLatin1Char(' '), QLatin1Char('T'));
    if (s.size() == 10)
        return QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    return dt;
}

// A local moment costs a time-zone lookup (with the C library, a look at the zone file)
// each time one is made, and lists read the same dates over and over: rows in date order
// run through one day after another. The moments read last are kept, per thread.
QDateTime parseDateTime(const QString& s) {
    struct Kept {
        QString text;
        QDateTime value;
    };
    constexpr size_t kSlots = 64;
    thread_local std::array<Kept, kSlots> kept;
    Kept& k = kept[qHash(s) % kSlots];
    if (k.text != s || k.text.isNull()) {
        k.value = convertDateTime(s);
        k.text = s;
    }
    return k.value;
}

} // namespace

QString quoteIdent(const QString& name) {
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void Statement::bindValue(int index, const QVariant& v, FieldType t) {
    if (!v.isValid() || v.isNull()) {
        bindNull(index);
        return;
    }
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        bindText(index, v.toString());
        break;
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
        bindInt(index, v.toLongLong());
        break;
    case FieldType::Float:
    case FieldType::Currency:
        bindDouble(index, v.toDouble());
        break;
    case FieldType::Boolean:
        bindBool(index, v.toBool());
        break;
    case FieldType::Date:
        bindText(index, v.toDate().toString(Qt::ISODate));
        break;
    case FieldType::Time:
        bindText(index, v.toTime().toString(QStringLiteral("HH:mm:ss")));
        break;
    case FieldType::DateTime:
        bindText(index, dateTimeText(v.toDateTime()));
        break;
    case FieldType::Graphic:
    case FieldType::Blob:
        bindBlob(index, v.toByteArray());
        break;
    }
}

QVariant Statement::columnValue(int col, FieldType t) const {
    if (isNull(col))
        return {};
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return columnText(col);
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
        return columnInt(col);
    case FieldType::Float:
    case FieldType::Currency:
        return columnDouble(col);
    case FieldType::Boolean:
        return columnBool(col);
    case FieldType::Date:
        return QDate::fromString(columnText(col).left(10), Qt::ISODate);
    case FieldType::Time:
        return QTime::fromString(columnText(col).left(8), QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return parseDateTime(columnText(col));
    case FieldType::Graphic:
    case FieldType::Blob:
        return columnBlob(col);
    }
    return {};
}

std::unique_ptr<TableLock> Backend::openTable(const QString& alias, const QString& table,
                                              bool exclusive, Statement*) {
    if (alias.isEmpty() || !aliasExists(alias))
        throw Error(code::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), alias);
    if (!tableExists(alias, table))
        throw Error(code::TableCannotOpen, QStringLiteral("Kan ikke åpne tabell"),
                    table + QStringLiteral(" (Alias:") + alias + QLatin1Char(')'));
    return lockTable(alias, table, exclusive);
}

Statement& Backend::cached(const QString& sql) {
    auto& st = m_cached[sql];
    if (!st)
        st = prepare(sql);
    return *st;
}

} // namespace orvika::core::storage
