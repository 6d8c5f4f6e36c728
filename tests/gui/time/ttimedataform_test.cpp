// The time-entry window on the offscreen platform, driven as a user types: clock texts
// normalised or refused as the fields are left, the future date, absence, the small buttons'
// refusals, and what is stored when the record is saved.

#include "core/time/timefixture.h"
#include "database/rules/recordrules.h"
#include "support/gui/modalhelper.h"
#include "time/hoursviews.h"
#include "time/ttimedataform.h"

#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace orvika::test;
namespace gt = orvika::gui::time;
namespace cd = orvika::core::database;
using orvika::gui::widgets::DataNavigator;

namespace {

// Drives one form through its own edits, buttons and navigator, then reads the outcome from the
// tid() table and from the messages collected in m_ui.shown. SetUp fixes the working day and the
// values a new record starts from, installs the record rules and waits for the window to become
// active, because the checks depend on focus moving between edits. Tests that change a record
// click Insert, type or click, and finish with Post or Cancel so that no edit is left open.
// Messages pile up, so loops that count them clear the list in each round.
class TimeDataFormTest : public TimeTest {
protected:
    void SetUp() override {
        TimeTest::SetUp();
        // End of day 16:00, lunch 11:30 for half an hour.
        m_dm->m_work.endOfDay = QStringLiteral("16:00");
        // A span across this pause loses half an hour: 08:00 to 14:30 is 6.5 hours on the clock
        // and is expected as 6.0.
        m_dm->m_work.pauseStart[0] = QStringLiteral("11:30");
        m_dm->m_work.pauseLength[0] = 30;
        cd::InstallRecordRules(*m_dm);
        cd::CurrentRecordRules()->lastValues().date = QDate(2026, 3, 9); // a Monday
        m_form = new gt::TTimeDataForm(*m_dm);
        m_form->show();
        QApplication::setActiveWindow(m_form);
        // Focus events reach the edits only while their window is active. If this fails, gtest
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form));
    }
    void TearDown() override {
        // The form goes first, while the data module it was built on is still open and the rules
        // are installed. m_form starts as null, so the delete does nothing if SetUp stopped before
        // building it.
        delete m_form;
        m_dm->closeAll();
        cd::RemoveRecordRules();
        TimeTest::TearDown();
    }
    // Types into an edit and leaves it for the next one, as Tab would.
    void type(QWidget* edit, const QString& text, QWidget* next) {
        edit->setFocus();
        QApplication::processEvents();
        // Selecting the old text makes the keys replace it. Otherwise they would be added to an
        // edit that may already be full, such as one holding "08:00".
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        // Leaving the edit sets off the check, so the normalised text or the refusal can be read
        // after this and the event pass that follows.
        next->setFocus();
        QApplication::processEvents();
    }
    // On the indicator: a radio button takes clicks only there and on its caption.
    static void clickRadio(QRadioButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    QString field(const char* name) { return tid().field(QString::fromLatin1(name)).asString(); }
    double number(const char* name) { return tid().field(QString::fromLatin1(name)).asFloat(); }

    gt::TTimeDataForm* m_form = nullptr;
};

TEST_F(TimeDataFormTest, ClockTextsAreNormalisedOrRefusedAsTheFieldsAreLeft) {
    struct {
        const char *from, *to;
        const char *wantFrom, *wantTo; // null: refused, nothing saved
        // Compared with TIMER, OVERTID_50 and OVERTID_10 in that order. The day ends at 16:00, so
        // 20:00 to 24:00 lies wholly after it and gives 4.0 in at50 and nothing in ordinary.
        double ordinary, at50, at100;
    } cases[] = {
        {"8", "1430", "08:00", "14:30", 6.0, 0, 0}, // lunch taken
        {"8:30", "16", "08:30", "16:00", 7.0, 0, 0},
        {"20", "0000", "20:00", "24:00", 0, 4.0, 0}, // to midnight
        {"18", "17", "18:00", nullptr, 0, 0, 0},     // ends before it starts
        {"25:99", "17", nullptr, nullptr, 0, 0, 0},  // no clock time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        m_ui.shown.clear();
        const int before = tid().recordCount();
        m_form->navigator()->click(DataNavigator::Insert);
        type(m_form->fromEdit(), QString::fromLatin1(c.from), m_form->toEdit());
        if (!c.wantFrom) {
            ASSERT_EQ(m_ui.shown.size(), 1);
            EXPECT_TRUE(m_ui.shown[0].startsWith(
                QStringLiteral("Feil inntastet|\"25:99\" er ikke et klokkeslett")));
            // type() has already run the events once. Another pass lets a focus change queued
            // during that one take effect before it is read.
            QApplication::processEvents();
            EXPECT_TRUE(m_form->fromEdit()->hasFocus()); // back where it was wrong
            m_form->navigator()->click(DataNavigator::Cancel);
            EXPECT_EQ(tid().recordCount(), before);
            continue;
        }
        EXPECT_EQ(field("FRA"), QString::fromLatin1(c.wantFrom));
        // "0000" typed here becomes "24:00" and not "00:00", so 20:00 to midnight counts as four
        // hours forward instead of an end before its start.
        type(m_form->toEdit(), QString::fromLatin1(c.to), m_form->hoursEdit());
        if (!c.wantTo) {
            ASSERT_EQ(m_ui.shown.size(), 1);
            EXPECT_TRUE(m_ui.shown[0].startsWith(
                QStringLiteral("Feil inntastet|Til-tiden 17:00 er før fra-tiden 18:00")));
            m_form->navigator()->click(DataNavigator::Cancel);
            EXPECT_EQ(tid().recordCount(), before);
            continue;
        }
        EXPECT_EQ(field("TIL"), QString::fromLatin1(c.wantTo));
        EXPECT_TRUE(m_ui.shown.isEmpty());
        m_form->navigator()->click(DataNavigator::Post);
        // The sums below are read from the current record, so a refused save has to stop the test
        // here; unsaved figures would otherwise be compared.
        ASSERT_EQ(tid().state(), cs::Table::State::Browse);
        EXPECT_EQ(tid().recordCount(), before + 1);
        EXPECT_DOUBLE_EQ(number("TIMER"), c.ordinary);
        EXPECT_DOUBLE_EQ(number("OVERTID_50"), c.at50);
        EXPECT_DOUBLE_EQ(number("OVERTID_10"), c.at100);
    }
}

