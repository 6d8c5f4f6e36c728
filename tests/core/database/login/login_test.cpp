// The login rules against a fresh profile: where the user name comes from, which file each
// key is read from and written to, the protocol rule and the per-database settings file.

#include "database/login/login.h"
#include "environment/environment.h"
#include "settings/inifile.h"
#include "settings/settings.h"
#include "support/casename.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

using namespace orvika::core::database;
namespace ce = orvika::core::environment;
namespace s = orvika::core::settings;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

namespace {

// Takes text with plain line feeds and stores it with CR LF in Latin-1. The text must not hold CR
// LF already, or the carriage returns would be doubled.
void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString t = text;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    file.write(t.toLatin1());
}

// Loads the file from disk each time instead of asking the open store, so the tests see what was
// really saved. A file that cannot be loaded and a missing key both give an empty optional.
std::optional<QString> iniValue(const QString& path, const QString& key) {
    s::IniFile ini;
    if (!ini.load(path))
        return std::nullopt;
    return ini.value(QStringLiteral("STANDARD"), key);
}

QString etc(const TempProfile& p) {
    return p.maker() + QStringLiteral("etc/");
}

// One source of the user name: the main settings, the program arguments and the name expected from
// them. The logon name depends on the machine, so a null pointer stands for it and the test looks
// it up when it runs.
struct UserNameCase {
    const char* name;
    const char* settings;
    QStringList arguments;
    const char* expected; // nullptr: the logon name
};

// The joined arguments are cut to 40 characters, because one of the cases is more than 127
// characters long.
void PrintTo(const UserNameCase& c, std::ostream* os) {
    *os << (c.expected ? c.expected : "logon name") << " from "
        << c.arguments.join(QLatin1Char(' ')).left(40).toStdString();
}

class InitialUserNameTest : public ::testing::TestWithParam<UserNameCase> {};

TEST_P(InitialUserNameTest, TakesRememberedNameThenLastBrukerArgument) {
    const UserNameCase& c = GetParam();
    // The profile is created without being started, so that the settings of this case are in the
    // main file before start() is called.
    TempProfile p({}, false);
    p.writeMainSettings(QString::fromUtf8(c.settings));
    p.start();
    const QString expected = c.expected ? QString::fromUtf8(c.expected) : ce::LogonUserName();
    EXPECT_EQ(InitialUserName(c.arguments), expected);
}

// A stored Brukernavn counts only with Login_Remember=1, and an argument with a name goes before
// it. "x:-bruker:OLA" is recognised by the option inside it but cut at its first colon, which
// gives "-bruker:OLA". With 127 letters in front, the option lies wholly beyond the part looked
// at, so the logon name is used.
INSTANTIATE_TEST_SUITE_P(
    Sources, InitialUserNameTest,
    ::testing::Values(
        UserNameCase{"NotRemembered", "[STANDARD]\nBrukernavn=KARI\n", {}, nullptr},
        UserNameCase{"Remembered", "[STANDARD]\nLogin_Remember=1\nBrukernavn=KARI\n", {}, "KARI"},
        UserNameCase{"ArgumentOverRemembered",
                     "[STANDARD]\nLogin_Remember=1\nBrukernavn=KARI\n",
                     {QStringLiteral("-bruker:OLA")},
                     "OLA"},
        UserNameCase{"LastArgumentWins",
                     "[STANDARD]\n",
                     {QStringLiteral("-bruker:OLA"), QStringLiteral("-bruker:PER")},
                     "PER"},
        // An empty name leaves the one before it.
        UserNameCase{"EmptyArgumentKeepsTheName",
                     "[STANDARD]\nLogin_Remember=1\nBrukernavn=KARI\n",
                     {QStringLiteral("-bruker:")},
                     "KARI"},
        // The text after the argument's first colon, wherever that is.
        UserNameCase{"TextAfterTheFirstColon",
                     "[STANDARD]\n",
                     {QStringLiteral("x:-bruker:OLA")},
                     "-bruker:OLA"},
        // Only the first 127 characters are looked at.
        UserNameCase{"OnlyTheFirst127Characters",
                     "[STANDARD]\n",
                     {QString(127, QLatin1Char('x')) + QStringLiteral("-bruker:OLA")},
                     nullptr}),
    orvika::test::CaseName([](const UserNameCase& c) { return QString::fromLatin1(c.name); }));

