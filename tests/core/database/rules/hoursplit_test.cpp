// The split of a period into ordinary hours and overtime, as a table of periods, pauses and
// weekdays: the documented cases, then each threshold from both sides.

#include "database/rules/hoursplit.h"
#include "support/casename.h"

#include <gtest/gtest.h>

using orvika::core::database::HourSplit;
using orvika::core::database::SplitHours;
using orvika::core::database::WorkTimeValues;

namespace {

// A week of 2024: 1 January was a Monday.
QDate weekday(int dayOfWeek) {
    return QDate(2024, 1, 1).addDays(dayOfWeek - 1);
}

WorkTimeValues standardDay(const QString& end = QStringLiteral("16:00")) {
    WorkTimeValues w;
    w.endOfDay = end;
    w.pauseStart = {QStringLiteral("11:30"), QStringLiteral("17:00"), QString(), QString()};
    w.pauseLength = {30, 15, 0, 0};
    return w;
}

struct Case {
    const char* what;
    int day;
    const char* from;
    const char* to;
    double ordinary, at50, at100;
    const char* end = "16:00";
};

class HourSplitTable : public ::testing::TestWithParam<Case> {};

TEST_P(HourSplitTable, Splits) {
    const Case& c = GetParam();
    const HourSplit got = SplitHours(QString::fromLatin1(c.from), QString::fromLatin1(c.to),
                                     weekday(c.day), standardDay(QString::fromLatin1(c.end)));
    EXPECT_NEAR(got.ordinary, c.ordinary, 1e-9) << c.what;
    EXPECT_NEAR(got.at50, c.at50, 1e-9) << c.what;
    EXPECT_NEAR(got.at100, c.at100, 1e-9) << c.what;
}

const Case kCases[] = {
    // The documented cases.
    {"monday long day", 1, "07:00", "19:00", 7.5, 3.75, 0},
    {"tuesday evening and night", 2, "17:00", "23:00", 0, 4.75, 1},
    {"wednesday night only", 3, "21:30", "23:00", 0, 0, 1.5},
    {"sunday", 7, "10:00", "15:00", 0, 0, 4.5},
    {"saturday", 6, "08:00", "14:00", 0, 3.5, 2},
    {"no end of day: all after working time", 4, "08:00", "16:00", 0, 4.5, 3, ""},
    {"past midnight is negative", 1, "22:00", "02:00", -20, 0, 0},
    // Eight ordinary hours: at, above.
    {"eight hours exactly", 1, "07:00", "15:00", 7.5, 0, 0},
    {"eight and a half", 1, "07:00", "15:30", 7.5, 0.5, 0},
    // Five hours at 50 %: at, above (evening pause at 17:00 comes off the 50 % part).
    {"five at 50 exactly", 1, "16:00", "21:00", 0, 4.75, 0},
    {"five and a half after work", 1, "16:00", "21:30", 0, 4.75, 0.5},
    // The start of the evening: 21:00 is night, 20:59 is not.
    {"start at 21:00", 5, "21:00", "22:00", 0, 0, 1},
    {"start at 20:59", 5, "20:59", "22:00", 0, 1.0 + 1.0 / 60, 0},
    // The end of the working day decides where a pause goes.
    {"evening pause beyond an uncapped day comes off ordinary", 1, "12:00", "17:00", 4.75, 0, 0},
    {"pause at start is not within (strict)", 1, "11:30", "12:30", 1, 0, 0},
    {"pause at end is not within (strict)", 1, "10:30", "11:30", 1, 0, 0},
    {"evening pause at the start counts (inclusive)", 1, "17:00", "18:00", 0, 0.75, 0},
    {"evening pause at the end counts (inclusive)", 1, "16:00", "17:00", 0, 0.75, 0},
    // Saturday: four hours at 50 %, the rest at 100 %; 12:00 divides the pauses.
    {"saturday four hours", 6, "08:00", "12:00", 0, 3.5, 0},
    {"saturday short with pause", 6, "11:00", "13:00", 0, 1.5, 0},
    {"saturday afternoon pause from 100 %", 6, "08:00", "18:00", 0, 3.5, 5.75},
    // Sunday: pauses strictly inside.
    {"sunday pause at the end", 7, "10:00", "11:30", 0, 0, 1.5},
    // Pauses larger than the part they come from move into ordinary time.
    {"evening pause larger than 50 %", 1, "16:55", "17:05", -1.0 / 12, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Periods, HourSplitTable, ::testing::ValuesIn(kCases),
                         orvika::test::CaseName([](const Case& c) {
                             return QString::fromUtf8(c.what);
                         }));

TEST(HourSplit, PauseAtNoonOnSaturdayIsTakenFromNeitherPart) {
    WorkTimeValues w = standardDay();
    w.pauseStart = {QStringLiteral("12:00"), QString(), QString(), QString()};
    w.pauseLength = {30, 0, 0, 0};
    EXPECT_EQ(SplitHours(QStringLiteral("08:00"), QStringLiteral("14:00"), weekday(6), w),
              (HourSplit{0, 4, 2}));
    // On a short Saturday (no 100 % part) the same pause falls within the 50 % part.
    EXPECT_EQ(SplitHours(QStringLiteral("10:00"), QStringLiteral("13:00"), weekday(6), w),
              (HourSplit{0, 2.5, 0}));
}

TEST(HourSplit, ClockPartsThatAreNotNumbersCountAsZero) {
    using orvika::core::database::ClockHours;
    EXPECT_DOUBLE_EQ(ClockHours(QStringLiteral("xx:30")), 0.5);
    EXPECT_DOUBLE_EQ(ClockHours(QStringLiteral("08:yy")), 8);
    EXPECT_DOUBLE_EQ(ClockHours(QStringLiteral("14:45")), 14.75);
}

} // namespace
