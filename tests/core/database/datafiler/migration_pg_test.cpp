// The register moved from the embedded database to a server set up as `orvika-cli server
// init` does it, as an employee's own role that owns nothing there, and back again: the same
// companies in the same order, the same balances and notes, the same next customer number
// (numbers another program holds included); a target with data is refused unless replaced,
// and a move stopped half-way leaves the target as it was.

#include "core/database/datafiler/serverfixture.h"
#include "core/database/rules/rulesfixture.h"
#include "database/catalogue/catalogue.h"
#include "database/datafiler/migration.h"
#include "database/rules/recordrules.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvika::core::database;
namespace cs = orvika::core::storage;
using orvika::test::ScriptedUi;
using orvika::test::ServerPlace;
using orvika::test::TempProfile;
using orvika::test::TestDataModule;

namespace {

const QString kAlias = QStringLiteral("Vindral");
// The data module's table names. The checksums below use the catalogue's names for the same data:
// Lever for FirmaTable, Kontakt for KontaktTable and Ansatt for PersonTable.
const QStringList kTables{QStringLiteral("FirmaTable"), QStringLiteral("KontaktTable"),
                          QStringLiteral("PersonTable")};

// One company to enter. A null note leaves the field unassigned while an empty one is assigned, so
// both cases go through the move.
struct Company {
    const char* name;
    bool customer;
    double saldo;
    const char* note;
};
// Letters after Z, a case mix, a balance no binary fraction holds exactly, a note with the
// characters COPY escapes.
const Company kCompanies[] = {
    {"Åsen Bygg", true, 0.1, nullptr},
    {"alfa AS", false, -7.25, "linje 1\nlinje 2\tfane \\ slutt\r"},
    {"Ærlig Regnskap", true, 1234567.891, "«sitat» og ‘enkle’"},
    {"Zeta", true, 0.0, ""},
    {"Østby", false, 1e-9, "ø"},
};

// Gives each test a profile, a server database with the alias set up and a login role in m_kari. A
// test's own connections are locals, so they are closed before m_place drops the database.
class Migration : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_place.available()) {
            // Without an administrator's connection the tests are skipped, but
            // ORVIKA_TEST_SERVERS=1 makes that a failure, so a run that must cover the server
            // cannot pass by skipping. Both macros return, so nothing below them touches a server.
            if (qEnvironmentVariable("ORVIKA_TEST_SERVERS") == QLatin1String("1"))
                FAIL() << "ORVIKA_TEST_PG_ADMIN is not set, but the test servers are required";
            GTEST_SKIP() << "ORVIKA_TEST_PG_ADMIN not set";
        }
        m_place.create(kAlias);
        m_kari = m_place.addUser(QStringLiteral("Kari"));
    }
    // The files lie under dir, so the caller keeps dir alive for as long as the database is open.
    static std::unique_ptr<cs::Database> embedded(const QTemporaryDir& dir, bool create) {
        auto db = cs::Database::openEmbedded(dir.path() + QStringLiteral("/etc"));
        if (create)
            CreateCatalogueDatabase(*db, kAlias, dir.path() + QStringLiteral("/ff2"));
        return db;
    }

    TempProfile m_profile;
    ScriptedUi m_ui;
    ServerPlace m_place;
    QString m_kari;
};

// A new customer saved by the rules; its number.
qint64 postCustomer(TestDataModule& dm, ScriptedUi& ui, const QString& name) {
    // The answer is given before the insert, so it is ready whichever step asks for it. Nr is not
    // assigned here: it comes from the rules, which must be installed on dm first.
    ui.answerCompanyKind(true);
    auto& lever = dm["FirmaTable"];
    lever.insert();
    lever.field("Navn").setAsString(name);
    lever.post();
    return lever.field("Nr").asInteger();
}