// Starts each test with a main file that has a server, an alias and a configuration server, and
// with OLA as the current user. The values differ from the defaults, so a test can tell whether a
// field came from the main file, a user's file or a default.
class LoginFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_profile.writeMainSettings(QStringLiteral(
            "[STANDARD]\nNet_Servernavn=hoved@10.1.1.1\nNet_Protokoll=TCP/IP\nNet_Alias=Hoved\n"
            "UseConfigServer=1\nConfigServer=konfig\n"));
        m_profile.start();
        ce::SetUserName(QStringLiteral("OLA"));
    }
    QString userFile() const { return etc(m_profile) + QStringLiteral("OLA.INI"); }
    // Asked for anew on each call, because SaveLogin can make another file the main one during a
    // test.
    QString mainFile() const { return ce::env().settingsFilePath; }
    // Makes a new object on the same storage.ini each time, so values checked after a save are not
    // taken from the object that saved them.
    ClientConfig client() const {
        return ClientConfig(etc(m_profile) + QStringLiteral("storage.ini"));
    }

    TempProfile m_profile{{}, false};
    ScriptedUi m_ui;
};

TEST_F(LoginFilesTest, LoadLoginReadsTheOpenFile) {
    LoginFields fields;
    LoadLogin(fields);
    EXPECT_EQ(fields.server, QStringLiteral("hoved@10.1.1.1"));
    EXPECT_EQ(fields.protocol, QStringLiteral("TCP/IP"));
    EXPECT_EQ(fields.alias, QStringLiteral("Hoved"));
    EXPECT_TRUE(fields.useConfigServer);
    EXPECT_EQ(fields.configServer, QStringLiteral("konfig"));
    // The main file has no INI_ALIAS key, and a missing key counts as off.
    EXPECT_FALSE(fields.iniAlias);
}

TEST_F(LoginFilesTest, UserFileWithoutServerShowsEmptyServer) {
    writeFile(userFile(), QStringLiteral("[STANDARD]\nNet_Protokoll=Single User\nINI_ALIAS=1\n"));
    LoginFields fields;
    LoadUserLogin(fields);
    EXPECT_EQ(fields.server, QString());
    EXPECT_EQ(fields.protocol, QStringLiteral("Single User"));
    EXPECT_EQ(fields.alias, QStringLiteral("Vindral"));
    EXPECT_TRUE(fields.iniAlias);
    EXPECT_FALSE(fields.useConfigServer);
    // The main file is open again afterwards.
    EXPECT_EQ(s::Store().path(), mainFile());
}

TEST_F(LoginFilesTest, LeavingTheUserNameLoadsThatUsersFile) {
    writeFile(etc(m_profile) + QStringLiteral("KARI.INI"),
              QStringLiteral("[STANDARD]\nNet_Servernavn=kari@127.0.0.1\nNet_Alias=Karis\n"));
    LoginFields fields;
    // Typed in lower case, while both the current user and the file name use upper case.
    fields.userName = QStringLiteral("kari");
    UserNameChanged(fields);
    EXPECT_EQ(ce::CurrentUserName(), QStringLiteral("KARI"));
    EXPECT_EQ(fields.server, QStringLiteral("kari@127.0.0.1"));
    EXPECT_EQ(fields.alias, QStringLiteral("Karis"));
}

