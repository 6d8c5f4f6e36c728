// How values read on screen: the display formats of the catalogue and currency amounts.

#include "support/casename.h"
#include "widgets/displaytext.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace orvika::gui::widgets;
using orvika::core::storage::FieldDef;
using orvika::core::storage::FieldType;

namespace {

// The no-break space U+00A0 expected between groups of thousands. It is kept apart from the
// ordinary space after "kr", since the two look alike in a failure message.
const QString nb = QString(QChar(0x00A0));

struct FloatCase {
    const char* pattern;
    double value;
    QString text;
};

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, LaysOutTheNumber) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value), c.text)
        << c.pattern << " " << c.value;
}

// Several cases pin down rounding. 999.999 rounds before it is grouped, so it gains a fourth digit
// and a separator; -0.001 rounds to zero and loses its minus; 2.5 under "0" goes up to 3, not to
// the even 2. The percent sign is plain text: 25 stays 25. A second section takes negatives
// without their sign, a third takes zero.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(FloatCase{"0.00", 12.345, "12,35"}, FloatCase{"0.00", -0.5, "-0,50"},
                      FloatCase{"0.00", -0.001, "0,00"}, FloatCase{"0.000", 2, "2,000"},
                      FloatCase{"0.00%", 25, "25,00%"},
                      FloatCase{"#,##0.00", 1234567.891, "1" + nb + "234" + nb + "567,89"},
                      FloatCase{"#,##0.00", 999.999, "1" + nb + "000,00"},
                      FloatCase{"#.##", 0.5, ",5"}, FloatCase{"0", 2.5, "3"},
                      FloatCase{"0.##", 3.1, "3,1"}, FloatCase{"0.00;(0.00);'null'", -4, "(4,00)"},
                      FloatCase{"0.00;(0.00);'null'", 0, "null"},
                      FloatCase{"'kr '0.00", 7, "kr 7,00"}),
    orvika::test::CaseName([](const FloatCase& c) {
        // The value is part of the label because cases share patterns and names must differ:
        // "0.00" with 12.345 becomes 0_00_12_345.
        return QString::fromUtf8(c.pattern) + QLatin1Char(' ') + QString::number(c.value);
    }));

FieldDef field(FieldType t, const char* format = "", bool money = false) {
    FieldDef f;
    f.name = QStringLiteral("F");
    f.type = t;
    f.displayFormat = QString::fromUtf8(format);
    f.money = money;
    return f;
}

TEST(DisplayText, FollowsTheFieldsFormat) {
    EXPECT_EQ(DisplayText(field(FieldType::Boolean, "Ja;Nei"), true), "Ja");
    EXPECT_EQ(DisplayText(field(FieldType::Boolean, "JA;NEI"), false), "NEI");
    EXPECT_EQ(DisplayText(field(FieldType::Boolean), true), "True");
    // The currency prefix comes before the minus sign, and the amount is grouped without any
    // display format.
    EXPECT_EQ(DisplayText(field(FieldType::Float, "", true), -1234.5), "kr -1" + nb + "234,50");
    // A display format wins over the currency look.
    EXPECT_EQ(DisplayText(field(FieldType::Float, "0.00", true), 1234.5), "1234,50");
    EXPECT_EQ(DisplayText(field(FieldType::Float), 0.1), "0,1");
    // A time of midnight is left out, so only the date shows.
    EXPECT_EQ(DisplayText(field(FieldType::DateTime), QDateTime(QDate(2026, 3, 1), QTime(0, 0))),
              "01.03.2026");
    EXPECT_EQ(DisplayText(field(FieldType::Memo), QStringLiteral("første\r\nandre")), "første");
    // Unwritten stays empty, whatever the format.
    EXPECT_EQ(DisplayText(field(FieldType::Boolean, "Ja;Nei"), QVariant()), "");
    EXPECT_EQ(DisplayText(field(FieldType::Float, "", true), QVariant()), "");
}

TEST(DisplayText, EditTextIsWhatTheFieldTakesBack) {
    // Text for editing drops the prefix and the grouping but keeps the decimal comma.
    EXPECT_EQ(EditText(field(FieldType::Float, "", true), 1234.5), "1234,5");
    // The display format is not applied here, so 2.0 gives "2" and not "2,00".
    EXPECT_EQ(EditText(field(FieldType::Float, "0.00"), 2.0), "2");
    EXPECT_EQ(EditText(field(FieldType::Integer), 12001), "12001");
}

} // namespace
