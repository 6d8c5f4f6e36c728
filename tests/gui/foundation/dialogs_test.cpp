/*
 * Runs the real dialogs, progress windows, clipboard, program start and about boxes behind the
 * interface that the core calls, and checks what comes back. Modal windows block their caller, so
 * a test first queues a handler with WhenModal or ClickInModal and then makes the call. The
 * handler runs inside that call, copies texts and states out of the window and ends it, and the
 * test compares the copies afterwards. The installed interface and the opener for system
 * information are shared by the whole process, so the tests that set them also clear them.
 */
#include "environment/dialogs.h"
#include "foundation/qtui.h"
#include "foundation/taboutbox.h"
#include "foundation/taboutre.h"
#include "foundation/tvisprosessform.h"
#include "foundation/windowplacement.h"
#include "settings/settings.h"
#include "support/gui/modalhelper.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <gtest/gtest.h>

namespace cf = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace cs = orvika::core::settings;
namespace gf = orvika::gui::foundation;
using orvika::test::ClickInModal;
using orvika::test::WhenModal;

namespace {

// The core functions reach qtUi through the pointer set here, while other tests call qtUi
// directly. TearDown clears the pointer before the members are destroyed, so the core is never
// left with a dangling one.
class QtUiTest : public ::testing::Test {
protected:
    void SetUp() override { cf::setUi(&qtUi); }
    void TearDown() override { cf::setUi(nullptr); }

    orvika::test::TempProfile profile;
    gf::QtUi qtUi;
};

// One way to end the dialog and the answer it must give. A null button means the window is closed
// without any button.
struct YesNoCancelCase {
    const char* button;
    cf::DialogResult result;
};

TEST_F(QtUiTest, YesNoCancelAnswersPerButton) {
    const YesNoCancelCase cases[] = {{"OkKnapp", cf::DialogResult::Ok},
                                     {"NeiKnapp", cf::DialogResult::No},
                                     {"AvbrytKnapp", cf::DialogResult::Cancel},
                                     {nullptr, cf::DialogResult::Cancel}}; // closed
    for (const auto& c : cases) {
        // Names the case in a failure message, since the checks in the loop are the same for all
        // four.
        SCOPED_TRACE(c.button ? c.button : "closed");
        QString caption, question;
        QStringList buttons;
        WhenModal([&](QWidget* w) {
            caption = w->windowTitle();
            question = w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            // The buttons come in the order they were added to the window, so the list below
            // checks order as well as text. The & marks the shortcut letter.
            for (auto* b : w->findChildren<QPushButton*>())
                buttons << b->text();
            if (c.button)
                w->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
            else
                w->close();
        });
        // Blocks until the handler has ended the dialog, so the captured texts are filled in when
        // the next lines read them.
        EXPECT_EQ(ce::AskYesNoCancel(QStringLiteral("Lagre endringer?")), c.result);
        EXPECT_EQ(caption, QStringLiteral("Bekreft"));
        EXPECT_EQ(question, QStringLiteral("Lagre endringer?"));
        EXPECT_EQ(buttons, (QStringList{"O&k", "&Nei", "&Avbryt"}));
    }
}

// The choice must follow which button is checked, not its text. With an empty first word, a result
// worked out from the text could not tell "customer" from "nothing chosen".
TEST_F(QtUiTest, CompanyKindWithEmptyFirstWordStillMeansCustomer) {
    // Both words are stored before the dialog opens, since it shows them as the texts of its radio
    // buttons.
    cs::WriteString(QStringLiteral("FirmaDef1"), QString());
    cs::WriteString(QStringLiteral("FirmaDef2"), QStringLiteral("Leverandør"));
    QString caption, group, first, second;
    bool firstChecked = false, fixedSize = false;
    int width = 0, captionWidth = 0;
    WhenModal([&](QWidget* w) {
        caption = w->windowTitle();
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        fixedSize = w->minimumSize() == w->maximumSize();
        width = w->width();
        captionWidth = gf::CaptionWidth(w);
        group = w->findChild<QGroupBox*>(QStringLiteral("Velg"))->title();
        auto* r1 = w->findChild<QRadioButton*>(QStringLiteral("Valg1"));
        first = r1->text();
        firstChecked = r1->isChecked();
        second = w->findChild<QRadioButton*>(QStringLiteral("Valg2"))->text();
        w->findChild<QPushButton*>(QStringLiteral("OkKnapp"))->click();
    });
    const cf::CompanyKindChoice choice = ce::ChooseCompanyKind();
    EXPECT_EQ(caption, QStringLiteral("Registrer nytt firma"));
    // A fixed size, wide enough for the caption in a title bar.
    EXPECT_EQ(fixedSize, true);
    EXPECT_GE(width, captionWidth);
    EXPECT_EQ(group, QStringLiteral("Velg:"));
    EXPECT_EQ(first, QString());
    EXPECT_EQ(second, QStringLiteral("Leverandør"));
    // The first button is checked without a click, so pressing Ok at once registers a customer.
    EXPECT_TRUE(firstChecked);
    EXPECT_TRUE(choice.customer);
    EXPECT_FALSE(choice.cancelled);
}

TEST_F(QtUiTest, CompanyKindButtonsAndClosingTheWindow) {
    // Closing the window another way must not register a company.
    struct Case {
        const char* entry;  // radio button clicked first, or nullptr
        const char* button; // button clicked, or nullptr to close the window
        bool customer, cancelled;
    } cases[] = {
        {"Valg2", "OkKnapp", false, false}, {"Valg1", "OkKnapp", true, false},
        {nullptr, "OkKnapp", true, false},  {"Valg2", "AvbrytKnapp", false, true},
        {"Valg1", nullptr, false, true},
    };
    // The null entry leaves the default in place, so OK gives a customer. The last case picks
    // "Valg1" and then closes the window, which must still count as cancelled.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry ? c.entry : "-") + "/" + (c.button ? c.button : "lukk"));
        WhenModal([&c](QWidget* w) {
            if (c.entry)
                w->findChild<QRadioButton*>(QString::fromLatin1(c.entry))->click();
            if (c.button)
                w->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
            else
                w->close();
        });
        const cf::CompanyKindChoice choice = ce::ChooseCompanyKind();
        EXPECT_EQ(choice.cancelled, c.cancelled);
        // The customer value is compared only when the dialog was accepted. In the cancelled rows
        // of the table its false is a filler.
        if (!c.cancelled) {
            EXPECT_EQ(choice.customer, c.customer);
        }
    }
}

