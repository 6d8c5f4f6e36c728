#pragma once
// The environment module: command line, settings file location, the working-folder tree,
// the current user, machine facts and small services. Runs first and last. It sits above
// the settings store and the log: it opens the store and tells the log where to write.

#include <QString>
#include <QStringList>

namespace orvika::core::environment {

struct Environment {
    QString programPath;          // full path of the running program
    QStringList arguments;        // command line without the program
    QString settingsFilePath;     // absolute, ".../BRATTOLI.INI"
    QString mainSettingsFilePath; // the main file the per-user switch returns to
    QString etcFolder;            // with trailing "/"
    bool verbose = false;
    bool install = false;
    QString ipOverride;     // at most 15 characters
    QString userOverride;   // at most 63
    QString caption;        // at most 255; nothing reads it
    QString cachedUserName; // at most 63
    bool stopping = false;  // only goes from false to true
    bool initialised = false;
};

Environment& env();

// Start-up and shut-down. `arguments` excludes the program; `programPath` defaults to the
// running executable.
void InitEnvironment(const QStringList& arguments, const QString& programPath = QString());
void FinishEnvironment();
// Forget everything (tests).
void ResetEnvironment();

// The working folders, in creation order.
const QStringList& FolderTree();
QString MakerFolder(); // $APPDATA/Brattoli/
QString brattolipath(const QString& name);
void SetFolderPath(const QString& name, const QString& path);
void CreateFolderTree();
void mkdirsafe(const QString& path);
QString NativeFolderName(const QString& name); // "data\ff2" -> "data/ff2"

QString CurrentUserName();
void SetUserName(const QString& name);
QString LogonUserName();
QString MachineName();
QString DomainName();
QString IpAddress();
QString SpoolFolder();
QString NotesDataFolder();
QString HostsFolder();
QString TempFolder();
QString DesktopFolder();
QString AppDataFolder();
QString WindowsVersionText();

void CreateDesktopShortcut();
bool PowerOff();
QString BrowseFolder(const QString& start);
void OpenUserSettings();
void CloseUserSettings();

// The current user's settings file while the object lives (OpenUserSettings), the main
// settings again after (CloseUserSettings), however the scope ends.
class UserSettingsScope {
public:
    UserSettingsScope() { OpenUserSettings(); }
    ~UserSettingsScope() { CloseUserSettings(); }
    UserSettingsScope(const UserSettingsScope&) = delete;
    UserSettingsScope& operator=(const UserSettingsScope&) = delete;
};
void CleanTemporaryFiles(bool includeSystem);
void DeleteFolderContents(const QString& path);
// Starts the updater and ends the program for it; false (and the program keeps running)
// when the updater cannot be started, or when the program is installed: then the system's
// package manager updates it, and the user is told so.
bool StartProgramUpdate();
QString StandardTextFile();
QString ProgramFileName(); // "orvika" (with its extension, if any)
// "LOGIN: " with the logon user, node, domain and address.
void LogLoginLine();

// Window state in the per-user file; the geometry is passed in and out as plain values so
// that core needs no window type.
struct WindowGeometry {
    int left = 0, top = 0, width = 0, height = 0;
};
void SaveWindowState(const WindowGeometry& g, const QString& name, const QString& extra);
// Applies the rules to `g` (in: the window's designed geometry; out: where it goes) for a
// screen of the given size, and returns "Diverse" cut to maxLength.
QString RestoreWindowState(WindowGeometry& g, const QString& name, int maxLength, int screenWidth,
                           int screenHeight);

} // namespace orvika::core::environment
