// The data module against a PostgreSQL server with password logins: the server name
// "name@host:port" names a database of the test's own, set up by the administrator; an
// employee's program opens the groups without creating anything; a refused session is 4099
// with the reason in its message; the connection's encryption follows the settings.

#include "database/catalogue/catalogue.h"
#include "database/tableops/tableops.h"
#include "datafilerfixture.h"
#include "serverfixture.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"
#include "support/servers.h"

using namespace orvika::core::database;
namespace s = orvika::core::storage;
using orvika::test::DataFilerTest;
using orvika::test::ServerPlace;

namespace {

class DataFilerPgTest : public DataFilerTest {
protected:
    void SetUp() override {
        DataFilerTest::SetUp();
        ORVIKA_REQUIRE_SERVER(m_place.available(), "ORVIKA_TEST_PG_ADMIN not set");
    }
    QString server(const QString& database) const {
        return database + QLatin1Char('@') + m_place.host + QLatin1Char(':') + m_place.port;
    }
    QStringList args(const QString& database, const QString& user) const {
        return {QStringLiteral("-autologon"), QStringLiteral("--user"), user, server(database)};
    }

    ServerPlace m_place;
};

TEST_F(DataFilerPgTest, AnEmployeeOpensTheGroupsTheAdministratorSetUp) {
    m_place.create();
    const QString kari = m_place.addUser(QStringLiteral("Kari"));
    m_place.usePasswordFile(); // no password stored: libpq's password file, as for scripts
    const QString relations =
        QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                       "c.relnamespace WHERE n.nspname = 'vindral'");
    const QString before = m_place.adminValue(relations);

    start({QStringLiteral("Net_Protokoll=TCP/IP"), QStringLiteral("Database_Firma_Åpnes=1"),
           QStringLiteral("Database_Salg_Åpnes=1")},
          args(m_place.database, kari.toUpper()));
    TDataFiler& df = create();
    ASSERT_TRUE(df.connected()) << m_ui.errors.value(0).details.join(' ').toStdString();
    EXPECT_EQ(df.engine().protocol(), Protocol::TcpIp);
    EXPECT_TRUE(log().contains(QStringLiteral("FF: Vindral eksisterer på server")));
    QStringList expected{QStringLiteral("DB: Datafiler åpnes av ") + user()};
    for (const char* c :
         {"FirmaTable", "KontaktTable", "OrdreTable", "OrdreVareTable", "ReklamasjonTable",
          "Fakturatable", "FakturaVareTable", "TilbudTable", "TilbudVareTable"})
        expected << QStringLiteral("DB: Vindral:%1 åpnes av %2")
                        .arg(CatalogueTable(QString::fromLatin1(c))->tableName, user());
    EXPECT_EQ(logWith(QStringLiteral("DB: ")), expected);

    // A record written here is there at the next start; an index that is not there orders
    // by its field, and nothing was created on the server.
    s::Table& firma = *df.table(QStringLiteral("FirmaTable"));
    m_ui.answerCompanyKind(true); // the company rule asks for the kind
    firma.append();
    firma.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Ærlig Øl AS"));
    firma.post();
    firma.setIndex(QStringLiteral("Poststed"));
    EXPECT_EQ(firma.indexName(), QStringLiteral("Poststed"));
    EXPECT_EQ(m_place.adminValue(relations), before);
    m_df.reset();
    m_profile.restart(args(m_place.database, kari.toUpper()));
    TDataFiler& again = create();
    s::Table& firma2 = *again.table(QStringLiteral("FirmaTable"));
    ASSERT_TRUE(firma2.active());
    firma2.first();
    EXPECT_EQ(firma2.field(QStringLiteral("Navn")).asString(), QStringLiteral("Ærlig Øl AS"));
}

