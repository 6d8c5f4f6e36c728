// Orvika: start-up order, window creation, event loop, shutdown.

#include "comms/configtransfer.h"
#include "comms/tftpform.h"
#include "comms/tmailform.h"
#include "database/datafiler/tdatafiler.h"
#include "database/login/aliaschoice.h"
#include "database/qttableopsui.h"
#include "environment/environment.h"
#include "foundation/appsetup.h"
#include "foundation/qtui.h"
#include "settings/tbrukerform.h"
#include "startup.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace db = orvika::core::database;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orvika::gui::foundation::SetUpApplication(app, QStringLiteral(ORVIKA_VERSION));

    orvika::gui::foundation::QtUi qtUi;
    f::setUi(&qtUi);
    // The table operations' own windows (error window, delete and empty questions).
    orvika::gui::database::InstallTableWindows(qtUi);
    // The data module asks who the user is through the login window.
    orvika::gui::settings::InstallLoginWindow();
    // Files to and from the FTP server show their window; the login fetches through it.
    orvika::gui::comms::InstallTransferWindow();
    orvika::gui::comms::InstallMailWindow();
    orvika::core::comms::InstallSettingsFileFetcher();
    // Ending at once (a failed connection, "Avbryt program") still saves the settings and
    // writes the exit lines; the windows are not taken down one by one.
    db::SetProgramExit([](int code) {
        ce::FinishEnvironment();
        std::fflush(nullptr);
        std::_Exit(code);
    });

    QStringList args = app.arguments();
    args.removeFirst();
    ce::InitEnvironment(args);

    int rc = 0;
    {
        // Created in order, destroyed in reverse when the loop has ended.
        auto windows = orvika::app::CreateStartupWindows();
        auto* mainWindow =
            windows.empty() ? nullptr : qobject_cast<QWidget*>(windows.front().get());
        if (mainWindow && !ce::env().stopping) {
            mainWindow->show();
            // Closing the main window ends the run; a quit asked for during start-up
            // (login refused, no session) ends it at once.
            QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
            rc = app.exec();
        }
        while (!windows.empty())
            windows.pop_back();
    }
    db::SetAliasDialog({});

    ce::FinishEnvironment();
    f::setUi(nullptr);
    return rc;
}
