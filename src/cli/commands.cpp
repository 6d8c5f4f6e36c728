#include "commands.h"
#include "printcommand.h"
#include "servercommands.h"

#include "filedb/export/tableexport.h"
#include "environment/environment.h"
#include "foundation/log.h"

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
} // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {QStringLiteral("paths"), QStringLiteral("paths [programvalg]  viser arbeidsmappene"), paths},
        {QStringLiteral("filedb-export"),
         QStringLiteral("filedb-export [--all]  eksporterer firmaene (med --all alle tabeller) til Ravnholt-databasen"),
         filedbExport},
        {QStringLiteral("filedb-dump"), QStringLiteral("filedb-dump FIL  viser treet i en Ravnholt-database"), filedbDump},
        {QStringLiteral("print"), QString::fromUtf8(kPrintUsage), PrintCommand},
        {QStringLiteral("server"), QString::fromUtf8(kServerUsage), ServerCommand},
    };
    return commands;
}

} // namespace orvika::cli
