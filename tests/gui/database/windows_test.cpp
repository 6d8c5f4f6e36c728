// The table operations' windows on the offscreen platform, reached the way the program
// reaches them: through the operations and the installed Ui.

#include "database/qttableopsui.h"
#include "database/tableops/tableops.h"
#include "database/temptydialog.h"
#include "database/terrorform.h"
#include "database/tjaneiform.h"
#include "database/tslettedialog.h"
#include "environment/dialogs.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/qtui.h"
#include "foundation/tvisprosessform.h"
#include "support/casename.h"
#include "support/gui/modalhelper.h"
#include "support/tempprofile.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace cd = orvika::core::database;
namespace cf = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace gd = orvika::gui::database;
namespace gf = orvika::gui::foundation;
using orvika::test::WhenModal;

namespace {

// The real windows, but a log file "opened" here never starts the desktop's viewer.
class TestQtUi : public gf::QtUi {
public:
    // The url is kept and true returned, as if the desktop had taken it, so the caller goes on as
    // after a successful open.
    bool openUrl(const QUrl& url) override {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

class TableWindowsTest : public ::testing::Test {
protected:
    // The Ui has to be in place before a test asks anything, since the operations find their
    // windows through it. The exit handler only notes the code, so a test that chooses to end the
    // program keeps running and can check what it was given.
    void SetUp() override {
        cf::setUi(&m_ui);
        gd::InstallTableWindows(m_ui);
        cd::SetExitHandler([this](int code) { m_exitCodes << code; });
    }
    // The handler captures this fixture and the installed Ui is a member of it, so both are taken
    // out here, before the members are destroyed. Left in place, they would point to a dead object
    // in the next test.
    void TearDown() override {
        cd::SetExitHandler({});
        gd::UninstallTableWindows(m_ui);
        cf::setUi(nullptr);
    }

    static QString label(QWidget* w, const char* name) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    // findChildren follows the object tree and not the screen, so the lists the tests compare
    // depend on the order the buttons were created in.
    static QStringList buttonTexts(QWidget* w) {
        QStringList out;
        for (auto* b : w->findChildren<QPushButton*>())
            out << b->text();
        return out;
    }
    // ASSERT_NE returns from this helper only, and needs it to be void. After a missing button the
    // calling lambda goes on with its next line.
    static void click(QWidget* w, const char* name) {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

    // Declared first, so the profile exists before the Ui is built and is removed after the Ui is
    // gone.
    orvika::test::TempProfile m_profile;
    TestQtUi m_ui;
    QList<int> m_exitCodes;
};

// The code, message and detail go into ShowError, the rest is what the window must show. The
// middle panel has no field here because the test expects the code itself there, written as a
// number.
struct ErrorWindowCase {
    int code;
    QString message, detail;
    QString label1, label2, panel0, panel2;
};

class ErrorWindowTest : public TableWindowsTest,
                        public ::testing::WithParamInterface<ErrorWindowCase> {};

TEST_P(ErrorWindowTest, ShowsTextsAndStatusBarPanels) {
    const ErrorWindowCase& c = GetParam();
    QString title, l1, l2;
    QStringList panels, menu;
    // The lambda works while ShowError is waiting in its modal window. It copies the texts out and
    // the comparisons come after the call, when the window has been answered.
    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<gd::TErrorForm*>(w);
        ASSERT_NE(form, nullptr);
        title = w->windowTitle();
        l1 = label(w, "Label1");
        l2 = label(w, "Label2");
        for (int i = 0; i < 3; ++i)
            panels << form->panelText(i);
        auto* handling = w->findChild<QMenu*>(QStringLiteral("Handling"));
        ASSERT_NE(handling, nullptr);
        menu << handling->title();
        // A separator is written as "-" so that the title, the actions and the dividing line can
        // be compared as one list, order included.
        for (QAction* a : handling->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        click(w, "OkKnapp");
    });
    cd::ShowError(c.code, c.message, c.detail);
    EXPECT_EQ(title, QStringLiteral("FEIL"));
    EXPECT_EQ(l1, c.label1);
    EXPECT_EQ(l2, c.label2);
    // Code 0 still fills the middle panel: that case expects an empty panel, "0" and another empty
    // panel.
    EXPECT_EQ(panels, (QStringList{c.panel0, QString::number(c.code), c.panel2}));
    EXPECT_EQ(menu,
              (QStringList{"&Handling", "Avslutt program", "Avbryt program", "-", "Vis loggfil"}));
    // Ok only takes the window away: the program is not marked as stopping and the exit handler
    // has not been called.
    EXPECT_FALSE(ce::env().stopping);
    EXPECT_TRUE(m_exitCodes.isEmpty());
}

// Codes 2, 9729 and 0 keep the message in the first label and the detail in the second. Code 4100
// moves them: "Lever" comes in as the message but is shown in the second label, under the fixed
// text "Kan ikke åpne tabell", and the detail "Alias:Firmadata" goes to the last panel.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorWindowTest,
    ::testing::Values(ErrorWindowCase{2, "Kan ikke lese", "fil.txt", "Kan ikke lese", "fil.txt",
                                      "WIN/DOS", "Filen fins ikke"},
                      ErrorWindowCase{4100, "Lever", "Alias:Firmadata", "Kan ikke åpne tabell",
                                      "Lever", "FlashFiler", "Alias:Firmadata"},
                      ErrorWindowCase{9729, "Kan ikke lagre denne posten", "Lever",
                                      "Kan ikke lagre denne posten", "Lever", "BDE",
                                      "Key violation"},
                      ErrorWindowCase{0, "Kan ikke lagre denne posten", "Lever",
                                      "Kan ikke lagre denne posten", "Lever", "", ""}),
    orvika::test::CaseName([](const ErrorWindowCase& c) {
        // The code makes the name, for instance Code4100. Two cases with the same code would
        // collide, as googletest wants unique names within a suite.
        return QStringLiteral("Code") + QString::number(c.code);
    }));

// The recording handler returns, so ShowError returns too and the test can look at the state
// afterwards. The list must hold exactly one 0, so the handler ran once.
TEST_F(TableWindowsTest, AvbrytProgramEndsAtOnceWithCodeZero) {
    WhenModal(
        [](QWidget* w) { w->findChild<QAction*>(QStringLiteral("AvbrytProgram"))->trigger(); });
    cd::ShowError(0, QStringLiteral("Kan ikke lagre denne posten"), QStringLiteral("Lever"));
    EXPECT_TRUE(ce::env().stopping);
    EXPECT_EQ(m_exitCodes, QList<int>{0});
}

TEST_F(TableWindowsTest, AvsluttProgramClosesTheWindowAsTheNormalShutdown) {
    cf::ErrorWindowInfo info;
    info.code = 0;
    // The form is run directly because the choice is the result of execute(), which a test going
    // through ShowError does not get to see.
    gd::TErrorForm form(info);
    WhenModal(
        [](QWidget* w) { w->findChild<QAction*>(QStringLiteral("AvsluttProgram"))->trigger(); });
    EXPECT_EQ(form.execute(), cf::ErrorChoice::ExitProgram);
}

TEST_F(TableWindowsTest, VisLoggfilOpensTheLogAndKeepsTheWindow) {
    bool stillOpen = false;
    WhenModal([&](QWidget* w) {
        w->findChild<QAction*>(QStringLiteral("VisLoggfil"))->trigger();
        // Read between the menu action and the click on Ok. After the click the window would be
        // closed whatever the action had done.
        stillOpen = w->isVisible();
        click(w, "OkKnapp");
    });
    cd::ShowError(0, QStringLiteral("Kan ikke lagre denne posten"), QStringLiteral("Lever"));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(m_ui.opened, QList<QUrl>{QUrl::fromLocalFile(cf::LogFilePath())});
}

// defaultYes decides only the focus and button only the click, so the expected answer must follow
// the button whatever the default is.
struct JaNeiCase {
    bool defaultYes;
    const char* button;
    bool answer;
};

class JaNeiTest : public TableWindowsTest, public ::testing::WithParamInterface<JaNeiCase> {};

TEST_P(JaNeiTest, FocusFollowsTheDefaultAndTheButtonAnswers) {
    const JaNeiCase& c = GetParam();
    QString title, question, focused;
    QStringList buttons;
    WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        question = label(w, "Label1");
        buttons = buttonTexts(w);
        // focusWidget() gives the child that has or would get the focus in this window, so it also
        // works when the platform has not made the window active.
        if (auto* f = w->focusWidget())
            focused = f->objectName();
        click(w, c.button);
    });
    EXPECT_EQ(cd::AskYesNo(QStringLiteral("Data er endret, vil du lagre endringer"), c.defaultYes),
              c.answer);
    EXPECT_EQ(title, QStringLiteral("?"));
    EXPECT_EQ(question, QStringLiteral("Data er endret, vil du lagre endringer"));
    EXPECT_EQ(buttons, (QStringList{"&Ja", "&Nei"}));
    EXPECT_EQ(focused, c.defaultYes ? QStringLiteral("JaKnapp") : QStringLiteral("NeiKnapp"));
}