// Enters five companies with two contacts each and one employee, through the rules. Later checks
// build on these counts: 5 rows in Lever and 10 in Kontakt.
void addRegister(TestDataModule& dm, ScriptedUi& ui) {
    auto& lever = dm["FirmaTable"];
    auto& kontakt = dm["KontaktTable"];
    int n = 0;
    for (const Company& c : kCompanies) {
        ui.answerCompanyKind(c.customer);
        lever.insert();
        lever.field("Navn").setAsString(QString::fromUtf8(c.name));
        lever.field("Saldo").setAsFloat(c.saldo);
        // Alternates, so that both truth values are moved.
        lever.field("Kreditt").setAsBoolean(n % 2 == 0);
        if (c.note)
            lever.field("Notat").setAsString(QString::fromUtf8(c.note));
        lever.post();
        for (int k = 0; k < 2; ++k) {
            // No company number is set here: the contacts are appended while the company just
            // posted is still the current record, so the post above has to come first.
            kontakt.append();
            kontakt.field("Kontakt").setAsString(QStringLiteral("Person %1-%2").arg(n).arg(k));
            kontakt.post();
        }
        ++n;
    }
    auto& ansatt = dm["PersonTable"];
    ansatt.append();
    ansatt.field("NAVN").setAsString(QStringLiteral("Kari Nordmann"));
    // The explicit length carries the bytes past the zero in the middle. It is 10 for nine written
    // bytes and the literal's closing zero, so the picture also ends in a zero.
    ansatt.field("BILDE").setAsBytes(QByteArray("\x89PNG\0\t\\x\n", 10));
    ansatt.field("START").setAsDateTime(
        QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0, 250))); // the hour summer time skips
    ansatt.post();
}

// What a register shows through a data module, held as plain values so that it can be compared
// after the module has closed its tables.
struct Seen {
    QStringList names; // in the index order
    QList<double> saldo;
    QStringList notes;
    QList<qint64> numbers;
    int contacts = 0;
    QByteArray picture;
    QDateTime start;
};

// Walks the companies in the order the table gives them, so two results differ when the sorting
// differs, even with equal rows.
Seen look(TestDataModule& dm) {
    Seen s;
    auto& lever = dm["FirmaTable"];
    for (lever.first(); !lever.eof(); lever.next()) {
        s.names << lever.field("Navn").asString();
        s.saldo << lever.field("Saldo").asFloat();
        s.notes << lever.field("Notat").asString();
        s.numbers << lever.field("Nr").asInteger();
    }
    auto& kontakt = dm["KontaktTable"];
    // The loop left the table at its end. Going back to the first company makes each look count
    // the contacts from the same position.
    lever.first();
    s.contacts = int(kontakt.recordCount());
    auto& ansatt = dm["PersonTable"];
    ansatt.first();
    s.picture = ansatt.field("BILDE").asBytes();
    s.start = ansatt.field("START").asDateTime();
    return s;
}

} // namespace

namespace {

// A number another program holds (it is choosing it for a record it has not saved yet).
void holdElsewhere(cs::Database& db, qint64 number) {
    // Writes the hold straight into the table under another owner's name, past the rules. The
    // table is required first, since the insert needs it, and the placeholders are asked of the
    // backend because their form depends on the database.
    cs::Backend& b = cs::raw::backend(db);
    db.requireHoldTable(kAlias);
    auto st =
        b.prepare(QStringLiteral("INSERT INTO %1 (serie, nr, eier, tid) VALUES (%2, %3, %4, %5)")
                      .arg(b.tableRef(kAlias, cs::Database::holdTableName()), b.placeholder(1),
                           b.placeholder(2), b.placeholder(3), b.placeholder(4)));
    st->bindText(1, QStringLiteral("Lever.Nr"));
    st->bindInt(2, number);
    st->bindText(3, QStringLiteral("annen-pc"));
    st->bindInt(4, QDateTime::currentSecsSinceEpoch());
    st->execute();
}

// Checksums one table by its catalogue name. The result is read from sourceRows and sourceSum even
// when db is the target of a move, because here each database is summed on its own.
cs::TableCopyCheck sum(cs::Database& db, const char* table) {
    return cs::checksumTable(db, kAlias, *CatalogueTable(QString::fromLatin1(table)));
}

void expectSame(const Seen& a, const Seen& b) {
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.saldo, b.saldo); // exactly: the same doubles
    EXPECT_EQ(a.notes, b.notes);
    EXPECT_EQ(a.numbers, b.numbers);
    EXPECT_EQ(a.contacts, b.contacts);
    EXPECT_EQ(a.picture, b.picture);
    EXPECT_EQ(a.start, b.start);
}

} // namespace

