#include "appsetup.h"

#include "environment/installation.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

namespace orvika::gui::foundation {

bool InstallQtTranslations(QApplication& app) {
    // Debian ships no Bokmål texts for Qt's own dialogs: the program brings its own.
    static QTranslator translator;
    if (translator.isEmpty()) {
        const QString file =
            core::environment::ShippedFile(QStringLiteral("translations/qtbase_nb.qm"));
        if (file.isEmpty() || !translator.load(file))
            return false;
    }
    app.removeTranslator(&translator);
    return app.installTranslator(&translator);
}

void SetUpApplication(QApplication& app, const QString& version) {
    QApplication::setApplicationName(QStringLiteral("Orvika"));
    QApplication::setApplicationVersion(version);
    // A display name would be appended to every caption (" — Orvika"), and a narrow
    // dialog's own caption would then be cut off by the window manager.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QString::fromLatin1(kFallbackIconTheme));
    // Ties the windows to the menu entry and its icon (Wayland asks for it by this name).
    QApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopId)));
    InstallQtTranslations(app);
}

} // namespace orvika::gui::foundation
