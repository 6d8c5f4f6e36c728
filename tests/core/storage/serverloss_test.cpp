// A server that stops answering: the server process of the session is stopped (SIGSTOP), so
// the socket stays open and nothing answers. A read ends with the connection error instead
// of a hang and the next one works on a new session; a commit sent just before the stop is
// reported as unknown, and once the server has finished it, the lookup finds it stored.

#include "storage/database.h"
#include "storage/error.h"
#include "storage/postgresbackend.h"
#include "storage/table.h"
#include "support/servers.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>

using namespace orvika::core::storage;

namespace {

// Stops a server process and lets it go again when the test is done, whatever happened.
class Stopped {
public:
    explicit Stopped(int pid) : m_pid(pid) { ::kill(m_pid, SIGSTOP); }
    ~Stopped() { resume(); }
    void resume() {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    int m_pid;
};

TableDef plainDef() {
    TableDef d;
    d.componentName = QStringLiteral("FirmaTable");
    d.tableName = QStringLiteral("Lever");
    d.activeIndex = QStringLiteral("Navn");
    FieldDef navn;
    navn.name = QStringLiteral("Navn");
    navn.size = 30;
    d.fields = {navn};
    return d;
}

class LostServer : public ::testing::Test {
protected:
    void SetUp() override {
        const QString conninfo = qEnvironmentVariable("ORVIKA_TEST_PG");
        ORVIKA_REQUIRE_SERVER(!conninfo.isEmpty(), "ORVIKA_TEST_PG not set");
        m_alias = QStringLiteral("lost_%1_%2")
                      .arg(getpid())
                      .arg(QRandomGenerator::global()->generate() % 1000000u);
        // A one-second statement time-out: no answer for two seconds is a lost server.
        m_db = Database::openServer(conninfo, 1);
        m_db->addAlias(m_alias);
        m_db->createTable(m_alias, plainDef());
        m_table = std::make_unique<Table>(*m_db, plainDef());
        m_table->setDatabaseName(m_alias);
        m_table->open();
        for (const char* n : {"Alfa", "Beta"}) {
            m_table->append();
            m_table->field(QStringLiteral("Navn")).setAsString(QString::fromLatin1(n));
            m_table->post();
        }
    }
    void TearDown() override {
        m_table.reset();
        if (m_db) {
            try {
                raw::backend(*m_db).exec(
                    QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(m_alias));
            } catch (const Error&) {
            }
        }
        m_db.reset();
    }
    PostgresBackend& pg() { return dynamic_cast<PostgresBackend&>(raw::backend(*m_db)); }

    QString m_alias;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Table> m_table;
};

TEST_F(LostServer, AReadEndsWithTheConnectionErrorAndTheNextOneWorks) {
    {
        Stopped stop(pg().serverProcess());
        try {
            m_table->refresh();
            ADD_FAILURE() << "a read on a stopped server came back";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), code::ServerNotFound);
            EXPECT_EQ(e.reason(), Reason::ConnectionLost);
            EXPECT_EQ(e.message(), QStringLiteral("Finner ikke server"));
        }
    }
    m_table->refresh();
    m_table->first();
    EXPECT_EQ(m_table->field(QStringLiteral("Navn")).asString(), QStringLiteral("Alfa"));
    EXPECT_EQ(m_table->recordCount(), 2);
}

TEST_F(LostServer, ACommitWithoutAnAnswerIsUnknownAndLookedUpLater) {
    std::vector<bool> told;
    m_db->setCommitChecked([&told](bool stored) { told.push_back(stored); });
    auto insert = raw::backend(*m_db).prepare(
        QStringLiteral("INSERT INTO \"%1\".\"Lever\" (\"Navn\") VALUES ('Gamma')").arg(m_alias));
    m_db->beginWork();
    insert->execute();
    insert->reset();
    Stopped stop(pg().serverProcess());
    try {
        m_db->commitWork();
        ADD_FAILURE() << "a commit without an answer was taken as done";
    } catch (const Error& e) {
        EXPECT_EQ(e.reason(), Reason::CommitUnknown);
        EXPECT_EQ(e.message(), QStringLiteral("Det er ukjent om endringen ble lagret"));
    }
    m_db->rollbackWork(); // what a table does after a failed write
    EXPECT_TRUE(pg().commitPending());
    // The server wakes up and finishes the commit it had been sent.
    stop.resume();
    PostgresBackend::CommitOutcome outcome = PostgresBackend::CommitOutcome::Unknown;
    for (int i = 0; i < 600 && outcome == PostgresBackend::CommitOutcome::Unknown; ++i) {
        outcome = pg().checkPendingCommit();
        if (outcome == PostgresBackend::CommitOutcome::Unknown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(outcome, PostgresBackend::CommitOutcome::Stored);
    EXPECT_EQ(told, std::vector<bool>{true});
    m_table->refresh();
    EXPECT_EQ(m_table->recordCount(), 3);
}

} // namespace