// Posts a new customer at each stop to compare the numbering. If the free number were 20, it is
// held, so next is 21: the embedded copy and the server must both give 21, and the register back
// home gives 22.
TEST_F(Migration, TheRegisterMovesToTheServerAndBackTheSameInEveryValueAndNumber) {
    QTemporaryDir dir;
    auto local = std::make_unique<TestDataModule>(embedded(dir, true), kAlias, false, kTables);
    Seen before;
    qint64 next = 0;
    {
        RecordRules rules(*local);
        rules.install();
        local->openAll();
        addRegister(*local, m_ui);
        // The number a new customer would get is held by another program: the next is past it.
        const qint64 free = RecordRules::CompanyNumber((*local)["FirmaTable"], true);
        holdElsewhere(local->database(), free);
        next = free + 1;
        before = look(*local);
        local->closeAll();
    }
    ASSERT_EQ(before.names.size(), 5) << before.names.join(u'|').toStdString();
    // In Norwegian order the five run alfa AS, Zeta, Ærlig Regnskap, Østby, Åsen Bygg. Plain byte
    // order would put Zeta before alfa AS, so the first name shows that case is ignored and the
    // last that Å comes after Æ and Ø.
    EXPECT_EQ(before.names.first(), QStringLiteral("alfa AS"));
    EXPECT_EQ(before.names.last(), QStringLiteral("Åsen Bygg"));
    // Taken before any move, as the measure both for the source being left alone and for the
    // server's rows being equal to it.
    const cs::TableCopyCheck leverBefore = sum(local->database(), "Lever");
    const cs::TableCopyCheck ansattBefore = sum(local->database(), "Ansatt");
    {
        // What the embedded database itself gives next (on a copy, so the source stays).
        QTemporaryDir copyDir;
        auto copy = embedded(copyDir, true);
        MigrateRegister(local->database(), *copy, {kAlias}, false);
        TestDataModule same(std::move(copy), kAlias, false, kTables);
        RecordRules rules(same);
        rules.install();
        same.openAll();
        // This uses up the number in the copy alone; the source still has it free, so the server
        // can be expected to give the same one.
        EXPECT_EQ(postCustomer(same, m_ui, QStringLiteral("Ny")), next);
        same.closeAll();
    }

    auto server = std::make_unique<TestDataModule>(m_place.connect(m_kari), kAlias, false, kTables);
    const MigrationReport report =
        MigrateRegister(local->database(), server->database(), {kAlias}, false);
    EXPECT_EQ(report.aliases, QStringList{kAlias});
    EXPECT_EQ(report.tables.size(), Catalogue().size() + 1); // every table and the holds
    for (const cs::TableCopyCheck& c : report.tables)
        EXPECT_TRUE(c.ok()) << c.table.toStdString();
    // The source is only read.
    EXPECT_EQ(sum(local->database(), "Lever").sourceSum, leverBefore.sourceSum);
    EXPECT_EQ(sum(server->database(), "Lever").sourceSum, leverBefore.sourceSum);
    EXPECT_EQ(sum(server->database(), "Ansatt").sourceSum, ansattBefore.sourceSum);

    Seen onServer;
    {
        RecordRules rules(*server);
        rules.install();
        server->openAll();
        onServer = look(*server);
        expectSame(onServer, before);
        // The same number as the embedded database gives, and the new row goes on past the
        // copied keys.
        EXPECT_EQ(postCustomer(*server, m_ui, QStringLiteral("Ny på serveren")), next);
        // Looked at again after the new customer, so the trip home is compared with six companies,
        // not five.
        onServer = look(*server);
        server->closeAll();
    }

    // A second, new database, so the trip home does not land in the one the register came from.
    QTemporaryDir dir2;
    auto back = embedded(dir2, true);
    const MigrationReport home = MigrateRegister(server->database(), *back, {kAlias}, false);
    for (const cs::TableCopyCheck& c : home.tables)
        EXPECT_TRUE(c.ok()) << c.table.toStdString();
    EXPECT_EQ(sum(*back, "Lever").sourceSum, sum(server->database(), "Lever").sourceSum);
    // The module takes over the database and leaves back empty, so the checksum through back has
    // to come before this.
    TestDataModule again(std::move(back), kAlias, false, kTables);
    RecordRules rules(again);
    rules.install();
    again.openAll();
    expectSame(look(again), onServer);
    // One further than on the server, because the customer who got next there came home with the
    // rest.
    EXPECT_EQ(postCustomer(again, m_ui, QStringLiteral("Hjemme igjen")), next + 1);
    again.closeAll();
}

