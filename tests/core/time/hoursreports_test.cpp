// The hours reports over a real hours table: the statement's lines and totals (checked
// against plain SQL and in a real PDF), the time list, the year's overview, the views the
// openers apply and the period of the time list.

#include "foundation/textutil.h"
#include "printing/pdfcanvas.h"
#include "printing/prnproc.h"
#include "settings/settings.h"
#include "support/pdftext.h"
#include "support/recordingcanvas.h"
#include "time/hoursreports.h"
#include "time/hoursviews.h"
#include "timefixture.h"

#include <QTemporaryDir>

using namespace orvika::test;
namespace ct = orvika::core::time;
namespace cp = orvika::core::printing;
namespace st = orvika::core::settings;
using orvika::core::foundation::NumberText;

namespace {

// A small set of hours rows is added on top of the base fixture and narrowed to one company's
// unread rows, and the reports then read whatever the table's current filter lets through.
// Selection is thus done by ApplyFilter before a report is built, and the text builders, the
// printing calls and the overview scan all work from the same table. Text is compared line by
// line, while printing goes to a PDF or to a recording canvas. Tests that need other rows replace
// the filter first.
class HoursReports : public TimeTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, since addHours() and tid() are used further
        // down.
        TimeTest::SetUp();
        st::WriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
        const QDate d(2026, 3, 9);
        // Three rows of one day, one of the next, one read already, one of another company.
        addHours({{"DATO", d},
                  {"REG_NR", 12001.0},
                  {"INITIALER", "OLA"},
                  {"TIMER", 7.5},
                  {"OVERTID_50", 1.25},
                  {"TEKST", "Montering"}});
        addHours({{"DATO", d},
                  {"REG_NR", 12001.0},
                  {"INITIALER", "KARI"},
                  {"TIMER", 2.0},
                  {"TEKST", "Kabling"}});
        // This row has overtime but no ordinary hours. Columns left out here are why the SQL in
        // these tests sums each column by itself instead of adding the columns row by row.
        addHours({{"DATO", d},
                  {"REG_NR", 12001.0},
                  {"INITIALER", "OLA"},
                  {"OVERTID_10", 3.5},
                  {"TEKST", "Natt"}});
        addHours({{"DATO", d.addDays(1)},
                  {"REG_NR", 12001.0},
                  {"INITIALER", "OLA"},
                  {"TIMER", 4.0},
                  {"TEKST", "Rydding"}});
        // The 100 hours are large on purpose: if the read row slipped into a statement, the total
        // of 18.25 would become 118.25. The 50 hours of the other company below work the same way.
        addHours({{"DATO", d.addDays(2)},
                  {"REG_NR", 12001.0},
                  {"INITIALER", "OLA"},
                  {"TIMER", 100.0},
                  {"AVLEST", true},
                  {"TEKST", "Lest"}});
        addHours({{"DATO", d},
                  {"REG_NR", 12002.0},
                  {"INITIALER", "OLA"},
                  {"TIMER", 50.0},
                  {"TEKST", "Annen kunde"}});
        // Of the six rows added above, four pass this filter, and each test starts with it in
        // force.
        ASSERT_TRUE(ct::ApplyFilter(tid(), QStringLiteral("REG_NR=12001 AND AVLEST=FALSE")));
    }
    // The SQL twin of the filter set in SetUp; the two must select the same rows. COALESCE is
    // needed because most rows never set AVLEST, and NULL = 0 is not true in SQL.
    QString unread() const {
        return QStringLiteral("\"REG_NR\" = 12001 AND COALESCE(\"AVLEST\", 0) = 0");
    }
};

