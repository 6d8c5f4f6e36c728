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
#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>

using namespace orvika::core::database;
namespace cs = orvika::core::storage;
using orvika::test::ScriptedUi;
using orvika::test::ServerPlace;
using orvika::test::TempProfile;
using orvika::test::TestDataModule;

namespace {

const QString kAlias = QStringLiteral("Vindral");
const QStringList kTables{QStringLiteral("FirmaTable"), QStringLiteral("KontaktTable"),
                          QStringLiteral("PersonTable")};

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

class Migration : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_place.available()) {
            if (qEnvironmentVariable("ORVIKA_TEST_SERVERS") == QLatin1String("1"))
                FAIL() << "ORVIKA_TEST_PG_ADMIN is not set, but the test servers are required";
            GTEST_SKIP() << "ORVIKA_TEST_PG_ADMIN not set";
        }
        m_place.create(kAlias);
        m_kari = m_place.addUser(QStringLiteral("Kari"));
    }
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
    ui.answerCompanyKind(true);
    auto& lever = dm["FirmaTable"];
    lever.insert();
    lever.field("Navn").setAsString(name);
    lever.post();
    return lever.field("Nr").asInteger();
}

void addRegister(TestDataModule& dm, ScriptedUi& ui) {
    auto& lever = dm["FirmaTable"];
    auto& kontakt = dm["KontaktTable"];
    int n = 0;
    for (const Company& c : kCompanies) {
        ui.answerCompanyKind(c.customer);
        lever.insert();
        lever.field("Navn").setAsString(QString::fromUtf8(c.name));
        lever.field("Saldo").setAsFloat(c.saldo);
        lever.field("Kreditt").setAsBoolean(n % 2 == 0);
        if (c.note)
            lever.field("Notat").setAsString(QString::fromUtf8(c.note));
        lever.post();
        for (int k = 0; k < 2; ++k) {
            kontakt.append();
            kontakt.field("Kontakt").setAsString(QStringLiteral("Person %1-%2").arg(n).arg(k));
            kontakt.post();
        }
        ++n;
    }
    auto& ansatt = dm["PersonTable"];
    ansatt.append();
    ansatt.field("NAVN").setAsString(QStringLiteral("Kari Nordmann"));
    ansatt.field("BILDE").setAsBytes(QByteArray("\x89PNG\0\t\\x\n", 10));
    ansatt.field("START").setAsDateTime(
        QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0, 250))); // the hour summer time skips
    ansatt.post();
}

struct Seen {
    QStringList names; // in the index order
    QList<double> saldo;
    QStringList notes;
    QList<qint64> numbers;
    int contacts = 0;
    QByteArray picture;
    QDateTime start;
};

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
    EXPECT_EQ(before.names.first(), QStringLiteral("alfa AS"));
    EXPECT_EQ(before.names.last(), QStringLiteral("Åsen Bygg"));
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
        onServer = look(*server);
        server->closeAll();
    }

    QTemporaryDir dir2;
    auto back = embedded(dir2, true);
    const MigrationReport home = MigrateRegister(server->database(), *back, {kAlias}, false);
    for (const cs::TableCopyCheck& c : home.tables)
        EXPECT_TRUE(c.ok()) << c.table.toStdString();
    EXPECT_EQ(sum(*back, "Lever").sourceSum, sum(server->database(), "Lever").sourceSum);
    TestDataModule again(std::move(back), kAlias, false, kTables);
    RecordRules rules(again);
    rules.install();
    again.openAll();
    expectSame(look(again), onServer);
    EXPECT_EQ(postCustomer(again, m_ui, QStringLiteral("Hjemme igjen")), next + 1);
    again.closeAll();
}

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

    m_ui.answerCompanyKind(false);
    auto& lever = local["FirmaTable"];
    lever.insert();
    lever.field("Navn").setAsString(QStringLiteral("Sjette"));
    lever.post();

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
        MigrateRegister(local.database(), *server, {kAlias}, true,
                        [&](const QString& table, qint64, qint64) {
                            started << table;
                            return table != QLatin1String("Kontakt");
                        });
        ADD_FAILURE() << "the stopped move went on";
    } catch (const cs::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Flyttingen ble avbrutt"));
    }
    EXPECT_TRUE(started.contains(QStringLiteral("Lever")));
    EXPECT_EQ(sum(*server, "Lever").sourceSum, first.sourceSum);
    EXPECT_EQ(sum(*server, "Kontakt").sourceRows, 10);

    const MigrationReport replaced = MigrateRegister(local.database(), *server, {kAlias}, true);
    for (const cs::TableCopyCheck& c : replaced.tables)
        EXPECT_TRUE(c.ok()) << c.table.toStdString();
    EXPECT_EQ(sum(*server, "Lever").sourceRows, 6);
    EXPECT_EQ(sum(*server, "Lever").sourceSum, sum(local.database(), "Lever").sourceSum);
    local.closeAll();
}

