// orvika-cli: the register's work without windows (paths, exports, imports, PDF).

#include "commands.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    // Printing to PDF needs fonts, so the application object is a GUI one, off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvika"));
    QStringList args = app.arguments();
    args.removeFirst();
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help")) {
        // Asked for, the list goes to standard output; as a complaint, to the error stream.
        QTextStream out(stdout);
        QTextStream& to = args.isEmpty() ? err : out;
        to << "Bruk: orvika-cli KOMMANDO [argumenter]\n";
        // One line per command; a command prints its full usage when called wrongly.
        for (const auto& c : orvika::cli::Commands())
            to << "  " << c.usage.section(QLatin1Char('\n'), 0, 0) << '\n';
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const auto& c : orvika::cli::Commands())
        if (c.name == name)
            return c.run(args);
    err << "Ukjent kommando: " << name << '\n';
    return 2;
}
