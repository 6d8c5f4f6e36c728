// The hours-per-customer window, the time list and the overview on the offscreen platform.

#include "core/time/timefixture.h"
#include "database/rules/recordrules.h"
#include "foundation/textutil.h"
#include "support/gui/modalhelper.h"
#include "time/tkundetimeform.h"
#include "time/ttimelistevindu.h"
#include "time/ttimeoversiktform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace orvika::test;
namespace gt = orvika::gui::time;
namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
using orvika::core::foundation::NumberText;

namespace {

// The fixture records one company and five rows of hours, and each test opens a window on the
// shared hours table and compares its figures with known sums or with direct SQL. The windows
// narrow that table by setting its filter, so the tests also check what filter is left: the
// customer window and the overview must give back the earlier one, and the time list must keep its
// period when a new one is refused.
class ReportWindowsTest : public TimeTest {
protected:
    void SetUp() override {
        TimeTest::SetUp();
        cd::InstallRecordRules(*m_dm);
        cd::CurrentRecordRules()->setAskCompanyKind(false);
        cs::Table& firma = (*m_dm)["FirmaTable"];
        firma.append();
        firma.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Kunde AS"));
        firma.post();
        // The number is read after post(), as the test does not choose it.
        m_nr = firma.field(QStringLiteral("Nr")).asFloat();
        const QDate d = QDate::currentDate();
        // The four rows have 1, 2, 3 and 4 hours on today and the three days before, each with 0.5
        // overtime. Only the oldest is marked read, so the unread ones sum to 6 hours and 1.5
        // overtime.
        for (int i = 0; i < 4; ++i)
            addHours({{"DATO", d.addDays(-i)},
                      {"REG_NR", m_nr},
                      {"INITIALER", "OLA"},
                      {"TIMER", 1.0 + i},
                      {"OVERTID_50", 0.5},
                      {"AVLEST", i == 3}});
        // This row belongs to another company: the customer window must leave it out, while the
        // list for OLA must include it.
        addHours({{"DATO", d}, {"REG_NR", m_nr + 1}, {"INITIALER", "OLA"}, {"TIMER", 50.0}});
    }
    void TearDown() override {
        // The reverse of SetUp: the tables close while the rules are still installed, and the base
        // class comes last.
        m_dm->closeAll();
        cd::RemoveRecordRules();
        TimeTest::TearDown();
    }
    double m_nr = 0;
};

TEST_F(ReportWindowsTest, CustomerHoursOpenUnreadSumAndAreAllMarkedRead) {
    // All five rows pass this filter. It is there to be found again when the window has closed.
    ASSERT_TRUE(ct::ApplyFilter(tid(), QStringLiteral("TIMER>0")));
    cd::LastValues& last = cd::CurrentRecordRules()->lastValues();
    ASSERT_FALSE(last.companyLink);
    {
        gt::TKundeTimeForm w(*m_dm);
        ASSERT_TRUE(w.ready());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Timer til Kunde AS"));
        EXPECT_EQ(w.view(), gt::TKundeTimeForm::IkkeAvlest);
        EXPECT_EQ(tid().recordCount(), 3);
        EXPECT_TRUE(last.companyLink); // new hours get the company while it is open
        w.SummerClick();
        EXPECT_EQ(w.statusPanel(1)->text(), NumberText(1 + 2 + 3, 5, 1));
        EXPECT_EQ(w.statusPanel(2)->text(), NumberText(1.5, 5, 1));
        w.SetView(gt::TKundeTimeForm::Alle);
        EXPECT_EQ(tid().recordCount(), 4);
        // The return value counts the rows changed, not the rows shown: four are listed, but one
        // was read already. The view then goes back to the unread rows, and none are left.
        EXPECT_EQ(w.MerkAlleClick(), 3);
        EXPECT_EQ(w.view(), gt::TKundeTimeForm::IkkeAvlest);
        EXPECT_TRUE(tid().isEmpty());
        EXPECT_DOUBLE_EQ(sql(QStringLiteral("COUNT(*)"),
                             QStringLiteral("\"REG_NR\" = %1 AND \"AVLEST\" = 1").arg(m_nr)),
                         4);
        w.OkDatoClick(true);
        w.reject();
    }
    EXPECT_FALSE(last.companyLink);
    EXPECT_TRUE(last.nextDay); // the next-day flag outlives the window
    EXPECT_EQ(tid().filterText(), QStringLiteral("TIMER>0"));
    EXPECT_EQ(tid().recordCount(), 5);
}

TEST_F(ReportWindowsTest, TimeListKeepsTheOldPeriodOnABadOneAndSums) {
    gt::TTimeListeVindu w(tid(), QStringLiteral("timer til OLA, Ola"),
                          QStringLiteral("INITIALER='OLA'"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(w.fromEdit()->text(), QStringLiteral("01.01.") + year);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("timer til OLA, Ola    fra: 01.01.") + year +
                                   QStringLiteral("  til:31.12.") + year);
    // The sum is asked of the database because the rows reach three days back. On 2 January two of
    // them fall in the old year, and the sum is 1 + 2 + 50 = 53 instead of 60.
    const double inYear =
        sql(QStringLiteral("SUM(\"TIMER\")"),
            QStringLiteral("\"INITIALER\" = 'OLA' AND strftime('%Y', \"DATO\") = '") + year +
                QStringLiteral("'"));
    EXPECT_EQ(w.sumEdit(0)->text(), NumberText(inYear, 8, 2));
    const QString filter = tid().filterText();
    // There is no 31 February, so the button must report it once and leave the filter alone.
    w.fromEdit()->setText(QStringLiteral("31.2.") + year);
    EXPECT_FALSE(w.DatoKnappClick());
    EXPECT_EQ(m_ui.shown.size(), 1);
    EXPECT_EQ(tid().filterText(), filter);
    const QDate d = QDate::currentDate();
    w.fromEdit()->setText(QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year()));
    w.toEdit()->setText(w.fromEdit()->text());
    EXPECT_TRUE(w.DatoKnappClick());
    // Today alone has 1 + 50 hours. The last sum adds the 0.5 overtime of the first row.
    EXPECT_EQ(w.sumEdit(0)->text(), NumberText(51, 8, 2));
    EXPECT_EQ(w.sumEdit(3)->text(), NumberText(51.5, 8, 2));
}

TEST_F(ReportWindowsTest, OverviewScansWhenShownAndGivesTheFilterBackWhenClosed) {
    ASSERT_TRUE(ct::ApplyFilter(tid(), QStringLiteral("TIMER>2")));
    {
        // Stands in for the window that opens the overview. Locals are destroyed in reverse order,
        // so the form goes first and this then puts "TIMER>2" back.
        ct::KeptFilter opener(tid());
        ASSERT_TRUE(ct::ApplyFilter(tid(), QStringLiteral("REG_NR=") + ct::NumberLiteral(m_nr)));
        gt::TTimeOversiktForm w(tid(), QStringLiteral("timer for Kunde AS"));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const double year =
            sql(QStringLiteral("SUM(\"TIMER\")"),
                QStringLiteral("\"REG_NR\" = %1 AND strftime('%Y', \"DATO\") = '%2'")
                    .arg(m_nr)
                    .arg(QDate::currentDate().year()));
        EXPECT_DOUBLE_EQ(w.overview().ordinary[12], year);
    }
    EXPECT_EQ(tid().filterText(), QStringLiteral("TIMER>2"));
}

} // namespace
