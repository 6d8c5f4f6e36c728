#pragma once
// Small text, number and date operations shared by the whole program.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace orvika::core::foundation {

qint64 FileSizeOf(const QString& fileName);
QString TidyNumberText(const QString& text);
QString DecodeQuotedLetters(const QString& text);
// The e-mail-to-fax gateway's domain is a constant of this program.
inline constexpr const char* kFaxGatewayDomain = "faxgateway.no";
QString FaxAddress(const QString& number);
QString PhoneText(const QString& text);
// Byte-level on code page 865 text.
QByteArray CapitaliseFirst(const QByteArray& text);
// Kept only to read old settings values; nothing new is written with it.
QString ScramblePassword(const QString& text);
QString UnscramblePassword(const QString& text);
// True when the text carries the two markers of the scrambled form.
bool IsScrambledPassword(const QString& text);
QString ChangeExtension(const QString& name, const QString& extension);
QString TrimSpaces(const QString& text);
QString TrimRight(const QString& text);
QString RealToText(double value, int width, int decimals);
QString NormaliseTime(const QString& text);
// "hh:mm" from 00:00 to 24:00.
bool IsClockTime(const QString& text);
QString NumberText(double value, int width, int decimals);
QString GroupedNumberText(double value, int width, int decimals);
double TextToNumber(const QString& text);
QString PadLeft(const QString& text, int width);
QString PadRight(const QString& text, int width);
QString DateText(const QDate& date); // dd.mm.yyyy
QString DateToCompact(const QDateTime& dt);
QString PackedDateText(qint32 packed);
bool LeapYear(int year);
QDate DateAfterDays(int days);

// The year texts, computed once at start-up (InitYearTexts) from today's date.
struct YearTexts {
    QString currentYear; // "2026"
    QString yearStart;   // "01.01.2026"
    QString yearEnd;     // "31.12.2026"
    QString yearFilter;  // "DATO<='31.12.2026' AND DATO>='01.01.2026'"
};
void InitYearTexts(const QDate& today = QDate::currentDate());
const YearTexts& Year();

} // namespace orvika::core::foundation
