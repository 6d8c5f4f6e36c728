// The task list and the reminder note on the offscreen platform: they show exactly the tasks
// a direct query finds for the user (by the four letters the initials field holds), overdue
// ones included; the views, marks and enabling rules; routine jobs done with their next one.

#include "core/time/timefixture.h"
#include "database/rules/recordrules.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "time/tgreenform.h"
#include "time/timewindows.h"
#include "time/ttaskform.h"
#include "time/ttimedataform.h"
#include "widgets/datagrid.h"
#include "widgets/datatablemodel.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvika::test;
namespace gt = orvika::gui::time;
namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
using orvika::gui::widgets::DataNavigator;

namespace {

// The fixture logs in a user, records six tasks around today and lets each test open the task list
// or the reminder note on the shared hours table. Buttons act on the table's current record, so a
// test first moves the table to the row it means, then clicks, and then reads the result with SQL
// or from the window. The last tests look at the painted grid and at the menu. The windows are
// reached through global functions and deleted in TearDown before the tables close.
class TaskWindowsTest : public TimeTest {
protected:
    void SetUp() override {
        TimeTest::SetUp();
        // The tasks of this user are those with the initials "OLAN", the first four letters in
        // upper case.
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
        // For OLAN this gives 3 open tasks, 1 done and 2 of today. For all persons it gives 5 open
        // and 4 of today. Only "i dag" has a job number.
        task(-30, "OLAN", false, 0, "gammel");
        task(0, "OLAN", false, 7, "i dag");
        task(0, "OLAN", true, 0, "gjort");
        task(2, "OLAN", false, 0, "senere");
        task(0, "KARI", false, 0, "Karis");
        task(0, "OLA", false, 0, "annen"); // a prefix of the user: not theirs
    }
    void TearDown() override {
        // The windows show the tables, so they go before closeAll(). A test may have deleted its
        // window already, and the function then gives null.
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
    // SQLite's 'now' is UTC, while the rows were dated with the local QDate::currentDate().
    // Without 'localtime' the two would disagree for part of the day.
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
        // The first case is checked without touching the form, so it tests the view the window
        // opens with.
        if (!first) {
            form->SetAllPersons(c.all);
            form->SetView(c.view);
        }
        first = false;
        const int want = int(count(c.where));
        // With nothing to find, an empty list would pass, so each case must expect at least one
        // row.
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
    // In this table REG_NR holds the days between two jobs, not a company number. The next date
    // below is worked out from this 3.
    jobs.field(QStringLiteral("REG_NR")).setAsFloat(3);
    jobs.field(QStringLiteral("TEKST")).setAsString(QStringLiteral("Filterbytte"));
    jobs.post();
    gt::TTaskForm* form = gt::CreateTaskForm(m_dm.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The list runs by date, so the task from 30 days ago comes first and today's follows.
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
    // The loop leaves the table standing on "i dag", which is the record the button will change.
    // If the row is missing it ends at eof, and the assertion after it stops the test.
    for (tid().first(); !tid().eof(); tid().next())
        if (tid().field(QStringLiteral("TEKST")).asString() == QLatin1String("i dag"))
            break;
    ASSERT_FALSE(tid().eof());
    QTest::mouseClick(form->button(QStringLiteral("IMorgen")), Qt::LeftButton);
    // The table itself must drop the row at once, without the view being chosen again.
    EXPECT_EQ(tid().recordCount(), today - 1);
    EXPECT_DOUBLE_EQ(
        count("\"TEKST\" = 'i dag' AND date(\"DATO\") = date('now', 'localtime', '+1 day')"), 1);

    // Done with the next one: three days on, kept off the weekend.
    form->SetView(ct::TaskView::NotDone);
    // Changing the view can move the current record, so the row is looked up again.
    for (tid().first(); !tid().eof(); tid().next())
        if (tid().field(QStringLiteral("TEKST")).asString() == QLatin1String("i dag"))
            break;
    ASSERT_FALSE(tid().eof());
    // Read before the click, which ends this task and adds another. The task was postponed above,
    // so this is tomorrow's date.
    const QDate was = tid().field(QStringLiteral("DATO")).asDateTime().date();
    QTest::mouseClick(form->button(QStringLiteral("NesteJobb")), Qt::LeftButton);
    // Sunday moves on to Monday and Saturday back to Friday. A job done on Wednesday would land on
    // Saturday and becomes Friday; one from Thursday would land on Sunday and becomes Monday.
    // Neither shift leads into the other.
    QDate next = was.addDays(3);
    if (next.dayOfWeek() == Qt::Sunday)
        next = next.addDays(1);
    if (next.dayOfWeek() == Qt::Saturday)
        next = next.addDays(-1);
    EXPECT_DOUBLE_EQ(count("\"TEKST\" = 'i dag' AND \"UTFORT\" = 1"), 1);
    // The new row takes its text from the job table, which tells it from the finished "i dag".
    EXPECT_DOUBLE_EQ(count(QStringLiteral("\"TEKST\" = 'Filterbytte' AND \"UTFORT\" = 0 AND "
                                          "\"JOBB\" = 7 AND date(\"DATO\") = '%1'")
                               .arg(next.toString(Qt::ISODate))),
                     1);
}

TEST_F(TaskWindowsTest, AddingATaskOpensTheEntryWindowAsAnOpenTaskOfTheUser) {
    // The remembered values say "done", as after entering a finished job. The new task must be
    // open all the same.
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
    // The record is still unposted, so it is dropped before TearDown closes the tables.
    tid().cancel();
}

TEST_F(TaskWindowsTest, TheNoteShowsTheEarliestDueTaskAtItsFixedSize) {
    EXPECT_TRUE(gt::CheckDueTasksAndRemind(*m_dm));
    gt::TGreenForm* note = gt::Reminder();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(note));
    EXPECT_EQ(note->windowTitle(), QStringLiteral("HUSK:"));
    EXPECT_EQ(note->size(), QSize(gt::TGreenForm::kWidth, gt::TGreenForm::kHeight));
    // The note has no list of its own to check; the table's current record is the task it shows.
    EXPECT_EQ(tid().field(QStringLiteral("TEKST")).asString(), QStringLiteral("gammel"));
    EXPECT_FALSE(note->button(QStringLiteral("NesteJobb"))->isEnabled()); // JOBB 0
    QTest::mouseClick(note->button(QStringLiteral("MerkUtfort")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(count("\"TEKST\" = 'gammel' AND \"UTFORT\" = 1"), 1);
    tid().first(); // now "i dag", job 7
    EXPECT_TRUE(note->button(QStringLiteral("NesteJobb"))->isEnabled());
    // Postponing "i dag" removes the user's last due task. "senere" is two days off, and the other
    // open ones belong to others.
    QTest::mouseClick(note->button(QStringLiteral("Utsett")), Qt::LeftButton);
    // Deleting the note also clears what Reminder() returns, so the null check below tells whether
    // the next call made a new one.
    delete note;

    // Nothing due before tomorrow: no note, nothing said, and the hours keep the rows of
    // whichever window had them.
    ASSERT_TRUE(ct::ApplyFilter(tid(), QStringLiteral("INITIALER='KARI'")));
    EXPECT_FALSE(gt::CheckDueTasksAndRemind(*m_dm));
    EXPECT_EQ(gt::Reminder(), nullptr);
    EXPECT_TRUE(m_ui.shown.isEmpty());
    EXPECT_EQ(tid().filterText(), QStringLiteral("INITIALER='KARI'"));
    EXPECT_EQ(tid().recordCount(), 1);
}

TEST_F(TaskWindowsTest, TheCheckOpensTheHoursAsAWindowWouldWhenTheStartUpLeftThemClosed) {
    // A fresh profile: the hours table closed and not yet given its database.
    orvika::core::settings::WriteString(QStringLiteral("Net_Alias"), m_place.alias);
    tid().close();
    tid().setDatabaseName(QString());
    EXPECT_TRUE(gt::CheckDueTasksAndRemind(*m_dm));
    EXPECT_TRUE(m_ui.errors.isEmpty())
        << (m_ui.errors.isEmpty() ? std::string() : m_ui.errors[0].message.toStdString());
    EXPECT_TRUE(tid().active());
    ASSERT_NE(gt::Reminder(), nullptr);
    EXPECT_EQ(tid().field(QStringLiteral("TEKST")).asString(), QStringLiteral("gammel"));
}

} // namespace

namespace {

TEST_F(TaskWindowsTest, AMissingTimeRegistrationProgramIsTold) {
    gt::TTaskForm* form = gt::CreateTaskForm(m_dm.get());
    QAction* start = form->menuAction(QStringLiteral("StartTimeregistrering"));
    ASSERT_NE(start, nullptr);
    start->trigger();
    ASSERT_EQ(m_ui.shown.size(), 1);
    // Only the start of the message is compared; what follows the last space is left open.
    EXPECT_TRUE(
        m_ui.shown[0].startsWith(QStringLiteral("FEIL|Finner ikke timeregistreringsprogrammet ")))
        << m_ui.shown[0].toStdString();
    EXPECT_TRUE(m_ui.startedPrograms.isEmpty());
}

} // namespace

namespace {

// The colour most of a cell's pixels have: its background, whatever text it holds.
QRgb Background(const QImage& img, const QRect& cell) {
    QHash<QRgb, int> seen;
    // The edges are trimmed so that grid lines don't count, and the cut with the image keeps
    // pixel() within bounds for a cell that is partly out of view.
    const QRect r = cell.adjusted(1, 1, -2, -2).intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++seen[img.pixel(x, y) & 0xffffff];
    // For a cell wholly outside the image nothing is counted and the result stays 0, black, which
    // none of the expected colours equals.
    QRgb best = 0;
    int most = -1;
    for (auto it = seen.begin(); it != seen.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// Counts the pixels darker than grey level 110, as a measure of how much text is drawn. Pure red
// has grey level 87 and would count too, so this suits cells with a light background, such as the
// text column.
int DarkPixels(const QImage& img, const QRect& cell) {
    int n = 0;
    const QRect r = cell.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 110;
    return n;
}

QDate Next(Qt::DayOfWeek day) {
    // Starting a week ahead gives a day 7 to 13 days off, even when today is the day asked for.
    // The tasks from SetUp lie at most 2 days ahead, so no date is shared.
    QDate d = QDate::currentDate().addDays(7);
    while (d.dayOfWeek() != day)
        d = d.addDays(1);
    return d;
}

TEST_F(TaskWindowsTest, TheListColoursRowsByWeekdayAndSplitsTheCodeCell) {
    const QString same = QStringLiteral("Bytte filter på anlegget");
    addHours({{"DATO", Next(Qt::Saturday)},
              {"INITIALER", "OLAN"},
              {"UTFORT", false},
              {"AVLEST", true},
              {"TEKST", "lørdag"}});
    // Marked both read and calendar-only: the right half of its code cell is expected white, so
    // calendar-only wins over the green of a read row.
    addHours({{"DATO", Next(Qt::Sunday)},
              {"INITIALER", "OLAN"},
              {"UTFORT", true},
              {"KunKalender", true},
              {"AVLEST", true},
              {"TEKST", "søndag"}});
    // This row and the next differ only in PRIORITERT, so a difference in how their text is drawn
    // can only come from that.
    addHours({{"DATO", Next(Qt::Wednesday)},
              {"INITIALER", "OLAN"},
              {"UTFORT", false},
              {"PRIORITERT", true},
              {"TEKST", same}});
    addHours(
        {{"DATO", Next(Qt::Wednesday)}, {"INITIALER", "OLAN"}, {"UTFORT", false}, {"TEKST", same}});
    gt::TTaskForm* form = gt::CreateTaskForm(m_dm.get());
    // Only what is visible gets into the picture, so the window is made large enough for the rows
    // and columns looked at.
    form->resize(1100, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->SetView(ct::TaskView::All);
    tid().first(); // the current row is drawn as selected: keep it off the rows looked at
    ASSERT_NE(tid().field(QStringLiteral("TEKST")).asString(), same);
    QCoreApplication::processEvents();

    auto* grid = form->grid();
    auto* model = qobject_cast<orvika::gui::widgets::DataTableModel*>(grid->model());
    ASSERT_NE(model, nullptr);
    const int kode = model->columnOf(QStringLiteral("KODE"));
    const int tekst = model->columnOf(QStringLiteral("TEKST"));
    const int dato = model->columnOf(QStringLiteral("DATO"));
    ASSERT_GE(kode, 0);
    ASSERT_GE(tekst, 0);
    ASSERT_GE(dato, 0);
    // visualRect() gives viewport coordinates, so the viewport is grabbed, not the whole grid, and
    // cells and pixels line up.
    const QImage img = grid->viewport()->grab().toImage();
    auto rowOf = [&](const QString& text, bool prioritised) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->rowValue(r, QStringLiteral("TEKST")).toString() == text &&
                model->rowValue(r, QStringLiteral("PRIORITERT")).toBool() == prioritised)
                return r;
        return -1;
    };
    auto cell = [&](int row, int column) { return grid->visualRect(model->index(row, column)); };
    // QRect::right() is left + width - 1, so the right half starts one pixel after it. With an odd
    // width the right half gets the extra pixel: 41 splits into 20 and 21.
    auto halves = [&](int row) {
        const QRect c = cell(row, kode);
        const QRect left(c.left(), c.top(), c.width() / 2, c.height());
        const QRect right(left.right() + 1, c.top(), c.width() - left.width(), c.height());
        return std::pair{Background(img, left), Background(img, right)};
    };
    const QRgb red = QColor(Qt::red).rgb() & 0xffffff, green = QColor(Qt::green).rgb() & 0xffffff,
               yellow = QColor(Qt::yellow).rgb() & 0xffffff,
               white = QColor(Qt::white).rgb() & 0xffffff;
    // The left half is red for an open task and green for a done one. The right half is green when
    // read, yellow when unread and white for calendar-only.
    struct {
        const char* text;
        bool prioritised;
        QColor day;       // the other cells
        QRgb left, right; // the code cell: task / done, then how it was read
    } rows[] = {
        {"lørdag", false, QColor(240, 240, 255), red, green},
        {"søndag", false, QColor(255, 240, 240), green, white},
        {"Bytte filter på anlegget", false, QColor(240, 255, 255), red, yellow},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.text);
        const int r = rowOf(QString::fromUtf8(c.text), c.prioritised);
        ASSERT_GE(r, 0);
        EXPECT_EQ(Background(img, cell(r, dato)), c.day.rgb() & 0xffffff);
        EXPECT_EQ(Background(img, cell(r, tekst)), c.day.rgb() & 0xffffff);
        const auto [left, right] = halves(r);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }

    // The same text, once prioritised: drawn bold, so with more ink.
    const int plain = DarkPixels(img, cell(rowOf(same, false), tekst));
    const int bold = DarkPixels(img, cell(rowOf(same, true), tekst));
    // A row that was not found gives an empty cell and no dark pixels, so this also catches a
    // missing plain row.
    EXPECT_GT(plain, 0);
    // Bold must have over a tenth more ink, so 200 plain pixels call for at least 221. Small
    // differences in drawing don't pass as bold.
    EXPECT_GT(bold, plain + plain / 10);
}

TEST_F(TaskWindowsTest, TheViewMenuIsCheckedAsTheButtonsAreEachTimeItOpens) {
    gt::TTaskForm* form = gt::CreateTaskForm(m_dm.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QMenu* vis = nullptr;
    for (QMenu* m : form->findChildren<QMenu*>())
        if (m->title() == QStringLiteral("&Vis"))
            vis = m;
    ASSERT_NE(vis, nullptr);
    // The order is that of the view numbers, since both the loop below and the checked column use
    // the index as the view.
    const char* items[] = {"Alle", "Ikke utførte", "Kun utførte", "I dag"};
    struct {
        const char* click; // a view button, or a menu item when it names one
        bool allPersons;
        int checked; // the one view item checked
    } cases[] = {
        {"Vis2", false, 2},
        {"Vis0", true, 0},
        {"I dag", true, 3},
        {"Vis1", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        if (QToolButton* b = form->button(QString::fromLatin1(c.click)))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            form->menuAction(QString::fromUtf8(c.click))->trigger();
        // A click flips the button, and its state carries over from the case before, so it is
        // clicked only when it differs from what the case wants.
        if (form->button(QStringLiteral("VisAllePersoner"))->isChecked() != c.allPersons)
            QTest::mouseClick(form->button(QStringLiteral("VisAllePersoner")), Qt::LeftButton);
        EXPECT_EQ(int(form->view()), c.checked);
        // popup() returns at once, where exec() would wait for a choice. Opening the menu is what
        // brings its check marks up to date.
        vis->popup(form->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::processEvents();
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(form->menuAction(QString::fromUtf8(items[v]))->isChecked(), v == c.checked)
                << items[v];
        EXPECT_EQ(form->menuAction(QStringLiteral("Vis for alle"))->isChecked(), c.allPersons);
        // Closed again so that the next case opens it anew and its marks are set afresh.
        vis->hide();
    }
}

} // namespace