TEST_F(QtUiTest, AskYesNoUsesTheInstalledWindowWhenThereIsOne) {
    // Each queued click serves one dialog, so there is one before each of the two calls.
    ClickInModal(QStringLiteral("JaKnapp"));
    EXPECT_TRUE(qtUi.askYesNo(QStringLiteral("?"), QStringLiteral("Spørsmålet er ?")));
    ClickInModal(QStringLiteral("NeiKnapp"));
    EXPECT_FALSE(qtUi.askYesNo(QStringLiteral("?"), QStringLiteral("Spørsmålet er ?")));

    QString asked;
    // From here the function answers in place of the built-in dialog. No click is queued for the
    // next call, so a built-in dialog would have nobody to close it.
    qtUi.setYesNoWindow([&](const QString& caption, const QString& question) {
        asked = caption + "|" + question;
        return true;
    });
    EXPECT_TRUE(qtUi.askYesNo(QStringLiteral("?"), QStringLiteral("Slette?")));
    EXPECT_EQ(asked, QStringLiteral("?|Slette?"));
}

// Progress windows do not block, so the test drives them directly without handlers. Text, position
// and cancel requests concern the innermost window, which is the last one in the list.
TEST_F(QtUiTest, ProgressWindowsStackAndEscRequestsCancel) {
    qtUi.progressShow(QStringLiteral("Eksport"), QStringLiteral("Starter"), 100);
    qtUi.progressShow(QStringLiteral("Indre"), QStringLiteral("Linje 1"), 10);
    // Stops here if a window is missing, because back() on an empty container is undefined.
    ASSERT_EQ(qtUi.progressWindows().size(), 2u);
    gf::TVisProsessForm* inner = qtUi.progressWindows().back();
    EXPECT_EQ(inner->windowTitle(), QStringLiteral("Indre"));
    qtUi.progressText(QStringLiteral("Linje 2"));
    qtUi.progressPosition(7);
    EXPECT_EQ(inner->findChild<QLabel*>(QStringLiteral("VisLabel"))->text(),
              QStringLiteral("Linje 2"));
    EXPECT_EQ(inner->findChild<QProgressBar*>(QStringLiteral("Shape"))->value(), 7);
    EXPECT_FALSE(qtUi.progressCancelRequested());

    QKeyEvent ctrlEsc(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier);
    // sendEvent delivers the key at once, so no event loop is needed and the event can live on the
    // stack. Esc together with Ctrl must not count as a request to cancel.
    QApplication::sendEvent(inner, &ctrlEsc);
    EXPECT_FALSE(inner->cancelRequested());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(inner, &esc);
    EXPECT_TRUE(qtUi.progressCancelRequested());
    EXPECT_TRUE(inner->isVisible()) << "Esc asks; the operation closes its own window";

    // Removes the innermost window, and its cancel request goes with it: the outer window becomes
    // current and has none. The inner pointer is not used after this.
    qtUi.progressHide();
    ASSERT_EQ(qtUi.progressWindows().size(), 1u);
    EXPECT_EQ(qtUi.progressWindows().back()->windowTitle(), QStringLiteral("Eksport"));
    EXPECT_FALSE(qtUi.progressCancelRequested());
    qtUi.progressHide();
    EXPECT_TRUE(qtUi.progressWindows().empty());
    // With no window left the answer is simply no, so a caller may ask at any time.
    EXPECT_FALSE(qtUi.progressCancelRequested());
}

