// The MySQL statements and the MySQL copy against a real MariaDB server on a socket (started
// by scripts/test), read back with the MariaDB command-line client.

#include "exchange/mysqlcopy.h"
#include "exchange/sqlgen.h"
#include "exchangefixture.h"
#include "support/servers.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>

namespace ex = orvika::core::exchange;
namespace st = orvika::core::storage;
using orvika::test::exchange::RunTool;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// Fixture that gives each test a database of its own on the server. Data goes in through the code
// under test and is read back by query(), which starts the separate command-line client, so a
// wrong value cannot be hidden by the same code writing and reading it.
class MariaDbTest : public orvika::test::exchange::ExchangeTest {
protected:
    // The socket is checked before anything is created. The database name is "t_" plus 16 hex
    // digits of a new UUID, so it holds only characters that SQL accepts unquoted and does not
    // collide with databases of other runs.
    void SetUp() override {
        m_socket = qEnvironmentVariable("ORVIKA_TEST_MARIADB_SOCKET");
        ORVIKA_REQUIRE_SERVER(!m_socket.isEmpty(), "no MariaDB server (run scripts/test)");
        ExchangeTest::SetUp();
        m_database = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        ASSERT_EQ(client({QStringLiteral("-e"), QStringLiteral("CREATE DATABASE ") + m_database})
                      .exitCode,
                  0);
    }
    // GoogleTest calls TearDown even when SetUp ends early. m_database is still empty then, and no
    // DROP DATABASE is sent.
    void TearDown() override {
        if (!m_database.isEmpty())
            client({QStringLiteral("-e"), QStringLiteral("DROP DATABASE ") + m_database});
        ExchangeTest::TearDown();
    }
    // Runs the client once, with the connection options ahead of the caller's arguments. The input
    // goes to the client as its script. The utf8mb4 setting must match the UTF-8 that the tests
    // send and decode, or letters such as æøå would come back changed.
    orvika::test::exchange::ToolResult client(const QStringList& args,
                                              const QByteArray& input = {}) {
        return RunTool(QStringLiteral("mariadb"),
                       QStringList{QStringLiteral("--socket=") + m_socket,
                                   QStringLiteral("--user=root"),
                                   QStringLiteral("--default-character-set=utf8mb4")} +
                           args,
                       input);
    }
    // Rows of a query, tab-separated, values as they stand.
    QStringList query(const QString& sql) {
        // -N drops the column names and -B separates values with tabs. --raw turns off the
        // client's escaping, so a backslash or a tab inside a value arrives unchanged.
        const auto r = client({QStringLiteral("--raw"), QStringLiteral("-N"), QStringLiteral("-B"),
                               m_database, QStringLiteral("-e"), sql});
        // A fatal ASSERT needs a function returning void, so a failed query is recorded here and
        // the caller still gets a list.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Splitting on line feeds means that a value containing one would count as two rows.
        // Queries on multi-line text therefore replace line breaks with <CR> and <LF> in SQL.
        QStringList rows = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
        // The client ends the last row with a line feed, which leaves one empty element after the
        // split. Empty output also splits into one empty element, so no rows gives an empty list.
        if (!rows.isEmpty() && rows.back().isEmpty())
            rows.removeLast();
        return rows;
    }
    // Holds no password, since connect() takes that as a separate argument.
    ex::MysqlTarget target() const {
        ex::MysqlTarget t;
        t.socket = m_socket;
        t.user = QStringLiteral("root");
        t.database = m_database;
        return t;
    }
    QString m_socket;
    QString m_database;
};

