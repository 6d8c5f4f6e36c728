// The register's exports without windows: the same core runs as the menu items, so a file
// written here has the same bytes as one written from the main window.

#include "exportcommand.h"

#include "database/catalogue/catalogue.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "exchange/addressbook.h"
#include "exchange/sqlgen.h"
#include "exchange/tablexml.h"
#include "filedb/export/tableexport.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <memory>

namespace orvika::cli {

namespace ex = orvika::core::exchange;
namespace st = orvika::core::storage;
namespace dbs = orvika::core::database;

namespace {

// The address formats come from the AddressFormats table, so one added there shows up here by
// itself. The names xml and sql are appended by hand because run handles them in branches of their
// own.
QString usage() {
    QString formats;
    for (const auto& i : ex::AddressFormats())
        formats += i.cliName + QLatin1Char(' ');
    return QStringLiteral(
               "Bruk: orvika-cli export FORMAT [--filter UTTRYKK] [-o FIL] [--table NAVN]\n"
               "FORMAT: ") +
           formats + QStringLiteral("xml sql\n");
}

// Gives null both for a name the catalogue does not know and for a table that will not open, so
// the caller must test the result. Alias and read-only mode are set before OpenTable. The table is
// built on db, and run declares db first so that its tables are destroyed before it.
std::unique_ptr<st::Table> openTable(st::Database& db, const QString& name) {
    const st::TableDef* def = dbs::CatalogueTable(name);
    if (!def)
        return nullptr;
    auto t = std::make_unique<st::Table>(db, *def);
    t->setDatabaseName(orvika::core::filedb::kCurrentAlias);
    t->setReadOnly(true); // an export only reads
    if (!dbs::OpenTable(*t))
        return nullptr;
    return t;
}

// Returns 0 when the export was written, 1 when the database, table, filter or writing failed, and
// 2 for a wrong format or no file name. An unknown format is found only after the database is open
// and the filter is set, since sql and xml are tried first.
int run(const QString& format, const QString& filter, const QString& output,
        const QString& tableName) {
    QTextStream err(stderr);
    QString missing;
    auto db = orvika::core::filedb::OpenCurrentDatabase(&missing);
    if (!db) {
        err << missing << '\n';
        return 1;
    }
    const bool sql = format == QLatin1String("sql");
    // Only sql honours --table; xml and the address formats start from Lever whatever name was
    // given.
    auto main = openTable(*db, sql ? tableName : QStringLiteral("Lever"));
    if (!main) {
        err << QStringLiteral("Tabellen kan ikke åpnes: ")
            << (sql ? tableName : QStringLiteral("Lever")) << '\n';
        return 1;
    }
    // The filter is set before the branches part, so the same filtered table is handed to each of
    // them. An empty filter is never passed on.
    if (!filter.isEmpty() && !dbs::SetFilter(*main, filter)) {
        err << QStringLiteral("Filteret kan ikke brukes: ") << filter << '\n';
        return 1;
    }
    // Turns the writer's bool into an exit code, 0 for true and 1 for false. Without -o the bytes
    // go to stdout; with it an existing file is truncated before the writer runs.
    auto writeOut = [&](const std::function<bool(QIODevice&)>& write) {
        if (output.isEmpty()) {
            QFile out;
            out.open(stdout, QIODevice::WriteOnly);
            return write(out) ? 0 : 1;
        }
        QFile out(output);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            err << QStringLiteral("Kan ikke lage ") << output << '\n';
            return 1;
        }
        const bool ok = write(out);
        out.close();
        return ok ? 0 : 1;
    };
    if (sql) {
        return writeOut([&](QIODevice& out) {
            bool failed = false;
            const auto sink = ex::SqlDeviceSink(out, &failed);
            ex::SqlCreateStatements(sink, main->definition(), main->tableName());
            // The result of the create call is not looked at, so a write failure there can reach
            // the exit code only through the flag given to the sink. The flag is read last, after
            // the inserts have run.
            return ex::SqlInsertStatements(sink, *main, main->tableName()) && !failed;
        });
    }
    if (format == QLatin1String("xml")) {
        if (output.isEmpty())
            return writeOut([&](QIODevice& out) { return ex::TableToXmlDevice(*main, out); });
        // With a file name the XML core opens the path itself, so writeOut serves only the stdout
        // case.
        return ex::TableToXmlFile(*main, output) ? 0 : 1;
    }
    const auto which = ex::FormatByCliName(format);
    if (!which) {
        err << usage();
        return 2;
    }
    auto contacts = openTable(*db, QStringLiteral("Kontakt"));
    if (!contacts)
        return 1;
    const auto& link = contacts->definition().master;
    // Ties Kontakt to Lever through the fields named in Kontakt's own definition, so the contacts
    // follow the current company while the export walks through the companies.
    contacts->setMaster(main.get(), link.masterField, link.detailField);
    // The address formats need a file and never fall back to stdout. Without -o the format's
    // default name is used, and if that is empty too the command ends with code 2.
    const QString file = output.isEmpty() ? ex::DefaultExportFile(*which) : output;
    int code = 0;
    if (file.isEmpty()) {
        err << QStringLiteral("Ingen fil: bruk -o FIL\n");
        code = 2;
    } else {
        const ex::ExportOutcome out = ex::RunAddressExport(*which, *main, *contacts, file);
        if (out.ok) {
            QTextStream(stdout) << file << '\n';
            // Companies left out do not make the export fail: the code stays 0 and the notice goes
            // to stderr, so stdout holds just the file name.
            if (out.leftOut > 0)
                err << QStringLiteral("%1 firmaer med telefaks ble ikke tatt med (plass til %2)\n")
                           .arg(out.leftOut)
                           .arg(ex::kTelesFaxMaxEntries);
        } else {
            err << (out.error.isEmpty() ? QStringLiteral("Eksporten stoppet (se loggfilen)")
                                        : out.error)
                << '\n';
            code = 1;
        }
    }
    // contacts points at main, so the link is taken away while both tables still exist.
    contacts->setMaster(nullptr, QString(), QString());
    return code;
}

} // namespace

// Sorts the arguments, then runs the export between InitEnvironment and FinishEnvironment. Wrong
// usage returns 2 before the environment is started, so there is nothing to finish on those paths.
int ExportCommand(const QStringList& args) {
    QTextStream err(stderr);
    QStringList rest;
    QString format, filter, output, table = QStringLiteral("Lever");
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves i on to the value, so the loop does not see that argument again. It returns false
        // when the option stands last.
        auto value = [&](QString& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        QString* into = a == QLatin1String("--filter")  ? &filter
                        : a == QLatin1String("-o")      ? &output
                        : a == QLatin1String("--table") ? &table
                                                        : nullptr;
        if (into) {
            if (!value(*into)) {
                err << usage();
                return 2;
            }
        } else if (format.isEmpty() && !a.startsWith(QLatin1Char('-'))) {
            // The first word without a leading dash is the format. In "xml --debug", xml becomes
            // the format and --debug goes on to InitEnvironment through rest.
            format = a;
        } else {
            rest << a; // the program's own options
        }
    }
    if (format.isEmpty()) {
        err << usage();
        return 2;
    }
    orvika::core::environment::InitEnvironment(rest, QCoreApplication::applicationDirPath() +
                                                         QStringLiteral("/orvika"));
    int code = 1;
    try {
        code = run(format, filter, output, table);
    } catch (const st::Error& e) {
        err << e.message() << ' ' << e.detail() << '\n';
        code = 1;
    }
    err.flush();
    orvika::core::environment::FinishEnvironment();
    return code;
}

} // namespace orvika::cli