// Makes four moves to one server database: a first that fills it, one refused, one stopped and one
// that replaces. The checksum after the first is what the server must still show after the two
// that fail.
TEST_F(Migration, ATargetWithDataIsRefusedUnlessReplacedAndAStoppedMoveKeepsItAsItWas) {
    QTemporaryDir dir;
    TestDataModule local(embedded(dir, true), kAlias, false, kTables);
    auto server = m_place.connect(m_kari);
    RecordRules rules(local);
    rules.install();
    local.openAll();
    addRegister(local, m_ui);
    MigrateRegister(local.database(), *server, {kAlias}, false);
    const cs::TableCopyCheck first = sum(*server, "Lever");
    EXPECT_EQ(first.sourceRows, 5);

    // A sixth company makes the source differ from the server, so a failed move that kept its rows
    // would show in the checksum.
    m_ui.answerCompanyKind(false);
    auto& lever = local["FirmaTable"];
    lever.insert();
    lever.field("Navn").setAsString(QStringLiteral("Sjette"));
    lever.post();

    // The call must throw. ADD_FAILURE records a move that went through without leaving the test,
    // so the checksum below is still compared.
    try {
        MigrateRegister(local.database(), *server, {kAlias}, false);
        ADD_FAILURE() << "a server database with data was written over";
    } catch (const cs::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Databasen på målet har allerede data"));
    }
    EXPECT_EQ(sum(*server, "Lever").sourceSum, first.sourceSum);

    // Stopped in the middle (after the companies, at the contacts): nothing of it is kept.
    QStringList started;
    try {
        // Replacement is allowed this time, so the move gets past the check for data. Returning
        // false from the callback is what stops it.
        MigrateRegister(local.database(), *server, {kAlias}, true,
                        [&](const QString& table, qint64, qint64) {
                            started << table;
                            return table != QLatin1String("Kontakt");
                        });
        ADD_FAILURE() << "the stopped move went on";
    } catch (const cs::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Flyttingen ble avbrutt"));
    }
    // Shows that the companies had been reached. Without it, an unchanged checksum could also come
    // from a move that stopped before it touched them.
    EXPECT_TRUE(started.contains(QStringLiteral("Lever")));
    EXPECT_EQ(sum(*server, "Lever").sourceSum, first.sourceSum);
    // Five companies with two contacts each, as the first move left them.
    EXPECT_EQ(sum(*server, "Kontakt").sourceRows, 10);

    const MigrationReport replaced = MigrateRegister(local.database(), *server, {kAlias}, true);
    for (const cs::TableCopyCheck& c : replaced.tables)
        EXPECT_TRUE(c.ok()) << c.table.toStdString();
    // The five from the first move and Sjette.
    EXPECT_EQ(sum(*server, "Lever").sourceRows, 6);
    EXPECT_EQ(sum(*server, "Lever").sourceSum, sum(local.database(), "Lever").sourceSum);
    local.closeAll();
}

