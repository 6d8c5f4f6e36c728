// The table layer against the raw client libraries on the same data, in one run:
//   bench_storage [rows]          (default 1000000; ORVIKA_BENCH_PG=conninfo adds PostgreSQL,
//                                 where it drops and fills the schema "bench")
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
#include <cstdlib>
#include <functional>
#include <string>

using namespace orvika::core::storage;

namespace {

// The parts hold Æ, Ø and Å, so name order depends on the collation in use. 27 first parts, 22
// second parts and 8 endings give 4752 combinations, and only about a third of the rows add a
// number, so a large table holds many equal names.
const char* const kFirst[] = {"Nord", "Sør",   "Øst",     "Vest",   "Fjord", "Berg",   "Dal",
                              "Ås",   "Øy",    "Å",       "Lille",  "Store", "Gammel", "Ny",
                              "Blå",  "Grønn", "Solheim", "Ærø",    "Kyst",  "Fjell",  "Skog",
                              "Elve", "Havn",  "Bø",      "Strand", "Lyng",  "Mo"};
const char* const kSecond[] = {
    "bygg",    "transport", "regnskap", "rør",        "elektro", "maskin", "data",      "fisk",
    "trelast", "bakeri",    "møbler",   "kjøtt",      "sko",     "el",     "skjønnhet", "hage",
    "båt",     "snekkeri",  "tannlege", "rådgivning", "økonomi", "frukt"};
// The endings that hold text bring their own leading space, so makeCompany appends them without a
// separator.
const char* const kForm[] = {" AS", " ANS", " DA", " Eftf.", " og Sønn", " Holding AS", " Sa", ""};
const char* const kTowns[] = {"Oslo",      "Bergen",   "Trondheim",    "Tromsø",   "Ålesund",
                              "Bodø",      "Førde",    "Kristiansand", "Hønefoss", "Lærdal",
                              "Åndalsnes", "Sørreisa", "Mo i Rana"};

// Both benchmarks create the table from this definition and open it with the same one. The field
// order is shared with kCols, the raw INSERT and COPY lists and the two readAllColumns functions,
// which go by position, so a field added or moved here must be changed there too.
TableDef leverDef() {
    TableDef d;
    d.componentName = QStringLiteral("FirmaTable");
    d.tableName = QStringLiteral("Lever");
    // The scans below expect the opened table to run in this order and are timed against ORDER BY
    // "Navn".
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

// One generated row. The texts are UTF-8 and are not held to the field sizes of leverDef: a name
// can reach 32 characters where the field takes 30.
struct Company {
    std::string navn, gate, postnr, poststed, telefon, mail;
    int nr;
    bool kunde, lev, utstyr;
    double saldo, omsetning;
    int konto;
};

// The same seed gives the same rows, because each value comes from rng in a fixed order; an added
// or moved draw changes the values drawn after it. Only nr and the mail address come from i, so
// those stay distinct within one load.
Company makeCompany(int i, QRandomGenerator& rng) {
    // bounded(n) yields 0 to n-1, so the index fits whichever array is passed.
    auto pick = [&](const auto& arr) { return arr[rng.bounded(int(std::size(arr)))]; };
    Company c;
    // Built by append: GCC 12 warns falsely (-Wrestrict) on chains of string operator+.
    c.navn.append(pick(kFirst)).append(pick(kSecond)).append(pick(kForm));
    if (rng.bounded(3) == 0)
        c.navn.append(" ").append(std::to_string(rng.bounded(1000)));
    c.gate.append(pick(kFirst)).append("veien ").append(std::to_string(1 + rng.bounded(200)));
    c.postnr = std::to_string(1000 + rng.bounded(9000));
    c.poststed = pick(kTowns);
    // The upper bound is exclusive: 20000000 to 99999998, which is eight digits in every case.
    c.telefon = std::to_string(20000000 + rng.bounded(79999999));
    c.mail.append("post@firma").append(std::to_string(i)).append(".no");
    c.nr = 12001 + i;
    // About 70 rows in 100 are customers, so the filter steps keep most of the table.
    c.kunde = rng.bounded(100) < 70;
    c.lev = rng.bounded(100) < 25;
    c.utstyr = rng.bounded(100) < 5;
    // Whole hundredths from -5000.00 to 14999.99: a draw of 123456 gives 1234.56 - 5000 =
    // -3765.44.
    c.saldo = rng.bounded(2000000) / 100.0 - 5000;
    c.omsetning = rng.bounded(100000000) / 100.0;
    c.konto = 3000 + rng.bounded(1000);
    return c;
}

// Resident memory from the Linux proc file system. It returns 0 when the file or the line is
// missing, and the memory figures built from it then come out as 0 as well.
double rssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Six characters are the label "VmRSS:"; after trimming, the part before the space is the
    // number in kB, so "204800 kB" becomes 200.0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Wall-clock time of a single run of f. Whatever the lambda does counts, including preparing and
// finalising statements.
double timeMs(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// A ratio above 1 means the table layer was slower: 12 ms against 8 ms prints 1.50. A raw time of
// zero prints 0.00 instead of dividing by it. The flush lets each figure appear at once when the
// output goes to a pipe.
void report(const char* name, double ours, double raw) {
    std::printf("%s %.2f %.2f %.2f\n", name, ours, raw, raw > 0 ? ours / raw : 0.0);
    std::fflush(stdout);
}

volatile double g_sink = 0; // keeps the reads from being optimised away

// "Lyngel" is no first part of its own, but it begins names such as "Lyngelektro AS". The ten
// searches are timed together, not one by one.
const char* const kPrefixes[] = {"Sol", "Øst", "Ærø",    "Berg",   "Å",
                                 "Mo",  "Ny",  "Strand", "Lyngel", "Kyst"};
// The order here decides which column number means what in both readAllColumns functions. The
// quotes keep the mixed case, which PostgreSQL would otherwise fold to lower case.
const QString kCols =
    QStringLiteral("\"Navn\", \"Gateadresse\", \"Postnr\", \"Poststed\", \"Telefon\", \"Nr\", "
                   "\"Kunde\", \"Leverandor\", "
                   "\"Utstyr\", \"Saldo\", \"Omsetning\", \"E_Mail\", \"KontoInn\"");

// Reads every field of the current record the way a caller of the table would.
void readAllFields(Table& t) {
    double acc = 0;
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field f = t.field(i);
        switch (f.type()) {
        case FieldType::String:
            acc += double(f.asString().size());
            break;
        case FieldType::Boolean:
            acc += f.asBoolean();
            break;
        case FieldType::Float:
            acc += f.asFloat();
            break;
        // Integer and Word fields end here.
        default:
            acc += double(f.asInteger());
            break;
        }
    }
    // One volatile write per record is enough to keep the whole sum, and so every read that went
    // into it.
    g_sink = g_sink + acc;
}

// The raw counterpart: every column into a C++ value (texts into QString, as the program holds
// them).
double readAllColumns(sqlite3_stmt* st) {
    double acc = 0;
    // 13 is the number of columns in kCols; a query read through this function must select exactly
    // those.
    for (int c = 0; c < 13; ++c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_TEXT:
            acc +=
                double(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                         sqlite3_column_bytes(st, c))
                           .size());
            break;
        case SQLITE_FLOAT:
            acc += sqlite3_column_double(st, c);
            break;
        // Integers and flags come here, and so does NULL, which sqlite3_column_int64 reads as 0.
        default:
            acc += double(sqlite3_column_int64(st, c));
            break;
        }
    }
    return acc;
}

