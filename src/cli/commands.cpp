#include "commands.h"
#include "exportcommand.h"
#include "hourscommand.h"
#include "importcommand.h"
#include "migratecommand.h"
#include "printcommand.h"
#include "servercommands.h"
#include "synccommand.h"

#include "comms/configtransfer.h"

#include "environment/environment.h"
#include "environment/installation.h"
#include "filedb/export/tableexport.h"
#include "foundation/log.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/filemaintenance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace orvika::cli {

namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;

namespace {
int paths(const QStringList& args) {
    // The command-line tool shares the program's identity: same log file, same folders.
    ce::InitEnvironment(args, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    QTextStream out(stdout);
    auto line = [&out](const QString& name, const QString& path) {
        out << name << '\t' << path << '\n';
    };
    for (const QString& name : ce::FolderTree())
        line(name, ce::brattolipath(name));
    // "etc" is part of the tree already.
    for (const char* name : {"bin", "doc"})
        line(QString::fromLatin1(name), ce::brattolipath(QString::fromLatin1(name)));
    line(QStringLiteral("settings"), ce::env().settingsFilePath);
    line(QStringLiteral("log"), f::LogFilePath());
    // What the program brought with it: for `sqlite3 -cmd '.load …'` and the like.
    const ce::ShippedFolders shipped = ce::Shipped();
    line(QStringLiteral("programdata"), shipped.data);
    line(QStringLiteral("norsk-utvidelse"), shipped.libraries + QStringLiteral("norsk"));
    out.flush();
    ce::FinishEnvironment();
    return 0;
}
// The "Orvika" export of the menu, or with --all "Alle tabeller", from the current
// database into the usual file.
int filedbExport(const QStringList& args) {
    const bool all = args.contains(QStringLiteral("--all"));
    QStringList rest = args;
    rest.removeAll(QStringLiteral("--all"));
    ce::InitEnvironment(rest, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    const orvika::core::filedb::ExportOutcome outcome = orvika::core::filedb::RunExport(all);
    if (outcome.done)
        QTextStream(stdout) << outcome.file << '\n';
    else
        QTextStream(stderr) << QStringLiteral("Eksporten stoppet: ") << outcome.message << '\n';
    ce::FinishEnvironment();
    return outcome.done ? 0 : 1;
}

// Prints the tree of a file so that a user can look into it; the file is only read.
int filedbDump(const QStringList& args) {
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "Bruk: orvika-cli filedb-dump FIL\n";
        return 2;
    }
    ce::InitEnvironment({}, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    const orvika::core::filedb::DumpResult dump = orvika::core::filedb::DumpTree(args.first());
    QTextStream out(stdout);
    for (const QString& line : dump.lines)
        out << line << '\n';
    out.flush();
    if (!dump.error.isEmpty())
        err << dump.error << '\n';
    err.flush();
    ce::FinishEnvironment();
    return dump.error.isEmpty() ? 0 : 1;
}

// "db check" runs the integrity check on every embedded database file of the alias list;
// "db backup FIL" copies the current database while the program may be running.
int dbCommand(const QStringList& args) {
    QTextStream err(stderr);
    const bool check = args.size() == 1 && args.first() == QLatin1String("check");
    const bool backup = args.size() == 2 && args.first() == QLatin1String("backup");
    if (!check && !backup) {
        err << "Bruk: orvika-cli db check | db backup FIL\n";
        return 2;
    }
    ce::InitEnvironment({}, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    int rc = 0;
    QTextStream out(stdout);
    if (orvika::core::settings::ReadString(QStringLiteral("Net_Protokoll")) ==
        QLatin1String("TCP/IP")) {
        // The server keeps its own files; its tools check and copy them.
        err << "Databasen ligger på serveren "
            << orvika::core::settings::ReadString(QStringLiteral("Net_Servernavn"))
            << ". Ta sikkerhetskopi der med pg_dump, for eksempel: pg_dump -Fc -f FIL DATABASE\n";
        ce::FinishEnvironment();
        return 1;
    }
    try {
        QString missing;
        auto db = orvika::core::filedb::OpenCurrentDatabase(&missing);
        if (!db) {
            err << missing << '\n';
            rc = 1;
        } else if (check) {
            for (const QString& alias : db->aliasNames()) {
                const QString file = db->databaseFile(alias);
                if (!QFileInfo::exists(file))
                    continue;
                const QStringList problems = orvika::core::storage::checkDatabaseFile(file);
                out << alias << '\t' << file << '\t' << (problems.isEmpty() ? "ok" : "FEIL")
                    << '\n';
                for (const QString& p : problems)
                    out << "  " << p << '\n';
                if (!problems.isEmpty())
                    rc = 1;
            }
        } else {
            orvika::core::storage::backupDatabaseFile(
                db->databaseFile(orvika::core::filedb::kCurrentAlias), args.at(1));
            out << QFileInfo(args.at(1)).absoluteFilePath() << '\n';
        }
    } catch (const orvika::core::storage::Error& e) {
        err << e.message() << ' ' << e.detail() << '\n';
        rc = 1;
    }
    out.flush();
    err.flush();
    ce::FinishEnvironment();
    return rc;
}

// "Send til server" and "Hent fra server" of the settings dialog without a window: an
// administrator sets up one machine and sends, every other machine fetches. The server,
// user id and password are the configuration-server settings; the password may instead
// come on standard input (never on the command line, where other users could read it).
int settingsTransfer(const QStringList& args) {
    QTextStream err(stderr);
    const QString usage = QStringLiteral(
        "Bruk: orvika-cli settings send|fetch [--server NAVN] [--id BRUKERID] [--password-stdin]\n"
        "       [--user-file|--no-user-file] [--hosts]\n");
    if (args.isEmpty() ||
        (args.first() != QLatin1String("send") && args.first() != QLatin1String("fetch"))) {
        err << usage;
        return 2;
    }
    const bool send = args.first() == QLatin1String("send");
    QStringList rest = args.mid(1);
    std::optional<QString> server, id;
    std::optional<bool> userFile;
    bool hosts = false, passwordStdin = false;
    QStringList envArgs;
    for (int i = 0; i < rest.size(); ++i) {
        const QString& a = rest[i];
        if ((a == QLatin1String("--server") || a == QLatin1String("--id")) && i + 1 < rest.size())
            (a == QLatin1String("--server") ? server : id) = rest[++i];
        else if (a == QLatin1String("--user-file"))
            userFile = true;
        else if (a == QLatin1String("--no-user-file"))
            userFile = false;
        else if (a == QLatin1String("--hosts"))
            hosts = true;
        else if (a == QLatin1String("--password-stdin"))
            passwordStdin = true;
        else if (a.startsWith(QLatin1String("--")) && a != QLatin1String("--debug")) {
            err << usage;
            return 2;
        } else
            envArgs << a;
    }
    ce::InitEnvironment(envArgs,
                        QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    namespace cs = orvika::core::settings;
    namespace cc = orvika::core::comms;
    cc::ConfigTransferOptions options;
    options.server.server = server.value_or(cs::ReadString(QStringLiteral("ConfigServer")));
    options.server.user = id.value_or(cs::ReadString(QStringLiteral("ConfigID")));
    if (passwordStdin) {
        QTextStream in(stdin);
        options.server.password = in.readLine();
    } else {
        options.server.password = cs::ReadSecret(QStringLiteral("ConfigPassord"));
    }
    options.userFile = userFile.value_or(cs::ReadBool(QStringLiteral("ConfigBruker")));
    options.hostsFiles = hosts;
    int code = 0;
    if (options.server.server.trimmed().isEmpty()) {
        err << QStringLiteral(
                   "Ingen server for konfigurasjon er satt opp (ConfigServer eller --server).")
            << '\n';
        code = 1;
    } else {
        const cc::ConfigTransferReport report =
            send ? cc::SendSettingsToServer(options) : cc::FetchSettingsFromServer(options);
        QTextStream out(stdout);
        for (const auto& file : report.files)
            if (file.result.ok())
                out << (send ? QStringLiteral("Sendt: ") : QStringLiteral("Hentet: ")) << file.path
                    << '\n';
        for (const QString& line : report.failureLines())
            err << QStringLiteral("FEIL: ") << line << '\n';
        if (!send)
            for (const auto& m : cc::MissingSecrets())
                err << QStringLiteral("ADVARSEL: ") << m.label
                    << QStringLiteral(" finnes ikke på denne maskinen; skriv det inn i Oppsett.")
                    << '\n';
        code = report.ok() ? 0 : 1;
    }
    err.flush();
    ce::FinishEnvironment();
    return code;
}
} // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {QStringLiteral("paths"), QStringLiteral("paths [programvalg]  viser arbeidsmappene"),
         paths},
        {QStringLiteral("filedb-export"),
         QStringLiteral("filedb-export [--all]  eksporterer firmaene (med --all alle tabeller) til "
                        "Ravnholt-databasen"),
         filedbExport},
        {QStringLiteral("export"),
         QStringLiteral("export FORMAT [--filter UTTRYKK] [-o FIL] [--table NAVN]  eksporterer "
                        "firmaene (adressebøker, xml, sql)"),
         ExportCommand},
        {QStringLiteral("import"), QString::fromUtf8(kImportUsage), ImportCommand},
        {QStringLiteral("filedb-dump"),
         QStringLiteral("filedb-dump FIL  viser treet i en Ravnholt-database"), filedbDump},
        {QStringLiteral("db"),
         QStringLiteral("db check | db backup FIL  kontrollerer databasefilene, eller kopierer "
                        "databasen mens programmet kjører"),
         dbCommand},
        {QStringLiteral("print"), QString::fromUtf8(kPrintUsage), PrintCommand},
        {QStringLiteral("hours"), QString::fromUtf8(kHoursUsage), HoursCommand},
        {QStringLiteral("timeliste"), QString::fromUtf8(kTimeListUsage), TimeListCommand},
        {QStringLiteral("settings"),
         QStringLiteral("settings send|fetch [--server NAVN] [--id BRUKERID] [--password-stdin] "
                        "[--user-file|--no-user-file] [--hosts]  sender oppsettet til eller henter "
                        "det fra serveren for konfigurasjon"),
         settingsTransfer},
        {QStringLiteral("server"), QString::fromUtf8(kServerUsage), ServerCommand},
        {QStringLiteral("migrate"), QString::fromUtf8(kMigrateUsage), MigrateCommand},
        {QStringLiteral("sync"), QString::fromUtf8(kSyncUsage), SyncCommand},
    };
    return commands;
}

} // namespace orvika::cli
