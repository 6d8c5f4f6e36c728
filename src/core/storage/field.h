#pragma once
// A field of a table's current record, found by name without regard to case. A light
// handle: reads and writes go to the table's record buffer, so a Field stays valid while
// the table moves.

#include "schema.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace orvika::core::storage {

class Table;

class Field {
public:
    Field(Table* table, int index) : m_table(table), m_index(index) {}

    const FieldDef& def() const;
    const QString& name() const { return def().name; }
    FieldType type() const { return def().type; }
    int size() const { return def().size; }
    int index() const { return m_index; }
    Table& table() const { return *m_table; }

    // Unwritten. A String field reads an unwritten value as empty text, so it is never null.
    bool isNull() const;
    void clear();

    QVariant value() const;
    void setValue(const QVariant& v);

    QString asString() const;
    void setAsString(const QString& s);
    qint64 asInteger() const;
    void setAsInteger(qint64 v);
    double asFloat() const;
    void setAsFloat(double v);
    bool asBoolean() const;
    void setAsBoolean(bool v);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime& v);
    QByteArray asBytes() const; // Graphic, Blob, Memo (UTF-8)
    void setAsBytes(const QByteArray& v);
    // "NAME=value" in the filter grammar for the current value: numbers with a decimal
    // point, texts and dates quoted, a null value "NAME=NULL".
    QString filterTerm() const;

private:
    Table* m_table;
    int m_index;
};

// `s` cut to a String(n) field of `size` characters (0: no limit), never inside a character.
QString cutToSize(const QString& s, int size);

} // namespace orvika::core::storage