TEST_F(TimeDataFormTest, AFutureDateIsRefusedOnlyForWorkMarkedDone) {
    const QDate tomorrow = QDate::currentDate().addDays(1);
    for (bool done : {true, false}) {
        SCOPED_TRACE(done ? "done" : "a task");
        m_ui.shown.clear();
        // Set before Insert, since the new record takes its done mark from these values. It is the
        // one thing that differs between the two rounds.
        cd::CurrentRecordRules()->lastValues().done = done;
        m_form->navigator()->click(DataNavigator::Insert);
        type(m_form->dateEdit(), tomorrow.toString(QStringLiteral("dd.MM.yyyy")),
             m_form->fromEdit());
        // The date reaches the record in both rounds. For finished work the message and the return
        // of focus come on top; the value is not rolled back.
        EXPECT_EQ(tid().field(QStringLiteral("DATO")).asDateTime().date(), tomorrow);
        if (done) {
            ASSERT_EQ(m_ui.shown.size(), 1);
            EXPECT_EQ(m_ui.shown[0],
                      QStringLiteral("Feil inntastet|Du spår i fremtiden, utført skal "
                                     "være av, eller dato på PC er feil."));
            QApplication::processEvents();
            EXPECT_TRUE(m_form->dateEdit()->hasFocus());
        } else {
            EXPECT_TRUE(m_ui.shown.isEmpty());
        }
        m_form->navigator()->click(DataNavigator::Cancel);
    }
}

TEST_F(TimeDataFormTest, AbsenceShowsItsPageAndAFullDayTypeSetsTheDayWithoutOvertime) {
    QTabWidget* pages = m_form->pages();
    const int absencePage =
        pages->indexOf(pages->findChild<QWidget*>(QStringLiteral("FravaerPage")));
    m_form->navigator()->click(DataNavigator::Insert);
    EXPECT_FALSE(pages->isTabVisible(absencePage));
    // Filled in so that the full-day type has something to clear. Without these values the zero
    // and false checks further down would pass even if nothing was reset.
    tid().field(QStringLiteral("OVERTID_50")).setAsFloat(2);
    tid().field(QStringLiteral("OVERTID_10")).setAsFloat(1);
    tid().field(QStringLiteral("EKSTERN")).setAsBoolean(true);
    QApplication::processEvents();
    // The two groups of buttons are numbered separately: 16 as a department brings up the absence
    // page, while 16 as an absence type is "Egenmelding" further down.
    clickRadio(m_form->departmentButton(16));
    EXPECT_EQ(number("TIMETYPE2"), 16);
    EXPECT_TRUE(pages->isTabVisible(absencePage));
    EXPECT_EQ(pages->currentIndex(), absencePage);
    QApplication::processEvents();         // the page just shown is laid out
    clickRadio(m_form->absenceButton(23)); // "Lønnet ferie"
    EXPECT_EQ(field("TEKST"), QStringLiteral("Lønnet ferie"));
    EXPECT_EQ(number("TYPE"), 23);
    // 08:00 to 16:00 is 8 hours, less the half hour of lunch.
    EXPECT_DOUBLE_EQ(number("TIMER"), 7.5);
    EXPECT_DOUBLE_EQ(number("OVERTID_50"), 0);
    EXPECT_DOUBLE_EQ(number("OVERTID_10"), 0);
    EXPECT_EQ(field("FRA"), QStringLiteral("08:00"));
    EXPECT_EQ(field("TIL"), QStringLiteral("16:00"));
    EXPECT_FALSE(tid().field(QStringLiteral("EKSTERN")).asBoolean());
    m_form->navigator()->click(DataNavigator::Post);
    EXPECT_DOUBLE_EQ(number("TIMER"), 7.5); // kept as set, not split again

    // "Egenmelding" sets only the text; the next record starts as absence.
    m_form->navigator()->click(DataNavigator::Insert);
    // Zeroed so that a type which filled in the day's hours would show. The absence button is then
    // clicked without choosing department 16 again.
    tid().field(QStringLiteral("TIMER")).setAsFloat(0);
    clickRadio(m_form->absenceButton(16));
    EXPECT_EQ(field("TEKST"), QStringLiteral("Egenmelding"));
    EXPECT_DOUBLE_EQ(number("TIMER"), 0);
    // Another department hides the page again.
    clickRadio(m_form->departmentButton(1));
    EXPECT_FALSE(pages->isTabVisible(absencePage));
    m_form->navigator()->click(DataNavigator::Cancel);
}

