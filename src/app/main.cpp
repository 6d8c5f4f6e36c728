// Orvika: start-up order, window creation, event loop, shutdown.

#include "foundation/environment.h"
#include "database/qttableopsui.h"
#include "foundation/qtui.h"
#include "startup.h"

#include <QApplication>

namespace f = orvika::core::foundation;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvika"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvika"));
    QApplication::setApplicationVersion(QStringLiteral(ORVIKA_VERSION));

    orvika::gui::foundation::QtUi qtUi;
    f::setUi(&qtUi);
    // The table operations' own windows (error window, delete and empty questions).
    orvika::gui::database::InstallTableWindows(qtUi);

    QStringList args = app.arguments();
    args.removeFirst();
    f::InitEnvironment(args);

    int rc = 0;
    {
        // Created in order, destroyed in reverse when the loop has ended.
        auto windows = orvika::app::CreateStartupWindows();
        if (!windows.empty() && !f::env().stopping) {
            windows.front()->show();
            // Closing the main window ends the run.
            QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
            rc = app.exec();
        }
        while (!windows.empty())
            windows.pop_back();
    }

    f::FinishEnvironment();
    f::setUi(nullptr);
    return rc;
}
