// bench_rules [rows]: the time to number a new company in a table of `rows` companies
// (1,000,000 by default), against one indexed lookup on the same file through the raw
// sqlite3 C API. Prints "name ours_ms raw_ms ratio".

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace orvika::core;

namespace {

// Holds references and owns nothing, so the database and the table must outlive it. The one table
// is handed out under the name FirmaTable; other names give null.
class BenchModule : public database::DataModule {
public:
    BenchModule(storage::Database& db, storage::Table& lever) : m_db(db), m_lever(lever) {}
    storage::Table* table(const QString& name) override {
        return name.compare(QLatin1String("FirmaTable"), Qt::CaseInsensitive) == 0 ? &m_lever
                                                                                   : nullptr;
    }
    storage::Database& database() override { return m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const database::WorkTimeValues& workTime() const override { return m_work; }

private:
    storage::Database& m_db;
    storage::Table& m_lever;
    database::WorkTimeValues m_work;
};

// Through the storage connection: the name index needs its Norwegian collation.
void fill(storage::Database& db, const QString& alias, int rows) {
    auto& be = storage::raw::backend(db);
    auto st = be.prepare(
        QStringLiteral("INSERT INTO %1 (\"Navn\", \"Nr\", \"Kunde\", \"Leverandor\", \"_version\") "
                       "VALUES (?1, ?2, ?3, ?4, 1)")
            .arg(be.tableRef(alias, QStringLiteral("Lever"))));
    // A single transaction for the whole fill, which spares a commit per row.
    db.beginWork();
    for (int i = 0; i < rows; ++i) {
        // Customers from 12001, suppliers above them: the customer query must not walk them.
        const bool customer = i < rows / 2;
        st->bindText(1, QStringLiteral("Firma %1").arg(i));
        // With 1000000 rows, customers run from 12001 to 512000 and suppliers start at 10520001,
        // far above. The cast comes before the multiplication, so a large row count does not
        // overflow an int.
        st->bindInt(2, customer ? 12001 + i : 20001 + 10 * qint64(rows) + i);
        st->bindBool(3, customer);
        st->bindBool(4, !customer);
        st->execute();
        st->reset();
    }
    db.commitWork();
}

// Returns the average milliseconds per lookup, or -1 if the statement cannot be prepared or the
// number of hits differs from the number of lookups.
double rawLookup(const QString& file, int rows, int reps) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"Nr\" FROM \"Lever\" WHERE \"Nr\" = ?", -1, &st, nullptr);
    // A fixed seed, so runs with the same row count look up the same keys.
    QRandomGenerator rng(7);
    if (!st) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return -1;
    }
    qint64 found = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < reps; ++i) {
        // Draws from the customer half alone, since bounded leaves out its upper limit: 12001 to
        // 512000 by default. With fewer than two rows there is no customer to find, and the result
        // is -1.
        sqlite3_bind_int64(st, 1, 12001 + rng.bounded(qMax(1, rows / 2)));
        while (sqlite3_step(st) == SQLITE_ROW)
            ++found;
        sqlite3_reset(st);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / reps;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return found == reps ? ms : -1;
}

void line(const char* name, double ours, double raw) {
    std::printf("%s %.4f %.4f %.1f\n", name, ours, raw, raw > 0 ? ours / raw : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    const QString alias = QStringLiteral("Benk");
    auto db = storage::Database::openEmbedded(dir.filePath(QStringLiteral("etc")));
    db->addAlias(alias, dir.filePath(QStringLiteral("data")));
    const storage::TableDef& def = *database::CatalogueTable(QStringLiteral("Lever"));
    db->createTable(alias, def);
    // Must be the file that storage creates for the alias. sqlite3_open would quietly make an
    // empty one at a wrong path, and the prepare in rawLookup would then fail for lack of the
    // table.
    const QString file = dir.filePath(QStringLiteral("data/orvika.sqlite3"));
    // Comes before the table is opened, so the numbering indexes are built over the finished rows
    // and not kept up to date insert by insert.
    fill(*db, alias, rows);

    settings::WriteString(QStringLiteral("LagreNyPost"), QStringLiteral("Nei"));
    storage::Table lever(*db, def);
    lever.setDatabaseName(alias);
    BenchModule dm(*db, lever);
    database::RecordRules rules(dm);
    // Installed before the open, so that the opening and the inserts below run with the rules in
    // place.
    rules.install();
    lever.open(); // creates the numbering indexes once

    const int reps = 200;
    // A whole new supplier: numbering with its hold, the defaults, and the abandoned insert
    // giving the hold back.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < reps; ++i) {
        // Set anew each round, so no round depends on what the one before left behind.
        rules.setAskCompanyKind(false);
        lever.insert();
        lever.cancel();
    }
    const double insertMs = double(timer.nsecsElapsed()) / 1e6 / reps;
    timer.restart();
    qint64 sum = 0;
    // Times the customer number query by itself, without an insert around it. The sum puts the
    // results to use and decides the exit code at the end.
    for (int i = 0; i < reps; ++i)
        sum += database::RecordRules::CompanyNumber(lever, true);
    const double customerMs = double(timer.nsecsElapsed()) / 1e6 / reps;
    lever.close();

    const double raw = rawLookup(file, rows, 2000);
    // Without a valid raw time there is nothing to compare with, so the run ends with code 2
    // before a figure is printed.
    if (raw <= 0)
        return 2;
    line("company_new_record_numbered", insertMs, raw);
    line("company_number_customer_query", customerMs, raw);
    return sum > 0 ? 0 : 1;
}