TEST_F(QtUiTest, ClipboardAndBusyCursor) {
    qtUi.setClipboardText(QStringLiteral("Storgata 1\r\n0155 Oslo"));
    // Read once from Qt's clipboard and once through the interface, so a fault in setting the text
    // is told apart from one in reading it. The CRLF has to survive both.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Storgata 1\r\n0155 Oslo"));
    EXPECT_EQ(qtUi.clipboardText(), QStringLiteral("Storgata 1\r\n0155 Oslo"));

    qtUi.setBusy(true);
    qtUi.setBusy(true); // already busy: one override, so one "not busy" ends it
    // A null cursor would crash the next line, so the test stops here if no override was set.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    qtUi.setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtUiTest, StartProgramPassesArgumentsWithoutAShell) {
    // The shell is only the program being started. After -c and the script, "sh" becomes $0, the
    // text with the special characters becomes $1, and this path becomes $2, where the script
    // writes what it received.
    const QString out = profile.workDir() + QStringLiteral("/args.txt");
    // A shell would expand the ";" and the "$HOME"; an argument list keeps them as text.
    ASSERT_TRUE(
        qtUi.startProgram(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\""),
                           QStringLiteral("sh"), QStringLiteral("a; $HOME"), out},
                          profile.workDir()));
    // The call returns without waiting for the program, so the file is polled for up to 200 times
    // 10 ms, about two seconds.
    for (int i = 0; i < 200 && !QFile::exists(out); ++i)
        QThread::msleep(10);
    // The shell creates the file when it opens the redirection, before printf has written
    // anything. The short wait lets the content arrive.
    QThread::msleep(50);
    EXPECT_EQ(profile.readFile(out), QByteArray("a; $HOME"));
    // A program that does not exist must be reported as false, not as a start that fails later.
    EXPECT_FALSE(qtUi.startProgram(QStringLiteral("/no/such/program"), {}, QString()));
}

TEST_F(QtUiTest, FolderChooserReturnsTheChoiceOrEmptyWhenCancelled) {
    const QString folder = profile.workDir();
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Nothing is selected in the folder, so accepting the dialog gives the folder it is
        // showing.
        dialog->setDirectory(folder);
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept runs
    });
    // Compared as QDir values, so a difference in spelling such as a trailing slash does not
    // matter.
    EXPECT_EQ(QDir(qtUi.chooseFolder(QStringLiteral("Velg mappe"), QDir::rootPath())),
              QDir(folder));
    WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // The start folder is a real one here, which shows that cancelling gives an empty string and
    // not the folder the dialog opened in.
    EXPECT_EQ(qtUi.chooseFolder(QStringLiteral("Velg mappe"), folder), QString());
}