TEST_F(TimeDataFormTest, SmallButtonsRefuseWithoutTheirNumber) {
    m_form->navigator()->click(DataNavigator::Insert);
    m_form->navigator()->click(DataNavigator::Post);
    struct {
        const char *button, *text;
    } cases[] = {
        {"UtstyrList", "FEIL|Utstyrnummer mangler"},
        {"UtstyrChart", "FEIL|Utstyrnummer mangler"},
        {"ProsjektList", "FEIL|Prosjektnummer mangler"},
        {"ProsjektChart", "FEIL|Prosjektnummer mangler"},
        {"OrdreList", "FEIL|Ordrenummer mangler"},
        {"OrdreChart", "FEIL|Ordrenummer mangler"},
        {"FirmaList", "FEIL|Firmanavn mangler"},
        {"FirmaChart", "FEIL|Firmanavn mangler"},
    };
    for (const auto& c : cases) {
        m_ui.shown.clear();
        QToolButton* b = m_form->smallButton(QString::fromLatin1(c.button));
        ASSERT_NE(b, nullptr) << c.button;
        // click() does nothing on a disabled button, so the message also shows that the button is
        // enabled and makes the refusal itself.
        b->click();
        EXPECT_EQ(m_ui.shown, QStringList{QString::fromUtf8(c.text)}) << c.button;
    }
}

TEST_F(TimeDataFormTest, ThePersonsListOpensOnTheirHoursAndGivesTheFilterBack) {
    addHours({{"DATO", QDate::currentDate()}, {"INITIALER", "OLA"}, {"TIMER", 3.0}});
    addHours({{"DATO", QDate::currentDate()}, {"INITIALER", "KARI"}, {"TIMER", 4.0}});
    // Both rows pass this filter, with 3.0 and 4.0 hours, so the single row counted in the window
    // must come from narrowing to one person.
    ASSERT_TRUE(orvika::core::time::ApplyFilter(tid(), QStringLiteral("TIMER>1")));
    tid().last(); // KARI's
    QString title;
    int rows = -1;
    // Arranged before the click, which does not return until the modal window is closed. The
    // callback notes what it sees and closes it; rows stays -1 if it never runs.
    WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        rows = tid().recordCount();
        w->close();
    });
    m_form->smallButton(QStringLiteral("PersonList"))->click();
    EXPECT_TRUE(title.startsWith(QStringLiteral("timer til KARI, "))) << title.toStdString();
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(tid().filtered());
    EXPECT_EQ(tid().filterText(), QStringLiteral("TIMER>1"));
    EXPECT_EQ(tid().recordCount(), 2);
}

} // namespace

namespace {

TEST_F(TimeDataFormTest, AFullFieldEnteredByTabTakesWhatIsTyped) {
    m_form->navigator()->click(DataNavigator::Insert); // "08:00": as long as the field
    for (Qt::FocusReason why : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
        m_form->hoursEdit()->setFocus();
        QApplication::processEvents();
        m_form->fromEdit()->setFocus(why);
        QApplication::processEvents();
        // Sent without Ctrl+A, unlike type(), so the key gets in only if entering the field
        // selected its text. The record holds "7" until the field is left; "07:00" then fills it
        // again for the second round.
        QTest::keyClicks(m_form->fromEdit(), QStringLiteral("7"));
        EXPECT_EQ(field("FRA"), QStringLiteral("7"));
        m_form->toEdit()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(field("FRA"), QStringLiteral("07:00"));
    }
    m_form->navigator()->click(DataNavigator::Cancel);
}

} // namespace
