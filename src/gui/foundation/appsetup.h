#pragma once
// What the application sets up about itself before its first window: its name and version,
// an icon theme when the desktop names none, and Qt's own dialogs (file, colour, font,
// print) in Norwegian. Window captions stay the windows' own: no application name is
// appended to them.

#include <QString>

class QApplication;

namespace orvika::gui::foundation {

void SetUpApplication(QApplication& app, const QString& version);

// Installs the Norwegian texts of Qt's dialogs shipped with the program; false when they
// could not be loaded.
bool InstallQtTranslations(QApplication& app);

// The name of the menu entry and of the program's icon.
inline constexpr const char* kDesktopId = "no.orvika.Orvika";

// The icon theme the program falls back on when the desktop names none.
inline constexpr const char* kFallbackIconTheme = "breeze";

} // namespace orvika::gui::foundation
