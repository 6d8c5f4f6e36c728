#include "commands.h"
#include "printcommand.h"

#include "filedb/export/tableexport.h"
#include "foundation/systemerrors.h"
#include "filedb/tdataark.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"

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
    QTextStream err(stderr);
    int code = 0;
    try {
        QString missing;
        auto db = orvika::core::filedb::OpenCurrentDatabase(&missing);
        if (!db) {
            err << missing << '\n';
            code = 1;
        } else {
            const QString file = orvika::core::filedb::ExportFileName();
            const bool done = all ? orvika::core::filedb::ExportAllTables(*db, orvika::core::filedb::kCurrentAlias, file)
                                  : orvika::core::filedb::ExportRavnholtDatabase(*db, orvika::core::filedb::kCurrentAlias, file);
            if (done)
                QTextStream(stdout) << file << '\n';
            else
                err << QStringLiteral("Eksporten stoppet: en tabell kunne ikke åpnes (se loggfilen)") << '\n';
            code = done ? 0 : 1;
        }
    } catch (const orvika::core::filedb::InOutError& e) {
        err << QStringLiteral("Eksporten stoppet: ") << orvika::core::foundation::SystemErrorText(e.code()) << '\n';
        code = 1;
    } catch (const orvika::core::storage::Error& e) {
        err << e.message() << ' ' << e.detail() << '\n';
        code = 1;
    }
    err.flush();
    ce::FinishEnvironment();
    return code;
}

// Prints the tree of a file so that a user can look into it.
int filedbDump(const QStringList& args) {
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "Bruk: orvika-cli filedb-dump FIL\n";
        return 2;
    }
    const QString file = args.first();
    ce::InitEnvironment({}, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    int code = 0;
    // Opening a file that is not there would create it when AutoCreateDatabase is on.
    if (!QFileInfo(file).isFile()) {
        err << QStringLiteral("Filen finnes ikke: ") << file << '\n';
        code = 1;
    } else {
        QTextStream out(stdout);
        for (const QString& line : orvika::core::filedb::DumpTree(file))
            out << line << '\n';
    }
    err.flush();
    ce::FinishEnvironment();
    return code;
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
    };
    return commands;
}

} // namespace orvika::cli