TEST_F(LoginFilesTest, SaveLoginWritesBothFilesAndTheClientConfiguration) {
    LoginFields fields;
    fields.userName = QStringLiteral("per");
    // Longer than the 63 characters that are kept, so the check of LoginPassword further down also
    // covers the cut.
    fields.password = QString(70, QLatin1Char('p'));
    fields.remember = true;
    fields.server = QStringLiteral("ff_server@127.0.0.1");
    fields.protocol = QStringLiteral("TCP/IP");
    fields.alias = QStringLiteral("Firma");
    SaveLogin(fields, client());

    const QString user = etc(m_profile) + QStringLiteral("PER.INI");
    // The connection keys must be the same in the user's file and in the main file.
    for (const QString& file : {user, mainFile()}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(iniValue(file, QStringLiteral("Net_Alias")), QStringLiteral("Firma"));
        EXPECT_EQ(iniValue(file, QStringLiteral("Net_Protokoll")), QStringLiteral("TCP/IP"));
        EXPECT_EQ(iniValue(file, QStringLiteral("Net_Servernavn")),
                  QStringLiteral("ff_server@127.0.0.1"));
        EXPECT_EQ(iniValue(file, QStringLiteral("INI_ALIAS")), QStringLiteral("0"));
    }
    // The main file keeps the name as it was typed, "per", although the current user and the name
    // of the user's file are in upper case.
    EXPECT_EQ(iniValue(mainFile(), QStringLiteral("Brukernavn")), QStringLiteral("per"));
    EXPECT_EQ(iniValue(mainFile(), QStringLiteral("Login_Remember")), QStringLiteral("1"));
    // The main file must not even have a password key.
    EXPECT_EQ(iniValue(mainFile(), QStringLiteral("Net_Passord")), std::nullopt);
    // Never in clear text, in either file.
    EXPECT_FALSE(m_profile.readFile(user).contains("ppppp"));
    EXPECT_FALSE(m_profile.readFile(mainFile()).contains("ppppp"));
    // Of the 70 characters typed, the first 63 stay in memory for the run.
    EXPECT_EQ(LoginPassword(), QString(63, QLatin1Char('p')));
    EXPECT_EQ(ce::CurrentUserName(), QStringLiteral("PER"));

    EXPECT_EQ(client().serverName(), QStringLiteral("ff_server@127.0.0.1"));
    EXPECT_EQ(client().protocol(), QStringLiteral("TCP/IP"));
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(LoginFilesTest, RememberedPasswordComesBackFromTheKeyring) {
    // A real keyring is needed to store and read back the password, so the test runs only where
    // the environment says there is one.
    if (qEnvironmentVariable("ORVIKA_TEST_KEYRING") != QLatin1String("1"))
        GTEST_SKIP() << "no keyring session (scripts/test runs this under one)";
    LoginFields fields;
    fields.userName = QStringLiteral("OLA");
    fields.password = QStringLiteral("hemmelig");
    fields.protocol = QStringLiteral("Single User");
    fields.alias = QStringLiteral("Vindral");
    SaveLogin(fields, client());
    // The settings file holds just a reference with the prefix "keyring:", not the password
    // itself.
    EXPECT_TRUE(m_profile.readFile(userFile()).contains("Net_Passord=keyring:"));

    LoginFields again;
    // Starts from empty fields, so the password can only have come by way of the reference in the
    // user's file.
    LoadUserLogin(again);
    EXPECT_EQ(again.password, QStringLiteral("hemmelig"));
}

TEST_F(LoginFilesTest, UnwritableClientConfigurationShowsTheErrorAndGoesOn) {
    // A plain file where the folder should be: no user, not even root, can write there.
    const QString blocker = etc(m_profile) + QStringLiteral("blokk");
    writeFile(blocker, QStringLiteral("x"));
    LoginFields fields;
    fields.userName = QStringLiteral("OLA");
    fields.server = QStringLiteral("ff_server");
    fields.protocol = QStringLiteral("TCP/IP");
    fields.alias = QStringLiteral("Vindral");
    // The path goes through a plain file as if it were a folder, so storage.ini cannot be created.
    SaveLogin(fields, ClientConfig(blocker + QStringLiteral("/storage.ini")));

    // Exactly one error is shown, although both the server name and the protocol were to be
    // written.
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors.front().code, 0);
    EXPECT_EQ(m_ui.errors.front().message, QStringLiteral("Kan ikke skrive til registeret"));
    EXPECT_EQ(m_ui.errors.front().details,
              QStringList{QStringLiteral("Mangler rettigheter for bruker, kontakt Administrator")});
    // The keys were written all the same.
    EXPECT_EQ(iniValue(mainFile(), QStringLiteral("Net_Servernavn")), QStringLiteral("ff_server"));
}

