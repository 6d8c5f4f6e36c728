// The exports against raw baselines measured in the same run:
//   bench_exchange [companies] [contacts per company] [ldif companies] [mysql companies]
// The vCard 3.0, CSV and XML exports against the sqlite3 shell dumping the same columns
// (-csv); the LDIF of contacts against one raw JOIN writing the same bytes; with
// ORVIKA_TEST_MARIADB_SOCKET set, the MySQL copy against raw prepared inserts of the same
// rows in one transaction. Prints "name ours_ms raw_ms ratio".

#include "database/catalogue/catalogue.h"
#include "environment/environment.h"
#include "exchange/addressbook.h"
#include "exchange/mysqlcopy.h"
#include "exchange/tablexml.h"
#include "storage/database.h"
#include "storage/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <mysql.h>
#include <sqlite3.h>

namespace ex = orvika::core::exchange;
namespace st = orvika::core::storage;
namespace dbs = orvika::core::database;
namespace ce = orvika::core::environment;

namespace {

// Shared by Fill, Tables and MysqlBench, which have to name the same alias to reach the same data.
const QString kAlias = QStringLiteral("Bench");

// A filled test database. The path is kept beside the open database because the raw baselines open
// the same file on their own, through the sqlite3 shell or library.
struct Register {
    std::unique_ptr<st::Database> db;
    QString file; // the SQLite file of the alias
};

// Makes a new database under `name` and fills it with companies and their contacts. `name` goes
// into both the settings folder and the data folder, so the registers of one run stay apart.
Register Fill(const QString& dir, const QString& name, int companies, int contacts) {
    Register r;
    r.db = st::Database::openEmbedded(dir + QStringLiteral("/etc-") + name);
    const QString folder = dir + QLatin1Char('/') + name;
    r.db->addAlias(kAlias, folder);
    r.file = r.db->databaseFile(kAlias);
    r.db->createTable(kAlias, *dbs::CatalogueTable(QStringLiteral("Lever")));
    r.db->createTable(kAlias, *dbs::CatalogueTable(QStringLiteral("Kontakt")));
    st::Table lever(*r.db, *dbs::CatalogueTable(QStringLiteral("Lever")));
    st::Table kontakt(*r.db, *dbs::CatalogueTable(QStringLiteral("Kontakt")));
    lever.setDatabaseName(kAlias);
    kontakt.setDatabaseName(kAlias);
    lever.open();
    kontakt.open();
    st::Batch batch(*r.db, 10000);
    for (int i = 0; i < companies; ++i) {
        lever.append();
        // The number is padded to seven digits, so company 42 becomes "Firma 0000042 AS" and
        // sorting by name gives the same order as sorting by number.
        lever.field(QStringLiteral("Navn"))
            .setAsString(QStringLiteral("Firma %1 AS").arg(i, 7, 10, QLatin1Char('0')));
        // Numbers run from 12001 without gaps. The contacts below repeat the number, and both the
        // joins and the master link depend on it.
        lever.field(QStringLiteral("Nr")).setAsInteger(12001 + i);
        lever.field(QStringLiteral("Kontakt")).setAsString(QStringLiteral("Kari Nordmann"));
        lever.field(QStringLiteral("Gateadresse")).setAsString(QStringLiteral("Storgata 1"));
        lever.field(QStringLiteral("Postnr")).setAsString(QStringLiteral("5003"));
        lever.field(QStringLiteral("Poststed")).setAsString(QStringLiteral("Bergen"));
        lever.field(QStringLiteral("Telefon")).setAsString(QStringLiteral("55 00 00 00"));
        lever.field(QStringLiteral("E_Mail")).setAsString(QStringLiteral("post%1@firma.no").arg(i));
        lever.field(QStringLiteral("Kunde")).setAsBoolean(true);
        lever.post();
        for (int k = 0; k < contacts; ++k) {
            kontakt.append();
            kontakt.field(QStringLiteral("Nr")).setAsInteger(12001 + i);
            kontakt.field(QStringLiteral("Kontakt"))
                .setAsString(QStringLiteral("Per Olsen %1").arg(k));
            kontakt.field(QStringLiteral("Telefon"))
                .setAsString(QStringLiteral("55 11 22 3%1").arg(k));
            kontakt.field(QStringLiteral("E-mail"))
                .setAsString(QStringLiteral("per%1@firma.no").arg(k));
            kontakt.post();
        }
    }
    // Committed before returning: the baselines read through connections of their own, which see
    // committed rows only.
    batch.commit();
    return r;
}

// The two tables as the exports want them: open, read-only, and with the contacts linked to the
// company on "Nr", so that `kontakt` follows the current row of `lever`. The database passed in
// must outlive this object.
struct Tables {
    std::unique_ptr<st::Table> lever, kontakt;
    explicit Tables(st::Database& db) {
        lever = std::make_unique<st::Table>(db, *dbs::CatalogueTable(QStringLiteral("Lever")));
        kontakt = std::make_unique<st::Table>(db, *dbs::CatalogueTable(QStringLiteral("Kontakt")));
        for (st::Table* t : {lever.get(), kontakt.get()}) {
            t->setDatabaseName(kAlias);
            t->setReadOnly(true);
            t->open();
        }
        // Linked once both tables are open.
        kontakt->setMaster(lever.get(), QStringLiteral("Nr"), QStringLiteral("Nr"));
    }
    // The link is taken away first, while both tables still exist.
    ~Tables() { kontakt->setMaster(nullptr, QString(), QString()); }
};

// Counts from nanoseconds, so short runs keep their fractions: 1,234,567 ns is 1.234567 ms.
double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The sqlite3 shell writing `sql` as CSV into a file.
double ShellMs(const QString& dbFile, const QString& sql, const QString& out) {
    // Started before the process, so the shell's start-up and its opening of the file are part of
    // the raw figure.
    QElapsedTimer t;
    t.start();
    QProcess p;
    // The output goes straight to the file without passing through this program, which would add
    // work to the baseline.
    p.setStandardOutputFile(out);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), dbFile, sql});
    // -1 means no time limit, since a dump of a large register may pass the default of 30 seconds.
    p.waitForFinished(-1);
    return Ms(t);
}