// Both defaults are paired with both buttons. The answer is true for JaKnapp and false for
// NeiKnapp in each pair.
INSTANTIATE_TEST_SUITE_P(Answers, JaNeiTest,
                         ::testing::Values(JaNeiCase{true, "JaKnapp", true},
                                           JaNeiCase{true, "NeiKnapp", false},
                                           JaNeiCase{false, "JaKnapp", true},
                                           JaNeiCase{false, "NeiKnapp", false}),
                         orvika::test::CaseName([](const JaNeiCase& c) {
                             // Both halves are needed for a unique name: default yes with the no
                             // button becomes "Ja_first_NeiKnapp".
                             return QString::fromLatin1(c.defaultYes ? "Ja_first_" : "Nei_first_") +
                                    QString::fromLatin1(c.button);
                         }));

// Enter answers with the button the question gives the focus to: a delete or an emptying
// never goes ahead on Enter alone.
struct EnterCase {
    const char* name;
    // Kept as a function and called in the test body, so the question first comes up when the
    // lambda that answers it is ready.
    std::function<bool()> ask;
    const char* focused;
    bool answer;
};

// Googletest finds this by argument lookup when it prints a parameter. Without it a struct holding
// a std::function would be printed as raw bytes.
void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << c.name;
}

class EnterAnswerTest : public TableWindowsTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterAnswerTest, EnterTakesTheFocusedButton) {
    const EnterCase& c = GetParam();
    QString focused;
    WhenModal([&](QWidget* w) {
        QWidget* f = w->focusWidget();
        focused = f ? f->objectName() : QString();
        // The key goes to the focused button, as a real Enter would, or to the window itself when
        // nothing has the focus.
        QTest::keyClick(f ? f : w, Qt::Key_Return);
        // A window still open here would keep ask() from returning and hang the test. ADD_FAILURE
        // marks the test as failed without leaving the lambda, so the close is reached.
        if (w->isVisible()) {
            ADD_FAILURE() << "Enter left the window open";
            w->close();
        }
    });
    EXPECT_EQ(c.ask(), c.answer);
    // With a std::string on one side the texts are compared. Two char pointers would be compared
    // by address.
    EXPECT_EQ(focused.toStdString(), c.focused);
}

