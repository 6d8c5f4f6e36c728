/*
 * Checks the text helpers and the code page conversions, mostly with tables of input and expected
 * output. The helpers stand alone, apart from InitYearTexts, which fills the shared texts that
 * Year() returns. Bad input gives a plain result, such as 0 or the unchanged text, and several
 * cases pin that down.
 */
#include "foundation/codec.h"
#include "foundation/textutil.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace orvika::core::foundation;

TEST(TextUtil, ChangeExtension) {
    // The cut is at the first dot of the file name, and at most ten characters after it are
    // removed before the new extension is appended. For "x.0123456789abc" that leaves "x.abc", and
    // "z" makes it "x.abcz".
    struct {
        const char *name, *ext, *want;
    } cases[] = {
        {"firma.exe", "log", "firma.log"},
        {"a.b.exe", "TXT", "a.TXT"},
        {"rapport", "tmp", "rapport.tmp"},
        {"x.0123456789abc", "z", "x.abcz"},
        // Dots in folder names are not the extension.
        {"/home/kari/.local/share/Brattoli/etc/BRATTOLI.INI", "tmp",
         "/home/kari/.local/share/Brattoli/etc/BRATTOLI.tmp"},
        {"C:\\v1.2\\firma.exe", "old", "C:\\v1.2\\firma.old"},
        {"/opt/v1.2/rapport", "tmp", "/opt/v1.2/rapport.tmp"},
    };
    for (auto& c : cases)
        EXPECT_EQ(ChangeExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.ext)),
                  QString::fromUtf8(c.want))
            << c.name;
}