TEST_F(HoursReports, StatementLinesPrintEachDateOnceAndTotalWhatTheDatabaseSums) {
    for (bool overtime : {true, false}) {
        SCOPED_TRACE(overtime ? "with overtime" : "without overtime");
        const ct::ReportText r = ct::HoursStatementText(tid(), overtime);
        ASSERT_EQ(r.lines.size(), 4);
        // The first row of a day shows the date and the following rows of that day have ten blanks
        // instead, the width of the date and its two spaces. The date returns when the day
        // changes, as on the fourth line.
        EXPECT_TRUE(r.lines[0].startsWith(QStringLiteral("09.03.26  OLA")));
        EXPECT_TRUE(r.lines[1].startsWith(QStringLiteral("          KARI")));
        EXPECT_TRUE(r.lines[2].startsWith(QStringLiteral("          OLA")));
        EXPECT_TRUE(r.lines[3].startsWith(QStringLiteral("10.03.26  OLA")));
        // The unread rows give 13.5 ordinary hours, 1.25 at 50% and 3.5 at 100%, together 18.25.
        const double o = sql(QStringLiteral("SUM(\"TIMER\")"), unread());
        const double f = sql(QStringLiteral("SUM(\"OVERTID_50\")"), unread());
        const double h = sql(QStringLiteral("SUM(\"OVERTID_10\")"), unread());
        if (overtime) {
            EXPECT_EQ(r.heading,
                      QStringLiteral("Dato             ord.     50%    100%     sum  tekst"));
            // The row's own sum is 7.5 + 1.25 = 8.75, and an overtime column without hours is
            // printed as zero, not left blank.
            EXPECT_EQ(r.lines[0], QStringLiteral("09.03.26  OLA") + NumberText(7.5, 8, 2) +
                                      NumberText(1.25, 8, 2) + NumberText(0, 8, 2) +
                                      NumberText(8.75, 8, 2) + QStringLiteral("  Montering"));
            EXPECT_EQ(r.closing.last(), QStringLiteral(" ---- totalt ") + NumberText(o, 16, 2) +
                                            NumberText(f, 8, 2) + NumberText(h, 8, 2) +
                                            NumberText(o + f + h, 8, 2) + QStringLiteral(" ----"));
        } else {
            EXPECT_EQ(r.heading, QStringLiteral("Dato            timer  tekst"));
            EXPECT_EQ(r.lines[1], QStringLiteral("          KARI") + NumberText(2, 8, 2) +
                                      QStringLiteral("  Kabling"));
            // Leaving out the overtime columns doesn't leave out the overtime: the single closing
            // figure is still 18.25.
            EXPECT_EQ(r.closing.last(), QStringLiteral(" ---- totalt ") +
                                            NumberText(o + f + h, 16, 2) + QStringLiteral(" ----"));
        }
    }
}

TEST_F(HoursReports, PrintedStatementCarriesThePrintTimeAndTheDatabaseTotalInARealPdf) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("spes.pdf"));
    {
        // The canvas lives in its own block so that it is destroyed, and the file finished, before
        // the PDF is read below.
        cp::PdfCanvas pdf(file);
        cp::SetPrinter(&pdf);
        // The dialog is replaced by one that accepts at once, so the test never waits for a user.
        cp::SetPrintDialog([](cp::Canvas&) { return true; });
        // The answer must be in place before the call, because HoursStatement asks whether
        // overtime should be shown.
        m_ui.answerYes(); // with overtime
        EXPECT_TRUE(ct::HoursStatement(tid(), QStringLiteral("Timer til Kunde AS")));
        // The global printer points at a local canvas, so it has to be cleared before the block
        // ends or it would dangle.
        cp::SetPrinter(nullptr);
        cp::SetPrintDialog({});
    }
    ASSERT_EQ(PdfPageCount(file), 1);
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Timespesifikasjon")));
    EXPECT_TRUE(text.contains(QStringLiteral("Timer til Kunde AS")));
    EXPECT_TRUE(text.contains(QStringLiteral("Utskrift: ")));
    // Three separate sums are added, because TIMER + OVERTID_50 within a row would be NULL as soon
    // as one of them was unset, and that row's hours would be lost.
    const double total = sql(QStringLiteral("SUM(\"TIMER\") + SUM(\"OVERTID_50\") + "
                                            "SUM(\"OVERTID_10\")"),
                             unread());
    // value(0) gives an empty string when no line matches, so a missing total stops at the
    // assertion below with the PDF's text shown.
    const QString totalLine =
        text.split(QLatin1Char('\n')).filter(QStringLiteral("totalt")).value(0);
    ASSERT_FALSE(totalLine.isEmpty()) << text.toStdString();
    EXPECT_TRUE(
        totalLine.simplified().endsWith(QString::number(total, 'f', 2) + QStringLiteral(" ----")))
        << totalLine.toStdString();
}