// The table layer creates the file, a raw connection fills it, and then six steps time one against
// the other. One Table stays open throughout, so the steps depend on their order: the filter set
// in step 4 still holds in step 5, and the inserts come last because they change the row count
// that the scan is checked against.
void benchSqlite(int rows) {
    // Declared first and so destroyed last: the directory is removed only after the table and the
    // database objects are gone.
    QTemporaryDir dir;
    auto db = Database::openEmbedded(dir.filePath(QStringLiteral("etc")));
    const QString alias = QStringLiteral("bench");
    db->addAlias(alias, dir.filePath(QStringLiteral("data")));
    db->createTable(alias, leverDef());
    const QByteArray file = QFile::encodeName(db->databaseFile(alias));

    // Raw connection on the same file, with the same collation so it reads the same index.
    sqlite3* raw = nullptr;
    // Without the create flag a wrong path gives an error instead of a new, empty database, so
    // createTable has to come first.
    sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    registerNorwegianCollation(raw);
    // Two connections share the file. A lock held by the other one is waited for, up to 5 seconds,
    // instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);

    {
        // The PostgreSQL run uses the same seed, so both databases hold the same companies.
        QRandomGenerator rng(42);
        // One transaction for the whole load; otherwise each row would be committed on its own.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO \"Lever\" (\"Navn\", \"Gateadresse\", \"Postnr\", "
                           "\"Poststed\", \"Telefon\", \"Nr\", "
                           "\"Kunde\", \"Leverandor\", \"Utstyr\", \"Saldo\", \"Omsetning\", "
                           "\"E_Mail\", \"KontoInn\") "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &ins, nullptr);
        for (int i = 0; i < rows; ++i) {
            const Company c = makeCompany(i, rng);
            // The parameter number runs on through all the binds: 1 to 5 texts, 6 Nr, 7 to 9
            // flags, 10 and 11 amounts, 12 the mail address, 13 the account. It must follow the
            // column list of the INSERT. The texts are bound as SQLITE_TRANSIENT because c is gone
            // after each pass.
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
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        // Gathers the planner's statistics once the rows are in, before anything is timed.
        sqlite3_exec(raw, "ANALYZE", nullptr, nullptr, nullptr);
    }
    const QByteArray sel =
        (QStringLiteral("SELECT ") + kCols + QStringLiteral(" FROM \"Lever\"")).toUtf8();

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
        // The count is tested first, so no 51st row is fetched. The query needs no LIMIT, since
        // SQLite produces rows as they are stepped.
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
        // The first name at or after the prefix: "Sol" lands on a name beginning with "Solheim" if
        // the table holds one. The statement is prepared once, inside the timed part, and reset
        // between prefixes.
        sqlite3_prepare_v2(raw,
                           (sel + " WHERE \"Navn\" >= ?1 ORDER BY \"Navn\" LIMIT 1").constData(),
                           -1, &st, nullptr);
        double acc = 0;
        for (const char* p : kPrefixes) {
            // SQLITE_STATIC is enough because the prefixes are string literals that live as long
            // as the program.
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
        // first() is needed because the searches of step 2 left the table somewhere in the middle.
        for (t.first(); !t.eof(); t.next(), ++seen)
            readAllFields(t);
    });
    // Taken before the raw scan, so the pages that scan reads are not counted as memory of the
    // open table.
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
    // A mismatch is printed as a "#" line and the run goes on; it means the two times did not
    // cover the same work.
    if (seen != rows)
        std::printf("# scan saw %d rows of %d\n", seen, rows);
    report("full_scan", oursScan, rawScan);

    // 4. filter KUNDE=TRUE and count
    int oursCount = 0, rawCount = 0;
    const double oursFilter = timeMs([&] {
        t.setFilterText(QStringLiteral("KUNDE=TRUE"));
        // The filter stays on after this step; the raw maximum in step 5 repeats it as a WHERE
        // clause for that reason.
        t.setFiltered(true);
        oursCount = t.recordCount();
    });
    const double rawFilter = timeMs([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM \"Lever\" WHERE \"Kunde\" = ?1", -1, &st,
                           nullptr);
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
    const double oursMaxMs =
        timeMs([&] { oursMax = t.aggregate(Aggregate::Max, QStringLiteral("Nr")).toLongLong(); });
    const double rawMaxMs = timeMs([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT max(\"Nr\") FROM \"Lever\" WHERE \"Kunde\" = ?1", -1, &st,
                           nullptr);
        sqlite3_bind_int(st, 1, 1);
        // max() over no rows still returns one row, holding NULL, which reads as 0, the value
        // rawMax starts with.
        if (sqlite3_step(st) == SQLITE_ROW)
            rawMax = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    });
    if (oursMax != rawMax)
        std::printf("# max differs: %lld vs %lld\n", qlonglong(oursMax), qlonglong(rawMax));
    report("max_nr", oursMaxMs, rawMaxMs);

    // 6. single inserts, each its own transaction, written through to the disk
    {
        constexpr int kInserts = 300;
        // Shared by the three insert loops, so each goes on drawing where the last one stopped and
        // gets other names. Generating the company is inside the timed part on both sides.
        QRandomGenerator irng(7);
        const double oursIns = timeMs([&] {
            for (int i = 0; i < kInserts; ++i) {
                const Company c = makeCompany(rows + i, irng);
                t.insert();
                t.field(QStringLiteral("Navn")).setAsString(QString::fromStdString(c.navn));
                t.field(QStringLiteral("Nr")).setAsInteger(c.nr);
                t.field(QStringLiteral("Saldo")).setAsFloat(c.saldo);
                t.post();
            }
        });
        // Sets the sync mode outside the timed part, then times the inserts. With FULL SQLite
        // syncs at every commit, with NORMAL less often.
        auto rawInserts = [&](const char* sync) {
            sqlite3_exec(raw, (std::string("PRAGMA synchronous=") + sync).c_str(), nullptr, nullptr,
                         nullptr);
            return timeMs([&] {
                sqlite3_stmt* ins = nullptr;
                sqlite3_prepare_v2(
                    raw, "INSERT INTO \"Lever\" (\"Navn\", \"Nr\", \"Saldo\") VALUES (?1, ?2, ?3)",
                    -1, &ins, nullptr);
                for (int i = 0; i < kInserts; ++i) {
                    // With 1000000 rows the table layer wrote Nr 1012001 to 1012300 and these get
                    // 1012301 to 1012600. Both raw passes use the same numbers, so a unique index
                    // on Nr would turn away the second pass.
                    const Company c = makeCompany(rows + kInserts + i, irng);
                    // Takes the write lock at once, rather than at the first write.
                    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                    sqlite3_bind_text(ins, 1, c.navn.c_str(), int(c.navn.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_int(ins, 2, c.nr);
                    sqlite3_bind_double(ins, 3, c.saldo);
                    sqlite3_step(ins);
                    sqlite3_reset(ins);
                    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
                }
                sqlite3_finalize(ins);
            });
        };
        const double rawFull = rawInserts("FULL");
        const double rawNormal = rawInserts("NORMAL");
        // Per row: 600 ms for the 300 inserts prints 2.00. The FULL time is the one compared, as
        // this step is about rows that reach the disk.
        report("insert_single", oursIns / kInserts, rawFull / kInserts);
        std::printf("# insert_single raw per row: synchronous=FULL %.3f ms, NORMAL %.3f ms (FULL "
                    "costs %.2fx)\n",
                    rawFull / kInserts, rawNormal / kInserts,
                    rawNormal > 0 ? rawFull / rawNormal : 0.0);
    }

    std::printf("rss_open_table_mb %.1f\n", rssAfter - rssBefore);
    std::printf("# process rss %.1f MB; rows %d\n", rssMb(), rows);
    t.close();
    // sqlite3_close refuses while a statement is still open, so each step above finalises its own.
    sqlite3_close(raw);
}

// ---- PostgreSQL ----

PGresult* pgRun(PGconn* c, const char* sql, int n = 0, const char* const* values = nullptr) {
    // Parameter types are left to the server and results come as text, which readAllColumns
    // depends on. The caller owns the result and must PQclear it.
    PGresult* r = PQexecParams(c, sql, n, nullptr, values, nullptr, nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    // Commands without rows report PGRES_COMMAND_OK. A failed result is printed and still
    // returned; PQntuples gives 0 for it, so loops over its rows simply do not run.
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
        std::printf("# postgres: %s", PQresultErrorMessage(r));
    return r;
}

void pgDo(PGconn* c, const char* sql) {
    PQclear(pgRun(c, sql));
}

// Every column of row `row` into a C++ value, as the table layer holds them.
double readAllColumns(PGresult* r, int row) {
    double acc = 0;
    for (int c = 0; c < 13; ++c) {
        if (PQgetisnull(r, row, c))
            continue;
        // The pointer belongs to the result and is valid only until PQclear.
        const char* v = PQgetvalue(r, row, c);
        const int len = PQgetlength(r, row, c);
        // Text results do not show their C++ type, so the position in kCols decides: 0 to 4 and 11
        // are texts, 6 to 8 flags, 9 and 10 amounts, and 5 and 12 fall through to the integers.
        switch (c) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 11:
            acc += double(QString::fromUtf8(v, len).size());
            break;
        case 6:
        case 7:
        case 8:
            acc += v[0] == 't';
            break;
        case 9:
        case 10:
            acc += std::strtod(v, nullptr);
            break;
        default:
            acc += double(std::strtoll(v, nullptr, 10));
            break;
        }
    }
    return acc;
}

// The same steps as benchSqlite without the single inserts. The raw connection clears the schema,
// the table layer creates the table, COPY fills it, and the schema is dropped again at the end.
void benchPostgres(const QString& conninfo, int rows) {
    const QByteArray ci = conninfo.toUtf8();
    PGconn* raw = PQconnectdb(ci.constData());
    if (PQstatus(raw) != CONNECTION_OK) {
        std::printf("# postgres: cannot connect: %s", PQerrorMessage(raw));
        // libpq hands back a connection object even when connecting fails, and it has to be freed.
        PQfinish(raw);
        return;
    }
    pgDo(raw, "SET client_min_messages = warning");
    // Must come before createTable: it removes what an interrupted run left behind, along with
    // anything else in that schema.
    pgDo(raw, "DROP SCHEMA IF EXISTS bench CASCADE");

    auto db = Database::openServer(conninfo);
    const QString alias = QStringLiteral("bench");
    db->addAlias(alias, QString());
    db->createTable(alias, leverDef());

    {
        QRandomGenerator rng(42);
        // From here the connection accepts only copy data, until PQputCopyEnd is sent and the
        // results are drained.
        PQclear(PQexec(raw, "COPY bench.\"Lever\" (\"Navn\", \"Gateadresse\", \"Postnr\", "
                            "\"Poststed\", \"Telefon\", \"Nr\", "
                            "\"Kunde\", \"Leverandor\", \"Utstyr\", \"Saldo\", \"Omsetning\", "
                            "\"E_Mail\", \"KontoInn\") FROM STDIN"));
        std::string buf;
        for (int i = 0; i < rows; ++i) {
            const Company c = makeCompany(i, rng);
            // The generated texts hold no tabs, newlines or backslashes: COPY takes them as they
            // are. varchar(n) refuses longer texts; the table layer would cut them to n characters.
            auto cut = [](const std::string& s, int n) {
                return QString::fromStdString(s).left(n).toStdString();
            };
            // Cutting goes by characters, not bytes: "Solheimrådgivning Holding AS 999" has 32
            // characters and becomes "Solheimrådgivning Holding AS 9". The mail address needs no
            // cut, as it stays far below 100.
            buf.append(cut(c.navn, 30)).append("\t").append(cut(c.gate, 30)).append("\t");
            buf.append(cut(c.postnr, 6)).append("\t").append(cut(c.poststed, 25)).append("\t");
            buf.append(cut(c.telefon, 15)).append("\t");
            buf.append(std::to_string(c.nr)).push_back('\t');
            buf.append(c.kunde ? "t\t" : "f\t")
                .append(c.lev ? "t\t" : "f\t")
                .append(c.utstyr ? "t\t" : "f\t");
            char num[64];
            std::snprintf(num, sizeof num, "%.2f\t%.2f\t", c.saldo, c.omsetning);
            buf.append(num);
            buf.append(c.mail).push_back('\t');
            buf.append(std::to_string(c.konto)).push_back('\n');
            // Sends once the buffer passes 1 MB (1048576 bytes); the second test sends what is
            // left after the last row.
            if (buf.size() > (1 << 20) || i + 1 == rows) {
                PQputCopyData(raw, buf.data(), int(buf.size()));
                buf.clear();
            }
        }
        PQputCopyEnd(raw, nullptr);
        // PQgetResult must be called until it returns null before the connection takes another
        // command. An error in the copied rows shows up here.
        while (PGresult* r = PQgetResult(raw)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                std::printf("# postgres: copy: %s", PQresultErrorMessage(r));
            PQclear(r);
        }
        // VACUUM cannot run inside a transaction block, so it is sent as a command of its own
        // after the copy.
        pgDo(raw, "VACUUM ANALYZE bench.\"Lever\"");
    }
    const QByteArray sel =
        (QStringLiteral("SELECT ") + kCols + QStringLiteral(" FROM bench.\"Lever\"")).toUtf8();
    // The name index is built NULLS FIRST (as the table layer orders); the raw queries say so too.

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
        // LIMIT is needed here, because libpq collects the whole result in memory before it
        // returns.
        PGresult* r = pgRun(raw, (sel + " ORDER BY \"Navn\" NULLS FIRST LIMIT 50").constData());
        double acc = 0;
        for (int i = 0; i < PQntuples(r); ++i)
            acc += readAllColumns(r, i);
        PQclear(r);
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
        PQclear(PQprepare(
            raw, "near",
            (sel + " WHERE \"Navn\" >= $1 ORDER BY \"Navn\" NULLS FIRST LIMIT 1").constData(), 1,
            nullptr));
        double acc = 0;
        for (const char* p : kPrefixes) {
            // &p serves as the array of one parameter value.
            PGresult* r = PQexecPrepared(raw, "near", 1, &p, nullptr, nullptr, 0);
            if (PQntuples(r) > 0)
                acc += readAllColumns(r, 0);
            PQclear(r);
        }
        // The prepared statement belongs to the connection and would otherwise keep the name
        // "near" taken.
        pgDo(raw, "DEALLOCATE near");
        g_sink = g_sink + acc;
    });
    report("find_nearest", oursNear, rawNear);

    // 3. full scan in name order, every field (raw: a server cursor read 1000 rows at a time)
    int seen = 0;
    const double oursScan = timeMs([&] {
        for (t.first(); !t.eof(); t.next(), ++seen)
            readAllFields(t);
    });
    const double rssAfter = rssMb();
    int rawSeen = 0;
    const double rawScan = timeMs([&] {
        // The cursor lives only as long as its transaction.
        pgDo(raw, "BEGIN");
        pgDo(raw, ("DECLARE scan NO SCROLL CURSOR FOR " + sel + " ORDER BY \"Navn\" NULLS FIRST")
                      .constData());
        double acc = 0;
        for (;;) {
            PGresult* r = pgRun(raw, "FETCH 1000 FROM scan");
            const int n = PQntuples(r);
            for (int i = 0; i < n; ++i)
                acc += readAllColumns(r, i);
            PQclear(r);
            rawSeen += n;
            // An empty batch ends the scan, so 1000000 rows take 1001 fetches. A failed fetch also
            // counts 0 rows and stops the loop.
            if (n == 0)
                break;
        }
        pgDo(raw, "CLOSE scan");
        pgDo(raw, "COMMIT");
        g_sink = g_sink + acc;
    });
    if (seen != rows || rawSeen != rows)
        std::printf("# scan saw %d (raw %d) rows of %d\n", seen, rawSeen, rows);
    report("full_scan", oursScan, rawScan);

    // 4. filter KUNDE=TRUE and count
    int oursCount = 0, rawCount = 0;
    const char* yes = "t";
    const double oursFilter = timeMs([&] {
        t.setFilterText(QStringLiteral("KUNDE=TRUE"));
        t.setFiltered(true);
        oursCount = t.recordCount();
    });
    const double rawFilter = timeMs([&] {
        PGresult* r =
            pgRun(raw, "SELECT count(*) FROM bench.\"Lever\" WHERE \"Kunde\" = $1", 1, &yes);
        if (PQntuples(r) > 0)
            rawCount = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
    });
    if (oursCount != rawCount)
        std::printf("# counts differ: %d vs %d\n", oursCount, rawCount);
    report("filter_count", oursFilter, rawFilter);

    // 5. largest Nr among the rows shown
    qint64 oursMax = 0, rawMax = 0;
    const double oursMaxMs =
        timeMs([&] { oursMax = t.aggregate(Aggregate::Max, QStringLiteral("Nr")).toLongLong(); });
    const double rawMaxMs = timeMs([&] {
        PGresult* r =
            pgRun(raw, "SELECT max(\"Nr\") FROM bench.\"Lever\" WHERE \"Kunde\" = $1", 1, &yes);
        if (PQntuples(r) > 0)
            rawMax = std::atoll(PQgetvalue(r, 0, 0));
        PQclear(r);
    });
    if (oursMax != rawMax)
        std::printf("# max differs: %lld vs %lld\n", qlonglong(oursMax), qlonglong(rawMax));
    report("max_nr", oursMaxMs, rawMaxMs);

    std::printf("rss_open_table_mb %.1f\n", rssAfter - rssBefore);
    std::printf("# process rss %.1f MB; rows %d\n", rssMb(), rows);
    t.close();
    // Comes after the table is closed, because the drop waits for any transaction that still holds
    // a lock on it.
    pgDo(raw, "DROP SCHEMA IF EXISTS bench CASCADE");
    PQfinish(raw);
}

} // namespace

