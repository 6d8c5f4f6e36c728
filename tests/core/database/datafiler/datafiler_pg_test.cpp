// The data module against a PostgreSQL server (ORVIKA_TEST_PG): the server name
// "name@host:port" names a database of its own per test, the alias "Vindral" becomes a
// schema with every table, and a refused session is 4099.

#include "database/catalogue/catalogue.h"
#include "datafilerfixture.h"
#include "storage/database.h"
#include "storage/table.h"

#include <QUuid>
#include <libpq-fe.h>

using namespace orvika::core::database;
namespace s = orvika::core::storage;
using orvika::test::DataFilerTest;

namespace {

class DataFilerPgTest : public DataFilerTest {
protected:
    void SetUp() override {
        DataFilerTest::SetUp();
        m_conninfo = qEnvironmentVariable("ORVIKA_TEST_PG");
        if (m_conninfo.isEmpty()) {
            if (qEnvironmentVariable("ORVIKA_TEST_SERVERS") == QLatin1String("1"))
                FAIL() << "ORVIKA_TEST_PG is not set, but the test servers are required";
            GTEST_SKIP() << "ORVIKA_TEST_PG not set";
        }
        char* err = nullptr;
        PQconninfoOption* opts = PQconninfoParse(m_conninfo.toUtf8().constData(), &err);
        ASSERT_NE(opts, nullptr) << err;
        for (PQconninfoOption* o = opts; o->keyword; ++o) {
            const QString v = o->val ? QString::fromUtf8(o->val) : QString();
            if (qstrcmp(o->keyword, "host") == 0)
                m_host = v;
            else if (qstrcmp(o->keyword, "port") == 0)
                m_port = v;
            else if (qstrcmp(o->keyword, "user") == 0)
                m_user = v;
        }
        PQconninfoFree(opts);
        m_database = QStringLiteral("orvika_df_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_admin = s::Database::openServer(m_conninfo);
        orvika::core::storage::raw::backend(*m_admin).exec(QStringLiteral("CREATE DATABASE ") + m_database);
    }
    void TearDown() override {
        DataFilerTest::TearDown();
        if (m_admin)
            orvika::core::storage::raw::backend(*m_admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database + QStringLiteral(" WITH (FORCE)"));
    }
    QString server(const QString& database) const {
        return database + QLatin1Char('@') + m_host + (m_port.isEmpty() ? QString() : QLatin1Char(':') + m_port);
    }
    QStringList args(const QString& database, const QString& user) const {
        return {QStringLiteral("-autologon"), QStringLiteral("--user"), user, server(database)};
    }

    QString m_conninfo, m_host, m_port, m_user, m_database;
    std::unique_ptr<s::Database> m_admin;
};

TEST_F(DataFilerPgTest, FreshServerDatabaseGetsVindralAndOpensTheGroups) {
    start({QStringLiteral("Net_Protokoll=TCP/IP"), QStringLiteral("Database_Firma_Åpnes=1"),
           QStringLiteral("Database_Salg_Åpnes=1")},
          args(m_database, m_user));
    TDataFiler& df = create();
    ASSERT_TRUE(df.connected()) << m_ui.errors.value(0).codeText.toStdString();
    EXPECT_EQ(df.engine().protocol(), Protocol::TcpIp);
    EXPECT_TRUE(log().contains(QStringLiteral("FF: Opprettet Alias:Vindral")));
    for (const s::TableDef& def : Catalogue())
        EXPECT_TRUE(df.database().tableExists(QStringLiteral("Vindral"), def.tableName)) << def.tableName.toStdString();
    QStringList expected{QStringLiteral("DB: Datafiler åpnes av ") + user()};
    for (const char* c : {"FirmaTable", "KontaktTable", "OrdreTable", "OrdreVareTable", "ReklamasjonTable",
                          "Fakturatable", "FakturaVareTable", "TilbudTable", "TilbudVareTable"})
        expected << QStringLiteral("DB: Vindral:%1 åpnes av %2").arg(CatalogueTable(QString::fromLatin1(c))->tableName, user());
    EXPECT_EQ(logWith(QStringLiteral("DB: ")), expected);

    // A record written here is there at the next start, which finds the schema.
    s::Table& firma = *df.table(QStringLiteral("FirmaTable"));
    m_ui.answerCompanyKind(true); // the company rule asks for the kind
    firma.append();
    firma.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Ærlig Øl AS"));
    firma.post();
    m_df.reset();
    m_profile.restart(args(m_database, m_user));
    TDataFiler& again = create();
    EXPECT_TRUE(log().contains(QStringLiteral("FF: Vindral eksisterer på server")));
    s::Table& firma2 = *again.table(QStringLiteral("FirmaTable"));
    ASSERT_TRUE(firma2.active());
    firma2.first();
    EXPECT_EQ(firma2.field(QStringLiteral("Navn")).asString(), QStringLiteral("Ærlig Øl AS"));
}

struct RefusedCase {
    const char* name;
    bool missingDatabase;
    bool unknownUser;
};
class RefusedSession : public DataFilerPgTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSession, Is4099AndNothingIsMade) {
    const RefusedCase& c = GetParam();
    const QString database = c.missingDatabase ? m_database + QStringLiteral("_borte") : m_database;
    const QString who = c.unknownUser ? QStringLiteral("ingen_slik_bruker") : m_user;
    start({QStringLiteral("Net_Protokoll=TCP/IP"), QStringLiteral("Database_Firma_Åpnes=1")}, args(database, who));
    TDataFiler& df = create();
    EXPECT_FALSE(df.connected());
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 4099);
    EXPECT_EQ(m_ui.errors[0].details, QStringList{QStringLiteral("TCP/IP")});
    EXPECT_EQ(m_ui.errors[0].codeText, server(database));
    EXPECT_EQ(m_ui.quitRequests, 1);
    EXPECT_TRUE(m_exitCodes.isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("FEIL NR.4099: TCP/IP ") + server(database)));
    EXPECT_TRUE(logWith(QStringLiteral("DB: ")).isEmpty());
    // The server's database is as it was: no schema was made.
    auto check = s::Database::openServer(m_conninfo + QStringLiteral(" dbname=") + m_database);
    EXPECT_FALSE(check->aliasExists(QStringLiteral("Vindral")));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSession,
                         ::testing::Values(RefusedCase{"MissingDatabase", true, false},
                                           RefusedCase{"UnknownRole", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