TEST_F(HoursReports, TimeListIsLandscapeAndCountsAwayHoursApart) {
    // None of the rows from SetUp belongs to PER, so the list holds just the two rows added next.
    ASSERT_TRUE(ct::ApplyFilter(tid(), QStringLiteral("INITIALER='PER'")));
    addHours({{"DATO", QDate(2026, 4, 1)},
              {"INITIALER", "PER"},
              {"TIMER", 7.5},
              {"OVERTID_50", 2.0},
              {"EKSTERN", true},
              {"PROSJEKTNR", 41.0},
              {"TEKST", "Borte"}});
    addHours({{"DATO", QDate(2026, 4, 2)},
              {"INITIALER", "PER"},
              {"TIMER", 6.0},
              {"EKSTERN", false},
              {"TEKST", "Hjemme"}});
    const ct::ReportText r = ct::TimeListText(tid());
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines[0], QStringLiteral("01.04.26  PER ") + NumberText(7.5, 8, 1) +
                              NumberText(2, 8, 1) + NumberText(0, 8, 1) + NumberText(9.5, 8, 1) +
                              NumberText(41, 10, 0) + NumberText(0, 10, 0) + NumberText(0, 10, 0) +
                              NumberText(0, 10, 0) + QStringLiteral(" Borte"));
    // The fourth figure is not the sum of the first three. It is the hours of the rows marked
    // EKSTERN with their overtime, 7.5 + 2.0 = 9.5, while the row of 6.0 stays out.
    EXPECT_EQ(r.closing[0], NumberText(13.5, 22, 1) + NumberText(2, 8, 1) + NumberText(0, 8, 1) +
                                NumberText(9.5, 8, 1));
    // The grand total takes both rows, away or not: 7.5 + 2.0 + 6.0 = 15.5.
    EXPECT_EQ(r.closing[1], NumberText(15.5, 22, 1) + QStringLiteral(" timer totalt"));

    RecordingCanvas printer;
    // Declared after printer, so it is destroyed first and never outlives the canvas it refers to.
    InstalledPrinter installed(printer);
    ASSERT_TRUE(ct::PrintTimeList(tid(), QStringLiteral("timer til PER, Per")));
    EXPECT_TRUE(printer.landscape());
    EXPECT_NE(printer.findText(QStringLiteral("TIMELISTE")), nullptr);
    EXPECT_NE(printer.findText(r.closing[1]), nullptr);

    // A person with no hours in the range: headings and zero sums only.
    ASSERT_TRUE(ct::ApplyFilter(tid(), QStringLiteral("INITIALER='NOEN'")));
    const ct::ReportText none = ct::TimeListText(tid());
    EXPECT_TRUE(none.lines.isEmpty());
    EXPECT_EQ(none.closing[1], NumberText(0, 22, 1) + QStringLiteral(" timer totalt"));
}

