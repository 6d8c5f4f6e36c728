// The users window without a server: what it refuses before it connects at all, and the
// login window's button that opens it.

#include "settings/tbrukerform.h"
#include "settings/tserverusersdialog.h"
#include "support/gui/modalhelper.h"

#include "database/login/clientconfig.h"
#include "environment/environment.h"
#include "support/casename.h"
#include "support/gui/child.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using orvika::gui::settings::TBrukerform;
using orvika::gui::settings::TServerUsersDialog;
namespace ce = orvika::core::environment;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

using orvika::test::child;
namespace {

// The two windows are tested through their child widgets, with tables of cases for the entry
// checks and for the button. An entry case fills three fields, calls addUser() and compares the
// message and the field that gets focus. A button case sets the protocol and server in the login
// window; where the button is enabled, it is clicked and the window it opens is read from inside
// its modal loop.
struct RefusalCase {
    const char* label;
    const char* name;
    const char* password;
    const char* repeat;
    const char* message;
    const char* focus; // the field to correct
};
// The plain TEST further down shares this name but not this class. The cases here run as
// Fields/NewUserRefused, so googletest keeps the two suites apart.
class NewUserRefused : public ::testing::TestWithParam<RefusalCase> {};

// Refused before any connection: the server named here does not exist, so a connection
// attempt would show another message.
TEST_P(NewUserRefused, BeforeTheServerIsAsked) {
    const RefusalCase& c = GetParam();
    TempProfile profile;
    TServerUsersDialog d(QStringLiteral("orvika@nowhere.invalid"), QStringLiteral("Vindral"),
                         QStringLiteral("admin"), QString());
    d.show();
    child<QLineEdit>(d, "NyBruker")->setText(QString::fromUtf8(c.name));
    child<QLineEdit>(d, "NyttPassord")->setText(QString::fromUtf8(c.password));
    child<QLineEdit>(d, "GjentaPassord")->setText(QString::fromUtf8(c.repeat));
    EXPECT_FALSE(d.addUser());
    EXPECT_EQ(d.message(), QString::fromUtf8(c.message));
    // focusWidget() gives the child last asked to take the focus, even if the window itself is not
    // active.
    EXPECT_EQ(d.focusWidget(), child<QWidget>(d, c.focus));
}

// Each row breaks one rule. The blank name comes with equal passwords, the empty password equals
// its repeat, and "fjell" and "fjord" are both filled in but differ. Two spaces must count as no
// name.
INSTANTIATE_TEST_SUITE_P(
    Fields, NewUserRefused,
    ::testing::Values(RefusalCase{"NoName", "  ", "a", "a", "Skriv inn navnet på den nye brukeren.",
                                  "NyBruker"},
                      RefusalCase{"NoPassword", "kari", "", "",
                                  "Den nye brukeren må ha et passord.", "NyttPassord"},
                      RefusalCase{"PasswordsDiffer", "kari", "fjell", "fjord",
                                  "Passordene er ulike", "GjentaPassord"}),
    orvika::test::CaseName([](const RefusalCase& c) { return QString::fromLatin1(c.label); }));

TEST(NewUserRefused, AServerThatIsNotThereIsSaidAndTheListStaysEmpty) {
    TempProfile profile;
    // The ending .invalid is reserved and does not resolve, so the connection fails on whatever
    // network the test runs.
    TServerUsersDialog d(QStringLiteral("orvika@nowhere.invalid"), QStringLiteral("Vindral"),
                         QStringLiteral("admin"), QStringLiteral("x"));
    EXPECT_FALSE(d.listUsers());
    EXPECT_FALSE(d.message().isEmpty());
    EXPECT_EQ(child<QTreeWidget>(d, "Brukere")->topLevelItemCount(), 0);
}

struct ButtonCase {
    const char* protocol;
    const char* server;
    bool enabled;
};
class ServerUsersButton : public ::testing::TestWithParam<ButtonCase> {};

// The button serves a database server only; it opens the window for the server, the
// database and the login name (as the program connects with it) in the fields.
TEST_P(ServerUsersButton, IsForADatabaseServer) {
    const ButtonCase& c = GetParam();
    TempProfile profile{{}, false};
    // The settings are written before start(), so the alias and the -bruker: argument are both in
    // place when the form is built from ce::env().
    profile.writeMainSettings(QStringLiteral("[STANDARD]\r\nNet_Alias=Vindral\r\n"));
    profile.start({QStringLiteral("-bruker:KariAnne")});
    ScriptedUi ui;
    TBrukerform form(ce::env().arguments, orvika::core::database::ClientConfig(
                                              ce::env().etcFolder + QStringLiteral("storage.ini")));
    form.show();
    child<QComboBox>(form, "eProtocol")->setCurrentText(QString::fromLatin1(c.protocol));
    child<QLineEdit>(form, "eServer")->setText(QString::fromLatin1(c.server));
    child<QLineEdit>(form, "ePassord")->setText(QStringLiteral("hemmelig"));
    auto* button = child<QPushButton>(form, "brukerknapp");
    EXPECT_EQ(button->isEnabled(), c.enabled);
    // The move of the database serves the same server.
    EXPECT_EQ(child<QPushButton>(form, "flyttknapp")->isEnabled(), c.enabled);
    EXPECT_EQ(child<QPushButton>(form, "flyttknapp")->text(),
              QStringLiteral("Flytt databasen til server…"));
    EXPECT_EQ(button->text(), QStringLiteral("Brukere på serveren…"));
    // click() does nothing on a disabled button, so no window would open and the strings below
    // would stay empty.
    if (!c.enabled)
        return;
    QString where, admin, password, title;
    // This is set up before the click because the opened window runs its own event loop. The texts
    // are copied out while its widgets exist, and "Lukk" ends the loop so that click() can return.
    orvika::test::WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        where = child<QLabel>(*w, "Hvor")->text();
        admin = child<QLineEdit>(*w, "Administrator")->text();
        password = child<QLineEdit>(*w, "AdminPassord")->text();
        child<QPushButton>(*w, "Lukk")->click();
    });
    button->click();
    EXPECT_EQ(title, QStringLiteral("Brukere på serveren"));
    EXPECT_EQ(where, QStringLiteral("Database Vindral på ") + QString::fromLatin1(c.server));
    // "KariAnne" from the command line arrives here in lower case.
    EXPECT_EQ(admin, QStringLiteral("karianne"));
    EXPECT_EQ(password, QStringLiteral("hemmelig"));
}

// The second and third rows show that both conditions count: TCP/IP without a server is not
// enough, and neither is a server name under Single User.
INSTANTIATE_TEST_SUITE_P(Protocols, ServerUsersButton,
                         ::testing::Values(ButtonCase{"TCP/IP", "orvika@127.0.0.1", true},
                                           ButtonCase{"TCP/IP", "", false},
                                           ButtonCase{"Single User", "ff_server", false}),
                         orvika::test::CaseName([](const ButtonCase& c) {
                             // Two rows share the protocol, and googletest needs names that are
                             // unique within the suite, so the server is part of the name.
                             return QString::fromLatin1(c.protocol) + QLatin1Char('_') +
                                    (*c.server ? QString::fromLatin1(c.server)
                                               : QStringLiteral("NoServer"));
                         }));

} // namespace