namespace {

// Companies and contacts straight into the profile's own embedded database.
void bulkRegister(cs::Database& db, int companies) {
    // Writes past the rules and gives the numbers itself. One transaction holds the whole load,
    // which for 5000 companies is 20000 inserts with a single commit.
    cs::Backend& b = cs::raw::backend(db);
    const QString lever = b.tableRef(kAlias, QStringLiteral("Lever"));
    const QString kontakt = b.tableRef(kAlias, QStringLiteral("Kontakt"));
    b.exec(QStringLiteral("BEGIN"));
    auto c = b.prepare(QStringLiteral("INSERT INTO %1 (\"Navn\", \"Nr\", \"Kunde\", \"Saldo\") "
                                      "VALUES (?1, ?2, ?3, ?4)")
                           .arg(lever));
    auto k = b.prepare(
        QStringLiteral("INSERT INTO %1 (\"Nr\", \"Kontakt\") VALUES (?1, ?2)").arg(kontakt));
    for (int i = 0; i < companies; ++i) {
        c->bindText(1, QStringLiteral("Firma %1 Ås").arg(i));
        // With 5000 companies the numbers run from 12001 to 17000. The contacts below repeat the
        // same number, which ties three of them to each company.
        c->bindInt(2, 12001 + i);
        c->bindBool(3, i % 2 == 0);
        // Sevenths such as 1/7 have no exact binary form, so the balances use the full precision
        // of a double.
        c->bindDouble(4, i / 7.0);
        c->execute();
        // A statement that has run must be reset before it takes new values and runs again.
        c->reset();
        for (int j = 0; j < 3; ++j) {
            k->bindInt(1, 12001 + i);
            k->bindText(2, QStringLiteral("Person %1").arg(j));
            k->execute();
            k->reset();
        }
    }
    b.exec(QStringLiteral("COMMIT"));
}

} // namespace

