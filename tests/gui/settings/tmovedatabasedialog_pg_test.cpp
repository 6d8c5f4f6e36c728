// The login window's move of the database against the test PostgreSQL server, in a server
// database of the test's own set up as `orvika-cli server init` does it, as an employee's
// role with the password typed in the window: the register goes to the server and back with
// every table checked, the settings follow when asked, and a wrong password, a target with
// data and "Avbryt" (while copying or while checking) leave the target as it was.

#include "settings/tbrukerform.h"
#include "settings/tmovedatabasedialog.h"

#include "core/database/datafiler/serverfixture.h"
#include "database/catalogue/catalogue.h"
#include "database/login/clientconfig.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/tablecopy.h"
#include "support/casename.h"
#include "support/gui/child.h"
#include "support/gui/modalhelper.h"
#include "support/scriptedui.h"
#include "support/servers.h"
#include "support/tempprofile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using orvika::gui::settings::TBrukerform;
using orvika::gui::settings::TMoveDatabaseDialog;
using orvika::test::child;
using orvika::test::ServerPlace;
using orvika::test::TempProfile;
namespace cd = orvika::core::database;
namespace ce = orvika::core::environment;
namespace cs = orvika::core::storage;
namespace s = orvika::core::settings;

namespace {

// Runs whole moves through the dialog and compares the two databases before and after by checksum.
// The fixture fills an embedded database with three companies and keeps two connections of its
// own, one to each side, so what a test reads does not come from the dialog under test. A test
// opens the window with its choices set, calls move(), then reads the message, the signals, the
// table sums and the stored connection settings. The refusal cases first make one successful move,
// so that the server has something to lose. The last test reaches the dialog through the login
// form instead.
const QString kAlias = QStringLiteral("Vindral");

// The database is passed as the source of the checksum and only the source half of the result is
// used. The looked-up table is dereferenced unchecked, so the name must be one the catalogue has.
// The tests rely on equal content giving equal sums on the embedded database and on the server.
QByteArray sumOf(cs::Database& db, const char* table) {
    return cs::checksumTable(db, kAlias, *cd::CatalogueTable(QString::fromLatin1(table))).sourceSum;
}
qint64 rowsOf(cs::Database& db, const char* table) {
    return cs::checksumTable(db, kAlias, *cd::CatalogueTable(QString::fromLatin1(table)))
        .sourceRows;
}

// A company with two contacts, straight into `db`.
void addCompany(cs::Database& db, const QString& name, int nr) {
    // Going through the backend lets the same helper fill either side: it supplies the table
    // reference and the placeholder syntax.
    cs::Backend& b = cs::raw::backend(db);
    auto c = b.prepare(QStringLiteral("INSERT INTO %1 (\"Navn\", \"Nr\", \"Kunde\", \"Saldo\") "
                                      "VALUES (%2, %3, %4, %5)")
                           .arg(b.tableRef(kAlias, QStringLiteral("Lever")), b.placeholder(1),
                                b.placeholder(2), b.placeholder(3), b.placeholder(4)));
    c->bindText(1, name);
    c->bindInt(2, nr);
    // The number decides the values: 12001 is odd, so Kunde is false, and its Saldo is 12001 / 7.0
    // = 1714.428571..., a fraction without an exact binary form. A move that rounded it would
    // change the checksum of Lever.
    c->bindBool(3, nr % 2 == 0);
    c->bindDouble(4, nr / 7.0);
    c->execute();
    auto k = b.prepare(QStringLiteral("INSERT INTO %1 (\"Nr\", \"Kontakt\") VALUES (%2, %3)")
                           .arg(b.tableRef(kAlias, QStringLiteral("Kontakt")), b.placeholder(1),
                                b.placeholder(2)));
    // Two contacts for each company, told apart by 0 and 1 in the text. The statement is prepared
    // once and must be reset after each execute before it is bound again.
    for (int j = 0; j < 2; ++j) {
        k->bindInt(1, nr);
        k->bindText(2, QStringLiteral("Person %1 på %2").arg(j).arg(name));
        k->execute();
        k->reset();
    }
}

class MoveWindow : public ::testing::Test {
protected:
    // The order matters: the server is checked for first, then the server database is created,
    // then the role in it, and only then can m_server connect as that role. Three calls to
    // addCompany give 3 rows in Lever and 3 * 2 = 6 in Kontakt, the counts the progress texts are
    // checked against. The server side gets no companies here, so a first move needs no replace.
    void SetUp() override {
        ORVIKA_REQUIRE_SERVER(m_place.available(), "ORVIKA_TEST_PG_ADMIN not set");
        m_place.create(kAlias);
        m_kari = m_place.addUser(QStringLiteral("Kari"));
        m_local = cs::Database::openEmbedded(ce::env().etcFolder);
        cd::CreateCatalogueDatabase(*m_local, kAlias,
                                    ce::brattolipath(QStringLiteral("data\\ff2")));
        addCompany(*m_local, QStringLiteral("Åsen Bygg"), 12001);
        addCompany(*m_local, QStringLiteral("alfa AS"), 12002);
        addCompany(*m_local, QStringLiteral("Østby"), 20001);
        m_server = m_place.connect(m_kari);
    }