TEST_F(MariaDbTest, StatementsRoundTripEveryValue) {
    using T = st::FieldType;
    auto fd = [](const char* n, T t, int size = 0) {
        st::FieldDef f;
        f.name = QString::fromLatin1(n);
        f.type = t;
        f.size = size;
        return f;
    };
    st::TableDef def;
    def.componentName = QStringLiteral("ProveTable");
    def.tableName = QStringLiteral("Prove");
    def.fields = {fd("id", T::AutoInc),   fd("Tekst", T::String, 40), fd("Tall", T::Integer),
                  fd("Ord", T::Word),     fd("Flyt", T::Float),       fd("Sann", T::Boolean),
                  fd("Dato", T::Date),    fd("Tid", T::DateTime),     fd("Notat", T::Memo),
                  fd("Bilde", T::Graphic)};
    m_db->createTable(kAlias, def);
    st::Table t(*m_db, def);
    t.setDatabaseName(kAlias);
    t.open();
    // Values picked to break careless quoting or conversion: a quote, backslash and ";--" in the
    // text, 65000 which is above the signed 16-bit limit of 32767, and a memo with CR, LF and tab.
    // The second record sets only a null string, leaving the other fields unset.
    add(t, {{{"id", 7},
             {"Tekst", u8("O'Brien \\ \"æøå\" ;--")},
             {"Tall", -42},
             {"Ord", 65000},
             {"Flyt", 1234567.12345},
             {"Sann", true},
             {"Dato", QDate(2026, 12, 24)},
             {"Tid", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))},
             {"Notat", u8("to\r\nlinjer\tog \\ tegn")},
             {"Bilde", QByteArray("\x89PNG\0\x01", 6)}},
            {{"Tekst", QString()}}});
    QByteArray sql;
    // Collects the statements into one UTF-8 script. The create statements must go in before the
    // inserts, because the client runs the script from top to bottom.
    auto sink = [&](const QString& l) { sql += l.toUtf8() + "\r\n"; };
    ex::SqlCreateStatements(sink, def, QStringLiteral("Prove"));
    ASSERT_TRUE(ex::SqlInsertStatements(sink, t, QStringLiteral("Prove")));
    const auto load = client({m_database}, sql);
    ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
    const QStringList rows =
        query(QStringLiteral("SELECT sql_id, id, Tekst, Tall, Ord, Flyt, Sann, Dato, Tid, "
                             "REPLACE(REPLACE(Notat, '\\r', '<CR>'), '\\n', '<LF>'), Bilde IS NULL "
                             "FROM Prove ORDER BY sql_id"));
    ASSERT_EQ(rows.size(), 2);
    // The float comes back with four decimals, 1234567.12345 as 1234567.1235. The last column is 1
    // although the record had six picture bytes: the picture is not carried over.
    EXPECT_EQ(rows[0], u8("1\t7\tO'Brien \\ \"æøå\" "
                          ";--\t-42\t65000\t1234567.1235\t1\t2026-12-24\t2026-01-02 03:04:05\t"
                          "to<CR><LF>linjer\tog \\ tegn\t1"));
    // The null string arrives as an empty string, while the unset number, date, boolean and memo
    // fields arrive as NULL. sql_id is numbered 2 even though id is NULL.
    EXPECT_EQ(rows[1], u8("2\tNULL\t\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\t1"));
}

class MysqlCopyTest : public MariaDbTest {};