// The delete and emptying questions give the focus to AvbrytKnapp, so Enter answers false. With
// AskYesNo the default argument moves the focus and with it the answer.
INSTANTIATE_TEST_SUITE_P(
    Questions, EnterAnswerTest,
    ::testing::Values(
        EnterCase{
            "CompanyDelete",
            [] { return cd::tableOpsUi().confirmDelete(QStringLiteral("vil du slette Alfa ?")); },
            "AvbrytKnapp", false},
        EnterCase{"RecordDelete", [] { return cd::ConfirmDelete(); }, "AvbrytKnapp", false},
        EnterCase{"EmptyTable", [] { return cd::tableOpsUi().confirmEmptyTable(); }, "AvbrytKnapp",
                  false},
        EnterCase{"YesByDefault",
                  [] { return cd::AskYesNo(QStringLiteral("Vil du opprette mappe ?"), true); },
                  "JaKnapp", true},
        EnterCase{"NoByDefault",
                  [] {
                      return cd::AskYesNo(
                          QStringLiteral("Er du helt sikker på at du vil endre nummeret ?"), false);
                  },
                  "NeiKnapp", false},
        EnterCase{"YesNoCancel",
                  [] {
                      // This question has three outcomes, so it is reduced to whether Ok was
                      // chosen to fit the bool of the other cases.
                      return orvika::core::environment::AskYesNoCancel(QStringLiteral("Lagre?")) ==
                             cf::DialogResult::Ok;
                  },
                  "OkKnapp", true}),
    [](const ::testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });

TEST_F(TableWindowsTest, JaNeiWidensForALongQuestionOnly) {
    gd::TJaNeiForm shortForm(QStringLiteral("Ok?"), true);
    EXPECT_EQ(shortForm.width(), gd::TJaNeiForm::kDesignWidth);
    EXPECT_EQ(label(&shortForm, "Label1"), QStringLiteral("Ok?"));

    // 120 of the widest letter make a line that cannot fit in the design width.
    const QString longQuestion(120, QLatin1Char('W'));
    gd::TJaNeiForm longForm(longQuestion, true);
    auto* l = longForm.findChild<QLabel*>(QStringLiteral("Label1"));
    // The expected width is measured with the label's own font, so the check holds whichever font
    // the machine has. The 50 is added to the bare text width.
    EXPECT_EQ(longForm.width(), l->fontMetrics().horizontalAdvance(longQuestion) + 50);

    // An empty question is replaced by a text of the form's own, so the label is never blank.
    gd::TJaNeiForm empty{QString(), true};
    EXPECT_EQ(label(&empty, "Label1"), QStringLiteral("Spørsmålet er ?"));
}