    // The window as the login window opens it, for Kari with her password.
    std::unique_ptr<TMoveDatabaseDialog> window(bool toServer, bool replace, bool switchAfter,
                                                const QString& password = {}) {
        // The typed user name is "Kari_" plus everything after the first underscore of the role's
        // name, so a role x_12_3 would be typed as Kari_12_3. A null password means the role's own
        // one; any other string is used as given, which is how the refusal test passes a wrong
        // one.
        auto d = std::make_unique<TMoveDatabaseDialog>(
            m_place.serverName(), QStringLiteral("Kari_") + m_kari.section(u'_', 1),
            password.isNull() ? m_place.password(m_kari) : password);
        child<QRadioButton>(*d, toServer ? "TilServer" : "FraServer")->setChecked(true);
        child<QCheckBox>(*d, "Erstatt")->setChecked(replace);
        child<QCheckBox>(*d, "Bytt")->setChecked(switchAfter);
        d->show();
        return d;
    }
    // Net_Protokoll and Net_Servernavn of the main and of the per-user settings file.
    static QStringList connection() {
        QStringList out{s::ReadString(QStringLiteral("Net_Protokoll")),
                        s::ReadString(QStringLiteral("Net_Servernavn"))};
        ce::OpenUserSettings();
        out << s::ReadString(QStringLiteral("Net_Protokoll"))
            << s::ReadString(QStringLiteral("Net_Servernavn"));
        ce::CloseUserSettings();
        return out;
    }

