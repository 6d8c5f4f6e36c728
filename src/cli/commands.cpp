#include "commands.h"

#include "foundation/environment.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QTextStream>

namespace orvika::cli {

namespace f = orvika::core::foundation;

namespace {
int paths(const QStringList& args) {
    // The command-line tool shares the program's identity: same log file, same folders.
    f::InitEnvironment(args, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    QTextStream out(stdout);
    auto line = [&out](const QString& name, const QString& path) {
        out << name << '\t' << path << '\n';
    };
    for (const QString& name : f::FolderTree())
        line(name, f::brattolipath(name));
    // "etc" is part of the tree already.
    for (const char* name : {"bin", "doc"})
        line(QString::fromLatin1(name), f::brattolipath(QString::fromLatin1(name)));
    line(QStringLiteral("settings"), f::env().settingsFilePath);
    line(QStringLiteral("log"), f::env().logFilePath);
    out.flush();
    f::FinishEnvironment();
    return 0;
}
} // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {QStringLiteral("paths"), QStringLiteral("paths [programvalg]  viser arbeidsmappene"), paths},
    };
    return commands;
}

} // namespace orvika::cli
