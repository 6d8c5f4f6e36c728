// The task list and the reminder note on the offscreen platform: they show exactly the tasks
// a direct query finds for the user (by the four letters the initials field holds), overdue
// ones included; the views, marks and enabling rules; routine jobs done with their next one.

#include "core/time/timefixture.h"
#include "database/rules/recordrules.h"
#include "environment/environment.h"
#include "time/tgreenform.h"
#include "time/timewindows.h"
#include "time/ttaskform.h"
#include "time/ttimedataform.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvika::test;
namespace gt = orvika::gui::time;
namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
using orvika::gui::widgets::DataNavigator;

namespace {

class TaskWindowsTest : public TimeTest {
protected:
    void SetUp() override {
        TimeTest::SetUp();
        orvika::core::environment::SetUserName(QStringLiteral("olanordmann"));
        cd::InstallRecordRules(*m_dm);
        const QDate today = QDate::currentDate();
        auto task = [&](int day, const char* who, bool done, double job = 0,
                        const char* text = "oppgave") {
            addHours({{"DATO", today.addDays(day)},
                      {"INITIALER", who},
                      {"UTFORT", done},
                      {"JOBB", job},
                      {"TEKST", text}});
        };
        task(-30, "OLAN", false, 0, "gammel");
        task(0, "OLAN", false, 7, "i dag");
        task(0, "OLAN", true, 0, "gjort");
        task(2, "OLAN", false, 0, "senere");
        task(0, "KARI", false, 0, "Karis");
        task(0, "OLA", false, 0, "annen"); // a prefix of the user: not theirs
    }
    void TearDown() override {
        if (gt::TaskForm())
            delete gt::TaskForm();
        if (gt::Reminder())
            delete gt::Reminder();
        if (gt::TimeDataForm())
            delete gt::TimeDataForm();
        m_dm->closeAll();
        cd::RemoveRecordRules();
        TimeTest::TearDown();
    }
    // What plain SQL counts for a view.
    double count(const QString& where) { return sql(QStringLiteral("COUNT(*)"), where); }
};

TEST_F(TaskWindowsTest, EveryViewListsWhatADirectQueryFinds) {
    gt::TTaskForm* form = gt::CreateTaskForm(m_dm.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Oppgaveliste"));
    EXPECT_EQ(form->view(), ct::TaskView::NotDone);
    const QString today = QStringLiteral("date(\"DATO\") = date('now', 'localtime')");
    struct {
        ct::TaskView view;
        bool all;
        QString where;
    } cases[] = {
        {ct::TaskView::NotDone, false, "\"INITIALER\" = 'OLAN' AND \"UTFORT\" = 0"},
        {ct::TaskView::All, false, "\"INITIALER\" = 'OLAN'"},
        {ct::TaskView::Done, false, "\"INITIALER\" = 'OLAN' AND \"UTFORT\" = 1"},
        {ct::TaskView::Today, false, "\"INITIALER\" = 'OLAN' AND " + today},
        {ct::TaskView::NotDone, true, "\"UTFORT\" = 0"},
        {ct::TaskView::Today, true, today},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where.toStdString());
        if (!first) {
            form->SetAllPersons(c.all);
            form->SetView(c.view);
        }
        first = false;
        const int want = int(count(c.where));
        ASSERT_GT(want, 0);
        EXPECT_EQ(tid().recordCount(), want);
        EXPECT_EQ(form->grid()->model()->rowCount(), want);
    }
}

TEST_F(TaskWindowsTest, MarksPostponeAndTheRoutineJobFollowTheRules) {
    // A routine job of equipment 0 every 3 days.
    cs::Table& jobs = (*m_dm)["JobbTable"];
    jobs.append();
    jobs.field(QStringLiteral("UTSTYRNR")).setAsFloat(0);
    jobs.field(QStringLiteral("JOBB")).setAsFloat(7);
    jobs.field(QStringLiteral("REG_NR")).setAsFloat(3);
    jobs.field(QStringLiteral("TEKST")).setAsString(QStringLiteral("Filterbytte"));
    jobs.post();
    gt::TTaskForm* form = gt::CreateTaskForm(m_dm.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    tid().first(); // "gammel": open, no job
    EXPECT_TRUE(form->button(QStringLiteral("MerkUtfort"))->isEnabled());
    EXPECT_TRUE(form->button(QStringLiteral("IMorgen"))->isEnabled());
    EXPECT_FALSE(form->button(QStringLiteral("NesteJobb"))->isEnabled());
    tid().next(); // "i dag": job 7
    EXPECT_TRUE(form->button(QStringLiteral("NesteJobb"))->isEnabled());

    // Postponed: it leaves the today view.
    form->SetView(ct::TaskView::Today);
    const int today = tid().recordCount();
    ASSERT_EQ(today, 2); // "i dag" and the done "gjort"
    for (tid().first(); !tid().eof(); tid().next())
        if (tid().field(QStringLiteral("TEKST")).asString() == QLatin1String("i dag"))
            break;
    ASSERT_FALSE(tid().eof());
    QTest::mouseClick(form->button(QStringLiteral("IMorgen")), Qt::LeftButton);
    EXPECT_EQ(tid().recordCount(), today - 1);
    EXPECT_DOUBLE_EQ(
        count("\"TEKST\" = 'i dag' AND date(\"DATO\") = date('now', 'localtime', '+1 day')"), 1);

    // Done with the next one: three days on, kept off the weekend.
    form->SetView(ct::TaskView::NotDone);
    for (tid().first(); !tid().eof(); tid().next())
        if (tid().field(QStringLiteral("TEKST")).asString() == QLatin1String("i dag"))
            break;
    ASSERT_FALSE(tid().eof());
    const QDate was = tid().field(QStringLiteral("DATO")).asDateTime().date();
    QTest::mouseClick(form->button(QStringLiteral("NesteJobb")), Qt::LeftButton);
    QDate next = was.addDays(3);
    if (next.dayOfWeek() == Qt::Sunday)
        next = next.addDays(1);
    if (next.dayOfWeek() == Qt::Saturday)
        next = next.addDays(-1);
    EXPECT_DOUBLE_EQ(count("\"TEKST\" = 'i dag' AND \"UTFORT\" = 1"), 1);
    EXPECT_DOUBLE_EQ(count(QStringLiteral("\"TEKST\" = 'Filterbytte' AND \"UTFORT\" = 0 AND "
                                          "\"JOBB\" = 7 AND date(\"DATO\") = '%1'")
                               .arg(next.toString(Qt::ISODate))),
                     1);
}

TEST_F(TaskWindowsTest, AddingATaskOpensTheEntryWindowAsAnOpenTaskOfTheUser) {
    cd::CurrentRecordRules()->lastValues().done = true;
    gt::TTaskForm* form = gt::CreateTaskForm(m_dm.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->navigator()->click(DataNavigator::Insert);
    ASSERT_NE(gt::TimeDataForm(), nullptr);
    EXPECT_TRUE(gt::TimeDataForm()->isVisible());
    EXPECT_EQ(tid().state(), cs::Table::State::Insert);
    EXPECT_FALSE(tid().field(QStringLiteral("UTFORT")).asBoolean());
    EXPECT_EQ(tid().field(QStringLiteral("INITIALER")).asString(), QStringLiteral("OLAN"));
    tid().cancel();
}

TEST_F(TaskWindowsTest, TheNoteShowsTheEarliestDueTaskAtItsFixedSize) {
    EXPECT_TRUE(gt::CheckDueTasksAndRemind(*m_dm));
    gt::TGreenForm* note = gt::Reminder();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(note));
    EXPECT_EQ(note->windowTitle(), QStringLiteral("HUSK:"));
    EXPECT_EQ(note->size(), QSize(gt::TGreenForm::kWidth, gt::TGreenForm::kHeight));
    EXPECT_EQ(tid().field(QStringLiteral("TEKST")).asString(), QStringLiteral("gammel"));
    EXPECT_FALSE(note->button(QStringLiteral("NesteJobb"))->isEnabled()); // JOBB 0
    QTest::mouseClick(note->button(QStringLiteral("MerkUtfort")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(count("\"TEKST\" = 'gammel' AND \"UTFORT\" = 1"), 1);
    tid().first(); // now "i dag", job 7
    EXPECT_TRUE(note->button(QStringLiteral("NesteJobb"))->isEnabled());
    QTest::mouseClick(note->button(QStringLiteral("Utsett")), Qt::LeftButton);
    delete note;

    // Nothing due before tomorrow: no note, nothing said.
    EXPECT_FALSE(gt::CheckDueTasksAndRemind(*m_dm));
    EXPECT_EQ(gt::Reminder(), nullptr);
    EXPECT_TRUE(m_ui.shown.isEmpty());
}

} // namespace

namespace {

TEST_F(TaskWindowsTest, AMissingTimeRegistrationProgramIsTold) {
    gt::TTaskForm* form = gt::CreateTaskForm(m_dm.get());
    QAction* start = form->menuAction(QStringLiteral("StartTimeregistrering"));
    ASSERT_NE(start, nullptr);
    start->trigger();
    ASSERT_EQ(m_ui.shown.size(), 1);
    EXPECT_TRUE(
        m_ui.shown[0].startsWith(QStringLiteral("FEIL|Finner ikke timeregistreringsprogrammet ")))
        << m_ui.shown[0].toStdString();
    EXPECT_TRUE(m_ui.startedPrograms.isEmpty());
}

} // namespace
