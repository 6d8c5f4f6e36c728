// The login window off screen: what it starts with, what each control does, and what it
// leaves in the settings files when it closes.

#include "settings/tbrukerform.h"
#include "support/gui/modalhelper.h"

#include "environment/environment.h"
#include "settings/inifile.h"
#include "settings/settings.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvika::core::database;
using orvika::gui::settings::TBrukerform;
namespace ce = orvika::core::environment;
namespace st = orvika::core::settings;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;
using Light = TBrukerform::Light;

namespace {

// The file is flushed and closed when the function returns, so a form built afterwards reads the
// full text. A failed ASSERT leaves only this helper; the calling test goes on with its failure
// recorded.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Loads the file anew from disk on each call, so the tests see what was really written and not
// what the settings module holds in memory. A file that cannot be loaded gives nullopt, which
// never equals an expected string.
std::optional<QString> iniValue(const QString& path, const QString& key) {
    st::IniFile ini;
    if (!ini.load(path))
        return std::nullopt;
    return ini.value(QStringLiteral("STANDARD"), key);
}

// Tries to open an ICMP socket of the given type and closes it at once. Whether this works depends
// on the rights of the process, so the answer varies between machines.
bool socketAllowed(int type) {
    const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Each test calls start() first with its own settings and arguments, then builds the form. The
// helpers below read the environment and so must not be used before that.
class TBrukerformTest : public ::testing::Test {
protected:
    // The main settings file is written before the profile starts, so the start already finds the
    // test's values.
    void start(const QByteArray& mainSettings, const QStringList& args = {}) {
        m_profile.writeMainSettings(QString::fromLatin1(mainSettings));
        m_profile.start(args);
    }
    // The folder name is expected to end with a separator, since file names are appended to it
    // directly.
    QString etc() const { return ce::env().etcFolder; }
    // Makes a new object on the same file each time, so a later call can check what the form
    // stored through its own copy.
    ClientConfig client() const { return ClientConfig(etc() + QStringLiteral("storage.ini")); }
    // Shows the form without exec(), which returns at once and lets a test work the controls step
    // by step. Tests of the whole login go through LoginWindow() instead.
    std::unique_ptr<TBrukerform> makeForm() {
        auto form = std::make_unique<TBrukerform>(ce::env().arguments, client());
        form->show();
        return form;
    }
    // A missing control is reported by name and returned as null, so a renamed widget shows up in
    // the test output.
    template <typename W> static W* child(TBrukerform& form, const char* name) {
        W* w = form.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // isHidden() looks at the control's own state, not at whether its parents can be seen. That
    // keeps the answer about the protocol rule apart from whether the options area is unfolded.
    static bool shown(TBrukerform& form, const char* name) {
        return !child<QWidget>(form, name)->isHidden();
    }
    // The protocol is set first because changing it can alter the server text; the server given
    // here is thus the last thing written.
    static void setServer(TBrukerform& form, const char* protocol, const char* server) {
        child<QComboBox>(form, "eProtocol")->setCurrentText(QString::fromLatin1(protocol));
        child<QLineEdit>(form, "eServer")->setText(QString::fromLatin1(server));
    }

    TempProfile m_profile{{}, false};
    ScriptedUi m_ui;
};

TEST_F(TBrukerformTest, ShowsTheLoginWithTheOptionsHidden) {
    start("[STANDARD]\r\n");
    auto form = makeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Logg på programmet:"));
    EXPECT_EQ(form->height(), TBrukerform::kShownHeight);
    EXPECT_EQ(child<QLabel>(*form, "versjonlabel")->text(),
              QStringLiteral("Vindral versjon 4.98-364 30.01.2011"));
    EXPECT_EQ(child<QPushButton>(*form, "BitBtn1")->text(), QStringLiteral("&Logg på"));
    EXPECT_TRUE(child<QPushButton>(*form, "BitBtn1")->isDefault());
    EXPECT_EQ(child<QPushButton>(*form, "BitBtn2")->text(), QStringLiteral("&Avbryt"));
    EXPECT_EQ(child<QLineEdit>(*form, "ePassord")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QCheckBox>(*form, "Husk")->text(), QStringLiteral("Husk innlogging"));
    // With no remembered name and no argument, the name field falls back to the logon name of the
    // system.
    EXPECT_EQ(child<QLineEdit>(*form, "Edit1")->text(), ce::LogonUserName());
    EXPECT_EQ(child<QLineEdit>(*form, "eAlias")->text(), QStringLiteral("Vindral"));
    auto* protocols = child<QComboBox>(*form, "eProtocol");
    EXPECT_EQ(protocols->count(), 3);
    EXPECT_EQ(protocols->itemText(0), QStringLiteral("Single User"));
    EXPECT_EQ(protocols->itemText(1), QStringLiteral("TCP/IP"));

    auto* more = child<QPushButton>(*form, "merknapp");
    EXPECT_EQ(more->text(), QStringLiteral("Alternativer >>"));
    // The same button unfolds and folds the options. Its caption and the form height must change
    // together, and the second click must restore both exactly.
    more->click();
    EXPECT_EQ(form->height(), TBrukerform::kDesignedHeight);
    EXPECT_EQ(more->text(), QStringLiteral("<< Alternativer"));
    more->click();
    EXPECT_EQ(form->height(), TBrukerform::kShownHeight);
    EXPECT_EQ(more->text(), QStringLiteral("Alternativer >>"));
}

TEST_F(TBrukerformTest, BrukerArgumentWinsOverTheRememberedName) {
    start("[STANDARD]\r\nLogin_Remember=1\r\nBrukernavn=KARI\r\n", {QStringLiteral("-bruker:OLA")});
    auto form = makeForm();
    EXPECT_EQ(child<QLineEdit>(*form, "Edit1")->text(), QStringLiteral("OLA"));
    // The argument replaces only the name; the box still follows Login_Remember=1 from the file.
    EXPECT_TRUE(child<QCheckBox>(*form, "Husk")->isChecked());
    EXPECT_EQ(ce::CurrentUserName(), QStringLiteral("OLA"));
}

TEST_F(TBrukerformTest, OptionsComeFromTheUsersOwnFile) {
    start("[STANDARD]\r\nNet_Servernavn=hoved@127.0.0.1\r\nNet_Protokoll=TCP/IP\r\n",
          {QStringLiteral("-bruker:OLA")});
    writeFile(etc() + QStringLiteral("OLA.INI"),
              "[STANDARD]\r\nNet_Protokoll=TCP/IP\r\nConfigServer=k\r\n");
    auto form = makeForm();
    EXPECT_EQ(child<QLineEdit>(*form, "eServer")->text(), QString());
    EXPECT_EQ(child<QComboBox>(*form, "eProtocol")->currentText(), QStringLiteral("TCP/IP"));
    EXPECT_EQ(child<QLineEdit>(*form, "ConfigServer")->text(), QStringLiteral("k"));
    // The text is loaded, but the field stays disabled because the file does not set
    // UseConfigServer.
    EXPECT_FALSE(child<QLineEdit>(*form, "ConfigServer")->isEnabled());
    // TCP/IP without a server: the hosts file can fill it.
    EXPECT_TRUE(shown(*form, "ipknapp"));
    EXPECT_FALSE(shown(*form, "pingknapp"));
}

TEST_F(TBrukerformTest, LeavingTheUserNameShowsThatUsersOptions) {
    start("[STANDARD]\r\n");
    writeFile(
        etc() + QStringLiteral("KARI.INI"),
        "[STANDARD]\r\nNet_Servernavn=kari@127.0.0.1\r\nNet_Alias=Karis\r\nUseConfigServer=1\r\n");
    auto form = makeForm();
    auto* name = child<QLineEdit>(*form, "Edit1");
    name->setText(QStringLiteral("kari"));
    // Setting the text does not switch user; leaving the field does. The event is sent directly,
    // so the test does not depend on the window having real focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(name, &leave);
    // "kari" becomes "KARI", which is also the name of the settings file read for the options
    // below.
    EXPECT_EQ(ce::CurrentUserName(), QStringLiteral("KARI"));
    EXPECT_EQ(child<QLineEdit>(*form, "eServer")->text(), QStringLiteral("kari@127.0.0.1"));
    EXPECT_EQ(child<QLineEdit>(*form, "eAlias")->text(), QStringLiteral("Karis"));
    EXPECT_TRUE(child<QCheckBox>(*form, "UseConfigServer")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(*form, "ConfigServer")->isEnabled());
}

TEST_F(TBrukerformTest, ProtocolRuleShowsButtonsAndCutsTheServer) {
    start("[STANDARD]\r\n");
    auto form = makeForm();
    // TCP/IP with a server offers the ping button and its light, and hides the hosts file button,
    // which is for an empty server.
    setServer(*form, "TCP/IP", "ff_server@127.0.0.1");
    EXPECT_TRUE(shown(*form, "pingknapp"));
    EXPECT_TRUE(shown(*form, "ipshape"));
    EXPECT_FALSE(shown(*form, "ipknapp"));

    child<QComboBox>(*form, "eProtocol")->setCurrentText(QStringLiteral("Single User"));
    EXPECT_EQ(child<QLineEdit>(*form, "eServer")->text(), QStringLiteral("ff_server"));
    for (const char* name : {"pingknapp", "ipshape", "ipknapp"})
        EXPECT_FALSE(shown(*form, name)) << name;
    EXPECT_EQ(form->light(), Light::Grey);
}

TEST_F(TBrukerformTest, IpButtonTakesTheAddressFromTheHostsFile) {
    start("[STANDARD]\r\n");
    QTemporaryDir hosts;
    ASSERT_TRUE(hosts.isValid());
    auto form = makeForm();
    // Points the lookup at an empty folder so that the hosts file of the machine has no influence
    // on the result.
    form->setHostsFolder(hosts.path());
    setServer(*form, "TCP/IP", "");
    auto* ip = child<QPushButton>(*form, "ipknapp");
    EXPECT_EQ(ip->toolTip(), QStringLiteral("Henter opplysninger i fra HOST-filen"));
    ip->click(); // no hosts file: nothing happens
    EXPECT_EQ(child<QLineEdit>(*form, "eServer")->text(), QString());

    // Both entries share one address, so the result shows that the line is chosen by name and not
    // by position. The two lines also cover a space and a tab as separator.
    writeFile(hosts.filePath(QStringLiteral("hosts")),
              "127.0.0.1 localhost\n127.0.0.1\tff_server\n");
    ip->click();
    EXPECT_EQ(child<QLineEdit>(*form, "eServer")->text(), QStringLiteral("ff_server@127.0.0.1"));
    EXPECT_TRUE(shown(*form, "pingknapp"));
}

TEST_F(TBrukerformTest, PingLightShowsTheAnswer) {
    start("[STANDARD]\r\n");
    auto form = makeForm();
    auto* ping = child<QPushButton>(*form, "pingknapp");
    // The three pings cover the three colours: without "@" the light stays grey, an address that
    // replies turns it green, and an empty address after "@" turns it red.
    setServer(*form, "TCP/IP", "ff_server");
    ping->click(); // no "@": nothing to ask
    EXPECT_EQ(form->light(), Light::Grey);

    setServer(*form, "TCP/IP", "ff_server@127.0.0.1");
    ping->click();
    EXPECT_EQ(form->light(), Light::Green);

    setServer(*form, "TCP/IP", "ff_server@");
    ping->click();
    EXPECT_EQ(form->light(), Light::Red);
}

TEST_F(TBrukerformTest, PingWithoutReplyInTimeTurnsRed) {
    start("[STANDARD]\r\n");
    auto form = makeForm();
    PingOptions late;
    // A datagram socket is tried first, then a raw one. With neither there is no way to apply the
    // test's clock to the ping, so the test is skipped, which also leaves the function here.
    if (socketAllowed(SOCK_DGRAM))
        late.method = PingMethod::Datagram;
    else if (socketAllowed(SOCK_RAW))
        late.method = PingMethod::Raw;
    else
        GTEST_SKIP() << "needs an ICMP socket to hold the clock";
    // Every reading of the clock is a second after the one before: the reply is late.
    qint64 now = 0;
    // The readings are 1000, 2000, 3000 and so on, so at least 1000 passes between any two of them
    // however fast the real reply is. The clock refers to the local variable, so the ping must run
    // while this test does.
    late.clock = [&now] { return now += 1000; };
    form->setPingOptions(late);
    setServer(*form, "TCP/IP", "ff_server@127.0.0.1");
    child<QPushButton>(*form, "pingknapp")->click();
    EXPECT_EQ(form->light(), Light::Red);
}

TEST_F(TBrukerformTest, DoubleClickOnServerTakesTheClientsServer) {
    start("[STANDARD]\r\n");
    // Written before the form is built, because makeForm gives the form a ClientConfig of its own.
    // The main settings name no server, so the text checked below can only come from the client's
    // file.
    ASSERT_TRUE(client().write(QStringLiteral("ff_server@127.0.0.1"), QStringLiteral("TCP/IP")));
    auto form = makeForm();
    // The configured protocol is the one chosen before the settings are read.
    QTest::mouseDClick(child<QLineEdit>(*form, "eServer"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(*form, "eServer")->text(), QStringLiteral("ff_server@127.0.0.1"));
}

TEST_F(TBrukerformTest, LoggPaSavesTheLoginAndReportsTheUser) {
    start("[STANDARD]\r\n");
    orvika::gui::settings::InstallLoginWindow();
    // LoginWindow() blocks until the form closes, so the answer must be arranged before the call.
    orvika::test::WhenModal([](QWidget* w) {
        auto* form = static_cast<TBrukerform*>(w);
        child<QLineEdit>(*form, "Edit1")->setText(QStringLiteral("per"));
        child<QLineEdit>(*form, "ePassord")->setText(QStringLiteral("pw"));
        child<QCheckBox>(*form, "Husk")->setChecked(true);
        setServer(*form, "TCP/IP", "ff_server@127.0.0.1");
        child<QPushButton>(*form, "BitBtn1")->click();
    });
    EXPECT_TRUE(LoginWindow());
    const QString main = ce::env().settingsFilePath;
    // The main file keeps the name as it was typed, "per", while the user's own file is named in
    // capitals, PER.INI.
    EXPECT_EQ(iniValue(main, QStringLiteral("Brukernavn")), QStringLiteral("per"));
    EXPECT_EQ(iniValue(main, QStringLiteral("Login_Remember")), QStringLiteral("1"));
    EXPECT_EQ(iniValue(main, QStringLiteral("Net_Servernavn")),
              QStringLiteral("ff_server@127.0.0.1"));
    EXPECT_EQ(iniValue(etc() + QStringLiteral("PER.INI"), QStringLiteral("Net_Protokoll")),
              QStringLiteral("TCP/IP"));
    EXPECT_EQ(LoginPassword(), QStringLiteral("pw"));
    // The login also updates the client's own configuration, besides the two settings files.
    EXPECT_EQ(client().protocol(), QStringLiteral("TCP/IP"));
    EXPECT_FALSE(ce::env().stopping);
    // Takes the installed window away again so that it does not carry over to later tests in the
    // same process.
    SetLoginWindow({});
}

TEST_F(TBrukerformTest, EmptyUserNameIsARefusal) {
    start("[STANDARD]\r\n");
    orvika::gui::settings::InstallLoginWindow();
    orvika::test::WhenModal([](QWidget* w) {
        auto* form = static_cast<TBrukerform*>(w);
        child<QLineEdit>(*form, "Edit1")->clear();
        child<QPushButton>(*form, "BitBtn1")->click();
    });
    // Pressing the login button is not enough: with an empty name the result is the same false
    // that a caller gets when no login took place.
    EXPECT_FALSE(LoginWindow());
    SetLoginWindow({});
}

TEST_F(TBrukerformTest, AvbrytStopsTheProgramAndStillSaves) {
    start("[STANDARD]\r\n");
    auto form = makeForm();
    // Changed before cancelling, to show below that the options are saved even when the login is
    // refused.
    child<QLineEdit>(*form, "eAlias")->setText(QStringLiteral("Lager"));
    child<QPushButton>(*form, "BitBtn2")->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(form->loggedIn());
    // Cancelling does more than close the form: it marks the environment as stopping and asks once
    // for the program to quit.
    EXPECT_TRUE(ce::env().stopping);
    EXPECT_EQ(m_ui.quitRequests, 1);
    EXPECT_EQ(iniValue(ce::env().settingsFilePath, QStringLiteral("Net_Alias")),
              QStringLiteral("Lager"));
}

TEST_F(TBrukerformTest, ConfigServerFieldFollowsItsBox) {
    start("[STANDARD]\r\n");
    auto form = makeForm();
    auto* box = child<QCheckBox>(*form, "UseConfigServer");
    EXPECT_EQ(box->text(), QStringLiteral("Bruk oppsett på server"));
    // The box is switched both ways because the field must follow each change, not just open once.
    // The label is enabled along with the field.
    box->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(*form, "ConfigServer")->isEnabled());
    EXPECT_TRUE(child<QLabel>(*form, "ConfigLabel")->isEnabled());
    box->setChecked(false);
    EXPECT_FALSE(child<QLineEdit>(*form, "ConfigServer")->isEnabled());
}

} // namespace