TEST_F(LoginFilesTest, SettingsPerDatabaseSwitchTheMainFileForTheRun) {
    // The path is remembered before SaveLogin, because mainFile() names another file afterwards.
    const QString oldMain = mainFile();
    LoginFields fields;
    fields.userName = QStringLiteral("OLA");
    fields.protocol = QStringLiteral("Single User");
    fields.alias = QStringLiteral("Lager");
    fields.iniAlias = true;
    SaveLogin(fields, client());

    const QString perDatabase = etc(m_profile) + QStringLiteral("Lager.ini");
    // Both the environment and the open store must have moved to Lager.ini. If only one had, later
    // reads and writes would go to different files.
    EXPECT_EQ(mainFile(), perDatabase);
    EXPECT_EQ(s::Store().path(), perDatabase);
    // The switch itself is also stored in the old main file, while the login keys are found in the
    // new one.
    EXPECT_EQ(iniValue(oldMain, QStringLiteral("INI_ALIAS")), QStringLiteral("1"));
    EXPECT_EQ(iniValue(perDatabase, QStringLiteral("Net_Alias")), QStringLiteral("Lager"));
    EXPECT_EQ(iniValue(perDatabase, QStringLiteral("Brukernavn")), QStringLiteral("OLA"));
    EXPECT_EQ(iniValue(userFile(), QStringLiteral("INI_ALIAS")), QStringLiteral("1"));
    // The per-user switch now comes back to the new main file.
    ce::OpenUserSettings();
    // Closing the user's file opens the main file again, and that must be the one for the database
    // and not the one the run started with.
    ce::CloseUserSettings();
    EXPECT_EQ(s::Store().path(), perDatabase);
}

TEST_F(LoginFilesTest, AliasThatIsNoFileNameKeepsTheMainFile) {
    const QString oldMain = mainFile();
    for (const QString& alias :
         {QStringLiteral("../../x"), QStringLiteral("a/b"), QStringLiteral("..")}) {
        SCOPED_TRACE(alias.toStdString());
        // The alias becomes part of a path, so one with a slash, or one that is "..", gives an
        // empty path.
        EXPECT_EQ(PerDatabaseSettingsPath(alias), QString());
        LoginFields fields;
        fields.userName = QStringLiteral("OLA");
        fields.alias = alias;
        fields.iniAlias = true;
        SaveLogin(fields, client());
        // The setting per database is on, but an empty path means there is nothing to switch to,
        // so the old main file stays both current and open.
        EXPECT_EQ(mainFile(), oldMain);
        EXPECT_EQ(s::Store().path(), oldMain);
    }
    EXPECT_FALSE(QFile::exists(m_profile.maker() + QStringLiteral("x.ini")));
}

TEST_F(LoginFilesTest, ConfigServerCloseKeepsPasswordAndSkipsSaveLogin) {
    LoginFields fields;
    // Reads UseConfigServer=1 from the main file. This is what makes CloseLogin try to fetch the
    // settings instead of saving the fields.
    LoadLogin(fields);
    fields.userName = QStringLiteral("OLA");
    fields.password = QStringLiteral("pw");
    // An edit that must be lost: it is not written, and the field gets the stored server back when
    // the options are read again.
    fields.server = QStringLiteral("endret");
    CloseLogin(fields, client());
    // No transfer is installed: nothing is written, the options are read again.
    EXPECT_EQ(iniValue(mainFile(), QStringLiteral("Net_Servernavn")),
              QStringLiteral("hoved@10.1.1.1"));
    EXPECT_EQ(fields.server, QStringLiteral("hoved@10.1.1.1"));
    // The password survives the reload, since it is kept for the run and not taken from the
    // options.
    EXPECT_EQ(LoginPassword(), QStringLiteral("pw"));
}