namespace {

// Companies and contacts straight into the profile's own embedded database.
void bulkRegister(cs::Database& db, int companies) {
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
        c->bindInt(2, 12001 + i);
        c->bindBool(3, i % 2 == 0);
        c->bindDouble(4, i / 7.0);
        c->execute();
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

TEST_F(Migration, TheCommandMovesTheProfilesRegisterAndSwitchesTheSettingsAndAKillKeepsNothing) {
    namespace ce = orvika::core::environment;
    constexpr int kMany = 20000;
    QByteArray sourceSum;
    {
        auto db = cs::Database::openEmbedded(ce::env().etcFolder);
        CreateCatalogueDatabase(*db, kAlias, ce::brattolipath(QStringLiteral("data\\ff2")));
        bulkRegister(*db, kMany);
        sourceSum = sum(*db, "Kontakt").sourceSum;
    }
    m_profile.finish();
    m_place.usePasswordFile();
    auto server = m_place.connect(m_kari);
    const QStringList args{QStringLiteral("migrate"), QStringLiteral("--to"), m_place.serverName(),
                           QStringLiteral("--user"), m_kari};

    // Killed while it copies the contacts: the companies it had sent are not kept.
    {
        QProcess cli;
        cli.start(QStringLiteral(ORVIKA_CLI), args);
        ASSERT_TRUE(cli.waitForStarted());
        QByteArray err;
        while (!err.contains("Kopierer Kontakt") && cli.state() == QProcess::Running)
            if (cli.waitForReadyRead(60000))
                err += cli.readAllStandardError();
        const bool killed = cli.state() == QProcess::Running;
        if (killed)
            ::kill(pid_t(cli.processId()), SIGKILL);
        cli.waitForFinished();
        // Never a part: either nothing of the move, or all of it (the signal came after the
        // commit).
        const qint64 companies = sum(*server, "Lever").sourceRows;
        const cs::TableCopyCheck contacts = sum(*server, "Kontakt");
        std::printf("# killed %s; the server then had %lld companies\n",
                    killed ? "while running" : "after it ended", qlonglong(companies));
        if (companies == 0) {
            EXPECT_EQ(contacts.sourceRows, 0);
        } else {
            EXPECT_EQ(companies, kMany);
            EXPECT_EQ(contacts.sourceSum, sourceSum);
        }
    }
    {
        auto db = cs::Database::openEmbedded(m_profile.maker() + QStringLiteral("etc"));
        EXPECT_EQ(sum(*db, "Kontakt").sourceSum, sourceSum); // the source is only read
    }

    QProcess cli;
    cli.start(QStringLiteral(ORVIKA_CLI),
              args + QStringList{QStringLiteral("--replace"), QStringLiteral("--switch")});
    ASSERT_TRUE(cli.waitForFinished(600000));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString() << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Lever\t%1\tok\t").arg(kMany))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Kontakt\t%1\tok\t").arg(3 * kMany)));
    EXPECT_EQ(sum(*server, "Kontakt").sourceSum, sourceSum);

    // Both settings files now point at the server, with every group's database named.
    m_profile.start();
    namespace s = orvika::core::settings;
    auto expectServer = [&](const char* file) {
        EXPECT_EQ(s::ReadString(QStringLiteral("Net_Protokoll")), QStringLiteral("TCP/IP")) << file;
        EXPECT_EQ(s::ReadString(QStringLiteral("Net_Servernavn")), m_place.serverName()) << file;
        EXPECT_EQ(s::ReadString(QStringLiteral("Database_Firma_Mappe")), kAlias) << file;
        EXPECT_EQ(s::ReadString(QStringLiteral("Database_Vareregister_Mappe")), kAlias) << file;
    };
    expectServer("main");
    ce::OpenUserSettings();
    expectServer("per-user");
    ce::CloseUserSettings();
}
