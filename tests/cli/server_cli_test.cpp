// orvika-cli's server commands run for real against the test PostgreSQL server (SCRAM
// passwords), in a server database of the test's own that the administrator has set up:
// users added with a password from standard input log in with it, in the group they were
// put in, and "server users" lists them; a role that may not create roles is refused.

#include "core/database/datafiler/serverfixture.h"
#include "support/servers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

using orvika::test::ServerPlace;

// The code stays -1 when the program could not be started, and is also -1 when it crashed or was
// killed, so no expected exit code matches it.
struct CliResult {
    int code = -1;
    QString out, err;
};

// Gives each test its own server database, settings folder and login suffix. Logins must come from
// name(), which records them, because TearDown drops just the roles in m_made.
class ServerCli : public ::testing::Test {
protected:
    void SetUp() override {
        ORVIKA_REQUIRE_SERVER(m_place.available(), "ORVIKA_TEST_PG_ADMIN not set");
        ASSERT_TRUE(m_dir.isValid());
        m_place.create();
        // The commands take the administrator as a bare role name after --admin, so it is picked
        // out of the connection string.
        m_admin = conninfoValue(qEnvironmentVariable("ORVIKA_TEST_PG_ADMIN"), "user");
        ASSERT_FALSE(m_admin.isEmpty());
        // Roles belong to the whole PostgreSQL server, not to one database, so a private database
        // does not keep them apart. Eight hex digits of a fresh UUID do.
        m_tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
        // The settings of an employee's program that points at the server.
        const QString etc = m_dir.filePath(QStringLiteral("appdata/Brattoli/etc"));
        ASSERT_TRUE(QDir().mkpath(etc));
        // The file is flushed and closed when SetUp returns, which is before a test can start the
        // program that reads it.
        QFile ini(etc + QStringLiteral("/BRATTOLI.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[STANDARD]\r\nNet_Protokoll=TCP/IP\r\nNet_Servernavn=%1\r\n")
                      .arg(m_place.serverName())
                      .toUtf8());
    }
    void TearDown() override {
        for (const QString& r : std::as_const(m_made)) {
            // A role that cannot be dropped must not keep the remaining ones from being tried. IF
            // EXISTS covers names that never became a role, as in the refusal test.
            try {
                m_place.adminExec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(r),
                                  QStringLiteral("postgres"));
            } catch (const std::exception&) {
            }
        }
    }

    static QString conninfoValue(const QString& conninfo, const char* key) {
        QString value;
        char* err = nullptr;
        // On a parse error libpq returns null and may set err, and the result is then an empty
        // string. Options that were not given are listed too, with a null val.
        if (PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), &err)) {
            // libpq ends the array with an entry whose keyword is null.
            for (PQconninfoOption* o = opts; o->keyword; ++o)
                if (qstrcmp(o->keyword, key) == 0 && o->val)
                    value = QString::fromUtf8(o->val);
            PQconninfoFree(opts);
        }
        PQfreemem(err);
        return value;
    }

    // A login name of this run; the role it becomes is dropped again after the test.
    QString name(const char* base) {
        const QString n = QString::fromLatin1(base) + m_tag;
        // Asking twice for the same base gives the same login, which the first test uses to add
        // Kari again, so the name is recorded once. It is recorded in lower case because the role
        // is made that way and the quoted DROP ROLE is case-sensitive.
        if (!m_made.contains(n.toLower()))
            m_made << n.toLower();
        return n;
    }

    CliResult cli(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Leads the program to the settings file SetUp wrote under appdata, instead of the
        // settings of whoever runs the tests.
        e.insert(QStringLiteral("APPDATA"), m_dir.filePath(QStringLiteral("appdata")));
        // Lets Qt start on a machine without a display.
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral(ORVIKA_CLI), args);
        if (!p.waitForStarted(10000))
            return {};
        p.write(input);
        // Ends standard input, so a program that reads to the end of it does not wait until the
        // time limit.
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            p.kill();
        // After a kill this collects the process, so that its exit status is known below. When it
        // has already finished, the call returns at once.
        p.waitForFinished(5000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    bool logsIn(const QString& role, const QString& password) const {
        return m_place.logsIn(role, password);
    }

    ServerPlace m_place;
    QTemporaryDir m_dir;
    QString m_admin, m_tag;
    QStringList m_made;
};

