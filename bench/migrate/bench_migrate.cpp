// Moving a register to PostgreSQL against the plainest copy of the same rows, in one run:
//   bench_migrate [companies]   (default 1000000, with three contacts each; the server is
//                                ORVIKA_BENCH_PG or else ORVIKA_TEST_PG, a role that may make
//                                schemas there)
// ours: the move as `orvika-cli migrate` makes it (read from the embedded file, COPY to the
// server, the server's rows read back and compared, one commit). raw: the same rows read
// with the sqlite3 library and sent with COPY through libpq, one commit, no check.
// Prints "name ours_ms raw_ms ratio".

#include "database/catalogue/catalogue.h"
#include "storage/database.h"
#include "storage/tablecopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace orvika::core::storage;
namespace cd = orvika::core::database;

namespace {

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

bool pgOk(PGresult* r, const char* what) {
    const ExecStatusType s = PQresultStatus(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (!ok)
        std::printf("# %s: %s", what, PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// The test data straight into the embedded file: companies with numbers, names, addresses,
// flags and balances; three contacts each.
void fill(Database& db, const QString& alias, int companies) {
    Backend& b = raw::backend(db);
    const QString lever = b.tableRef(alias, QStringLiteral("Lever"));
    const QString kontakt = b.tableRef(alias, QStringLiteral("Kontakt"));
    b.exec(QStringLiteral("BEGIN"));
    auto c =
        b.prepare(QStringLiteral("INSERT INTO %1 (\"Navn\", \"Gateadresse\", \"Postnr\", "
                                 "\"Poststed\", \"Telefon\", \"Nr\", \"Kunde\", \"Leverandor\", "
                                 "\"Saldo\", \"Omsetning\", \"E_Mail\", \"Notat\") VALUES "
                                 "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)")
                      .arg(lever));
    auto k = b.prepare(QStringLiteral("INSERT INTO %1 (\"Nr\", \"Kontakt\", \"Telefon\", "
                                      "\"E-mail\", \"Stilling\") VALUES (?1, ?2, ?3, ?4, ?5)")
                           .arg(kontakt));
    QRandomGenerator rng(42);
    const char* const towns[] = {"Oslo", "Bergen", "Tromsø", "Ålesund", "Bodø", "Førde", "Lærdal"};
    for (int i = 0; i < companies; ++i) {
        c->bindText(1, QStringLiteral("Firma %1 Ærø AS").arg(rng.bounded(1000000)));
        c->bindText(2, QStringLiteral("Storgata %1").arg(1 + i % 200));
        c->bindText(3, QString::number(1000 + rng.bounded(9000)));
        c->bindText(4, QString::fromUtf8(towns[i % 7]));
        c->bindText(5, QString::number(20000000 + rng.bounded(79999999)));
        c->bindInt(6, 12001 + i);
        c->bindBool(7, i % 3 != 0);
        c->bindBool(8, i % 4 == 0);
        c->bindDouble(9, rng.bounded(2000000) / 100.0 - 5000);
        c->bindDouble(10, rng.bounded(100000000) / 100.0);
        c->bindText(11, QStringLiteral("post@firma%1.no").arg(i));
        if (i % 10 == 0)
            c->bindText(12, QStringLiteral("Notat om firma %1\nandre linje\tmed fane").arg(i));
        else
            c->bindNull(12);
        c->execute();
        c->reset();
        for (int j = 0; j < 3; ++j) {
            k->bindInt(1, 12001 + i);
            k->bindText(2, QStringLiteral("Kontakt %1 %2").arg(i).arg(j));
            k->bindText(3, QString::number(90000000 + rng.bounded(9999999)));
            k->bindText(4, QStringLiteral("kontakt%1@firma%2.no").arg(j).arg(i));
            k->bindText(5, j == 0 ? QStringLiteral("Daglig leder") : QStringLiteral("Selger"));
            k->execute();
            k->reset();
        }
    }
    b.exec(QStringLiteral("COMMIT"));
}

// COPY's text form of one SQLite value.
void appendRaw(std::string& out, sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        out += "\\N";
        return;
    case SQLITE_INTEGER:
        out += std::to_string(sqlite3_column_int64(st, col));
        return;
    case SQLITE_FLOAT: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(st, col));
        out += buf;
        return;
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        const int n = sqlite3_column_bytes(st, col);
        for (int i = 0; i < n; ++i) {
            const char ch = p[i];
            if (ch == '\\' || ch == '\n' || ch == '\r' || ch == '\t') {
                out += '\\';
                out += ch == '\n' ? 'n' : ch == '\r' ? 'r' : ch == '\t' ? 't' : '\\';
            } else {
                out += ch;
            }
        }
    }
    }
}

// The raw copy of one table: every column, in row-key order, sent in 1 MB pieces.
bool rawCopy(sqlite3* lite, PGconn* pg, const TableDef& def, const QString& schema, qint64& rows) {
    QStringList cols{QStringLiteral("\"_rowid\""), QStringLiteral("\"_version\"")};
    for (const FieldDef& f : def.fields)
        if (!f.calculated)
            cols << QLatin1Char('"') + f.name + QLatin1Char('"');
    const QByteArray select = QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"_rowid\"")
                                  .arg(cols.join(QStringLiteral(", ")), def.tableName)
                                  .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(lite, select.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::printf("# sqlite: %s\n", sqlite3_errmsg(lite));
        return false;
    }
    const QByteArray copy = QStringLiteral("COPY \"%1\".\"%2\" (%3) FROM STDIN")
                                .arg(schema, def.tableName, cols.join(QStringLiteral(", ")))
                                .toUtf8();
    PGresult* r = PQexec(pg, copy.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        std::printf("# copy: %s", PQresultErrorMessage(r));
        PQclear(r);
        sqlite3_finalize(st);
        return false;
    }
    PQclear(r);
    std::string buf;
    buf.reserve(1 << 21);
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            if (c)
                buf += '\t';
            // Booleans are kept as 0/1 in the file; COPY takes them as t/f.
            appendRaw(buf, st, c);
        }
        buf += '\n';
        ++rows;
        if (buf.size() >= (1u << 20)) {
            PQputCopyData(pg, buf.data(), int(buf.size()));
            buf.clear();
        }
    }
    sqlite3_finalize(st);
    if (!buf.empty())
        PQputCopyData(pg, buf.data(), int(buf.size()));
    PQputCopyEnd(pg, nullptr);
    bool ok = true;
    while (PGresult* res = PQgetResult(pg)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK) {
            std::printf("# copy end: %s", PQresultErrorMessage(res));
            ok = false;
        }
        PQclear(res);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int companies = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QString conninfo = qEnvironmentVariable("ORVIKA_BENCH_PG");
    if (conninfo.isEmpty())
        conninfo = qEnvironmentVariable("ORVIKA_TEST_PG");
    if (conninfo.isEmpty()) {
        std::printf("# set ORVIKA_BENCH_PG or ORVIKA_TEST_PG to a PostgreSQL conninfo\n");
        return 1;
    }
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString alias = QStringLiteral("bench_mig_") + tag;
    const QString rawSchema = alias + QStringLiteral("_raw");
    std::vector<TableDef> tables{*cd::CatalogueTable(QStringLiteral("Lever")),
                                 *cd::CatalogueTable(QStringLiteral("Kontakt"))};

    QTemporaryDir dir;
    auto local = Database::openEmbedded(dir.path() + QStringLiteral("/etc"));
    local->addAlias(alias, dir.path() + QStringLiteral("/ff2"));
    for (const TableDef& d : tables)
        local->createTable(alias, d);
    QElapsedTimer t;
    t.start();
    fill(*local, alias, companies);
    std::printf("# %d companies and %d contacts written to the embedded file in %.0f ms\n",
                companies, 3 * companies, ms(t));

    // Two schemas with the same tables: one for the move, one for the raw copy.
    auto server = Database::openServer(conninfo);
    server->addAlias(alias);
    server->addAlias(rawSchema);
    for (const TableDef& d : tables) {
        server->createTable(alias, d);
        server->createTable(rawSchema, d);
    }

    t.restart();
    const std::vector<TableCopyCheck> checks = copyAliasTables(*local, *server, alias, tables);
    const double ours = ms(t);
    qint64 copied = 0;
    for (const TableCopyCheck& c : checks) {
        copied += c.targetRows;
        if (!c.ok())
            std::printf("# check failed for %s\n", qPrintable(c.table));
    }

    PGconn* pg = PQconnectdb(conninfo.toUtf8().constData());
    sqlite3* lite = nullptr;
    sqlite3_open_v2(QFile::encodeName(local->databaseFile(alias)).constData(), &lite,
                    SQLITE_OPEN_READONLY, nullptr);
    qint64 rawRows = 0;
    t.restart();
    bool ok = pgOk(PQexec(pg, "BEGIN"), "begin");
    for (const TableDef& d : tables)
        ok = ok && rawCopy(lite, pg, d, rawSchema.toLower(), rawRows);
    ok = ok && pgOk(PQexec(pg, "COMMIT"), "commit");
    const double raw = ms(t);
    sqlite3_close(lite);
    if (!ok || rawRows != copied)
        std::printf("# raw copy: %s, %lld rows against %lld\n", ok ? "ok" : "failed",
                    qlonglong(rawRows), qlonglong(copied));

    std::printf("migrate_%d_companies_%d_contacts %.2f %.2f %.2f\n", companies, 3 * companies, ours,
                raw, raw > 0 ? ours / raw : 0.0);
    for (const QString& s : {alias.toLower(), rawSchema.toLower()})
        pgOk(PQexec(pg, QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(s).toUtf8().constData()),
             "drop");
    PQfinish(pg);
    return 0;
}