    // Members are destroyed in reverse order, so both connections are closed before m_place and
    // m_profile go. Keep the databases declared last.
    TempProfile m_profile;
    orvika::test::ScriptedUi m_ui;
    ServerPlace m_place;
    QString m_kari;
    std::unique_ptr<cs::Database> m_local;
    std::unique_ptr<cs::Database> m_server;
};

TEST_F(MoveWindow, TheRegisterGoesToTheServerAndBackAndTheSettingsFollowWhenAsked) {
    // The sums are taken before the move, so that they can show both that the server got the same
    // content and that the source kept it.
    const QByteArray lever = sumOf(*m_local, "Lever");
    const QByteArray kontakt = sumOf(*m_local, "Kontakt");
    {
        auto d = window(true, false, true);
        // Both signals are collected in lists, not flags, so that a second switched signal would
        // also fail the comparison.
        QStringList switched, shown;
        QObject::connect(d.get(), &TMoveDatabaseDialog::switched,
                         [&](const QString& server) { switched << server; });
        QObject::connect(d.get(), &TMoveDatabaseDialog::progressShown,
                         [&](const QString& text) { shown << text; });
        ASSERT_TRUE(d->move()) << d->message().toStdString();
        EXPECT_TRUE(d->message().startsWith(
            QStringLiteral("Databasen Vindral er flyttet til %1: ").arg(m_place.serverName())))
            << d->message().toStdString();
        EXPECT_TRUE(d->message().contains(
            QStringLiteral("Innstillingene peker nå på serveren %1.").arg(m_place.serverName())));
        EXPECT_EQ(switched, QStringList{m_place.serverName()});
        EXPECT_TRUE(shown.contains(QStringLiteral("Kopierer Lever (3 rader)")))
            << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Kontrollerer Kontakt (6 rader)")));
    }
    EXPECT_EQ(sumOf(*m_server, "Lever"), lever);
    EXPECT_EQ(sumOf(*m_server, "Kontakt"), kontakt);
    EXPECT_EQ(sumOf(*m_local, "Lever"), lever); // the source is only read
    const QString server = m_place.serverName();
    // With the switch asked for, both settings files must name the server; one left behind would
    // show in its half of the list.
    EXPECT_EQ(connection(),
              (QStringList{QStringLiteral("TCP/IP"), server, QStringLiteral("TCP/IP"), server}));

    // Work goes on at the server; then back to this PC, over what it still holds.
    addCompany(*m_server, QStringLiteral("Ny på serveren"), 12003);
    {
        // Replace is needed this time, since the embedded database still holds the three companies
        // of the first move.
        auto d = window(false, true, true);
        QStringList switched;
        QObject::connect(d.get(), &TMoveDatabaseDialog::switched,
                         [&](const QString& to) { switched << to; });
        ASSERT_TRUE(d->move()) << d->message().toStdString();
        EXPECT_TRUE(d->message().contains(
            QStringLiteral("Innstillingene peker nå på den innebygde databasen.")));
        // An empty server name in the signal stands for the embedded database.
        EXPECT_EQ(switched, QStringList{QString()});
    }
    // Three companies from SetUp and the one added at the server make 4. Equal sums then show that
    // the old local rows were replaced and not added to, which would have given 3 + 4 = 7.
    EXPECT_EQ(rowsOf(*m_local, "Lever"), 4);
    EXPECT_EQ(sumOf(*m_local, "Lever"), sumOf(*m_server, "Lever"));
    EXPECT_EQ(sumOf(*m_local, "Kontakt"), sumOf(*m_server, "Kontakt"));
    // Only the protocol goes back to "Single User". The server name stays in both files.
    EXPECT_EQ(connection(), (QStringList{QStringLiteral("Single User"), server,
                                         QStringLiteral("Single User"), server}));
}

// One way for a move to end without effect. An empty stopAt means that nothing is clicked, and
// message is compared as the start of the dialog's text, so a case may leave out what follows.
struct Refusal {
    const char* label;
    bool wrongPassword;
    bool replace;
    const char* stopAt; // "Avbryt" when the progress window shows this step
    const char* message;
};
class MoveRefused : public MoveWindow, public ::testing::WithParamInterface<Refusal> {};

// The server holds an earlier move; the PC has one company more since. Nothing of the
// refused or stopped move reaches the server, and the settings stay although asked to follow.
TEST_P(MoveRefused, LeavesTheServerAsItWas) {
    const Refusal& c = GetParam();
    {
        // This move does not ask for the settings to follow, so they still hold their starting
        // values and a wrong switch later is visible.
        auto first = window(true, false, false);
        ASSERT_TRUE(first->move()) << first->message().toStdString();
    }
    // From here the PC has 4 companies and the server 3, so even a single row that got through
    // would change the sums and the count.
    addCompany(*m_local, QStringLiteral("Sjette"), 20002);
    const QByteArray before = sumOf(*m_server, "Lever");
    const QByteArray contactsBefore = sumOf(*m_server, "Kontakt");
    const QStringList settingsBefore = connection();

    auto d = window(true, c.replace, true, c.wrongPassword ? QStringLiteral("feil") : QString());
    bool switched = false;
    QStringList shown;
    QObject::connect(d.get(), &TMoveDatabaseDialog::switched, [&] { switched = true; });
    QObject::connect(d.get(), &TMoveDatabaseDialog::progressShown, [&](const QString& text) {
        shown << text;
        // An empty stopAt is tested by its first character, because every text starts with an
        // empty string and the cases without a stop would otherwise cancel too.
        if (*c.stopAt && text.startsWith(QString::fromUtf8(c.stopAt))) {
            // As the user does: the progress window's button.
            auto* progress = d->findChild<QProgressDialog*>();
            ASSERT_NE(progress, nullptr);
            // The click happens inside the signal, while move() is still running, so the move has
            // to notice the cancel by itself at that step.
            for (QPushButton* b : progress->findChildren<QPushButton*>())
                if (b->text() == u"Avbryt")
                    b->click();
        }
    });
    // A refusal and a cancel both return false; only the message tells them apart.
    EXPECT_FALSE(d->move());
    EXPECT_TRUE(d->message().startsWith(QString::fromUtf8(c.message)))
        << d->message().toStdString();
    if (*c.stopAt) {
        // Both stopped cases break off at Kontakt, after the copying of Lever was announced with
        // its 4 rows. This shows that the move had really begun when it was cancelled.
        EXPECT_TRUE(shown.contains(QStringLiteral("Kopierer Lever (4 rader)")))
            << shown.join(u'|').toStdString();
    }
    EXPECT_EQ(sumOf(*m_server, "Lever"), before);
    EXPECT_EQ(sumOf(*m_server, "Kontakt"), contactsBefore);
    EXPECT_EQ(rowsOf(*m_server, "Lever"), 3);
    EXPECT_FALSE(switched);
    EXPECT_EQ(connection(), settingsBefore);
    // The window is ready for the next try.
    EXPECT_TRUE(child<QPushButton>(*d, "Flytt")->isEnabled());
}

// WrongPassword allows replacing, so the data already on the server cannot be the reason for that
// refusal. TargetHasData has the right password and differs by leaving replace off.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveRefused,
    ::testing::Values(
        Refusal{"WrongPassword", true, true, "", "Innloggingen ble avvist for brukeren"},
        Refusal{"TargetHasData", false, false, "",
                "Databasen på målet har allerede data. Kryss av for «Erstatt data på målet»"},
        Refusal{"StoppedWhileCopying", false, true, "Kopierer Kontakt",
                "Flyttingen ble avbrutt. Ingenting er endret på målet."},
        Refusal{"StoppedWhileChecking", false, true, "Kontrollerer Kontakt",
                "Flyttingen ble avbrutt. Ingenting er endret på målet."}),
    orvika::test::CaseName([](const Refusal& c) { return QString::fromLatin1(c.label); }));

