/*
 * Converts numbers, dates, times, phone numbers and file names to and from the text forms the
 * program uses. Nearly everything is a plain function of its arguments; the exceptions are the
 * functions that read the file system or today's date and the cached year texts. The number
 * functions build on each other: GroupedNumberText calls NumberText, which calls RealToText. The
 * date functions share the fixed layout of DateText and cut their parts out of it by position, so
 * that layout cannot change alone.
 */
#include "textutil.h"

#include <QFileInfo>
#include <cmath>

namespace orvika::core::foundation {

namespace {
// The two marker characters around a scrambled password.
constexpr char16_t kScrambleLead = 0x00AB;  // «
constexpr char16_t kScrambleTrail = 0x00BB; // »

YearTexts g_year;
bool g_yearInit = false;
} // namespace

// Returns 0 for a file that cannot be opened as well as for an empty one.
qint64 FileSizeOf(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.size();
}

QString TidyNumberText(const QString& text) {
    QString s = text.trimmed();
    s.remove(QLatin1Char(' '));
    // Zeros are dropped only after a decimal point: "1 250.50" becomes "1250.5" and "100.00"
    // becomes "100", while "100" stays whole.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
    }
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// Handles just these six codes, in upper case: "S=F8r" becomes "Sør", but "=f8" is left as it is.
QString DecodeQuotedLetters(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("=F8"), QStringLiteral("ø"));
    s.replace(QStringLiteral("=D8"), QStringLiteral("Ø"));
    s.replace(QStringLiteral("=E5"), QStringLiteral("å"));
    s.replace(QStringLiteral("=C5"), QStringLiteral("Å"));
    s.replace(QStringLiteral("=E6"), QStringLiteral("æ"));
    s.replace(QStringLiteral("=C6"), QStringLiteral("Æ"));
    return s;
}

QString FaxAddress(const QString& number) {
    QString n = number;
    n.remove(QLatin1Char(' '));
    return QStringLiteral("fax+") + n + QLatin1Char('@') + QLatin1String(kFaxGatewayDomain);
}

// Only the length is tested: "12345678" becomes "1234 5678", which has nine characters and so
// passes unchanged a second time.
QString PhoneText(const QString& text) {
    if (text.size() != 8)
        return text;
    return text.left(4) + QLatin1Char(' ') + text.mid(4);
}

QByteArray CapitaliseFirst(const QByteArray& text) {
    if (text.isEmpty())
        return text;
    QByteArray out = text;
    // The cast to unsigned is needed because the letters å (134), æ (145) and ø (155) would be
    // negative in a signed char and match none of the tests.
    const auto c = static_cast<unsigned char>(out[0]);
    if (c >= 'a' && c <= 'z')
        out[0] = static_cast<char>(c - 32);
    else if (c == 134)
        out[0] = static_cast<char>(143);
    else if (c == 145)
        out[0] = static_cast<char>(146);
    else if (c == 155)
        out[0] = static_cast<char>(157);
    return out;
}

// Adds each character's 1-based position, modulo 256, so "abc" becomes "bdf" between the markers.
// Characters above 255 do not survive the round trip.
QString ScramblePassword(const QString& text) {
    QString out;
    out.append(QChar(kScrambleLead));
    for (int i = 0; i < text.size(); ++i)
        out.append(QChar(static_cast<char16_t>((text[i].unicode() + i + 1) % 256)));
    out.append(QChar(kScrambleTrail));
    return out;
}

QString UnscramblePassword(const QString& text) {
    if (text.size() < 2)
        return QString();
    // Drops the first and last characters without checking that they are the markers, so
    // IsScrambledPassword should be asked first.
    const QString body = text.mid(1, text.size() - 2);
    QString out;
    // Adding 256 keeps the difference from going negative: for "b" in first place, 98 + 256 - 1 =
    // 353, and 353 % 256 = 97, "a".
    for (int i = 0; i < body.size(); ++i)
        out.append(QChar(static_cast<char16_t>((body[i].unicode() + 256 - ((i + 1) % 256)) % 256)));
    return out;
}

bool IsScrambledPassword(const QString& text) {
    return text.size() >= 2 && text.front() == QChar(kScrambleLead) &&
           text.back() == QChar(kScrambleTrail);
}

QString ChangeExtension(const QString& name, const QString& extension) {
    // The rule works on the file name only: a dot in a folder name (".local", "v1.2") is
    // not the start of the extension.
    const qsizetype slash =
        qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // Without a slash the index is -1, which makes the folder empty and the file the whole name.
    const QString folder = name.left(slash + 1);
    const QString file = name.mid(slash + 1);
    // The first dot counts, not the last: "a.b.txt" with "bak" gives "a.bak". The extension is
    // passed without a dot.
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return folder + file + QLatin1Char('.') + extension;
    const QString head = file.left(dot + 1);
    const QString tail = file.mid(dot + 1);
    // At most ten characters after the dot are dropped; anything beyond them stays in front of the
    // new extension.
    return folder + head + tail.mid(qMin<qsizetype>(10, tail.size())) + extension;
}

