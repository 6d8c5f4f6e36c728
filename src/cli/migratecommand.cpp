/*
 * Moves the register between the embedded database and a PostgreSQL server, in either direction.
 * The arguments are parsed into options first, and only options without an error reach
 * RunInEnvironment, which is given a callback that does the move. The callback opens both
 * databases, lets the direction decide which is source and which is target, copies, and prints a
 * check line for each table. The settings are switched last, and only on request, so a copy that
 * throws leaves them pointing where they did.
 */
#include "migratecommand.h"
#include "servercommands.h"

#include "database/datafiler/migration.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/serveradmin.h"

#include <QCoreApplication>
#include <QTextStream>

namespace orvika::cli {

namespace ce = orvika::core::environment;
namespace db = orvika::core::database;
namespace st = orvika::core::storage;

const char* const kMigrateUsage =
    "migrate --to|--from \"navn@vert[:port]\" [--user NAVN] [--replace] [--switch]  flytter "
    "databasen til en PostgreSQL-server, eller tilbake";

namespace {

// A filled error means that parsing stopped early and the other fields must not be used. toServer
// has a meaning only together with server, as both are set by the same option.
struct Options {
    QString server;
    bool toServer = true;
    QString user;
    bool replace = false;
    bool switchSettings = false;
    QString error;
};

Options parse(const QStringList& args) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--to" || a == u"--from" || a == u"--user") {
            if (i + 1 >= args.size()) {
                o.error = a + QStringLiteral(" mangler verdi");
                return o;
            }
            const QString v = args[++i];
            if (a == u"--user") {
                o.user = v;
            } else {
                // Both options fill server, so this catches --to together with --from as well as
                // the same one given twice.
                if (!o.server.isEmpty()) {
                    o.error = QStringLiteral("Bare én av --to og --from");
                    return o;
                }
                o.server = v;
                o.toServer = a == u"--to";
            }
        } else if (a == u"--replace") {
            o.replace = true;
        } else if (a == u"--switch") {
            o.switchSettings = true;
        } else {
            o.error = QStringLiteral("Ukjent valg: ") + a;
            return o;
        }
    }
    if (o.server.isEmpty())
        o.error = QStringLiteral("--to eller --from \"navn@vert[:port]\" mangler");
    return o;
}

int run(const Options& o, QTextStream& out, QTextStream& err) {
    // The server login is the user's own role, as the program logs in.
    const QString user =
        st::ServerAdmin::roleName(o.user.isEmpty() ? ce::CurrentUserName() : o.user);
    // Both databases are opened whichever way the move goes. The references below only give them
    // their roles, so these two pointers must live until the copy is done.
    std::unique_ptr<st::Database> server = ConnectServerRole(o.server, user);
    std::unique_ptr<st::Database> local = st::Database::openEmbedded(ce::env().etcFolder);
    st::Database& source = o.toServer ? *local : *server;
    st::Database& target = o.toServer ? *server : *local;
    QString shown;
    const db::MigrationReport report = db::MigrateRegister(
        source, target, db::RegisterAliases(), o.replace,
        [&](const QString& table, qint64 done, qint64 total) {
            // Progress can be reported many times for one table; remembering the last name shown
            // gives one line per table. It goes to stderr, which keeps stdout for the result.
            if (!table.isEmpty() && table != shown) {
                err << QStringLiteral("Kopierer %1 (%2 rader)\n").arg(table).arg(total);
                err.flush();
                shown = table;
            }
            (void)done;
            return true;
        });
    // One tab-separated line per table: name, rows in the target, ok or FEIL, and the first 16 hex
    // digits of the checksum, that is its first 8 bytes.
    for (const st::TableCopyCheck& c : report.tables)
        out << c.table << '\t' << c.targetRows << '\t' << (c.ok() ? "ok" : "FEIL") << '\t'
            << c.targetSum.toHex().left(16) << '\n';
    out << QStringLiteral("Databasen %1 er flyttet %2 %3\n")
               .arg(report.aliases.join(QStringLiteral(", ")),
                    o.toServer ? QStringLiteral("til") : QStringLiteral("fra"), o.server);
    out.flush(); // the move is kept: say so before the settings change
    if (o.switchSettings) {
        // After a move to the server its name is stored; after a move back no server is named,
        // which selects the embedded database.
        db::SwitchConnectionSettings(o.toServer ? o.server : QString());
        out << (o.toServer
                    ? QStringLiteral("Innstillingene peker nå på serveren %1\n").arg(o.server)
                    : QStringLiteral("Innstillingene peker nå på den innebygde databasen\n"));
    }
    return 0;
}

} // namespace

// Returns 2 for wrong usage without starting the environment. The callback refers to the local
// options and error stream, so it must not be kept beyond this call.
int MigrateCommand(const QStringList& args) {
    QTextStream err(stderr);
    const Options o = parse(args);
    if (!o.error.isEmpty()) {
        err << o.error << "\nBruk: orvika-cli " << kMigrateUsage << '\n';
        return 2;
    }
    return RunInEnvironment(err, [&](QTextStream& out) { return run(o, out, err); });
}

} // namespace orvika::cli