namespace {

// The command started with its standard output on a pipe that is already full, so the first
// line it writes there (the report, once the move is committed) waits until it is killed.
class HeldCommand {
public:
    HeldCommand(const QStringList& args, const QString& errorFile) {
        // Close-on-exec keeps the pipe's own descriptors out of the command, which gets just the
        // copy made on its standard output. This object holds the reading end open without
        // reading, so the command's write waits instead of failing on a broken pipe.
        if (::pipe2(m_pipe, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        ::fcntl(m_pipe[1], F_SETFL, O_NONBLOCK);
        // The pipe is non-blocking while it is filled, so a full pipe ends the loop instead of
        // hanging the test.
        const char block[4096] = {};
        while (::write(m_pipe[1], block, sizeof block) > 0) {
        }
        // A block is refused whole when less room than that is left, so single bytes fill the
        // rest. Otherwise a short report line could still fit.
        while (::write(m_pipe[1], block, 1) > 0) {
        }
        ::fcntl(m_pipe[1], F_SETFL, 0); // the command's writes wait
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, m_pipe[1], STDOUT_FILENO);
        const QByteArray err = errorFile.toLocal8Bit();
        // Errors go to a file, which does not fill up like the pipe, so progress can be read while
        // the command is held.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<QByteArray> bytes{QByteArray(ORVIKA_CLI)};
        for (const QString& a : args)
            bytes.push_back(a.toUtf8());
        // The pointers borrow from bytes, which must stay alive and unchanged until the spawn has
        // returned. The list starts with the program itself and has to end in a null.
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        // The command inherits this process's environment, and with it the PGPASSFILE that
        // usePasswordFile sets. The call returns its error number instead of setting errno.
        const int rc = posix_spawn(&m_pid, ORVIKA_CLI, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            throw std::runtime_error("posix_spawn");
    }
    // A failed assertion leaves the test with the command still held, so it is ended here before
    // the pipe is closed.
    ~HeldCommand() {
        if (running())
            kill();
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    // Asks without waiting: waitpid gives 0 while the command runs and its pid once it has ended,
    // which also reaps it. m_ended remembers that, since a reaped pid may be given to another
    // process and must not be waited for or signalled again.
    bool running() {
        if (m_ended)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_ended = true;
            m_killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        }
        return !m_ended;
    }
    // True when the signal is what ended it.
    bool kill() {
        ::kill(m_pid, SIGKILL);
        // Blocks until the process is gone. If it had already ended by itself, the status says so
        // and the result is false, although the signal was sent.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_ended = true;
        m_killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        return m_killed;
    }

private:
    int m_pipe[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_ended = false;
    bool m_killed = false;
};

// Waits (polling the server) until `ready` says so; false when the command ended first or it
// never came.
template <typename F> bool waitWhileRunning(HeldCommand& cli, F ready) {
    // At most 6000 rounds with a 20 ms pause, so two minutes and the time the polls take. The
    // condition is asked before the process, so one that came true just as the command ended still
    // counts.
    for (int i = 0; i < 6000; ++i) {
        if (ready())
            return true;
        if (!cli.running())
            return false;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

// The order of the runs matters. The kill inside the transaction comes first because it expects an
// empty server; the kill after the commit then fills it, which is why the last run needs
// --replace.
TEST_F(Migration, TheCommandMovesTheProfilesRegisterAndSwitchesTheSettingsAndAKillKeepsNothing) {
    namespace ce = orvika::core::environment;
    constexpr int kMany = 5000;
    QByteArray sourceSum;
    {
        auto db = cs::Database::openEmbedded(ce::env().etcFolder);
        CreateCatalogueDatabase(*db, kAlias, ce::brattolipath(QStringLiteral("data\\ff2")));
        bulkRegister(*db, kMany);
        sourceSum = sum(*db, "Kontakt").sourceSum;
    }
    m_profile.finish();
    // The file lists the roles made so far, so this comes after addUser in SetUp and before the
    // command is started.
    m_place.usePasswordFile();
    auto server = m_place.connect(m_kari);
    const QString leverRef = cs::raw::backend(*server).tableRef(kAlias, QStringLiteral("Lever"));
    const QString kontaktRef =
        cs::raw::backend(*server).tableRef(kAlias, QStringLiteral("Kontakt"));
    // Makes an SQL string literal by doubling the quotes inside: a'b becomes 'a''b'. The table
    // reference can then be passed as text to regclass.
    auto literal = [](QString v) {
        return QLatin1Char('\'') + v.replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
    };
    const QStringList args{QStringLiteral("migrate"), QStringLiteral("--to"), m_place.serverName(),
                           QStringLiteral("--user"), m_kari};
    QTemporaryDir logs;

    // Killed inside the move's transaction (the companies sent, the contacts waiting for a
    // lock another program holds): the server keeps nothing. Killed once it has committed
    // (writing its report): the server has everything.
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "killed inside the transaction" : "killed after the commit");
        // The lock needs a connection of its own, because it lasts until that transaction ends
        // while the server connection goes on reading.
        auto locker = m_place.connect(m_kari);
        cs::Backend& lock = cs::raw::backend(*locker);
        if (inside) {
            // SHARE: others may read the contacts, not write them.
            lock.exec(QStringLiteral("BEGIN"));
            lock.exec(QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(kontaktRef));
        }
        const QString errors =
            logs.filePath(inside ? QStringLiteral("inside") : QStringLiteral("after"));
        // Started after the lock is taken, so the move cannot get past the contacts before it is
        // stopped.
        HeldCommand cli(args, errors);
        auto stderrText = [&] {
            QFile f(errors);
            return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
        };
        QString backendPid;
        if (inside) {
            // A lock on the contacts that is not granted belongs to the session waiting there. No
            // row gives an empty value, so the first value that is not empty tells that the move
            // has arrived, and names the session to watch after the kill.
            const QString waiting =
                QStringLiteral("SELECT pid FROM pg_locks WHERE NOT granted AND relation = "
                               "%1::regclass")
                    .arg(literal(kontaktRef));
            ASSERT_TRUE(waitWhileRunning(cli,
                                         [&] {
                                             backendPid = m_place.adminValue(waiting);
                                             return !backendPid.isEmpty();
                                         }))
                << "the move did not come to the contacts: " << stderrText();
            EXPECT_TRUE(stderrText().find("Kopierer Lever") != std::string::npos) << stderrText();
            // Its companies are sent but not committed: nobody else sees them.
            EXPECT_EQ(sum(*server, "Lever").sourceRows, 0);
        } else {
            // Another session counts committed rows alone, so this stays at 0 during the move and
            // reaches 5000 with the commit.
            const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(leverRef);
            ASSERT_TRUE(waitWhileRunning(
                cli, [&] { return m_place.adminValue(count) == QString::number(kMany); }))
                << "the move ended or never committed: " << stderrText();
        }
        // Together with the result of kill, this shows that the signal ended the command and not
        // an error of its own.
        ASSERT_TRUE(cli.running()) << "ended before the kill: " << stderrText();
        EXPECT_TRUE(cli.kill());
        if (inside) {
            lock.exec(QStringLiteral("ROLLBACK"));
            // The server ends the killed program's session once it may go on and finds the
            // client gone; only then is it sure that nothing of it is kept.
            const QString alive =
                QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1")
                    .arg(backendPid);
            // Waits up to 3000 times 20 ms, one minute and the time of the queries. The assertion
            // after it fails if the session is still there.
            for (int i = 0; i < 3000 && m_place.adminValue(alive) != u"0"; ++i)
                QThread::msleep(20);
            ASSERT_EQ(m_place.adminValue(alive), QStringLiteral("0"));
        }
        const cs::TableCopyCheck contacts = sum(*server, "Kontakt");
        if (inside) {
            EXPECT_EQ(sum(*server, "Lever").sourceRows, 0);
            EXPECT_EQ(contacts.sourceRows, 0);
        } else {
            EXPECT_EQ(sum(*server, "Lever").sourceRows, kMany);
            // Three contacts for each of the 5000 companies, 15000 rows.
            EXPECT_EQ(contacts.sourceRows, 3 * kMany);
            EXPECT_EQ(contacts.sourceSum, sourceSum);
        }
        // The source is only read.
        auto db = cs::Database::openEmbedded(m_profile.maker() + QStringLiteral("etc"));
        EXPECT_EQ(sum(*db, "Kontakt").sourceSum, sourceSum);
    }

    QProcess cli;
    cli.start(QStringLiteral(ORVIKA_CLI),
              args + QStringList{QStringLiteral("--replace"), QStringLiteral("--switch")});
    // The limit is in milliseconds, ten minutes. This run's output is collected by QProcess, so
    // the report does not block it.
    ASSERT_TRUE(cli.waitForFinished(600000));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString() << out.toStdString();
    // The report's fields are split by tabs: table, rows, result. The tab after ok makes the
    // result match as a whole field.
    EXPECT_TRUE(out.contains(QStringLiteral("Lever\t%1\tok\t").arg(kMany))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Kontakt\t%1\tok\t").arg(3 * kMany)));
    EXPECT_EQ(sum(*server, "Kontakt").sourceSum, sourceSum);

    // Both settings files now point at the server, with every group's database named.
    m_profile.start();
    namespace s = orvika::core::settings;
    // Reads whichever settings are open at the time, so the same checks serve both files; the
    // argument just labels a failure.
    auto expectServer = [&](const char* file) {
        EXPECT_EQ(s::ReadString(QStringLiteral("Net_Protokoll")), QStringLiteral("TCP/IP")) << file;
        EXPECT_EQ(s::ReadString(QStringLiteral("Net_Servernavn")), m_place.serverName()) << file;
        EXPECT_EQ(s::ReadString(QStringLiteral("Database_Firma_Mappe")), kAlias) << file;
        EXPECT_EQ(s::ReadString(QStringLiteral("Database_Vareregister_Mappe")), kAlias) << file;
    };
    expectServer("main");
    // From here the reads go to the per-user settings, until they are closed again below.
    ce::OpenUserSettings();
    expectServer("per-user");
    ce::CloseUserSettings();
}