TEST_F(HoursReports, OverviewSumsThisYearByMonthWithAbsenceAsSickPayOnly) {
    // The year is read once and used for both the rows and the scan, so they agree even if the
    // test runs across New Year.
    const int y = QDate::currentDate().year();
    ASSERT_TRUE(ct::ApplyFilter(tid(), QStringLiteral("INITIALER='PER'")));
    addHours({{"DATO", QDate(y, 1, 5)},
              {"INITIALER", "PER"},
              {"TIMER", 7.5},
              {"OVERTID_10", 1.0},
              {"EKSTERN", false}});
    // The last day of a month must still land in that month: January becomes 7.5 + 1.0 = 8.5.
    addHours({{"DATO", QDate(y, 1, 31)}, {"INITIALER", "PER"}, {"TIMER", 1.0}, {"EKSTERN", false}});
    addHours({{"DATO", QDate(y, 2, 2)},
              {"INITIALER", "PER"},
              {"TIMER", 7.5},
              {"OVERTID_50", 2.0},
              {"EKSTERN", true}});
    // Type 16 makes this row absence. It is also marked EKSTERN, which shows that absence is
    // sorted out first and doesn't count as away hours.
    addHours({{"DATO", QDate(y, 3, 3)},
              {"INITIALER", "PER"},
              {"TIMER", 7.5},
              {"TIMETYPE2", 16},
              {"EKSTERN", true}});
    // The same month one year earlier. If the year were ignored, January would show 107.5 instead
    // of 8.5.
    addHours({{"DATO", QDate(y - 1, 1, 5)}, {"INITIALER", "PER"}, {"TIMER", 99.0}});
    addHours({{"DATO", QDate(y, 12, 31)}, {"INITIALER", "ANNEN"}, {"TIMER", 99.0}});
    // The person is selected by the table's filter and the year by the argument. Indexes 0 to 11
    // of the result are the months and 12 is the whole year.
    const ct::HoursOverview o = ct::Scantabell(tid(), y);
    EXPECT_DOUBLE_EQ(o.ordinary[0], 8.5);
    EXPECT_DOUBLE_EQ(o.at100[0], 1.0);
    EXPECT_DOUBLE_EQ(o.away[0], 0);
    EXPECT_DOUBLE_EQ(o.ordinary[1], 7.5);
    // Away hours include overtime, 7.5 + 2.0, and the 7.5 are counted among February's ordinary
    // hours as well.
    EXPECT_DOUBLE_EQ(o.away[1], 9.5);
    EXPECT_DOUBLE_EQ(o.ordinary[2], 0); // absence is sick pay, not hours
    EXPECT_DOUBLE_EQ(o.sick[2], 7.5);
    EXPECT_DOUBLE_EQ(o.away[2], 0);
    EXPECT_DOUBLE_EQ(o.ordinary[12], 16.0);
    // Ordinary 16.0 plus overtime 1.0 and 2.0. The 9.5 away hours are already part of these and
    // are not added again, and the 7.5 of sick pay stay out.
    EXPECT_DOUBLE_EQ(o.total(12), 19.0);
    EXPECT_DOUBLE_EQ(o.sick[12], 7.5);
    EXPECT_DOUBLE_EQ(o.ordinary[11], 0); // another person's December
    EXPECT_DOUBLE_EQ(o.away[12], 9.5);

    RecordingCanvas printer;
    InstalledPrinter installed(printer);
    ASSERT_TRUE(ct::PrintOverview(o, QStringLiteral("timer for PER")));
    EXPECT_NE(printer.findText(QStringLiteral("Desember")), nullptr);
    EXPECT_NE(printer.findText(QStringLiteral("sykelønn")), nullptr);
    EXPECT_NE(printer.findText(NumberText(19.0, 7, 1)), nullptr);
}