TEST_F(ServerCli, AddedUsersLogInWithTheirPasswordAndAreListedWithTheirRights) {
    struct Row {
        const char* base;
        bool readOnly;
        const char* password;
        const char* rights;
    };
    // The passwords hold spaces and a non-ASCII letter, so the login checks fail if the input is
    // cut at a space or decoded wrongly.
    const Row rows[] = {{"Kari", false, "fjell og fjord 1", "les/skriv"},
                        {"lesar", true, "bare-se-på", "bare lesing"}};
    QStringList expectedList;
    for (const Row& r : rows) {
        const QString login = name(r.base);
        QStringList args{QStringLiteral("server"), QStringLiteral("add-user"), login};
        if (r.readOnly)
            args << QStringLiteral("--read-only");
        args << QStringLiteral("--admin") << m_admin << QStringLiteral("--password-stdin");
        // The line break only ends the password: the login below succeeds without it.
        const CliResult run = cli(args, QByteArray(r.password) + '\n');
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QString role = login.toLower(); // the form the program connects with
        EXPECT_EQ(run.out, QStringLiteral("Brukeren %1 kan logge på Vindral (%2)\n")
                               .arg(role, QString::fromUtf8(r.rights)));
        EXPECT_TRUE(logsIn(role, QString::fromUtf8(r.password))) << r.base;
        // Shows that the server really checks passwords. If it let everyone in, the check above
        // would prove nothing.
        EXPECT_FALSE(logsIn(role, QStringLiteral("galt passord"))) << r.base;
        // Stored as a SCRAM verifier, never in clear.
        const QString stored = m_place.adminValue(
            QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = '%1'").arg(role));
        EXPECT_TRUE(stored.startsWith(QLatin1String("SCRAM-SHA-256$"))) << stored.toStdString();
        expectedList << role + QLatin1Char('\t') + QString::fromUtf8(r.rights);
    }

    const CliResult list = cli(
        {QStringLiteral("server"), QStringLiteral("users"), QStringLiteral("--admin"), m_admin});
    ASSERT_EQ(list.code, 0) << list.err.toStdString();
    QStringList lines = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Both lists are sorted because the order of the listing is not part of what is tested.
    // Comparing them whole also fails on a user nobody added.
    lines.sort();
    expectedList.sort();
    EXPECT_EQ(lines, expectedList);

    // Added again as read-only, the writer moves to the read-only group.
    const QString kari = name("Kari");
    const CliResult again = cli({QStringLiteral("server"), QStringLiteral("add-user"), kari,
                                 QStringLiteral("--read-only"), QStringLiteral("--admin"), m_admin,
                                 QStringLiteral("--password-stdin")},
                                "nytt passord\n");
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    const CliResult after = cli(
        {QStringLiteral("server"), QStringLiteral("users"), QStringLiteral("--admin"), m_admin});
    EXPECT_TRUE(after.out.contains(kari.toLower() + QStringLiteral("\tbare lesing\n")))
        << after.out.toStdString();
    EXPECT_FALSE(after.out.contains(kari.toLower() + QStringLiteral("\tles/skriv")));
    // Adding an existing user replaces the password as well as the group.
    EXPECT_TRUE(logsIn(kari.toLower(), QStringLiteral("nytt passord")));
}

TEST_F(ServerCli, ARoleThatMayNotCreateRolesIsRefusedAndNothingIsMade) {
    // An existing role without the right to create others is passed as the administrator.
    const QString employee = qEnvironmentVariable("ORVIKA_TEST_PG_USER");
    ASSERT_FALSE(employee.isEmpty());
    const QString login = name("Ola");
    const CliResult run =
        cli({QStringLiteral("server"), QStringLiteral("add-user"), login, QStringLiteral("--admin"),
             employee, QStringLiteral("--password-stdin")},
            "hemmelig\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_FALSE(run.err.contains(QLatin1String("hemmelig")));
    // The count comes back as text, hence the comparison with a string.
    EXPECT_EQ(m_place.roleCount(login.toLower()), QStringLiteral("0"));
}

TEST_F(ServerCli, WithoutAServerInTheSettingsNothingIsAsked) {
    QFile ini(m_dir.filePath(QStringLiteral("appdata/Brattoli/etc/BRATTOLI.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[STANDARD]\r\nNet_Protokoll=Single User\r\n");
    // Closed by hand because the program is started while ini is still in scope, and unflushed
    // text would be missing from what it reads.
    ini.close();
    const CliResult run = cli(
        {QStringLiteral("server"), QStringLiteral("users"), QStringLiteral("--admin"), m_admin});
    EXPECT_EQ(run.code, 1);
    // Exit code 1 also stands for a refused role, so the message is what shows that the settings
    // stopped the command.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Innstillingene peker ikke på en databaseserver")))
        << run.err.toStdString();
}

} // namespace