TEST_F(MysqlCopyTest, CopiesCompaniesWithTheirMainContactAndContacts) {
    ex::MysqlConnection conn;
    ASSERT_TRUE(conn.connect(target(), QString())) << conn.lastError().toStdString();
    // SetUp has just created the database, so no tables can be there yet.
    EXPECT_FALSE(conn.tablesExist());
    ASSERT_TRUE(conn.createTables()) << conn.lastError().toStdString();
    EXPECT_TRUE(conn.tablesExist());

    addCompanies({{{"Navn", u8("Blåbær \"AS\"")},
                   {"Kontakt", u8("Kari Hansen")},
                   {"Privattelefon", u8("66")},
                   {"Mobil", u8("900")},
                   {"Kunde", true},
                   {"Kreditt", true},
                   {"Nummer", 4711},
                   {"OrgNr", u8("987 654 321")},
                   {"Notat", u8("linje 1\nlinje 2")}},
                  {{"Navn", u8("Tom")}, {"Leverandor", true}}});
    // Nr ties both contacts to the first company, as the join further down confirms.
    addContacts({{{"Nr", 12001},
                  {"Kontakt", u8("Per Ærlig")},
                  {"E-mail", u8("per@x.no")},
                  {"Avdeling", u8("Salg")}},
                 {{"Nr", 12001}, {"Kontakt", u8("Åse")}, {"Telefon", u8("22")}}});
    const ex::MysqlCopyOutcome out = ex::CopyToMysql(conn, *m_lever, *m_kontakt);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.companies, 2);
    // One main contact made from the first company's own fields, plus the two contact records. The
    // second company adds none.
    EXPECT_EQ(out.contacts, 3);

    // The LEFT JOIN keeps a company without a main contact, with NULL in the contact columns.
    // m.companyid = c.id yields 1 when the contact also points back to its company, so both
    // directions of the link are tested.
    const QStringList companies = query(QStringLiteral(
        "SELECT c.companyname, c.customer, c.vendor, c.blacklisted, c.custno, c.orgnumber, "
        "REPLACE(c.object_text, '\\n', '<LF>'), c.`user`, c.usergroup, c.rwx_user, c.rwx_group, "
        "c.rwx_all, m.realname, "
        "m.homephone, m.mobilephone, m.companyid = c.id, c.updated IS NOT NULL FROM company c "
        "LEFT JOIN contact m ON m.id = c.mycontact ORDER BY c.id"));
    ASSERT_EQ(companies.size(), 2);
    EXPECT_EQ(
        companies[0],
        u8("Blåbær \"AS\"\t1\t0\t1\t4711\t987 654 321\tlinje 1<LF>linje 2\t1\t100\t7\t7\t0\tKari "
           "Hansen\t66\t900\t1\t1"));
    // No contact person and no contacts: exactly one company row.
    EXPECT_EQ(companies[1], u8("Tom\t0\t1\t0\t\t\t\t1\t100\t7\t7\t0\tNULL\tNULL\tNULL\tNULL\t1"));
    // Leaving out the id in mycontact removes the main contact, so just the two separate contact
    // records remain. Fields they lack are expected as empty strings, not NULL.
    EXPECT_EQ(
        query(QStringLiteral(
            "SELECT c.companyname, k.realname, k.email, k.department, k.internalphone, k.activ "
            "FROM contact k JOIN company c ON c.id = k.companyid WHERE k.id <> c.mycontact "
            "ORDER BY k.id")),
        QStringList({u8("Blåbær \"AS\"\tPer Ærlig\tper@x.no\tSalg\t\t1"),
                     u8("Blåbær \"AS\"\tÅse\t\t\t22\t1")}));
}

TEST_F(MysqlCopyTest, ARefusedRowLeavesNoHalfCopiedCompany) {
    ex::MysqlConnection conn;
    ASSERT_TRUE(conn.connect(target(), QString())) << conn.lastError().toStdString();
    ASSERT_TRUE(conn.createTables());
    // A target whose contact names are short: the strict server refuses a longer one.
    ASSERT_EQ(client({m_database, QStringLiteral("-e"),
                      QStringLiteral("ALTER TABLE contact MODIFY realname VARCHAR(5)")})
                  .exitCode,
              0);
    // "Kari" has 4 characters and fits the column of 5, so A succeeds and B's main contact is
    // acceptable too. B fails on its 17-character contact record alone.
    addCompanies({{{"Navn", u8("A")}, {"Kontakt", u8("Kari")}},
                  {{"Navn", u8("B")}, {"Kontakt", u8("Kari")}},
                  {{"Navn", u8("C")}}});
    addContacts({{{"Nr", 12002}, {"Kontakt", u8("Altfor langt navn")}}});
    const ex::MysqlCopyOutcome out = ex::CopyToMysql(conn, *m_lever, *m_kontakt);
    EXPECT_FALSE(out.ok);
    // Counts completed companies only: A is in, B was refused, and C is not copied although
    // nothing is wrong with it, because the copy stops at the first refusal.
    EXPECT_EQ(out.companies, 1);
    EXPECT_TRUE(out.error.startsWith(QStringLiteral("B: "))) << out.error.toStdString();
    EXPECT_EQ(query(QStringLiteral("SELECT companyname FROM company")),
              QStringList({QStringLiteral("A")}));
    // A single "Kari" shows that B's main contact was not left behind; otherwise there would be
    // two.
    EXPECT_EQ(query(QStringLiteral("SELECT realname FROM contact")),
              QStringList({QStringLiteral("Kari")}));
}

TEST_F(MysqlCopyTest, ARefusedLoginSaysWhy) {
    ex::MysqlTarget t = target();
    t.user = QStringLiteral("finnes_ikke");
    ex::MysqlConnection conn;
    EXPECT_FALSE(conn.connect(t, QStringLiteral("feil")));
    EXPECT_FALSE(conn.lastError().isEmpty());
    EXPECT_FALSE(conn.isConnected());
}

} // namespace