QString TrimRight(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString TrimSpaces(const QString& text) {
    const QString r = TrimRight(text);
    qsizetype i = 0;
    while (i < r.size() && r[i] == QLatin1Char(' '))
        ++i;
    return r.mid(i);
}

// The width is a minimum, so a longer number is never cut: 3.14159 with width 8 and 2 decimals
// gives four spaces and "3.14".
QString RealToText(double value, int width, int decimals) {
    const QString s = QString::number(value, 'f', qMax(0, decimals));
    return s.rightJustified(width, QLatin1Char(' '));
}

QString NormaliseTime(const QString& text) {
    // Other characters are dropped first, so "8.30" becomes "830" and then "08:30". Ranges are not
    // checked: "99" gives "99:00", which IsClockTime rejects.
    QString s;
    for (const QChar c : text)
        if (c.isDigit() || c == QLatin1Char(':'))
            if (c.unicode() < 128)
                s.append(c);
    auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    auto nonZero = [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); };
    switch (s.size()) {
    case 1:
        if (nonZero(s[0]))
            return QStringLiteral("0") + s + QStringLiteral(":00");
        break;
    case 2:
        if (digit(s[0]) && digit(s[1]))
            return s + QStringLiteral(":00");
        break;
    case 3:
        if (nonZero(s[0]) && digit(s[1]) && digit(s[2]))
            return QStringLiteral("0") + s.left(1) + QLatin1Char(':') + s.mid(1);
        break;
    case 4:
        if (digit(s[0]) && digit(s[1]) && digit(s[2]) && digit(s[3]))
            return s.left(2) + QLatin1Char(':') + s.mid(2);
        // "8:30" is typed as often as "830".
        if (digit(s[0]) && s[1] == QLatin1Char(':') && digit(s[2]) && digit(s[3]))
            return QStringLiteral("0") + s;
        break;
    default:
        break;
    }
    return s;
}

bool IsClockTime(const QString& text) {
    if (text.size() != 5 || text[2] != QLatin1Char(':'))
        return false;
    // Testing the digits first keeps out signs and spaces that toInt would accept.
    for (int i : {0, 1, 3, 4})
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    const int hours = text.left(2).toInt();
    const int minutes = text.mid(3).toInt();
    return minutes < 60 && (hours < 24 || (hours == 24 && minutes == 0));
}

QString NumberText(double value, int width, int decimals) {
    // Zero for both means the shortest form with at most two decimals: 12.5 gives "12.5" and 3
    // gives "3".
    if (width + decimals == 0) {
        QString s = RealToText(value, 0, 2).trimmed();
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    QString s = RealToText(value, width, decimals);
    // Width 100 is a signal for no padding, but the decimals stay: 12.5 with 2 decimals gives
    // "12.50".
    if (width == 100)
        s = s.trimmed();
    return s;
}

QString GroupedNumberText(double value, int width, int decimals) {
    QString s = NumberText(value, width, decimals);
    // 1-based positions as the rule is written.
    int p = s.indexOf(QLatin1Char('.'));
    // Without a decimal point, p is one past the last character.
    p = (p < 0) ? int(s.size()) + 1 : p + 1;
    auto insertBefore = [&s](int pos) {
        if (pos < 1)
            s.prepend(QLatin1Char(' '));
        else
            s.insert(pos - 1, QLatin1Char(' '));
    };
    // Working from the right keeps the second position valid: in "1234567.50" p is 8, so spaces go
    // in before positions 5 and 2, giving "1 234 567.50". Short numbers get the spaces in front,
    // so the text always grows by two.
    insertBefore(p - 3);
    insertBefore(p - 6);
    return s;
}

// "1 250,50" gives 1250.5 and "kr 100" gives 100. Unreadable text gives 0, as does "1.250,50",
// which ends up with two points.
double TextToNumber(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char(' '));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    QString kept;
    for (const QChar c : s) {
        if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
            c == QLatin1Char('E') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept.append(c);
    }
    bool ok = false;
    const double v = kept.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString PadLeft(const QString& text, int width) {
    if (width <= 0)
        return QString();
    QString s = text;
    if (s.size() < width)
        s = QString(width - s.size(), QLatin1Char(' ')) + s;
    // Text that is too long loses its right end: "123456" at width 4 gives "1234".
    return s.left(width);
}

QString PadRight(const QString& text, int width) {
    if (width <= 0)
        return QString();
    QString s = text;
    if (s.size() < width)
        s += QString(width - s.size(), QLatin1Char(' '));
    return s.left(width);
}

QString DateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString DateToCompact(const QDateTime& dt) {
    const QString d = DateText(dt.date());
    // "31.12.2026" is cut into "2026", "12" and "31", giving "20261231", which sorts by date as
    // plain text. An invalid date gives an empty string.
    return d.mid(6, 4) + d.mid(3, 2) + d.left(2);
}

QString PackedDateText(qint32 packed) {
    if (packed == 0)
        return DateText(QDate::currentDate());
    // Day, month and year come from the lowest, second and highest bytes; the third is not read.
    // 0x1A000C1F gives "31.12.26".
    const auto u = static_cast<quint32>(packed);
    auto two = [](quint32 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(u & 0xFF) + QLatin1Char('.') + two((u >> 8) & 0xFF) + QLatin1Char('.') +
           two((u >> 24) & 0xFF);
}

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

QDate DateAfterDays(int days) {
    return QDate::currentDate().addDays(days);
}

// Calling it again replaces the texts, also for those who hold the reference from Year().
void InitYearTexts(const QDate& today) {
    const QString d = DateText(today);
    g_year.currentYear = d.mid(6, 4);
    g_year.yearStart = QStringLiteral("01.01.") + g_year.currentYear;
    g_year.yearEnd = QStringLiteral("31.12.") + g_year.currentYear;
    g_year.yearFilter = QStringLiteral("DATO<='") + g_year.yearEnd + QStringLiteral("'") +
                        QStringLiteral(" AND DATO>=") + QStringLiteral("'") + g_year.yearStart +
                        QStringLiteral("'");
    g_yearInit = true;
}

// Fills the texts on first use if start-up did not, and does not renew them when the year changes.
const YearTexts& Year() {
    if (!g_yearInit)
        InitYearTexts();
    return g_year;
}

} // namespace orvika::core::foundation
