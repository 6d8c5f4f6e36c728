// The table layer against the raw client libraries on the same data, in one run:
//   bench_storage [rows]          (default 1000000; ORVIKA_BENCH_PG=conninfo adds PostgreSQL)
// Prints "name ours_ms raw_ms ratio" per figure and the resident memory of the open table.

#include "storage/database.h"
#include "storage/sqlitebackend.h"
#include "storage/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace orvika::core::storage;

namespace {

const char* const kFirst[] = {"Nord", "Sør", "Øst", "Vest", "Fjord", "Berg", "Dal", "Ås", "Øy", "Å",
                              "Lille", "Store", "Gammel", "Ny", "Blå", "Grønn", "Solheim", "Ærø",
                              "Kyst", "Fjell", "Skog", "Elve", "Havn", "Bø", "Strand", "Lyng", "Mo"};
const char* const kSecond[] = {"bygg", "transport", "regnskap", "rør", "elektro", "maskin", "data",
                               "fisk", "trelast", "bakeri", "møbler", "kjøtt", "sko", "el", "skjønnhet",
                               "hage", "båt", "snekkeri", "tannlege", "rådgivning", "økonomi", "frukt"};
const char* const kForm[] = {" AS", " ANS", " DA", " Eftf.", " og Sønn", " Holding AS", " Sa", ""};
const char* const kTowns[] = {"Oslo", "Bergen", "Trondheim", "Tromsø", "Ålesund", "Bodø", "Førde",
                              "Kristiansand", "Hønefoss", "Lærdal", "Åndalsnes", "Sørreisa", "Mo i Rana"};

TableDef leverDef()
{
    TableDef d;
    d.componentName = QStringLiteral("FirmaTable");
    d.tableName = QStringLiteral("Lever");
    d.activeIndex = QStringLiteral("Navn");
    auto add = [&](const char* n, FieldType t, int size = 0) {
        FieldDef f;
        f.name = QString::fromUtf8(n);
        f.type = t;
        f.size = size;
        d.fields.push_back(f);
    };
    add("Navn", FieldType::String, 30);
    add("Gateadresse", FieldType::String, 30);
    add("Postnr", FieldType::String, 6);
    add("Poststed", FieldType::String, 25);
    add("Telefon", FieldType::String, 15);
    add("Nr", FieldType::Integer);
    add("Kunde", FieldType::Boolean);
    add("Leverandor", FieldType::Boolean);
    add("Utstyr", FieldType::Boolean);
    add("Saldo", FieldType::Float);
    add("Omsetning", FieldType::Float);
    add("E_Mail", FieldType::String, 100);
    add("KontoInn", FieldType::Word);
    return d;
}

struct Company {
    std::string navn, gate, postnr, poststed, telefon, mail;
    int nr;
    bool kunde, lev, utstyr;
    double saldo, omsetning;
    int konto;
};

Company makeCompany(int i, QRandomGenerator& rng)
{
    auto pick = [&](const auto& arr) { return arr[rng.bounded(int(std::size(arr)))]; };
    Company c;
    // Built by append: GCC 12 warns falsely (-Wrestrict) on chains of string operator+.
    c.navn.append(pick(kFirst)).append(pick(kSecond)).append(pick(kForm));
    if (rng.bounded(3) == 0)
        c.navn.append(" ").append(std::to_string(rng.bounded(1000)));
    c.gate.append(pick(kFirst)).append("veien ").append(std::to_string(1 + rng.bounded(200)));
    c.postnr = std::to_string(1000 + rng.bounded(9000));
    c.poststed = pick(kTowns);
    c.telefon = std::to_string(20000000 + rng.bounded(79999999));
    c.mail.append("post@firma").append(std::to_string(i)).append(".no");
    c.nr = 12001 + i;
    c.kunde = rng.bounded(100) < 70;
    c.lev = rng.bounded(100) < 25;
    c.utstyr = rng.bounded(100) < 5;
    c.saldo = rng.bounded(2000000) / 100.0 - 5000;
    c.omsetning = rng.bounded(100000000) / 100.0;
    c.konto = 3000 + rng.bounded(1000);
    return c;
}

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double timeMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

void report(const char* name, double ours, double raw)
{
    std::printf("%s %.2f %.2f %.2f\n", name, ours, raw, raw > 0 ? ours / raw : 0.0);
    std::fflush(stdout);
}

volatile double g_sink = 0; // keeps the reads from being optimised away

const char* const kPrefixes[] = {"Sol", "Øst", "Ærø", "Berg", "Å", "Mo", "Ny", "Strand", "Lyngel", "Kyst"};
const QString kCols = QStringLiteral(
    "\"Navn\", \"Gateadresse\", \"Postnr\", \"Poststed\", \"Telefon\", \"Nr\", \"Kunde\", \"Leverandor\", "
    "\"Utstyr\", \"Saldo\", \"Omsetning\", \"E_Mail\", \"KontoInn\"");

// Reads every field of the current record the way a caller of the table would.
void readAllFields(Table& t)
{
    double acc = 0;
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field f = t.field(i);
        switch (f.type()) {
        case FieldType::String: acc += double(f.asString().size()); break;
        case FieldType::Boolean: acc += f.asBoolean(); break;
        case FieldType::Float: acc += f.asFloat(); break;
        default: acc += double(f.asInteger()); break;
        }
    }
    g_sink = g_sink + acc;
}