TEST_F(QtUiTest, QuitRequestedBeforeTheLoopRunsStillEndsIt) {
    // Qt ignores a plain quit when no event loop is running, so the request has to survive until
    // exec() starts. If it were lost, the next line would never return.
    qtUi.requestQuit();
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST(QtFileFilter, PipeFiltersBecomeQtFilters) {
    // The input alternates name and pattern between pipes. Each pair becomes "name (pattern)", and
    // the pairs are joined with two semicolons.
    EXPECT_EQ(gf::QtFileFilter(QStringLiteral("vCard|*.vcf|Alle filer|*.*")),
              QStringLiteral("vCard (*.vcf);;Alle filer (*.*)"));
    // A name that already ends in its pattern must not get it twice. The semicolon between
    // patterns becomes a space, which is the separator Qt expects.
    EXPECT_EQ(gf::QtFileFilter(QStringLiteral("Tekst (*.txt;*.csv)|*.txt;*.csv")),
              QStringLiteral("Tekst (*.txt *.csv)"));
    // Without a pipe there is no pair to convert, so the text passes through unchanged.
    EXPECT_EQ(gf::QtFileFilter(QStringLiteral("XML (*.xml)")), QStringLiteral("XML (*.xml)"));
    EXPECT_EQ(gf::QtFileFilter(QString()), QString());
}

class AboutTest : public ::testing::Test {
protected:
    // The opener is static and the test gives it a function that refers to a local variable, so it
    // must be cleared before another test can open an about box.
    void TearDown() override { gf::TAboutBox::setSystemInfoOpener({}); }
    orvika::test::TempProfile profile;
};

// Returns the texts in the order the labels were added, so callers can take the first one as the
// version line.
QStringList labelTexts(QWidget* w) {
    QStringList texts;
    for (auto* l : w->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

TEST_F(AboutTest, AboutBoxTextsAndSystemInfoOnlyWhenAvailable) {
    {
        // This box is built and destroyed while no opener is set. The one below is built after the
        // opener is in place, so the two together show that the button follows it.
        gf::TAboutBox box;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Program informasjon"));
        const QStringList texts = labelTexts(&box);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Vindral versjon 4.98-364 ")));
        EXPECT_TRUE(texts.contains(QStringLiteral("30.01.2011")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Client / Server")));
        auto* sysInfo = box.findChild<QPushButton*>(QStringLiteral("SysInfoKnapp"));
        EXPECT_EQ(sysInfo->text(), QStringLiteral("System informasjon"));
        EXPECT_FALSE(sysInfo->isEnabled());
    }
    QWidget* openedFrom = nullptr;
    gf::TAboutBox::setSystemInfoOpener([&](QWidget* parent) { openedFrom = parent; });
    gf::TAboutRE re;
    EXPECT_TRUE(labelTexts(&re).first().startsWith(QStringLiteral("Rich Editor versjon 4.98.364")));
    auto* sysInfo = re.findChild<QPushButton*>(QStringLiteral("SysInfoKnapp"));
    ASSERT_TRUE(sysInfo->isEnabled());
    sysInfo->click();
    // The opener receives the about window itself, which it can use as the parent of what it
    // opens.
    EXPECT_EQ(openedFrom, &re);
}

TEST_F(AboutTest, UpdateButtonStartsTheUpdaterAndEndsTheProgram) {
    // Records started programs and requests to quit instead of carrying them out, so the click
    // cannot start an updater or end the test process.
    orvika::test::ScriptedUi scripted;
    gf::TAboutBox box;
    auto* update = box.findChild<QPushButton*>(QStringLiteral("OppdaterKnapp"));
    EXPECT_EQ(update->text(), QStringLiteral("Oppdater fra internett"));
    box.show();
    update->click();
    ASSERT_EQ(scripted.startedPrograms.size(), 1);
    EXPECT_TRUE(scripted.startedPrograms.first().contains(QStringLiteral("oppdater")));
    EXPECT_EQ(scripted.quitRequests, 1);
    EXPECT_FALSE(box.isVisible());
}

TEST_F(AboutTest, ShowAboutGoesThroughTheUi) {
    gf::QtUi qtUi;
    // Installed by hand, since this fixture does not set an interface. ShowAbout() finds the
    // window through this pointer, while the Rich Editor box is asked for directly.
    cf::setUi(&qtUi);
    for (bool richEditor : {false, true}) {
        QString first;
        WhenModal([&](QWidget* w) {
            // value(0) gives an empty string when there are no labels, so such a window fails the
            // check below instead of crashing in the handler.
            first = labelTexts(w).value(0);
            w->findChild<QPushButton*>(QStringLiteral("OkKnapp"))->click();
        });
        if (richEditor)
            qtUi.showAbout(true);
        else
            ce::ShowAbout();
        EXPECT_TRUE(first.startsWith(richEditor ? QStringLiteral("Rich Editor versjon")
                                                : QStringLiteral("Vindral versjon")));
    }
    // qtUi is a local variable and is destroyed when the test body ends, before TearDown runs, so
    // the pointer has to be cleared here.
    cf::setUi(nullptr);
}

} // namespace