// An open table whose rows carry large notes: the memory it holds while walked and counted,
// against the notes' own size (ORVIKA_BENCH_MEMO_ROWS rows of 1 MB, default 1000).
void benchMemoMemory(int rows) {
    QTemporaryDir dir;
    auto db = Database::openEmbedded(dir.filePath(QStringLiteral("etc")));
    const QString alias = QStringLiteral("bench");
    db->addAlias(alias, dir.filePath(QStringLiteral("data")));
    TableDef def = leverDef();
    FieldDef memo;
    memo.name = QStringLiteral("Notat");
    memo.type = FieldType::Memo;
    def.fields.push_back(memo);
    db->createTable(alias, def);
    {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(db->databaseFile(alias)).constData(), &raw,
                        SQLITE_OPEN_READWRITE, nullptr);
        registerNorwegianCollation(raw);
        // Plain ASCII, so its 1048576 bytes are also 1048576 characters, the size checked when the
        // note is read back. One buffer serves every row and outlives the loop, hence
        // SQLITE_STATIC below.
        const std::string note(1 << 20, 'n');
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(
            raw, "INSERT INTO \"Lever\" (\"Navn\", \"Nr\", \"Notat\") VALUES (?1, ?2, ?3)", -1,
            &ins, nullptr);
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < rows; ++i) {
            const std::string name = "Firma " + std::to_string(i);
            sqlite3_bind_text(ins, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 2, 12001 + i);
            sqlite3_bind_text(ins, 3, note.c_str(), int(note.size()), SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(ins);
        // The raw connection is closed before the first memory reading, so its cache is not open
        // while the table is measured.
        sqlite3_close(raw);
    }
    Table t(*db, def);
    t.setDatabaseName(alias);
    const double before = rssMb();
    // Starting from the first reading keeps the printed difference from going below zero.
    double peak = before;
    int walked = 0;
    const double ms = timeMs([&] {
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            ++walked;
            // Each reading parses a proc file, so only every 50th row takes one: 20 readings for
            // 1000 rows.
            if (walked % 50 == 0)
                peak = std::max(peak, rssMb());
        }
        // recordCount() is called here so that the memory it needs is part of the peak; the larger
        // of the two counts is printed.
        walked = std::max(walked, t.recordCount());
        // The walk ended past the last row, so the table must go back before a field is read.
        t.first();
        peak = std::max(peak, rssMb());
        // The current record's note is read when asked.
        if (t.field(QStringLiteral("Notat")).asString().size() != (1 << 20))
            std::printf("# note of the first row not read back\n");
    });
    peak = std::max(peak, rssMb());
    std::printf("rss_memo_table_mb %.1f\n", peak - before);
    std::printf("# %d rows with 1 MB notes (%d MB of notes) walked and counted in %.0f ms\n",
                walked, rows, ms);
    t.close();
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which means a run on an empty table.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::printf("# sqlite, %d rows\n", rows);
    benchSqlite(rows);
    // Gives 0 when the variable is unset or not a number; that and negative values fall back to
    // 1000 rows.
    const int memoRows = qEnvironmentVariableIntValue("ORVIKA_BENCH_MEMO_ROWS");
    benchMemoMemory(memoRows > 0 ? memoRows : 1000);
    const QString pg = qEnvironmentVariable("ORVIKA_BENCH_PG");
    if (!pg.isEmpty()) {
        std::printf("# postgres, %d rows\n", rows);
        benchPostgres(pg, rows);
    }
    // Differing counts or failed queries show only as "#" lines; the exit code does not reflect
    // them.
    return 0;
}