// The raw counterpart: every column into a C++ value (texts into QString, as the program holds them).
double readAllColumns(sqlite3_stmt* st)
{
    double acc = 0;
    for (int c = 0; c < 13; ++c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_TEXT:
            acc += double(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                            sqlite3_column_bytes(st, c)).size());
            break;
        case SQLITE_FLOAT: acc += sqlite3_column_double(st, c); break;
        default: acc += double(sqlite3_column_int64(st, c)); break;
        }
    }
    return acc;
}

void benchSqlite(int rows)
{
    QTemporaryDir dir;
    auto db = Database::openEmbedded(dir.filePath(QStringLiteral("etc")));
    const QString alias = QStringLiteral("bench");
    db->addAlias(alias, dir.filePath(QStringLiteral("data")));
    db->createTable(alias, leverDef());
    auto& backend = static_cast<SqliteBackend&>(db->backend());
    const QByteArray file = QFile::encodeName(backend.databaseFile(alias));

    // Raw connection on the same file, with the same collation so it reads the same index.
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    registerNorwegianCollation(raw);
    sqlite3_busy_timeout(raw, 5000);

    {
        QRandomGenerator rng(42);
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO \"Lever\" (\"Navn\", \"Gateadresse\", \"Postnr\", \"Poststed\", \"Telefon\", \"Nr\", "
                                "\"Kunde\", \"Leverandor\", \"Utstyr\", \"Saldo\", \"Omsetning\", \"E_Mail\", \"KontoInn\") "
                                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
        for (int i = 0; i < rows; ++i) {
            const Company c = makeCompany(i, rng);
            int k = 1;
            for (const std::string* s : {&c.navn, &c.gate, &c.postnr, &c.poststed, &c.telefon})
                sqlite3_bind_text(ins, k++, s->c_str(), int(s->size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, k++, c.nr);
            sqlite3_bind_int(ins, k++, c.kunde);
            sqlite3_bind_int(ins, k++, c.lev);
            sqlite3_bind_int(ins, k++, c.utstyr);
            sqlite3_bind_double(ins, k++, c.saldo);
            sqlite3_bind_double(ins, k++, c.omsetning);
            sqlite3_bind_text(ins, k++, c.mail.c_str(), int(c.mail.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, k++, c.konto);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "ANALYZE", nullptr, nullptr, nullptr);
    }
    const QByteArray sel = (QStringLiteral("SELECT ") + kCols + QStringLiteral(" FROM \"Lever\"")).toUtf8();

    Table t(*db, leverDef());
    t.setDatabaseName(alias);
    const double rssBefore = rssMb();

    // 1. open in name order, first 50 rows
    const double oursOpen = timeMs([&] {
        t.open();
        for (int i = 0; i < 50 && !t.eof(); ++i, t.next())
            readAllFields(t);
    });
    const double rawOpen = timeMs([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, (sel + " ORDER BY \"Navn\"").constData(), -1, &st, nullptr);
        double acc = 0;
        for (int i = 0; i < 50 && sqlite3_step(st) == SQLITE_ROW; ++i)
            acc += readAllColumns(st);
        sqlite3_finalize(st);
        g_sink = g_sink + acc;
    });
    report("open_first50", oursOpen, rawOpen);

    // 2. find nearest on typed prefixes
    const double oursNear = timeMs([&] {
        for (const char* p : kPrefixes) {
            t.findNearest(QString::fromUtf8(p));
            readAllFields(t);
        }
    });
    const double rawNear = timeMs([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, (sel + " WHERE \"Navn\" >= ?1 ORDER BY \"Navn\" LIMIT 1").constData(), -1, &st, nullptr);
        double acc = 0;
        for (const char* p : kPrefixes) {
            sqlite3_bind_text(st, 1, p, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                acc += readAllColumns(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        g_sink = g_sink + acc;
    });
    report("find_nearest", oursNear, rawNear);

    // 3. full scan in name order, every field
    int seen = 0;
    const double oursScan = timeMs([&] {
        for (t.first(); !t.eof(); t.next(), ++seen)
            readAllFields(t);
    });
    const double rssAfter = rssMb();
    const double rawScan = timeMs([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, (sel + " ORDER BY \"Navn\"").constData(), -1, &st, nullptr);
        double acc = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            acc += readAllColumns(st);
        sqlite3_finalize(st);
        g_sink = g_sink + acc;
    });
    if (seen != rows)
        std::printf("# scan saw %d rows of %d\n", seen, rows);
    report("full_scan", oursScan, rawScan);

    // 4. filter KUNDE=TRUE and count
    int oursCount = 0, rawCount = 0;
    const double oursFilter = timeMs([&] {
        t.setFilterText(QStringLiteral("KUNDE=TRUE"));
        t.setFiltered(true);
        oursCount = t.recordCount();
    });
    const double rawFilter = timeMs([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM \"Lever\" WHERE \"Kunde\" = ?1", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, 1);
        if (sqlite3_step(st) == SQLITE_ROW)
            rawCount = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    });
    if (oursCount != rawCount)
        std::printf("# counts differ: %d vs %d\n", oursCount, rawCount);
    report("filter_count", oursFilter, rawFilter);

    // 5. largest Nr among the rows shown
    qint64 oursMax = 0, rawMax = 0;
    const double oursMaxMs = timeMs([&] { oursMax = t.maxValue(QStringLiteral("Nr")).toLongLong(); });
    const double rawMaxMs = timeMs([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT max(\"Nr\") FROM \"Lever\" WHERE \"Kunde\" = ?1", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, 1);
        if (sqlite3_step(st) == SQLITE_ROW)
            rawMax = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    });
    if (oursMax != rawMax)
        std::printf("# max differs: %lld vs %lld\n", qlonglong(oursMax), qlonglong(rawMax));
    report("max_nr", oursMaxMs, rawMaxMs);

    std::printf("rss_open_table_mb %.1f\n", rssAfter - rssBefore);
    std::printf("# process rss %.1f MB; rows %d\n", rssMb(), rows);
    t.close();
    sqlite3_close(raw);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::printf("# sqlite, %d rows\n", rows);
    benchSqlite(rows);
    if (!qEnvironmentVariable("ORVIKA_BENCH_PG").isEmpty())
        std::printf("# postgres: not measured in this build\n");
    return 0;
}