// Times one address export from the first row to the finished call. The same Tables object serves
// several exports in turn.
double OursMs(ex::AddressFormat f, Tables& t, const QString& file) {
    QElapsedTimer timer;
    timer.start();
    ex::RunAddressExport(f, *t.lever, *t.kontakt, file);
    return Ms(timer);
}

void Line(const char* name, double ours, double raw) {
    std::printf("%s %.1f %.1f %.2f\n", name, ours, raw, ours / raw);
}

// The same LDIF entries from one JOIN through libsqlite3, in the same code page.
double RawLdifMs(const QString& dbFile, const QString& out) {
    // The clock covers opening the database, loading the extension, the query, building the text
    // and writing the file.
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // SQLite keeps extension loading switched off by default, so it has to be allowed on this
    // connection before the load.
    sqlite3_enable_load_extension(db, 1);
    char* error = nullptr;
    if (sqlite3_load_extension(db, ORVIKA_NORSK_EXTENSION, nullptr, &error) != SQLITE_OK) {
        std::printf("norsk extension: %s\n", error ? error : "?");
        // The message was allocated by SQLite and must be freed by it; null is accepted.
        sqlite3_free(error);
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT k.\"Kontakt\", k.\"E-mail\", k.\"Telefon\", l.\"Poststed\", l.\"Postnr\", "
        "l.\"Navn\" "
        "FROM \"Kontakt\" k JOIN \"Lever\" l ON l.\"Nr\" = k.\"Nr\" ORDER BY l.\"Navn\", k.\"Nr\"",
        -1, &st, nullptr);
    // A query that cannot be prepared leaves the statement null, and the reason is printed here.
    // The loop below then ends at once.
    if (!st)
        std::printf("raw ldif query: %s\n", sqlite3_errmsg(db));
    QByteArray bytes;
    // Copies the text out, since SQLite's pointer holds only until the next step. A NULL column
    // becomes an empty array.
    auto col = [st](int i) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray name = col(0), mail = col(1);
        // The last space parts the given name from the surname: "Per Olsen 2" gives "Per Olsen"
        // and "2".
        const int space = name.lastIndexOf(' ');
        // Lines end in CR LF, and the extra pair at the end leaves the blank line that separates
        // LDIF entries. All entries are gathered in memory and written in one go.
        bytes += "dn: cn=" + name + ",mail=" + mail +
                 "\r\nobjectclass: top\r\nobjectclass: person\r\n"
                 "objectclass: inetOrgPerson\r\ngivenName: " +
                 name.left(space) + "\r\nsn: " + name.mid(space + 1) + "\r\ncn: " + name +
                 "\r\nmail: " + mail + "\r\ntelephoneNumber: " + col(2) + "\r\nl: " + col(3) +
                 "\r\npostalCode: " + col(4) + "\r\no: " + col(5) + "\r\n\r\n";
    }
    // The statement goes before the connection: sqlite3_close refuses while a statement is still
    // open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    QFile f(out);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    return Ms(t);
}