// A new company saved at once on the server and then cancelled is gone for everyone (the
// administrator's own session counts the rows), and its number is the next one's again.
TEST_F(DataFilerPgTest, ACancelledNewCompanyLeavesNoRowOnTheServer) {
    m_place.create();
    const QString kari = m_place.addUser(QStringLiteral("Kari"));
    m_place.usePasswordFile();
    start({QStringLiteral("Net_Protokoll=TCP/IP"), QStringLiteral("Database_Firma_Åpnes=1")},
          args(m_place.database, kari.toUpper()));
    TDataFiler& df = create();
    ASSERT_TRUE(df.connected()) << m_ui.errors.value(0).details.join(' ').toStdString();
    s::Table& firma = *df.table(QStringLiteral("FirmaTable"));
    ASSERT_TRUE(firma.active());
    const QString stored = QStringLiteral("SELECT count(*) FROM vindral.\"Lever\"");

    m_ui.answerCompanyKind(false);
    ASSERT_TRUE(InsertRecord(firma));
    EXPECT_EQ(firma.field(QStringLiteral("Nr")).asInteger(), 20001);
    EXPECT_EQ(m_place.adminValue(stored), QStringLiteral("1")) << "saved at once";
    CancelEdits(firma);
    EXPECT_EQ(firma.state(), s::Table::State::Browse);
    EXPECT_EQ(m_place.adminValue(stored), QStringLiteral("0"));

    m_ui.answerCompanyKind(false);
    ASSERT_TRUE(InsertRecord(firma));
    EXPECT_EQ(firma.field(QStringLiteral("Nr")).asInteger(), 20001);
    firma.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Havbruk AS"));
    ASSERT_TRUE(PostRecord(firma));
    EXPECT_EQ(m_place.adminValue(QStringLiteral("SELECT string_agg(\"Nr\" || ' ' || \"Navn\", "
                                                "',') FROM vindral.\"Lever\"")),
              QStringLiteral("20001 Havbruk AS"));
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(DataFilerPgTest, AnEmptyServerDatabaseIsNotSetUpByAnEmployee) {
    m_place.create(QStringLiteral("Annet")); // the server has a database, but no Vindral in it
    m_place.addOutsider(QStringLiteral("per"));
    m_place.usePasswordFile();
    start({QStringLiteral("Net_Protokoll=TCP/IP"), QStringLiteral("Database_Firma_Åpnes=1")},
          args(m_place.database, QStringLiteral("PER_") + m_place.database.mid(10).toUpper()));
    TDataFiler& df = create();
    ASSERT_TRUE(df.connected());
    EXPECT_TRUE(log().contains(QStringLiteral("FF: Kan ikke opprette Alias:Vindral")));
    EXPECT_EQ(m_place.adminValue(
                  QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'vindral'")),
              QStringLiteral("0"));
    EXPECT_FALSE(df.table(QStringLiteral("FirmaTable"))->active());
}

struct RefusedCase {
    const char* name;
    bool missingDatabase;
    const char* who;   // "tester", "unknown" or "outsider"
    const char* cause; // in the message after the protocol
};
class RefusedSession : public DataFilerPgTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSession, Is4099WithItsCauseAndNothingIsMade) {
    const RefusedCase& c = GetParam();
    m_place.create();
    QString who = qEnvironmentVariable("ORVIKA_TEST_PG_USER");
    if (qstrcmp(c.who, "unknown") == 0)
        who = QStringLiteral("ingen_slik_bruker");
    else if (qstrcmp(c.who, "outsider") == 0)
        who = m_place.addOutsider(QStringLiteral("ute"));
    m_place.usePasswordFile();
    const QString database =
        c.missingDatabase ? m_place.database + QStringLiteral("_borte") : m_place.database;
    start({QStringLiteral("Net_Protokoll=TCP/IP"), QStringLiteral("Database_Firma_Åpnes=1")},
          args(database, who));
    TDataFiler& df = create();
    EXPECT_FALSE(df.connected());
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 4099);
    ASSERT_EQ(m_ui.errors[0].details.size(), 1);
    const QString message = m_ui.errors[0].details[0];
    EXPECT_TRUE(message.startsWith(QStringLiteral("TCP/IP: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.cause))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("SELECT"))) << message.toStdString();
    EXPECT_EQ(m_ui.errors[0].codeText, server(database));
    EXPECT_EQ(m_ui.quitRequests, 1);
    EXPECT_TRUE(m_exitCodes.isEmpty());
    EXPECT_TRUE(logWith(QStringLiteral("DB: ")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSession,
    ::testing::Values(RefusedCase{"MissingDatabase", true, "tester", "finnes ikke på serveren"},
                      RefusedCase{"UnknownRole", false, "unknown", "«ingen_slik_bruker»"},
                      RefusedCase{"RoleOutsideTheGroups", false, "outsider",
                                  "har ingen rettigheter til databasen «Vindral»"}),
    [](const auto& info) { return std::string(info.param.name); });

// verify-full against the test server's self-signed certificate: refused with a root that
// did not sign it, accepted with its own, and the session is then encrypted.
TEST_F(DataFilerPgTest, VerifyFullTrustsOnlyTheRootItIsGiven) {
    const QString own = qEnvironmentVariable("ORVIKA_TEST_PG_CA");
    const QString other = qEnvironmentVariable("ORVIKA_TEST_PG_OTHER_CA");
    ASSERT_FALSE(own.isEmpty() || other.isEmpty())
        << "ORVIKA_TEST_PG_CA and ORVIKA_TEST_PG_OTHER_CA are needed";
    m_place.create();
    const QString kari = m_place.addUser(QStringLiteral("Kari"));
    start();
    struct Case {
        const char* name;
        QString root;
        bool accepted;
    };
    for (const Case& c : {Case{"other root", other, false}, Case{"own root", own, true}}) {
        SCOPED_TRACE(c.name);
        LysbakkEngine engine;
        engine.setProtocol(Protocol::TcpIp);
        engine.setServerName(m_place.serverName());
        engine.setUserName(kari.toUpper());
        engine.setPassword(m_place.password(kari));
        engine.setTls({QStringLiteral("verify-full"), c.root});
        ASSERT_NO_THROW(engine.setActive(true)); // the server answers either way
        if (!c.accepted) {
            try {
                engine.openSession();
                ADD_FAILURE() << "a server the root did not sign was accepted";
            } catch (const s::Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("sertifikat")))
                    << e.message().toStdString();
            }
            continue;
        }
        auto db = engine.openSession();
        ASSERT_TRUE(db);
        s::TableDef def = *CatalogueTable(QStringLiteral("FirmaTable"));
        def.master = {};
        s::Table t(*db, def);
        t.setDatabaseName(QStringLiteral("Vindral"));
        EXPECT_NO_THROW(t.open());
        EXPECT_EQ(
            m_place.adminValue(
                QStringLiteral("SELECT bool_and(s.ssl) FROM pg_stat_ssl s JOIN pg_stat_activity a "
                               "USING (pid) WHERE a.usename = '%1'")
                    .arg(kari)),
            QStringLiteral("t"));
    }
}

} // namespace