// From the login window's options: the move switches the settings, and the window's own
// fields then show the server, so that closing it ("&Logg på") keeps the new place.
TEST_F(MoveWindow, TheLoginWindowShowsAndKeepsThePlaceTheMoveSwitchedTo) {
    TBrukerform form(ce::env().arguments,
                     cd::ClientConfig(ce::env().etcFolder + QStringLiteral("storage.ini")));
    form.show();
    child<QComboBox>(form, "eProtocol")->setCurrentText(QStringLiteral("TCP/IP"));
    // An old address that differs from the test server, so the checks further down can tell
    // whether the field was updated or just left alone.
    child<QLineEdit>(form, "eServer")->setText(QStringLiteral("gammel@127.0.0.1:1"));
    child<QLineEdit>(form, "ePassord")->setText(m_place.password(m_kari));
    child<QLineEdit>(form, "Edit1")->setText(m_kari);
    QString message, userShown;
    // The handler has to be in place before the click on "flyttknapp" opens the window. It sets
    // neither password nor direction, so the move depends on the password handed over from the
    // login form and on the direction the window opens with.
    orvika::test::WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<TMoveDatabaseDialog*>(w);
        ASSERT_NE(d, nullptr);
        userShown = child<QLineEdit>(*w, "Bruker")->text();
        child<QLineEdit>(*w, "Server")->setText(m_place.serverName());
        child<QCheckBox>(*w, "Bytt")->setChecked(true);
        child<QPushButton>(*w, "Flytt")->click();
        // The text is copied out while the dialog still exists, before "Lukk" closes it.
        message = d->message();
        child<QPushButton>(*w, "Lukk")->click();
    });
    child<QPushButton>(form, "flyttknapp")->click();
    EXPECT_EQ(userShown, m_kari);
    EXPECT_TRUE(message.contains(QStringLiteral("er flyttet til"))) << message.toStdString();
    EXPECT_EQ(child<QComboBox>(form, "eProtocol")->currentText(), QStringLiteral("TCP/IP"));
    EXPECT_EQ(child<QLineEdit>(form, "eServer")->text(), m_place.serverName());
    EXPECT_EQ(sumOf(*m_server, "Lever"), sumOf(*m_local, "Lever"));
    // Accepting stores the form's own fields. Had they kept the old address, this step would undo
    // the switch, so the user settings are read again afterwards.
    form.accept();
    ce::OpenUserSettings();
    EXPECT_EQ(s::ReadString(QStringLiteral("Net_Servernavn")), m_place.serverName());
    EXPECT_EQ(s::ReadString(QStringLiteral("Net_Protokoll")), QStringLiteral("TCP/IP"));
    ce::CloseUserSettings();
}

} // namespace