// Copies one register into two MySQL databases, `bench_ours` by the program's own copy and
// `bench_raw` by hand-written inserts, and prints both times. The connection `raw` also creates
// and drops the two databases.
void MysqlBench(const QString& socket, st::Database& db) {
    MYSQL* raw = mysql_init(nullptr);
    // Has to be set before connecting, as the character set is agreed on during the connect.
    mysql_options(raw, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(raw, "localhost", "root", "", nullptr, 0, socket.toUtf8().constData(),
                            0)) {
        std::printf("mysql: %s\n", mysql_error(raw));
        return;
    }
    // Clears what a stopped run may have left, so that both sides start from empty tables.
    mysql_query(raw, "DROP DATABASE IF EXISTS bench_ours");
    mysql_query(raw, "DROP DATABASE IF EXISTS bench_raw");
    mysql_query(raw, "CREATE DATABASE bench_ours");
    mysql_query(raw, "CREATE DATABASE bench_raw");
    ex::MysqlTarget target;
    target.socket = socket;
    target.user = QStringLiteral("root");
    // Both databases get their tables from the same createTables, so the inserts meet the same
    // columns and keys. The connection is made anew in each turn because the target database
    // differs.
    for (const char* name : {"bench_ours", "bench_raw"}) {
        ex::MysqlConnection c;
        target.database = QString::fromLatin1(name);
        c.connect(target, QString());
        c.createTables();
    }
    Tables t(db);
    target.database = QStringLiteral("bench_ours");
    ex::MysqlConnection conn;
    // Connected before the clock starts, as `raw` also is, so neither figure includes the connect.
    conn.connect(target, QString());
    QElapsedTimer timer;
    timer.start();
    const ex::MysqlCopyOutcome out = ex::CopyToMysql(conn, *t.lever, *t.kontakt);
    const double ours = Ms(timer);
    if (!out.ok)
        std::printf("mysql copy failed: %s\n", out.error.toUtf8().constData());

    // The same rows read by one JOIN and written by prepared inserts in one transaction.
    timer.restart();
    mysql_select_db(raw, "bench_raw");
    // With autocommit off, the inserts below form one transaction that lasts until mysql_commit.
    // Otherwise each insert would be committed by itself and the baseline would be much slower.
    mysql_autocommit(raw, 0);
    MYSQL_STMT* company = mysql_stmt_init(raw);
    // The six placeholders are bound by position, so this column list, the SELECT below and the
    // binding loop have to keep the same order.
    const char* c1 = "INSERT INTO company (updated, companyname, email, streetaddress, postalcode, "
                     "city, phone, customer)"
                     " VALUES (NOW(), ?, ?, ?, ?, ?, ?, 1)";
    mysql_stmt_prepare(company, c1, std::strlen(c1));
    MYSQL_STMT* contact = mysql_stmt_init(raw);
    // The first placeholder is the company's key in MySQL, not its "Nr" in the register.
    const char* c2 =
        "INSERT INTO contact (updated, activ, companyid, realname, email, internalphone) "
        "VALUES (NOW(), 1, ?, ?, ?, ?)";
    mysql_stmt_prepare(contact, c2, std::strlen(c2));
    sqlite3* lite = nullptr;
    sqlite3_open_v2(db.databaseFile(kAlias).toUtf8().constData(), &lite, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_stmt* rows = nullptr;
    // The LEFT JOIN keeps companies without contacts, as one row with NULL in the contact columns.
    // The order by "Nr" puts the rows of a company next to each other, which the test against
    // `lastNr` needs.
    sqlite3_prepare_v2(lite,
                       "SELECT l.\"Nr\", l.\"Navn\", l.\"E_Mail\", l.\"Gateadresse\", "
                       "l.\"Postnr\", l.\"Poststed\", "
                       "l.\"Telefon\", k.\"Kontakt\", k.\"E-mail\", k.\"Telefon\" FROM \"Lever\" l "
                       "LEFT JOIN \"Kontakt\" "
                       "k ON k.\"Nr\" = l.\"Nr\" ORDER BY l.\"Nr\"",
                       -1, &rows, nullptr);
    // Numbers in the register start at 12001, so -1 makes the first row count as a new company.
    long long lastNr = -1, companyId = 0;
    QByteArray v[10];
    unsigned long len[10];
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int i = 0; i < 10; ++i) {
            // The bytes are copied because the bindings point into them, while SQLite's own
            // pointer does not outlast the row.
            v[i] = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(rows, i)));
            // Lengths sit in an array of their own because a binding stores the address of the
            // length, which must still be valid when the statement is executed.
            len[i] = static_cast<unsigned long>(v[i].size());
        }
        const long long nr = sqlite3_column_int64(rows, 0);
        // Cleared for each row, since the client library expects members that are not filled in to
        // be zero.
        MYSQL_BIND b[6] = {};
        // A company with two contacts comes as two rows: the first inserts the company and a
        // contact, the second just a contact.
        if (nr != lastNr) {
            for (int i = 0; i < 6; ++i) {
                b[i].buffer_type = MYSQL_TYPE_STRING;
                // Column 0 is "Nr" and is not copied, hence the + 1: placeholders 0 to 5 take
                // columns 1 to 6, from the name to the telephone.
                b[i].buffer = v[i + 1].data();
                b[i].length = &len[i + 1];
            }
            mysql_stmt_bind_param(company, b);
            mysql_stmt_execute(company);
            // The key MySQL gave the new company, read right after the insert. It stays in
            // `companyId` for the contact rows that follow.
            companyId = static_cast<long long>(mysql_stmt_insert_id(company));
            lastNr = nr;
        }
        // NULL in the contact's name here stands for a company that the join found no contact for.
        if (sqlite3_column_type(rows, 7) != SQLITE_NULL) {
            MYSQL_BIND k[4] = {};
            k[0].buffer_type = MYSQL_TYPE_LONGLONG;
            // Bound by address, and `long long` has the 64 bits that MYSQL_TYPE_LONGLONG reads.
            k[0].buffer = &companyId;
            for (int i = 1; i < 4; ++i) {
                k[i].buffer_type = MYSQL_TYPE_STRING;
                // Placeholders 1 to 3 take columns 7 to 9: the contact's name, e-mail and
                // telephone.
                k[i].buffer = v[i + 6].data();
                k[i].length = &len[i + 6];
            }
            mysql_stmt_bind_param(contact, k);
            mysql_stmt_execute(contact);
        }
    }
    // Committed before the time is read, so that making the rows permanent counts in the baseline.
    mysql_commit(raw);
    sqlite3_finalize(rows);
    sqlite3_close(lite);
    mysql_stmt_close(company);
    mysql_stmt_close(contact);
    const double rawMs = Ms(timer);
    // The number in the name is what the copy reports, not what was asked for on the command line.
    std::printf("mysql_copy_%d_companies %.1f %.1f %.2f\n", out.companies, ours, rawMs,
                ours / rawMs);
    mysql_query(raw, "DROP DATABASE bench_ours");
    mysql_query(raw, "DROP DATABASE bench_raw");
    mysql_close(raw);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int companies = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int contacts = argc > 2 ? std::atoi(argv[2]) : 3;
    const int ldifCompanies = argc > 3 ? std::atoi(argv[3]) : 20000;
    const int mysqlCompanies = argc > 4 ? std::atoi(argv[4]) : 10000;
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toLocal8Bit());
    ce::InitEnvironment({}, dir.filePath(QStringLiteral("bin/orvika")));

    {
        // Each register has a block of its own, so it is closed before the next one is filled. `t`
        // is declared after it and therefore goes before the database it reads.
        Register big = Fill(dir.path(), QStringLiteral("big"), companies, contacts);
        Tables t(*big.db);
        // One file name serves all three exports; the shell writes beside it with ".raw" added.
        const QString out = dir.filePath(QStringLiteral("out"));
        const double vcard = OursMs(ex::AddressFormat::VCard30, t, out);
        const double vcardRaw =
            ShellMs(big.file,
                    QStringLiteral("SELECT l.Navn, l.Gateadresse, l.Postnr, l.Poststed, l.Telefon, "
                                   "l.E_Mail, k.Kontakt, k.Telefon, k.\"E-mail\" FROM Lever l LEFT "
                                   "JOIN Kontakt k ON k.Nr = l.Nr"),
                    out + QStringLiteral(".raw"));
        Line("vcard30_export", vcard, vcardRaw);
        const double csv = OursMs(ex::AddressFormat::Csv, t, out);
        const double csvRaw =
            ShellMs(big.file,
                    QStringLiteral("SELECT Kontakt, E_Mail, Privattelefon, Gateadresse, Postnr, "
                                   "Poststed, Http, Telefon, Telefax, Navn FROM Lever"),
                    out + QStringLiteral(".raw"));
        Line("csv_export", csv, csvRaw);
        QElapsedTimer x;
        x.start();
        ex::TableToXmlFile(*t.lever, out);
        const double xml = Ms(x);
        const double xmlRaw =
            ShellMs(big.file, QStringLiteral("SELECT * FROM Lever"), out + QStringLiteral(".raw"));
        Line("xml_export", xml, xmlRaw);
    }
    {
        // Three contacts for a company here and two in the MySQL part are fixed; the second
        // argument affects the first register alone.
        Register small = Fill(dir.path(), QStringLiteral("ldif"), ldifCompanies, 3);
        Tables t(*small.db);
        const QString out = dir.filePath(QStringLiteral("ldif-out.ldif"));
        const double ours = OursMs(ex::AddressFormat::LdifContacts, t, out);
        const double raw = RawLdifMs(small.file, out + QStringLiteral(".raw"));
        Line("ldif_contacts_export", ours, raw);
    }
    // Without a socket the MySQL part says that it was skipped, and the run still ends with 0.
    const QString socket = qEnvironmentVariable("ORVIKA_TEST_MARIADB_SOCKET");
    if (!socket.isEmpty()) {
        Register m = Fill(dir.path(), QStringLiteral("mysql"), mysqlCompanies, 2);
        MysqlBench(socket, *m.db);
    } else {
        std::printf("mysql_copy skipped: ORVIKA_TEST_MARIADB_SOCKET not set\n");
    }
    // Reached after the blocks above have closed their tables and databases.
    ce::FinishEnvironment();
    return 0;
}
