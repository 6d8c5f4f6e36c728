#include "commands.h"
#include "printcommand.h"

#include "filedb/export/tableexport.h"
#include "environment/environment.h"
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
} // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {QStringLiteral("paths"), QStringLiteral("paths [programvalg]  viser arbeidsmappene"), paths},
        {QStringLiteral("filedb-export"),
         QStringLiteral("filedb-export [--all]  eksporterer firmaene (med --all alle tabeller) til Ravnholt-databasen"),
         filedbExport},
        {QStringLiteral("filedb-dump"), QStringLiteral("filedb-dump FIL  viser treet i en Ravnholt-database"), filedbDump},
        {QStringLiteral("db"),
         QStringLiteral("db check | db backup FIL  kontrollerer databasefilene, eller kopierer databasen mens programmet kjører"),
         dbCommand},
        {QStringLiteral("print"), QString::fromUtf8(kPrintUsage), PrintCommand},
    };
    return commands;
}

} // namespace orvika::cli
