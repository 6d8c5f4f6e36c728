// The users window against the test PostgreSQL server, in a server database of the test's
// own set up by the administrator: a user added in the window logs in with its password, is
// listed with its rights, and a login that may not create roles is refused.

#include "settings/tserverusersdialog.h"

#include "core/database/datafiler/serverfixture.h"
#include "support/gui/child.h"
#include "support/servers.h"
#include "support/tempprofile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QUuid>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using orvika::gui::settings::TServerUsersDialog;
using orvika::test::ServerPlace;
using orvika::test::TempProfile;

using orvika::test::child;
namespace {

// The tests drive the window through its named child widgets and judge it twice: by its own
// message and list, and by what the server then holds. SetUp prepares the server place and a fresh
// user name, fill() types the entries, addUser() does the work, and TearDown drops the role again.
// The administrator's login name is taken from the connection string in the environment, and it is
// empty when that string can't be parsed or names no user.
QString adminUser() {
    QString user;
    char* err = nullptr;
    const QByteArray info = qEnvironmentVariable("ORVIKA_TEST_PG_ADMIN").toUtf8();
    if (PQconninfoOption* opts = PQconninfoParse(info.constData(), &err)) {
        // The option array ends with an entry whose keyword is null. An option the string does not
        // set has a null value, so val is tested before it is read.
        for (PQconninfoOption* o = opts; o->keyword; ++o)
            if (qstrcmp(o->keyword, "user") == 0 && o->val)
                user = QString::fromUtf8(o->val);
        PQconninfoFree(opts);
    }
    PQfreemem(err);
    return user;
}

class ServerUsersWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ORVIKA_REQUIRE_SERVER(m_place.available(), "ORVIKA_TEST_PG_ADMIN not set");
        m_place.create();
        // The capital letter is deliberate input: the role is expected in lower case, so
        // "Vindu3f9a01bc" must become "vindu3f9a01bc". Id128 has no braces or hyphens, so the
        // eight characters are hex digits.
        m_name = QStringLiteral("Vindu") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    }
    void TearDown() override {
        try {
            // PostgreSQL roles belong to the whole server, not to one database, so the role is
            // dropped by name. Quoting makes the match exact, hence the lower-case form.
            m_place.adminExec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_name.toLower()),
                              QStringLiteral("postgres"));
        } catch (const std::exception&) {
        }
    }
    // The administrator's password comes from the password file scripts/test set up.
    void fill(TServerUsersDialog& d, const QString& password, bool readOnly) {
        child<QLineEdit>(d, "NyBruker")->setText(m_name);
        child<QLineEdit>(d, "NyttPassord")->setText(password);
        child<QLineEdit>(d, "GjentaPassord")->setText(password);
        child<QCheckBox>(d, "BareLesing")->setChecked(readOnly);
    }
    static QStringList rows(TServerUsersDialog& d) {
        QStringList out;
        auto* tree = child<QTreeWidget>(d, "Brukere");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0) + QLatin1Char('|') +
                       tree->topLevelItem(i)->text(1);
        return out;
    }

    TempProfile m_profile;
    ServerPlace m_place;
    QString m_name;
};

TEST_F(ServerUsersWindow, AUserAddedHereLogsInAndIsListedWithItsRights) {
    struct Row {
        bool readOnly;
        const char* password;
        const char* rights;
    };
    // Both rounds use the same name, so the second adds a user who already exists: the new
    // password must work, and the one row must change from "les/skriv" to "bare lesing".
    for (const Row& r :
         {Row{false, "vindu og dør", "les/skriv"}, Row{true, "bare å se", "bare lesing"}}) {
        TServerUsersDialog d(m_place.serverName(), QStringLiteral("Vindral"), adminUser(),
                             QString());
        fill(d, QString::fromUtf8(r.password), r.readOnly);
        ASSERT_TRUE(d.addUser()) << d.message().toStdString();
        const QString role = m_name.toLower();
        EXPECT_EQ(d.message(), QStringLiteral("Brukeren %1 kan logge på Vindral (%2)")
                                   .arg(role, QString::fromUtf8(r.rights)));
        EXPECT_EQ(rows(d), QStringList{role + QLatin1Char('|') + QString::fromUtf8(r.rights)});
        EXPECT_TRUE(child<QLineEdit>(d, "NyttPassord")->text().isEmpty());
        EXPECT_TRUE(m_place.logsIn(role, QString::fromUtf8(r.password)));
        // Opened again, the window lists the same.
        TServerUsersDialog again(m_place.serverName(), QStringLiteral("Vindral"), adminUser(),
                                 QString());
        ASSERT_TRUE(again.listUsers()) << again.message().toStdString();
        EXPECT_EQ(rows(again), rows(d));
    }
}

TEST_F(ServerUsersWindow, ALoginThatMayNotCreateRolesIsRefusedWithTheReason) {
    const QString employee = qEnvironmentVariable("ORVIKA_TEST_PG_USER");
    // Without this variable the test fails, since an empty login would prove nothing about rights.
    ASSERT_FALSE(employee.isEmpty());
    TServerUsersDialog d(m_place.serverName(), QStringLiteral("Vindral"), employee, QString());
    fill(d, QStringLiteral("hemmelig"), false);
    EXPECT_FALSE(d.addUser());
    EXPECT_FALSE(d.message().isEmpty());
    EXPECT_FALSE(d.message().contains(QLatin1String("hemmelig")));
    // The refusal must leave no role behind.
    EXPECT_EQ(m_place.roleCount(m_name.toLower()), QStringLiteral("0"));
}

} // namespace
