/*
 * Turns stored field values into on-screen text, for lists through DisplayText and for edit boxes
 * through EditText. Number pictures go through FormatFloat, which picks a section by the value's
 * sign, has parsePicture read it into a Picture, and lets layout build the text from the digits
 * that fixed rounds. Rounding is done on decimal digits with a plain point; the comma and the
 * no-break space come in only at the end. The functions keep no state between calls, so they can
 * be called in any order.
 */
#include "displaytext.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace orvika::core::database {

using storage::FieldDef;
using storage::FieldType;

namespace {

constexpr QChar kThousands(0x00A0); // no-break space: an amount never wraps
constexpr QChar kDecimal(u',');

// One parsed section of a picture. The digit counts are limits for layout: "#,##0.0#" gives minInt
// 1, minDec 1, maxDec 2 and thousands set. Without hasDigits the section is plain text and the
// number itself is not shown.
struct Picture {
    QString prefix, suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
    bool hasDigits = false;
};

// Splits on ';' outside quotes.
QStringList sections(const QString& pattern) {
    // Starting with one empty section means even an empty pattern yields an element, which
    // FormatFloat relies on when it reads parts[0]. Quote marks are kept in the pieces because
    // parsePicture still needs them to tell text from placeholders.
    QStringList out{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out.back() += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            out.back() += c;
        } else if (c == u';') {
            out << QString();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Reads one section from left to right in three stages: prefix, digits, suffix. The stage never
// goes back, so a "0" or "#" that follows the suffix's first character is literal text.
Picture parsePicture(const QString& s) {
    Picture p;
    enum { Before, In, After } at = Before;
    bool inDecimals = false;
    QChar quote;
    auto isPlaceholder = [](QChar c) { return c == u'0' || c == u'#'; };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (at == Before ? p.prefix : p.suffix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            if (at == In)
                at = After;
            continue;
        }
        // A point opens the digits only when a placeholder follows it, as in ".00"; otherwise it
        // belongs to the prefix.
        if (at == Before &&
            (isPlaceholder(c) || (c == u'.' && i + 1 < s.size() && isPlaceholder(s[i + 1]))))
            at = In;
        if (at == In && !isPlaceholder(c) && c != u'.' && c != u',')
            at = After;
        if (at != In) {
            (at == Before ? p.prefix : p.suffix) += c;
            continue;
        }
        p.hasDigits = true;
        if (c == u'.') {
            inDecimals = true;
        } else if (c == u',') {
            if (!inDecimals)
                p.thousands = true;
        } else if (inDecimals) {
            ++p.maxDec;
            // The last "0" among the decimals sets the minimum, so a "#" before it counts too:
            // "0.#0" has two fixed decimals.
            if (c == u'0')
                p.minDec = p.maxDec;
        } else if (c == u'0') {
            ++p.minInt;
        }
    }
    return p;
}

// `magnitude` with exactly `decimals` decimals, rounded half away from zero on its 15
// significant decimal digits, so 12.345 rounds to 12.35 as a person reading it expects.
QString fixed(double magnitude, int decimals) {
    const QString e = QString::number(magnitude, 'e', 14);
    const qsizetype ep = e.indexOf(u'e');
    QString digits = e.left(ep);
    digits.remove(u'.');
    // The exponent plus one is the number of digits before the decimal point: 12.345 is
    // 1.2345e+01, so point is 2.
    qsizetype point = e.mid(ep + 1).toInt() + 1;
    if (magnitude == 0) {
        digits = QStringLiteral("0");
        point = 1;
    }
    // Values below 0.1 to 1 have no integer digit yet. For 0.05 point is -1, so two zeros go in
    // front, giving "005..." with point 1.
    if (point <= 0) {
        digits.prepend(QString(-point + 1, u'0'));
        point = 1;
    }
    // The digit at index keep decides the rounding, so the padding makes sure it exists. With
    // 12.345 and two decimals keep is 4, the digit there is 5, and "1234" becomes "1235".
    const qsizetype keep = point + decimals;
    if (digits.size() <= keep)
        digits += QString(keep - digits.size() + 1, u'0');
    const bool up = digits[keep] >= u'5';
    digits.truncate(keep);
    if (up) {
        qsizetype i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // The carry ran through all the digits: 9.99 to one decimal goes from "99" to "00", then
        // "100" with point 2, which reads 10.0.
        if (i < 0) {
            digits.prepend(u'1');
            ++point;
        }
    }
    QString intPart = digits.left(point);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    return decimals > 0 ? intPart + u'.' + digits.mid(point) : intPart;
}

QString layout(const Picture& p, double magnitude) {
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    QString digits = fixed(magnitude, p.maxDec);
    QString intPart = digits, decPart;
    const qsizetype dot = digits.indexOf(u'.');
    if (dot >= 0) {
        intPart = digits.left(dot);
        decPart = digits.mid(dot + 1);
    }
    while (decPart.size() > p.minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    // A picture without a "0" before the point drops a lone zero: 0.5 in "#.00" reads ",50".
    if (intPart == QLatin1String("0") && p.minInt == 0)
        intPart.clear();
    while (intPart.size() < p.minInt)
        intPart.prepend(u'0');
    // Inserting from the right keeps the remaining positions valid, and stopping above 0 avoids a
    // leading separator. Padding zeros are already in place, so they are grouped as well.
    if (p.thousands) {
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, kThousands);
    }
    QString out = p.prefix + intPart;
    if (!decPart.isEmpty())
        out += kDecimal + decPart;
    return out + p.suffix;
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads "0,3". Very large or small
// values come out with an exponent.
QString generalFloat(double d) {
    QString s = QLocale::c().toString(d, 'g', 15);
    s.replace(u'.', kDecimal);
    return s;
}

QString dateTimeText(const QVariant& v, FieldType t) {
    switch (t) {
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: {
        const QDateTime dt = v.toDateTime();
        // Midnight counts as no time of day, so such a value shows its date alone.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    }
}

} // namespace

// The section is chosen on the unrounded value, so 0.001 uses the positive section even if it
// shows as zero. A missing or empty section falls back to the first.
QString FormatFloat(const QString& pattern, double value) {
    const QStringList parts = sections(pattern);
    if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty())
        return layout(parsePicture(parts[2]), 0);
    // The negative section gets the magnitude and must carry its own sign: -2.5 in "0.00;(0.00)"
    // reads "(2,50)".
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty())
        return layout(parsePicture(parts[1]), -value);
    const Picture p = parsePicture(parts[0]);
    QString out = layout(p, std::fabs(value));
    // No minus sign on a value that rounds to zero at the picture's precision.
    if (value < 0 && fixed(-value, p.maxDec).contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.prepend(u'-');
    return out;
}

// The sign follows the currency prefix: -5 reads "kr -5,00".
QString FormatMoney(double value) {
    return QStringLiteral("kr ") + FormatFloat(QStringLiteral("#,##0.00"), value);
}

QString DisplayText(const FieldDef& f, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (f.type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Memo: {
        // A list shows the first line; the whole text belongs in a memo box.
        QString s = value.toString();
        const qsizetype nl = s.indexOf(u'\n');
        if (nl >= 0)
            s.truncate(nl);
        return s.remove(u'\r');
    }
    case FieldType::Boolean: {
        // The word for true comes first, as in "Ja;Nei".
        const QStringList words = f.displayFormat.split(u';');
        if (words.size() >= 2)
            return value.toBool() ? words[0] : words[1];
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
        if (!f.displayFormat.isEmpty())
            return FormatFloat(f.displayFormat, double(value.toLongLong()));
        return QString::number(value.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        // A display format takes precedence over the money layout, even for a Currency field.
        if (!f.displayFormat.isEmpty())
            return FormatFloat(f.displayFormat, value.toDouble());
        if (f.money || f.type == FieldType::Currency)
            return FormatMoney(value.toDouble());
        return generalFloat(value.toDouble());
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return dateTimeText(value, f.type);
    case FieldType::Graphic:
    case FieldType::Blob:
        return {};
    }
    return {};
}

QString EditText(const FieldDef& f, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (f.type) {
    case FieldType::Float:
    case FieldType::Currency:
        // The display format is passed over so that editing does not round the value: 12.345 shown
        // as "12,35" in a list is edited as "12,345".
        return generalFloat(value.toDouble());
    case FieldType::Memo:
        return value.toString();
    case FieldType::Boolean:
        return DisplayText(f, value);
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    default:
        return DisplayText(f, value);
    }
}

} // namespace orvika::core::database
