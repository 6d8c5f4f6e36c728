/*
 * Converts one column of a table's current record between its stored variant and the type a caller
 * asks for. Values are read through Table::rawValue and written through Table::setRawValue at the
 * field's index, and the column's type in the definition decides the conversion. Setters pass a
 * value on to one another until one fits the column, so range checks, rounding and size cuts sit
 * in few places. Getters turn null into zero, false, empty or an invalid date, while a setter
 * throws an Error for a value the column cannot take.
 */
#include "field.h"

#include "error.h"
#include "table.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace orvika::core::storage {

namespace {

bool isIntegral(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Smallint || t == FieldType::Word ||
           t == FieldType::AutoInc;
}

// Integer and AutoInc fall to the default, the signed 32-bit range, although values are stored as
// 64-bit numbers.
std::pair<qint64, qint64> rangeOf(FieldType t) {
    switch (t) {
    case FieldType::Smallint:
        return {-32768, 32767};
    case FieldType::Word:
        return {0, 65535};
    default:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    }
}

// Takes a double so that the integer and the float setter can share it. The bounds are at most 32
// bits wide and therefore exact as doubles. `shown` is only the text put in the error.
void checkRange(const FieldDef& f, double v, const QString& shown) {
    const auto [lo, hi] = rangeOf(f.type);
    if (v < double(lo))
        throw Error(code::MinValue, QStringLiteral("Verdien er for liten for feltet"),
                    f.name + QStringLiteral(" = ") + shown);
    if (v > double(hi))
        throw Error(code::MaxValue, QStringLiteral("Verdien er for stor for feltet"),
                    f.name + QStringLiteral(" = ") + shown);
}

// Never returns, so callers go on after it without a return of their own.
[[noreturn]] void badValue(const FieldDef& f, const QString& text) {
    throw Error(code::General, QStringLiteral("Ugyldig verdi for feltet"),
                f.name + QStringLiteral(": «") + text + QStringLiteral("»"));
}

QString floatText(double d) {
    // Norwegian decimal comma, as the program shows and exports amounts.
    QString s = QLocale::c().toString(d, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Takes a comma or a point as the decimal sign and drops spaces, so "1 234,5" reads as 1234.5.
// "1.234,5" ends up with two points and is refused.
bool parseFloat(QString s, double& out) {
    s = s.trimmed();
    s.remove(QLatin1Char(' '));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = QLocale::c().toDouble(s, &ok);
    return ok;
}

// Tries the Norwegian forms with a time first, then plain dates, which get midnight, and last ISO
// with a space or a T between date and time. Returns an invalid value when nothing fits, which
// setAsString turns into an error.
QDateTime parseDateTimeText(const QString& text) {
    const QString s = text.trimmed();
    for (const char* fmt :
         {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "d.M.yyyy HH:mm:ss", "d.M.yyyy HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
        if (dt.isValid())
            return dt;
    }
    for (const char* fmt : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(fmt));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    QString iso = s;
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

} // namespace

const FieldDef& Field::def() const {
    return m_table->definition().fields[size_t(m_index)];
}

// In a String field an unset value and an empty text both count as null. For other types only the
// stored variant decides.
bool Field::isNull() const {
    const QVariant& v = m_table->rawValue(m_index);
    if (type() == FieldType::String)
        return v.toString().isEmpty();
    return !v.isValid() || v.isNull();
}

void Field::clear() {
    m_table->setRawValue(m_index, QVariant());
}

QVariant Field::value() const {
    const QVariant& v = m_table->rawValue(m_index);
    // Callers get an empty text rather than an invalid variant, so the type stays a string.
    if (type() == FieldType::String && !v.isValid())
        return QString();
    return v;
}

// Chooses the setter by the type of the incoming variant, not of the field; the setter then
// converts to the column's type. A double given to an Integer field thus goes through setAsFloat
// and is rounded and range checked there.
void Field::setValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        clear();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        setAsBoolean(v.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        setAsInteger(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        setAsFloat(v.toDouble());
        return;
    case QMetaType::QDateTime:
        setAsDateTime(v.toDateTime());
        return;
    case QMetaType::QDate:
        setAsDateTime(QDateTime(v.toDate(), QTime(0, 0)));
        return;
    case QMetaType::QTime:
        // The date is only a carrier, the same one asDateTime uses: a Time field keeps just the
        // time part.
        setAsDateTime(QDateTime(QDate(1899, 12, 30), v.toTime()));
        return;
    case QMetaType::QByteArray:
        setAsBytes(v.toByteArray());
        return;
    default:
        setAsString(v.toString());
        return;
    }
}

QString Field::asString() const {
    const QVariant& v = m_table->rawValue(m_index);
    if (!v.isValid() || v.isNull())
        return {};
    switch (type()) {
    case FieldType::String:
    case FieldType::Memo:
        return v.toString();
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QString::number(v.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return floatText(v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A moment at exactly midnight is shown as a date alone. Reading that text back gives
        // midnight again.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case FieldType::Graphic:
    case FieldType::Blob:
        // Latin-1 maps each byte to one character, so setAsString can restore the same bytes.
        return QString::fromLatin1(v.toByteArray());
    }
    return {};
}

// Writes the current value as a filter condition such as Amount=12.5, with a decimal point where
// asString has a comma. An unset value gives NULL, but a String field holding an empty text gives
// Name='', although isNull treats the two alike.
QString Field::filterTerm() const {
    const FieldDef& f = def();
    const QVariant& v = m_table->rawValue(m_index);
    const QString head = f.name + QLatin1Char('=');
    if (!v.isValid() || v.isNull())
        return head + QStringLiteral("NULL");
    switch (f.type) {
    case FieldType::String:
        return head + QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
        return head + QString::number(v.toLongLong());
    // Shortest text that reads back as the same double, with a point and no exponent.
    case FieldType::Float:
    case FieldType::Currency:
        return head + QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    case FieldType::Boolean:
        return head + (v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    case FieldType::Date:
        return head + QLatin1Char('\'') + v.toDate().toString(QStringLiteral("dd.MM.yyyy")) +
               QLatin1Char('\'');
    // Only the day goes into the term: 01.03.2024 14:30 gives '01.03.2024'.
    case FieldType::DateTime:
        return head + QLatin1Char('\'') +
               v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
    case FieldType::Time:
    case FieldType::Memo:
    case FieldType::Graphic:
    case FieldType::Blob:
        break;
    }
    throw Error(code::General, QStringLiteral("Ugyldig filter"),
                QStringLiteral("feltet %1 kan ikke brukes i et filter").arg(f.name));
}

// The size counts UTF-16 units, and zero or less means no limit. With size 3, "ab" followed by a
// two-unit character is cut to "ab". Reading s.at(n) is within bounds because the text is longer
// than the size at that point.
QString cutToSize(const QString& s, int size) {
    if (size <= 0 || s.size() <= size)
        return s;
    // A character outside the BMP is two units: cut before it rather than through it.
    qsizetype n = size;
    if (s.at(n - 1).isHighSurrogate() && s.at(n).isLowSurrogate())
        --n;
    return s.left(n);
}

// Reads text by the column's type. Blank text clears number, date, time and Boolean fields, and
// text that cannot be read throws. Text too long for a String field is cut without an error.
void Field::setAsString(const QString& s) {
    const FieldDef& f = def();
    switch (f.type) {
    case FieldType::String:
        m_table->setRawValue(m_index, cutToSize(s, f.size));
        return;
    case FieldType::Memo:
        m_table->setRawValue(m_index, s);
        return;
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc: {
        if (s.trimmed().isEmpty()) {
            clear();
            return;
        }
        // Whole numbers are tried first so that they do not pass through a double. "12,6" fails
        // here, is read as 12.6 and stored as 13. A number too long for 64 bits also takes that
        // way and ends in the range error.
        bool ok = false;
        const qint64 v = s.trimmed().toLongLong(&ok);
        if (ok) {
            setAsInteger(v);
            return;
        }
        double d = 0;
        if (!parseFloat(s, d))
            badValue(f, s);
        setAsFloat(d);
        return;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        if (s.trimmed().isEmpty()) {
            clear();
            return;
        }
        double d = 0;
        if (!parseFloat(s, d))
            badValue(f, s);
        setAsFloat(d);
        return;
    }
    case FieldType::Boolean: {
        // Case does not matter, so the "True" and "False" that asString writes can be read back.
        const QString t = s.trimmed().toLower();
        if (t.isEmpty())
            clear();
        else if (t == u"true" || t == u"ja" || t == u"j" || t == u"1" || t == u"t" || t == u"yes")
            setAsBoolean(true);
        else if (t == u"false" || t == u"nei" || t == u"n" || t == u"0" || t == u"f" || t == u"no")
            setAsBoolean(false);
        else
            badValue(f, s);
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        if (s.trimmed().isEmpty()) {
            clear();
            return;
        }
        const QDateTime dt = parseDateTimeText(s);
        if (!dt.isValid())
            badValue(f, s);
        // setAsDateTime drops the time for a Date field, so a text with a time is accepted there
        // too.
        setAsDateTime(dt);
        return;
    }
    case FieldType::Time: {
        if (s.trimmed().isEmpty()) {
            clear();
            return;
        }
        QTime t = QTime::fromString(s.trimmed(), QStringLiteral("H:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(s.trimmed(), QStringLiteral("H:mm"));
        if (!t.isValid())
            badValue(f, s);
        m_table->setRawValue(m_index, t);
        return;
    }
    case FieldType::Graphic:
    case FieldType::Blob:
        m_table->setRawValue(m_index, s.toLatin1());
        return;
    }
}

// Amounts are rounded, so 12,6 gives 13. Text must be a whole number, otherwise the result is 0:
// "12,6" in a String field gives 0 here but 12.6 from asFloat.
qint64 Field::asInteger() const {
    const QVariant& v = m_table->rawValue(m_index);
    if (!v.isValid() || v.isNull())
        return 0;
    switch (type()) {
    case FieldType::Float:
    case FieldType::Currency:
        return qRound64(v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    case FieldType::String:
    case FieldType::Memo:
        return v.toString().trimmed().toLongLong();
    default:
        return v.toLongLong();
    }
}

// Only whole-number columns are range checked. Text columns go through setAsString so that the
// size cut applies, and date, time and binary columns refuse the number.
void Field::setAsInteger(qint64 v) {
    const FieldDef& f = def();
    if (isIntegral(f.type)) {
        checkRange(f, double(v), QString::number(v));
        m_table->setRawValue(m_index, v);
    } else if (f.type == FieldType::Float || f.type == FieldType::Currency) {
        m_table->setRawValue(m_index, double(v));
    } else if (f.type == FieldType::Boolean) {
        m_table->setRawValue(m_index, v != 0);
    } else if (f.type == FieldType::String || f.type == FieldType::Memo) {
        setAsString(QString::number(v));
    } else {
        badValue(f, QString::number(v));
    }
}

double Field::asFloat() const {
    const QVariant& v = m_table->rawValue(m_index);
    if (!v.isValid() || v.isNull())
        return 0;
    if (type() == FieldType::String || type() == FieldType::Memo) {
        double d = 0;
        // Unreadable text gives 0 rather than an error, unlike setAsString on a Float field.
        return parseFloat(v.toString(), d) ? d : 0;
    }
    if (type() == FieldType::Boolean)
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

void Field::setAsFloat(double v) {
    const FieldDef& f = def();
    // This must come first: NaN compares false with both bounds and would slip through checkRange.
    if (!std::isfinite(v))
        badValue(f, QString::number(v));
    if (isIntegral(f.type)) {
        // The rounded value is checked, so a Smallint takes 32767,4 as 32767 but refuses 32767,5,
        // which becomes 32768. Checking before llround also keeps that conversion within its
        // range.
        checkRange(f, std::round(v), floatText(v));
        m_table->setRawValue(m_index, qint64(std::llround(v)));
    } else if (f.type == FieldType::Float || f.type == FieldType::Currency) {
        m_table->setRawValue(m_index, v);
    } else if (f.type == FieldType::String || f.type == FieldType::Memo) {
        setAsString(floatText(v));
    } else if (f.type == FieldType::Boolean) {
        m_table->setRawValue(m_index, v != 0);
    } else {
        badValue(f, floatText(v));
    }
}

bool Field::asBoolean() const {
    const QVariant& v = m_table->rawValue(m_index);
    if (!v.isValid() || v.isNull())
        return false;
    if (type() == FieldType::String || type() == FieldType::Memo) {
        const QString t = v.toString().trimmed().toLower();
        return t == u"true" || t == u"ja" || t == u"j" || t == u"1" || t == u"t";
    }
    if (type() == FieldType::Float || type() == FieldType::Currency)
        return v.toDouble() != 0;
    return v.toLongLong() != 0 || v.toBool();
}

// Numeric columns store 1 or 0 through setAsInteger, and text columns store the words asString
// uses for a Boolean field.
void Field::setAsBoolean(bool v) {
    const FieldDef& f = def();
    if (f.type == FieldType::Boolean)
        m_table->setRawValue(m_index, v);
    else if (f.type == FieldType::String || f.type == FieldType::Memo)
        setAsString(v ? QStringLiteral("True") : QStringLiteral("False"));
    else if (isIntegral(f.type) || f.type == FieldType::Float || f.type == FieldType::Currency)
        setAsInteger(v ? 1 : 0);
    else
        badValue(f, v ? QStringLiteral("True") : QStringLiteral("False"));
}

// Number, Boolean and binary columns give an invalid value, the same answer as null or unreadable
// text.
QDateTime Field::asDateTime() const {
    const QVariant& v = m_table->rawValue(m_index);
    if (!v.isValid() || v.isNull())
        return {};
    switch (type()) {
    case FieldType::Date:
        return QDateTime(v.toDate(), QTime(0, 0));
    case FieldType::DateTime:
        return v.toDateTime();
    case FieldType::Time:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    case FieldType::String:
    case FieldType::Memo:
        return parseDateTimeText(v.toString());
    default:
        return {};
    }
}

// An invalid moment clears the field, whatever its type. A Date field keeps only the day and a
// Time field only the time of day.
void Field::setAsDateTime(const QDateTime& v) {
    const FieldDef& f = def();
    if (!v.isValid()) {
        clear();
        return;
    }
    switch (f.type) {
    case FieldType::Date:
        m_table->setRawValue(m_index, v.date());
        return;
    case FieldType::DateTime:
        m_table->setRawValue(m_index, v);
        return;
    case FieldType::Time:
        m_table->setRawValue(m_index, v.time());
        return;
    case FieldType::String:
    case FieldType::Memo:
        // Same rule as asString, so midnight is written without a time, and asDateTime can read
        // either form back.
        setAsString(v.time() == QTime(0, 0) ? v.toString(QStringLiteral("dd.MM.yyyy"))
                                            : v.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        return;
    default:
        badValue(f, v.toString(Qt::ISODate));
    }
}

// Binary columns give their bytes as stored; other types give their asString text as UTF-8.
QByteArray Field::asBytes() const {
    const QVariant& v = m_table->rawValue(m_index);
    if (!v.isValid() || v.isNull())
        return {};
    if (type() == FieldType::Graphic || type() == FieldType::Blob)
        return v.toByteArray();
    return asString().toUtf8();
}

// Outside binary columns the bytes are taken as UTF-8 text and follow setAsString, including its
// size cut and its errors.
void Field::setAsBytes(const QByteArray& v) {
    const FieldDef& f = def();
    if (f.type == FieldType::Graphic || f.type == FieldType::Blob)
        m_table->setRawValue(m_index, v);
    else
        setAsString(QString::fromUtf8(v));
}

} // namespace orvika::core::storage