TEST_F(TableWindowsTest, SlettedialogAsksAndOkConfirms) {
    QString title, question;
    QStringList buttons;
    WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        question = label(w, "Label1");
        buttons = buttonTexts(w);
        click(w, "OkKnapp");
    });
    EXPECT_TRUE(cd::ConfirmDelete());
    EXPECT_EQ(title, QStringLiteral("Slett"));
    EXPECT_EQ(question, QStringLiteral("slette denne posten ?"));
    EXPECT_EQ(buttons, (QStringList{"O&k", "&Avbryt"}));

    // The lambda answers one window, so a new one is set up before the next question is asked.
    WhenModal([&](QWidget* w) { click(w, "AvbrytKnapp"); });
    EXPECT_FALSE(cd::ConfirmDelete());

    // Braces make this a variable; with parentheses the line would declare a function. The
    // dialog's text for an empty question differs from the one ConfirmDelete() passes in.
    gd::TSlettedialog plain{QString()};
    EXPECT_EQ(label(&plain, "Label1"), QStringLiteral("Vil du slette denne fra filen?"));
}

TEST_F(TableWindowsTest, EmptyDialogWarnsAndOnlyItsOkEmpties) {
    QString title;
    QStringList lines, buttons;
    WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        lines << label(w, "Label1") << label(w, "Label2") << label(w, "Label3");
        buttons = buttonTexts(w);
        // The refusal is tried first and the Ok in a second round, so both answers are seen to
        // come from the button and not from a fixed result.
        click(w, "AvbrytKnapp");
    });
    EXPECT_FALSE(cd::tableOpsUi().confirmEmptyTable());
    EXPECT_EQ(title, QStringLiteral("ADVARSEL"));
    EXPECT_EQ(
        lines,
        (QStringList{"Vil du tømme hele tabellen ?", "Det er ingen argrefrist på denne funksjonen.",
                     "Det anbefales å ta sikkerhetskopi før du utfører denne operasjonen."}));
    // The space at the end of the first caption is part of the expected text.
    EXPECT_EQ(buttons, (QStringList{"O&k, tøm hele tabellen ", "&Avbryt operasjonen"}));

    WhenModal([&](QWidget* w) { click(w, "OkKnapp"); });
    EXPECT_TRUE(cd::tableOpsUi().confirmEmptyTable());
}

TEST_F(TableWindowsTest, LockedTableNoticeWaitsForOk) {
    QString text;
    WhenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // The cast also checks that the notice is a plain QMessageBox; the button lookup below
        // needs one.
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    cd::tableOpsUi().information(QStringLiteral("Tabellen er stengt til du trykker Ok"));
    EXPECT_EQ(text, QStringLiteral("Tabellen er stengt til du trykker Ok"));
}

TEST_F(TableWindowsTest, BusyFollowsTheWaitCursor) {
    EXPECT_FALSE(cd::tableOpsUi().busy());
    // The flag is set on the Ui and read through the table operations, in both directions, so a
    // value kept from an earlier call would show up as a failure.
    m_ui.setBusy(true);
    EXPECT_TRUE(cd::tableOpsUi().busy());
    m_ui.setBusy(false);
    EXPECT_FALSE(cd::tableOpsUi().busy());
}

TEST_F(TableWindowsTest, ProgressWindowTextAndEscCancel) {
    cd::ShowProgress(QStringLiteral("Eksport"));
    // Fatal because back() on an empty list is undefined. ShowProgress does not wait for an
    // answer, so the window is reached through the Ui's list and not with WhenModal.
    ASSERT_EQ(m_ui.progressWindows().size(), 1u);
    gf::TVisProsessForm* form = m_ui.progressWindows().back();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Eksport"));
    EXPECT_EQ(form->findChild<QProgressBar*>(QStringLiteral("Shape"))->value(), 0);
    cd::ProgressText(QStringLiteral("Lever"));
    EXPECT_EQ(label(form, "VisLabel"), QStringLiteral("Lever"));
    cd::ProgressPosition(40);
    EXPECT_EQ(form->findChild<QProgressBar*>(QStringLiteral("Shape"))->value(), 40);
    EXPECT_FALSE(cd::ProgressCancelRequested());
    QTest::keyClick(form, Qt::Key_Escape, Qt::ShiftModifier); // not a cancel
    EXPECT_FALSE(cd::ProgressCancelRequested());
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(cd::ProgressCancelRequested());

    // A second window before the first is released is a window of its own.
    cd::ShowProgress(QStringLiteral("Import"));
    EXPECT_EQ(m_ui.progressWindows().size(), 2u);
    // One call for each window shown: two were opened, and after two calls the list must be empty.
    cd::HideProgress();
    cd::HideProgress();
    EXPECT_TRUE(m_ui.progressWindows().empty());
}

} // namespace