// A protocol and a server text, the buttons that should show and the server text that should be
// left in the field.
struct ProtocolCase {
    const char* protocol;
    const char* server;
    bool ip, ping;
    const char* serverAfter;
};

void PrintTo(const ProtocolCase& c, std::ostream* os) {
    *os << '"' << c.protocol << "\" \"" << c.server << '"';
}

class ProtocolChangeTest : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(ProtocolChangeTest, ShowsButtonsAndCutsTheServer) {
    const ProtocolCase& c = GetParam();
    const ProtocolView v =
        ProtocolChange(QString::fromUtf8(c.protocol), QString::fromUtf8(c.server));
    EXPECT_EQ(v.ipButton, c.ip);
    EXPECT_EQ(v.pingButton, c.ping);
    EXPECT_EQ(v.server, QString::fromUtf8(c.serverAfter));
}

// Single User needs no address, so the server is cut at its first "@": "a@b@c" becomes "a". For
// TCP/IP the text stays whole, and the button depends on it: an empty server shows the IP button,
// one with an address shows the ping button. IPX/SPX shows neither and keeps the text.
INSTANTIATE_TEST_SUITE_P(
    Rule, ProtocolChangeTest,
    ::testing::Values(ProtocolCase{"Single User", "ff_server@192.0.2.7", false, false, "ff_server"},
                      ProtocolCase{"Single User", "a@b@c", false, false, "a"},
                      ProtocolCase{"Single User", "ff_server", false, false, "ff_server"},
                      ProtocolCase{"TCP/IP", "ff_server@127.0.0.1", false, true,
                                   "ff_server@127.0.0.1"},
                      ProtocolCase{"TCP/IP", "", true, false, ""},
                      ProtocolCase{"IPX/SPX", "ff_server@x", false, false, "ff_server@x"},
                      ProtocolCase{"", "", false, false, ""}),
    orvika::test::CaseName([](const ProtocolCase& c) {
        const QString protocol = QString::fromUtf8(c.protocol);
        const QString server = QString::fromUtf8(c.server);
        // The rows have no name of their own, so one is put together from both fields. The server
        // has to be part of it, because several rows share a protocol and test names must differ.
        // Empty fields get a word in their place.
        return (protocol.isEmpty() ? QStringLiteral("NoProtocol") : protocol) + QLatin1Char('_') +
               (server.isEmpty() ? QStringLiteral("NoServer") : server);
    }));

// An empty text and no text mean different things: "ff_server@" has an address part with nothing
// in it, while "ff_server" has no address part at all.
TEST(ServerAddressTest, IsTheTextAfterTheFirstAt) {
    EXPECT_EQ(ServerAddress(QStringLiteral("ff_server@127.0.0.1")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ServerAddress(QStringLiteral("a@b@c")), QStringLiteral("b@c"));
    EXPECT_EQ(ServerAddress(QStringLiteral("ff_server@")), QString());
    EXPECT_EQ(ServerAddress(QStringLiteral("ff_server")), std::nullopt);
}

TEST(LoginWindowTest, WithoutAWindowIsARefusal) {
    // An empty function removes the window, and asking for a login then answers false instead of
    // calling it.
    SetLoginWindow({});
    EXPECT_FALSE(LoginWindow());
    int calls = 0;
    // Answers true on the first call only, so a window that was opened twice would show both in
    // the result and in the count.
    SetLoginWindow([&] { return ++calls == 1; });
    EXPECT_TRUE(LoginWindow());
    EXPECT_EQ(calls, 1);
    // The function holds a reference to the local counter, so it must be removed before the test
    // ends.
    SetLoginWindow({});
}

} // namespace