TEST_F(HoursReports, EveryOpenerFilterIsAcceptedAndTheCustomerOneFindsTheCompany) {
    // Department 1 takes its title from Avdeling2, so the number in the setting's name is one
    // higher than the department's value.
    st::WriteString(QStringLiteral("Avdeling2"), QStringLiteral("Verksted"));
    struct {
        ct::HoursSource source;
        const char* value;
        const char* listTitle;
        const char* overviewTitle;
    } cases[] = {
        {ct::HoursSource::Person, "OLA", "timer til OLA, Ola", "timer for OLA"},
        {ct::HoursSource::Department, "1", "Timeforbruk Verksted", "Timeforbruk Verksted"},
        {ct::HoursSource::Department, "16", "Timeforbruk Fravær", "Timeforbruk Fravær"},
        {ct::HoursSource::Equipment, "7", "Utstyr 7", "Timer på utstyr nr. 7"},
        {ct::HoursSource::Project, "41", "Prosjekt 41", "timer til prosjekt 41"},
        {ct::HoursSource::Order, "3", "Ordre nr. 3", "Timer på ordre nr. 3"},
        {ct::HoursSource::Customer, "12002", "Kunde AS", "timer for Kunde AS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listTitle);
        // The name is passed for every source, but outside Person it shows up in the customer's
        // titles alone; the others are built from the number or the department's name.
        const QString name = c.source == ct::HoursSource::Person ? QStringLiteral("Ola")
                                                                 : QStringLiteral("Kunde AS");
        const ct::HoursView list = ct::TimeListView(c.source, QString::fromLatin1(c.value), name);
        const ct::HoursView over = ct::OverviewView(c.source, QString::fromLatin1(c.value), name);
        // The titles are read as UTF-8 because of the æ in Fravær, while the plain values above
        // can be read as Latin-1.
        EXPECT_EQ(list.title, QString::fromUtf8(c.listTitle));
        EXPECT_EQ(over.title, QString::fromUtf8(c.overviewTitle));
        // Building a filter string proves little, so each one is also applied to the real table
        // and must raise no error message.
        EXPECT_TRUE(ct::ApplyFilter(tid(), list.filter));
        EXPECT_TRUE(ct::ApplyFilter(tid(), over.filter));
        EXPECT_TRUE(m_ui.errors.isEmpty());
    }
    // The name is left empty here: the customer is found by number, and 12002 has one row.
    ASSERT_TRUE(ct::ApplyFilter(
        tid(), ct::OverviewView(ct::HoursSource::Customer, QStringLiteral("12002"), {}).filter));
    EXPECT_EQ(tid().recordCount(), 1);
}

TEST_F(HoursReports, ABorrowedFilterComesBackAsItWas) {
    // The second case starts with no filter at all, which must come back as no filter and not as
    // the borrowed one.
    for (const char* before : {"REG_NR=12001 AND AVLEST=FALSE", ""}) {
        SCOPED_TRACE(before);
        ASSERT_TRUE(ct::ApplyFilter(tid(), QString::fromLatin1(before)));
        const int rows = tid().recordCount();
        {
            // kept takes note of the table's filter when it is constructed and puts it back when
            // the block ends, so the filter may be changed freely in between.
            ct::KeptFilter kept(tid());
            ASSERT_TRUE(ct::ApplyFilter(tid(), QStringLiteral("INITIALER='KARI'")));
            EXPECT_EQ(tid().recordCount(), 1);
        }
        // The first character is zero just for the empty string, so the table must be filtered
        // again exactly when it was before.
        EXPECT_EQ(tid().filtered(), *before != 0);
        EXPECT_EQ(tid().recordCount(), rows);
    }
}

TEST_F(HoursReports, ThePeriodIsCheckedAndHoldsTheWholeLastDay) {
    struct {
        // want is the filter text expected, or nullptr when the period must be refused.
        const char *opener, *from, *to, *want;
    } cases[] = {
        {"INITIALER='OLA'", "1.3.2026", "9.3.2026",
         "INITIALER='OLA' AND DATO>='01.03.2026' AND DATO<'10.03.2026'"},
        {"", "01.01.2024", "29.2.2024", "DATO>='01.01.2024' AND DATO<'01.03.2024'"},
        {"", "1.1.2026", "29.2.2026", nullptr}, // no such day
        {"", "10.3.2026", "9.3.2026", nullptr}, // ends before it begins
        {"", "2026-03-01", "9.3.2026", nullptr},
        {"", "", "9.3.2026", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        const auto f = ct::PeriodFilter(QString::fromLatin1(c.opener), QString::fromLatin1(c.from),
                                        QString::fromLatin1(c.to));
        // This has to come before the comparison, which would otherwise read an optional that
        // holds nothing.
        if (!c.want) {
            EXPECT_FALSE(f.has_value());
            continue;
        }
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(*f, QString::fromLatin1(c.want));
    }
    // A record late on the last day is in.
    tid().append();
    // The field is set directly because the time of day matters here. With an end of DATO <=
    // '09.03.2026', meaning midnight, a record at 15:00 would fall out of its own day.
    tid().field(QStringLiteral("DATO")).setAsDateTime(QDateTime(QDate(2026, 3, 9), QTime(15, 0)));
    tid().field(QStringLiteral("INITIALER")).setAsString(QStringLiteral("SEN"));
    tid().post();
    // One day serves as both start and end, giving DATO from 09.03.2026 up to but not including
    // 10.03.2026. The new filter also replaces the one from SetUp, which asks for company 12001
    // and would hide this record.
    ASSERT_TRUE(ct::ApplyFilter(tid(), *ct::PeriodFilter(QStringLiteral("INITIALER='SEN'"),
                                                         QStringLiteral("9.3.2026"),
                                                         QStringLiteral("9.3.2026"))));
    EXPECT_EQ(tid().recordCount(), 1);
}

} // namespace