TEST(TextUtil, NormaliseTime) {
    // Digits are only arranged, not checked for range, so "2599" becomes "25:99". Texts that start
    // with a zero and have no separator come back unchanged.
    struct {
        const char *in, *want;
    } cases[] = {
        {"8.30", "08:30"}, {"8", "08:00"},    {"14", "14:00"},   {"14:30", "14:30"},
        {"830", "08:30"},  {"1430", "14:30"}, {"8:30", "08:30"}, {"0", "0"},
        {"2599", "25:99"}, {"kl 7", "07:00"}, {"030", "030"},    {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(NormaliseTime(QString::fromUtf8(c.in)), QString::fromUtf8(c.want)) << c.in;
}

TEST(TextUtil, ClockTimesFromMidnightToMidnight) {
    // The form must be two digits, colon, two digits. 24:00 is accepted as the end of the day, but
    // nothing after it.
    struct {
        const char* text;
        bool clock;
    } cases[] = {
        {"00:00", true},  {"08:30", true},  {"23:59", true},  {"24:00", true},
        {"24:01", false}, {"25:00", false}, {"12:60", false}, {"8:30", false},
        {"0830", false},  {"ab:cd", false}, {"", false},      {"12:3x", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(IsClockTime(QString::fromUtf8(c.text)), c.clock) << c.text;
}

TEST(TextUtil, NumbersInAndOut) {
    EXPECT_DOUBLE_EQ(TextToNumber(QStringLiteral("1 234,50 kr")), 1234.5);
    EXPECT_DOUBLE_EQ(TextToNumber(QStringLiteral("-12")), -12);
    EXPECT_DOUBLE_EQ(TextToNumber(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(TextToNumber(QStringLiteral("1.2.3")), 0);
    EXPECT_EQ(GroupedNumberText(1234567.89, 0, 2), QStringLiteral("1 234 567.89"));
    // The width applies before grouping: ten characters are padded to 12, and the two group spaces
    // then make 14.
    EXPECT_EQ(GroupedNumberText(1234567.89, 12, 2), QStringLiteral("  1 234 567.89"));
    EXPECT_EQ(GroupedNumberText(1234.5, 0, 2), QStringLiteral(" 1 234.50"));
    // Two group spaces are put in even when there are too few digits; those with no digits before
    // them end up in front.
    EXPECT_EQ(GroupedNumberText(123.45, 0, 2), QStringLiteral("  123.45"));
    // With 0 decimals the number keeps the decimals it has, instead of being rounded.
    EXPECT_EQ(NumberText(12.5, 0, 0), QStringLiteral("12.5"));
    EXPECT_EQ(NumberText(12.0, 0, 0), QStringLiteral("12"));
    EXPECT_EQ(NumberText(3.14159, 8, 2), QStringLiteral("    3.14"));
    // A width of 100 is not applied, so there is no padding.
    EXPECT_EQ(NumberText(3.14159, 100, 2), QStringLiteral("3.14"));
    EXPECT_EQ(TidyNumberText(QStringLiteral(" 1 250.500 ")), QStringLiteral("1250.5"));
    // Zeros are removed only after a decimal point, otherwise 100 would turn into 1.
    EXPECT_EQ(TidyNumberText(QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_EQ(TidyNumberText(QStringLiteral("100.00")), QStringLiteral("100"));
}

TEST(TextUtil, PaddingTrimmingPhone) {
    EXPECT_EQ(PadLeft(QStringLiteral("ab"), 4), QStringLiteral("  ab"));
    // Text longer than the width is cut to it, keeping the front part.
    EXPECT_EQ(PadLeft(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(PadRight(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
    EXPECT_EQ(TrimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(TrimRight(QStringLiteral("  a  ")), QStringLiteral("  a"));
    EXPECT_EQ(PhoneText(QStringLiteral("12345678")), QStringLiteral("1234 5678"));
    EXPECT_EQ(PhoneText(QStringLiteral("123456789")), QStringLiteral("123456789"));
    EXPECT_EQ(FaxAddress(QStringLiteral("22 33 44 55")),
              QStringLiteral("fax+22334455@") + QLatin1String(kFaxGatewayDomain));
    EXPECT_EQ(DecodeQuotedLetters(QStringLiteral("Bl=E5b=E6r =D8st")),
              QStringLiteral("Blåbær Øst"));
}

TEST(TextUtil, ScrambleRoundTripsForEveryLengthUpTo253) {
    QString s;
    for (int n = 0; n <= 253; ++n) {
        EXPECT_EQ(UnscramblePassword(ScramblePassword(s)), s) << n;
        // The codes run from 32 to 255. Since 37 and 224 share no factor, all 224 values occur
        // before one repeats.
        s.append(QChar(char16_t(32 + (n * 37) % 224)));
    }
    EXPECT_NE(ScramblePassword(QStringLiteral("hemmelig")).mid(1, 8), QStringLiteral("hemmelig"));
}

TEST(TextUtil, DatesAndYearTexts) {
    EXPECT_TRUE(LeapYear(2000));
    EXPECT_FALSE(LeapYear(1900));
    EXPECT_TRUE(LeapYear(2024));
    EXPECT_FALSE(LeapYear(2026));
    EXPECT_EQ(DateToCompact(QDateTime(QDate(2026, 3, 9), QTime(12, 0))),
              QStringLiteral("20260309"));
    // The year is in the top byte: 0x1A is 26, followed by month 3 and day 9 in the two lowest. A
    // packed 0 gives today instead.
    EXPECT_EQ(PackedDateText(0x1A000309), QStringLiteral("09.03.26"));
    EXPECT_EQ(PackedDateText(0), DateText(QDate::currentDate()));
    EXPECT_EQ(DateAfterDays(1), QDate::currentDate().addDays(1));
    InitYearTexts(QDate(2026, 12, 22));
    EXPECT_EQ(Year().currentYear, QStringLiteral("2026"));
    EXPECT_EQ(Year().yearFilter, QStringLiteral("DATO<='31.12.2026' AND DATO>='01.01.2026'"));
}

TEST(Codec, NorwegianLettersAcrossCodePages) {
    const QByteArray ansi = encode(QStringLiteral("æøåÆØÅ°"));
    EXPECT_EQ(ansi, QByteArray("\xE6\xF8\xE5\xC6\xD8\xC5\xB0"));
    const QByteArray oem = AnsiToOem(ansi);
    // The byte F8 is ø in Windows-1252 but the degree sign in code page 865, so converting the
    // same text twice would change it.
    EXPECT_EQ(oem, QByteArray("\x91\x9B\x86\x92\x9D\x8F\xF8"));
    EXPECT_EQ(OemToAnsi(oem), ansi);
    EXPECT_EQ(decode(oem, CodePage::Ibm865), QStringLiteral("æøåÆØÅ°"));
    EXPECT_EQ(MacToAnsi(QByteArray("\x81\x8C\xAE\xAF\xBE\xBF")),
              QByteArray("\xC5\xE5\xC6\xD8\xE6\xF8"));
    EXPECT_EQ(decode(QByteArray("\x8C"), CodePage::MacRoman), QStringLiteral("å"));
    // The bytes Windows-1252 leaves undefined survive a round trip.
    const QByteArray odd("\x81\x8D\x8F\x90\x9D\x80", 6);
    EXPECT_EQ(encode(decode(odd)), odd);
    EXPECT_EQ(decode(QByteArray("\x80")), QStringLiteral("€"));
    // The byte is å in code page 865 and becomes Å there, so this helper takes OEM bytes and not
    // Windows-1252.
    EXPECT_EQ(CapitaliseFirst(QByteArray("\x86se")), QByteArray("\x8Fse"));
    EXPECT_EQ(CapitaliseFirst(QByteArray("ola")), QByteArray("Ola"));
}
