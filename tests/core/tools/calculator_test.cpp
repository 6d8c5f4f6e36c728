// The tape calculator's arithmetic against bc, its panels, its state string and its tape
// file (bytes read back with od -c, hostile lines skipped).

#include "support/tempprofile.h"

#include "foundation/textutil.h"
#include "tools/calculator.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvika::test;
namespace ct = orvika::core::tools;

namespace {

// bc's value of an expression, to 20 decimals; nullopt when bc refuses (division by zero).
std::optional<double> bc(const QString& expression) {
    QProcess p;
    p.start(QStringLiteral("bc"), {QStringLiteral("-l")});
    p.waitForStarted();
    // The scale line must come before the expression, since it sets the decimals of the divisions
    // after it.
    p.write(("scale=20\n" + expression + "\n").toUtf8());
    // Ends bc's input. Without this bc would wait for more lines and the wait below would run to
    // its ten seconds.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    bool ok = false;
    // bc folds a long number with a backslash and a line break, so both are removed before the
    // conversion. Two results would be joined in the same way, so a call takes one expression.
    const double v = out.remove(QLatin1Char('\\')).remove(QLatin1Char('\n')).toDouble(&ok);
    // Division by zero prints only to standard error. Empty output also fails the conversion, so
    // either sign gives nullopt.
    if (!ok || !p.readAllStandardError().isEmpty())
        return std::nullopt;
    return v;
}

// Shows a file's bytes as characters and escapes, without the address column. Blanks in the file
// print as blanks and collapse together with the column spacing, so the padding of an entry does
// not show in the result.
QString od(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("od"), {QStringLiteral("-An"), QStringLiteral("-c"), path});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Pushes in the order given, so the last value becomes entry 0, the top of the tape. All entries
// end up ticked and count in the sum.
ct::CalculatorTape tapeOf(const std::vector<double>& values) {
    ct::CalculatorTape t;
    for (double v : values)
        t.PushValue(v, false);
    return t;
}

TEST(Calculator, PushedValuesAgreeWithBc) {
    struct Case {
        QString typed;
        double tapeSum; // the tape holds one entry with this value, or none when 0
        QString forBc;  // the same sum as bc writes it; empty when nothing may be pushed
    };
    // An expression that starts with * or / takes the tape's sum as its left side: "*2" on a tape
    // of 10 pushes 20. The rest runs from left to right, so 10/4*2 is 5. A comma is the decimal
    // sign and a blank may group thousands. Text that is no number is refused, and so is a result
    // that is zero or not finite, such as 0*5 or 1E300*1E300.
    const std::vector<Case> cases = {
        {"2*3", 0, "2*3"},
        {"*2", 10, "10*2"},
        {"/4", 10, "10/4"},
        {"10/4*2", 0, "10/4*2"},
        {"2*3/4", 0, "2*3/4"},
        {"1,5*4", 0, "1.5*4"},
        {"-2*3,5", 0, "-2*3.5"},
        {"7/3", 0, "7/3"},
        {"100/7*7", 0, "100/7*7"},
        {"12345678,9", 0, "12345678.9"},
        {"0,125*8", 0, "0.125*8"},
        {"*-1", 250.5, "250.5*-1"},
        {"1 000,50", 0, "1000.50"},
        {"0", 0, ""},
        {"5/0", 0, ""},
        {"/0", 10, ""},
        {"1E999", 0, ""},
        {"1E300*1E300", 0, ""},
        {"abc", 0, ""},
        {"0*5", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        ct::CalculatorTape t;
        if (c.tapeSum != 0)
            t.PushValue(c.tapeSum, false);
        // Either 0 or 1, depending on whether the case needed a sum to start from.
        const int before = t.size();
        const bool pushed = t.Push(c.typed, false);
        // A refused text must leave the tape as it was, not just return false.
        if (c.forBc.isEmpty()) {
            EXPECT_FALSE(pushed) << qPrintable(c.typed);
            EXPECT_EQ(t.size(), before) << qPrintable(c.typed);
            continue;
        }
        ASSERT_TRUE(pushed) << qPrintable(c.typed);
        // Stops here if nothing was added, because the lines below read the front entry.
        ASSERT_EQ(t.size(), before + 1);
        const std::optional<double> expected = bc(c.forBc);
        ASSERT_TRUE(expected) << qPrintable(c.forBc);
        // The tape keeps two decimals.
        const double onTape = orvika::core::foundation::TextToNumber(t.entries().front().text);
        // Half a unit in the second decimal, plus a little for floating point. 7/3 shows as 2.33,
        // which is 0.0033 from bc's value.
        EXPECT_NEAR(onTape, *expected, 0.005 + 1e-9) << qPrintable(c.typed);
        EXPECT_TRUE(t.entries().front().ticked);
    }
}

TEST(Calculator, PanelsAgreeWithBc) {
    struct Case {
        std::vector<double> values;
        ct::CalculatorState state;
        const char* sumBc;
        const char* vatBc;
        const char* secondBc;
        const char* otherBc;
        const char* label;
    };
    ct::CalculatorState included;
    included.vatIncluded = true;
    // The operator is left at its default, which takes the factor as a percentage: 15 % of 200 is
    // 30. With showOther on, the VAT is figured from that 30 and not from the sum, giving 7.50 and
    // 37.50.
    ct::CalculatorState percent;
    percent.showOther = true;
    percent.factor = QStringLiteral("15");
    // showOther stays off here, so the VAT keeps the tape's sum of 27.75 as its base, while the
    // other figure is still worked out as 9.25.
    ct::CalculatorState divide;
    divide.op = ct::OtherOperator::Divide;
    divide.factor = QStringLiteral("3");
    // Both switches together: 2.5 times 2023.57 is 5058.925, which is then taken as an amount with
    // VAT in it. That leaves 4047.14 without VAT and 1011.785 as the VAT.
    ct::CalculatorState times;
    times.op = ct::OtherOperator::Multiply;
    times.showOther = true;
    times.vatIncluded = true;
    times.factor = QStringLiteral("2,5");
    // The second figure is the amount on the other side of the VAT, and its label follows: "eks.
    // mva" when the sum includes VAT, otherwise "inkl. mva". Without a factor the other figure is
    // 0.
    const std::vector<Case> cases = {
        {{1000}, included, "1000", "1000-1000/125*100", "1000/125*100", "0", "eks. mva"},
        {{1000}, {}, "1000", "1000*1.25-1000", "1000*1.25", "0", "inkl. mva"},
        {{200},
         percent,
         "200",
         "(15*200/100)*0.25",
         "(15*200/100)*1.25",
         "15*200/100",
         "inkl. mva"},
        {{10.5, 20.25, -3},
         divide,
         "10.5+20.25-3",
         "(10.5+20.25-3)*0.25",
         "(10.5+20.25-3)*1.25",
         "(10.5+20.25-3)/3",
         "inkl. mva"},
        {{1234.56, 789.01},
         times,
         "1234.56+789.01",
         "(2.5*(1234.56+789.01))-(2.5*(1234.56+789.01))/125*100",
         "(2.5*(1234.56+789.01))/125*100",
         "2.5*(1234.56+789.01)",
         "eks. mva"},
    };
    for (const Case& c : cases) {
        ct::CalculatorTape t;
        for (double v : c.values)
            t.PushValue(v, false);
        const ct::CalculatorFigures r = t.Figures(c.state);
        EXPECT_NEAR(r.sum, *bc(QString::fromLatin1(c.sumBc)), 1e-9) << c.sumBc;
        // The figures are compared before any rounding for display: 27.75*0.25 is 6.9375, and 6.94
        // would fail here.
        EXPECT_NEAR(r.vat, *bc(QString::fromLatin1(c.vatBc)), 1e-6) << c.vatBc;
        EXPECT_NEAR(r.second, *bc(QString::fromLatin1(c.secondBc)), 1e-6) << c.secondBc;
        EXPECT_NEAR(r.other, *bc(QString::fromLatin1(c.otherBc)), 1e-6) << c.otherBc;
        // The parentheses make bc divide the whole sum. Without them only the last term would be
        // divided.
        EXPECT_NEAR(r.average, *bc(QStringLiteral("(%1)/%2").arg(c.sumBc).arg(c.values.size())),
                    1e-9);
        EXPECT_EQ(r.count, int(c.values.size()));
        EXPECT_EQ(r.secondLabel, QString::fromLatin1(c.label));
    }
    // The worked examples, as the panels show them.
    ct::CalculatorTape t = tapeOf({1000});
    EXPECT_EQ(t.Figures(included).vatText.trimmed(), QStringLiteral("200.00"));
    EXPECT_EQ(t.Figures(included).secondText.trimmed(), QStringLiteral("800.00"));
    EXPECT_EQ(t.Figures({}).secondText.trimmed(), QStringLiteral("1 250.00"));
    // The panel groups thousands with a blank, which must be gone from the figure that is copied.
    EXPECT_EQ(ct::ClipboardFigure(t.Figures({}).secondText), QStringLiteral("1250.00"));
    // A negative sum has no root; the square of a huge one is not a number to show.
    EXPECT_TRUE(tapeOf({-4}).Figures({}).rootText.isEmpty());
    EXPECT_EQ(tapeOf({-4}).Figures({}).squareText.trimmed(), QStringLiteral("16.00"));
    EXPECT_TRUE(tapeOf({1e200}).Figures({}).squareText.isEmpty());
    EXPECT_EQ(tapeOf({16}).Figures({}).rootText.trimmed(), QStringLiteral("4.00"));
}

TEST(Calculator, TicksMinMaxAndDeletes) {
    struct Case {
        std::vector<double> values;         // pushed in this order: the last is on top
        std::vector<bool> ticksAfterMinMax; // top first
    };
    // The ticks read in the opposite order to the values. 3, 1, 2 stands on the tape as 2, 1, 3
    // from the top, so unticking 1 and 3 leaves only the first tick. A single entry is both
    // smallest and largest and loses its tick.
    const std::vector<Case> cases = {
        {{3, 1, 2}, {true, false, false}},
        // All negative: the largest is still found.
        {{-5, -1, -3}, {true, false, false}},
        {{-3, -1, -5}, {false, false, true}},
        {{-2, -7, -4, -9}, {false, true, true, false}},
        // Equal values: the first (topmost) of them goes.
        {{1, 2, 2}, {false, true, false}},
        {{2, 2, 1}, {false, false, true}},
        {{4}, {false}},
    };
    for (const Case& c : cases) {
        ct::CalculatorTape t = tapeOf(c.values);
        t.UntickMinAndMax();
        std::vector<bool> ticks;
        for (const auto& e : t.entries())
            ticks.push_back(e.ticked);
        // The reference points into the vector, so the difference of the addresses is the case's
        // index.
        EXPECT_EQ(ticks, c.ticksAfterMinMax) << "case " << (&c - cases.data());
    }
    ct::CalculatorTape t = tapeOf({1, 2, 3, 4});
    // Everything was ticked after the pushes, so inverting leaves nothing ticked.
    t.InvertTicks();
    EXPECT_EQ(t.TickedCount(), 0);
    // Indexes count from the top: the tape reads 4, 3, 2, 1, so entry 1 is the 3.
    t.SetTicked(1, true);
    // An index past the end is ignored, and the sum below stays 3.
    t.SetTicked(99, true);
    EXPECT_EQ(t.Sum(), 3);
    // Returns how many entries went: 4, 2 and 1. The ticked 3 remains.
    EXPECT_EQ(t.DeleteUnticked(), 3);
    EXPECT_EQ(t.size(), 1);
    t.TickNone();
    t.TickAll();
    EXPECT_EQ(t.Sum(), 3);
    // The Microsoft mode leaves only the newest entry in the sum.
    EXPECT_TRUE(t.Push(QStringLiteral("7"), true));
    EXPECT_EQ(t.Sum(), 7);
    // Counts unticked entries too: the 3 that lost its tick and the new 7.
    EXPECT_EQ(t.DeleteAll(), 2);
    EXPECT_TRUE(t.isEmpty());
}

TEST(Calculator, EntryTextsAndKeys) {
    // Tape texts are right-aligned to 16 characters, with grouped thousands and two decimals.
    EXPECT_EQ(ct::TapeText(12345678.9), QStringLiteral("   12 345 678.90"));
    EXPECT_EQ(ct::TapeText(12.5), QStringLiteral("           12.50"));
    EXPECT_EQ(ct::TapeText(-1234.5), QStringLiteral("       -1 234.50"));
    EXPECT_EQ(ct::SquareText(QStringLiteral("12")), QStringLiteral("144"));
    // Input may use a comma, but the answer has a point and no trailing zeros. The root and pi
    // below show eight decimals.
    EXPECT_EQ(ct::SquareText(QStringLiteral("1,5")), QStringLiteral("2.25"));
    EXPECT_EQ(ct::RootText(QStringLiteral("2")), QStringLiteral("1.41421356"));
    EXPECT_TRUE(ct::RootText(QStringLiteral("-4")).isEmpty());
    EXPECT_EQ(ct::PiText(), QStringLiteral("3.14159265"));
    // Ten entries add 140 to the base height of 200. The last argument is the ceiling, which the
    // next line reaches, and an empty tape keeps the base height.
    EXPECT_EQ(ct::AdjustedHeight(200, 10, 1000), 340);
    EXPECT_EQ(ct::AdjustedHeight(200, 1000, 1000), 1000);
    EXPECT_EQ(ct::AdjustedHeight(200, 0, 1000), 200);
}

TEST(Calculator, StateStringReadsBackAndChecksItsDigit) {
    ct::CalculatorState s;
    s.showAverage = true;
    s.showOther = true;
    s.op = ct::OtherOperator::Multiply;
    s.microsoftMode = true;
    s.factor = QStringLiteral("2,5");
    // The digits in order: average, VAT, other and VAT included, then the operator as a number at
    // index 4. Microsoft mode is at index 8 and always on top at index 9. The factor follows from
    // index 10 as typed, comma included.
    EXPECT_EQ(ct::EncodeState(s), QStringLiteral("1010200010") + QStringLiteral("2,5"));
    const ct::CalculatorState back = ct::DecodeState(ct::EncodeState(s));
    // Comparing the encoded strings covers all the encoded settings at once.
    EXPECT_EQ(ct::EncodeState(back), ct::EncodeState(s));

    struct Case {
        const char* text;
        int op;
        bool average, vat, other, included, ms, top;
        const char* factor;
    };
    // A string that ends early leaves the settings it does not reach at off, 0 or empty: "1101"
    // sets three switches and nothing more. An operator digit that is out of range or no digit
    // gives 0.
    for (const Case& c : std::vector<Case>{
             {"", 0, false, false, false, false, false, false, ""},
             {"1101", 0, true, true, false, true, false, false, ""},
             {"00001000", 1, false, false, false, false, false, false, ""},
             {"00009000", 0, false, false, false, false, false, false, ""}, // out of range
             {"0000x000", 0, false, false, false, false, false, false, ""},
             {"0111200001"
              "15",
              2, false, true, true, true, false, true, "15"},
         }) {
        const ct::CalculatorState d = ct::DecodeState(QString::fromLatin1(c.text));
        EXPECT_EQ(int(d.op), c.op) << c.text;
        EXPECT_EQ(d.showAverage, c.average) << c.text;
        EXPECT_EQ(d.showVat, c.vat) << c.text;
        EXPECT_EQ(d.showOther, c.other) << c.text;
        EXPECT_EQ(d.vatIncluded, c.included) << c.text;
        EXPECT_EQ(d.microsoftMode, c.ms) << c.text;
        EXPECT_EQ(d.alwaysOnTop, c.top) << c.text;
        EXPECT_EQ(d.factor, QString::fromLatin1(c.factor)) << c.text;
    }
}

TEST(Calculator, TapeFileBytesAndHostileLines) {
    TempProfile profile;
    EXPECT_TRUE(ct::TapeFilePath().endsWith(QStringLiteral("/data/liste.kalkulator")));
    ct::CalculatorTape t = tapeOf({3, 12.5});
    // Entry 1 is the 3, pushed first and so second from the top. It is saved with a 0 in front.
    t.SetTicked(1, false);
    ASSERT_TRUE(t.Save(ct::TapeFilePath()));
    // Newest first: "1" or "0", the entry text, CR LF.
    EXPECT_EQ(od(ct::TapeFilePath()), QStringLiteral("1 1 2 . 5 0 \\r \\n 0 3 . 0 0 \\r \\n"));

    ct::CalculatorTape back;
    ASSERT_TRUE(back.Load(ct::TapeFilePath()));
    ASSERT_EQ(back.size(), 2);
    // Compares the whole entry text with its padding, which the od text above cannot show.
    EXPECT_EQ(back.entries()[0].text, t.entries()[0].text);
    EXPECT_FALSE(back.entries()[1].ticked);

    QFile f(ct::TapeFilePath());
    // Opening for writing empties the file, so none of the saved entries remain in it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1       7.50\r\n" // kept
            "0  1 234,25\n"    // kept: a comma, blanks and a bare LF
            "2       5.00\r\n" // no tick
            "1\r\n"            // no number
            "1abc\r\n"         // no number
            "1 1E999\r\n"      // not finite
            "1 12.5.6\r\n"     // two points
            "1 <b>5</b>\r\n"   // markup
            "\x01\x02\xff\r\n" // binary
            "1 " +
            QByteArray(200, '9') +
            "\r\n"              // far too long
            "0         -3.00"); // kept: no line end at the end
    // Closing writes out what is still buffered, so it has to come before the load.
    f.close();
    ASSERT_TRUE(back.Load(ct::TapeFilePath()));
    // The tape held two entries before this load, so 3 also shows that loading replaces them and
    // does not add to them.
    ASSERT_EQ(back.size(), 3);
    // Of the kept lines only 7.50 begins with 1. The other two are loaded unticked and stay out of
    // the sum.
    EXPECT_EQ(back.Sum(), 7.5);
    // The text is written anew on loading, so the comma in the file has become a point.
    EXPECT_EQ(back.entries()[1].text.trimmed(), QStringLiteral("1 234.25"));
    EXPECT_FALSE(back.entries()[2].ticked);

    // A missing file is an empty tape.
    ASSERT_TRUE(QFile::remove(ct::TapeFilePath()));
    // A missing file counts as success, and the three entries from the load before must be gone.
    EXPECT_TRUE(back.Load(ct::TapeFilePath()));
    EXPECT_TRUE(back.isEmpty());
}

} // namespace
