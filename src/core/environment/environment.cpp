/*
 * Start-up fills one global Environment from the command line, opens the settings store on
 * BRATTOLI.INI, creates the working folders when needed and gives the log its file.
 * InitEnvironment has to run first, because folder lookups, the user name and window state depend
 * on that state and on the open store; FinishEnvironment saves and closes the store. Folder
 * locations are kept in the FOLDERS section through brattolipath and SetFolderPath. There is a
 * single store, so OpenUserSettings and CloseUserSettings swap the file under it, and whatever
 * reads settings in between sees the user's file.
 */
#include "environment.h"
#include "installation.h"

#include "foundation/atomicfile.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvika::core::environment {

using namespace orvika::core::foundation;
using namespace orvika::core::settings;

namespace {
// The object behind env(). A reset assigns new contents to it, so a reference obtained earlier
// stays valid and sees the defaults.
Environment g_env;

// An empty path comes back as "/". That is why brattolipath has to test for an empty setting
// before it calls this, and why the cleaning code looks at the length afterwards.
QString withSlash(QString p) {
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString programFolder() {
    return withSlash(QFileInfo(g_env.programPath).absolutePath());
}

} // namespace

Environment& env() {
    return g_env;
}

// State lives in three places, and all of them have to be cleared together: the environment, the
// store with its current section, and the log.
void ResetEnvironment() {
    g_env = Environment{};
    Store().close();
    Store().resetSection();
    ResetLog();
}

// A parent has to stand before its children, because CreateFolderTree makes each entry with
// mkdirsafe, which creates one level only: "export\html" must exist before "export\html\varer".
// The backslash names are also the keys in the settings file, so they are turned into native paths
// only for the disk.
const QStringList& FolderTree() {
    static const QStringList tree = {
        QStringLiteral("archive"),
        QStringLiteral("backup"),
        QStringLiteral("data"),
        QStringLiteral("data\\ravnholt"),
        QStringLiteral("data\\pcalc"),
        QStringLiteral("data\\ff2"),
        QStringLiteral("data\\docs"),
        QStringLiteral("data\\tfm"),
        QStringLiteral("etc"),
        QStringLiteral("export"),
        QStringLiteral("export\\xml"),
        QStringLiteral("export\\pdf"),
        QStringLiteral("export\\csv"),
        QStringLiteral("export\\html"),
        QStringLiteral("export\\html\\varer"),
        QStringLiteral("import"),
        QStringLiteral("images"),
        QStringLiteral("spool"),
        QStringLiteral("tmp"),
        QStringLiteral("xml"),
        QStringLiteral("log"),
        QStringLiteral("maler"),
        QStringLiteral("maler\\docs"),
        QStringLiteral("maler\\ff2"),
    };
    return tree;
}

QString NativeFolderName(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

QString AppDataFolder() {
    return withSlash(platform::appDataFolder());
}
QString MakerFolder() {
    return AppDataFolder() + QStringLiteral("Brattoli/");
}

QString ProgramFileName() {
    return QFileInfo(g_env.programPath).fileName();
}

// Names its section outright, so it works whatever section is selected for ReadString and
// WriteString. The name "tmp" is stored under the key "tmp_folder", always with a closing slash.
void SetFolderPath(const QString& name, const QString& path) {
    Store().file().setValue(QStringLiteral("FOLDERS"), name + QStringLiteral("_folder"),
                            withSlash(path));
}

// A path in the settings wins; without one, the folder is the name under the maker folder, so
// "data\ff2" becomes "data/ff2/" there. The result is written back and flushed on each call, which
// means that even a plain lookup changes the store. An empty name gives the maker folder itself
// and touches neither the disk nor the store.
QString brattolipath(const QString& name) {
    const QString base = MakerFolder();
    if (name.isEmpty())
        return base;
    const SettingsSection section(QStringLiteral("FOLDERS"));
    QString path = ReadString(name + QStringLiteral("_folder"));
    if (path.isEmpty())
        path = base + NativeFolderName(name) + QLatin1Char('/');
    // Only a path containing the maker folder is created. A folder the user has placed elsewhere
    // is returned even if it does not exist, so callers can't take its existence for granted.
    // "bin" is left out because it belongs to the program and not to the working folders.
    if (!QFileInfo::exists(path) && name != QLatin1String("bin") && path.contains(base)) {
        WriteLog(QStringLiteral("kv_reg.brattolipath(") + name +
                 QStringLiteral("): Lager mappen ") + path);
        QDir().mkpath(path);
    }
    path = withSlash(path);
    SetFolderPath(name, path);
    FlushSettings();
    return path;
}

// Creates one level and reports nothing to the caller. A folder that already exists also takes the
// error branch, with EEXIST as the number in the log line, and the caller simply goes on.
void mkdirsafe(const QString& path) {
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    if (::mkdir(native.constData(), 0755) == 0)
        WriteLog(QStringLiteral("Oppretter mappen ") + path);
    else
        WriteLog(QStringLiteral("FEIL: [mkdirsafe:%1] kan ikke opprette mappen ").arg(errno) +
                 path);
}

void CreateFolderTree() {
    // Has to come before the lookup of "bin", which would otherwise use an older setting or the
    // default under the maker folder. The lookup then flushes the new value.
    SetFolderPath(QStringLiteral("bin"), programFolder());
    brattolipath(QStringLiteral("bin"));
    // An installed program's documents are its package's; from a build folder, "../doc".
    const ShippedFolders shipped = LocateShippedFolders(g_env.programPath);
    // From a build folder, a program in "/work/build/" gets "/work/doc/": cleanPath resolves the
    // ".." and leaves no closing slash, so one is added.
    SetFolderPath(QStringLiteral("doc"),
                  shipped.installed ? shipped.doc
                                    : QDir::cleanPath(programFolder() + QStringLiteral("../doc")) +
                                          QLatin1Char('/'));
    const QString maker = MakerFolder();
    // mkpath makes all missing parents, which mkdirsafe in the loop can't do.
    QDir().mkpath(maker);
    for (const QString& name : FolderTree()) {
        const QString path = maker + NativeFolderName(name);
        mkdirsafe(path);
        SetFolderPath(name, path);
    }
}

QString LogonUserName() {
    return platform::logonUserName();
}
QString MachineName() {
    return platform::machineName();
}
QString DomainName() {
    return platform::domainName();
}

QString IpAddress() {
    if (!g_env.ipOverride.isEmpty())
        return g_env.ipOverride;
    if (DomainName().isEmpty())
        return QString();
    const QString ip = platform::firstIpv4Address();
    return ip.isEmpty() ? QStringLiteral("0.0.0.0") : ip;
}

QString SpoolFolder() {
    return platform::spoolFolder();
}
QString NotesDataFolder() {
    return platform::notesDataFolder();
}
QString HostsFolder() {
    return platform::hostsFolder();
}
QString TempFolder() {
    return platform::tempFolder();
}
QString DesktopFolder() {
    return withSlash(platform::desktopFolder());
}
QString WindowsVersionText() {
    return platform::osVersionText();
}

// The first name found is cached: the "--user" value, then the logon name cut to 63 characters,
// then "BRUKER", so the result is never empty. The cache keeps the case as given and only the
// result is in capitals: "--user test" gives "TEST", and the per-user file becomes "TEST.INI".
QString CurrentUserName() {
    if (g_env.cachedUserName.isEmpty()) {
        g_env.cachedUserName = g_env.userOverride;
        if (g_env.cachedUserName.isEmpty())
            g_env.cachedUserName = LogonUserName().left(63);
        if (g_env.cachedUserName.isEmpty())
            g_env.cachedUserName = QStringLiteral("BRUKER");
    }
    return g_env.cachedUserName.toUpper();
}

// Replaces the cached name as well as the setting, so the next OpenUserSettings opens the file of
// the new name.
void SetUserName(const QString& name) {
    WriteString(QStringLiteral("Brukernavn"), name);
    g_env.cachedUserName = name.left(63);
}

void CreateDesktopShortcut() {
    // A launcher on the desktop in place of the Windows ".URL" shortcut.
    const QString file = DesktopFolder() + ProgramFileName() + QStringLiteral(".desktop");
    QDir().mkpath(DesktopFolder());
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an existing shortcut as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        WriteLog(QStringLiteral("FEIL: kan ikke lage snarveien ") + file);
        return;
    }
    // Backslashes are doubled before the quotes are escaped; in the other order the backslash put
    // before each quote would be doubled too. The text a\b"c becomes a\\b\"c.
    QString quoted = g_env.programPath;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // Both values go in through one arg call, so a "%2" inside the path is not mistaken for the
    // second marker.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvika\n"
                                        "Exec=\"%1\"\nIcon=%2\nTerminal=false\n")
                             .arg(quoted, g_env.programPath);
    f.write(text.toUtf8());
    if (!f.commit())
        WriteLog(QStringLiteral("FEIL: kan ikke lage snarveien ") + file);
    else
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
}

bool PowerOff() {
    return platform::powerOff();
}

// A cancelled window gives the start folder back, so the caller can't tell it from choosing the
// same folder again.
QString BrowseFolder(const QString& start) {
    const QString chosen = ui().chooseFolder(QStringLiteral("Velg mappe"), start);
    return chosen.isEmpty() ? start : chosen;
}

// The flush comes first so that pending changes reach the file they were made for before the store
// moves to another one.
void OpenUserSettings() {
    Store().flush();
    Store().close();
    Store().open(g_env.etcFolder + CurrentUserName() + QStringLiteral(".INI"));
}

// Goes back to the main file, not to the file that was open before. UserSettingsScope objects must
// therefore not be nested: when the inner one ends, the rest of the outer scope would work on the
// main settings.
void CloseUserSettings() {
    Store().flush();
    Store().close();
    Store().open(g_env.settingsFilePath);
}

namespace {
struct DeleteRules {
    bool ownFilesOnly = false; // system folders: only the real user's own entries
};

// Empties a folder but leaves the folder itself to the caller. The path must end with "/", since
// entry names are appended directly. The device is that of the starting folder and is handed down
// unchanged, so the whole descent stays on one file system. A folder that can't be opened is
// passed over without a log line.
void deleteTree(const QString& folder, dev_t device, const DeleteRules& rules) {
    if (g_env.verbose)
        WriteLog(QStringLiteral("Sletter mappen ") + folder);
    const QByteArray nativeFolder = QFile::encodeName(folder);
    DIR* dir = ::opendir(nativeFolder.constData());
    if (!dir)
        return;
    const uid_t me = ::getuid();
    while (dirent* e = ::readdir(dir)) {
        // Following these two would lead the recursion back into the same folder and up into its
        // parent.
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        const QString name = QFile::decodeName(e->d_name);
        // Joined from the raw bytes of the entry, so lstat and unlink get the name exactly as the
        // disk has it; the decoded name serves the log and the recursion.
        const QByteArray native = nativeFolder + e->d_name;
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0)
            continue;
        if (st.st_dev != device)
            continue; // another file system mounted here: leave it alone
        // A folder owned by someone else is skipped whole, so the user's own files inside it stay
        // as well.
        if (rules.ownFilesOnly && st.st_uid != me)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const QString sub = folder + name + QLatin1Char('/');
            deleteTree(sub, device, rules);
            // Fails when something inside was kept, for example another user's file or a mounted
            // file system. The folder then stays, and the loop goes on with the next entry.
            if (::rmdir(QFile::encodeName(sub).constData()) != 0)
                WriteLog(QStringLiteral("FEIL: kan ikke slette mappen ") + sub);
            continue;
        }
        // Files and symbolic links alike: the link itself goes, never what it points to.
        if (g_env.verbose)
            WriteLog(QStringLiteral("Sletter ") + folder + name);
        if (::unlink(native.constData()) != 0)
            WriteLog(QStringLiteral("FEIL: kan ikke slette filen ") + folder + name);
    }
    ::closedir(dir);
}

void deleteFolderContents(const QString& path, const DeleteRules& rules) {
    const QString folder = withSlash(path);
    // The count includes the closing slash, as a guard for the root and very short paths: "/" (1),
    // "/tmp/" (5) and "/home/" (6) are refused, while "/tmp/a/" (7) goes through.
    if (folder.size() <= 6)
        return;
    // The closing slash is cut off for the lstat call, because with it the system would follow a
    // link. The device found here is the one deleteTree keeps to.
    struct stat st {};
    // lstat: a link named as the folder is not followed.
    if (::lstat(QFile::encodeName(folder.left(folder.size() - 1)).constData(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return;
    ui().setBusy(true);
    deleteTree(folder, st.st_dev, rules);
    ui().setBusy(false);
}
} // namespace

// Works with the default rules, so ownership is not looked at and other users' entries go too
// wherever the system permits it.
void DeleteFolderContents(const QString& path) {
    deleteFolderContents(path, {});
}

void CleanTemporaryFiles(bool includeSystem) {
    WriteLog(QStringLiteral("Sletter midlertidige filer opprettet av Brattoli programmer"));
    const QString t = brattolipath(QStringLiteral("tmp"));
    // The path comes from the settings and can point anywhere, so it is emptied only if it
    // contains "tmp" in capitals or small letters. A setting of "/work/files/" is left alone.
    if (t.size() > 3 && t.toUpper().contains(QLatin1String("TMP")))
        DeleteFolderContents(t);
    if (!includeSystem)
        return;
    if (::getuid() == 0) {
        // As root every file there would count as "own": clean nothing of the system's.
        WriteLog(QStringLiteral("ADVARSEL: Sletter ikke systemets midlertidige filer når "
                                "programmet kjører som root."));
        return;
    }
    // The system's folders are shared with other users and programs, so from here on only entries
    // of the user running the program are removed.
    const DeleteRules own{true};
    const QString temp = withSlash(TempFolder());
    const QString up = temp.toUpper();
    if (temp.size() > 3 &&
        (up.contains(QLatin1String("TEMP")) || up.contains(QLatin1String("TMP")))) {
        WriteLog(QStringLiteral("Sletter midlertidige filer i Windows"));
        deleteFolderContents(temp, own);
    }
    const QString spool = SpoolFolder();
    if (spool.toUpper().contains(QLatin1String("SPOOL"))) {
        WriteLog(QStringLiteral("Sletter skriverkøer"));
        deleteFolderContents(spool, own);
    }
}

bool StartProgramUpdate() {
    if (LocateShippedFolders(g_env.programPath).installed) {
        // The system's package manager owns the installed files: nothing is started in the
        // system's folders, and the program goes on running.
        WriteLog(QStringLiteral("Programmet oppdateres av pakkebehandleren"));
        ui().messageBox(QStringLiteral("Oppdater fra internett"),
                        QStringLiteral("Orvika er installert som en pakke og oppdateres av "
                                       "systemets pakkebehandler, for eksempel med "
                                       "«sudo apt update && sudo apt upgrade»."));
        return false;
    }
    QString b = brattolipath(QStringLiteral("bin"));
    const QString updater = QStringLiteral("oppdater");
    // If the updater is not in the recorded folder, the program's own folder is used and recorded
    // instead. It is not checked for the updater; a missing one shows up as a failed start below.
    if (!QFileInfo::exists(b + updater)) {
        b = programFolder();
        SetFolderPath(QStringLiteral("bin"), b);
    }
    WriteLog(QStringLiteral("Starter oppdatering av programmet..."));
    ui().setBusy(true);
    const bool started = ui().startProgram(b + updater, {g_env.programPath}, b);
    ui().setBusy(false);
    if (!started) {
        // Without the updater there is nothing to make way for: the program keeps running.
        WriteLog(QStringLiteral("FEIL: kan ikke starte ") + b + updater);
        ui().messageBox(QStringLiteral("FEIL"), QStringLiteral("Kan ikke starte oppdateringen (") +
                                                    b + updater +
                                                    QStringLiteral("). Programmet fortsetter."));
        return false;
    }
    WriteLog(QStringLiteral("Avslutter ") + g_env.programPath +
             QStringLiteral(" for å oppdatere i fra internett."));
    // Asked for only once the updater is known to have started, so no failure above can end the
    // program.
    ui().requestQuit();
    return true;
}

// Without a domain name nothing follows the dot, and the address is empty too unless "-ip" gave
// one.
void LogLoginLine() {
    WriteLog(QStringLiteral("LOGIN: ") + LogonUserName() + QStringLiteral("  node: ") +
             MachineName() + QLatin1Char('.') + DomainName() + QStringLiteral(" IP:") +
             IpAddress());
}

QString StandardTextFile() {
    return g_env.etcFolder + ChangeExtension(ProgramFileName(), QStringLiteral("TXT"));
}

void SaveWindowState(const WindowGeometry& g, const QString& name, const QString& extra) {
    // Has to be declared before the section: objects are destroyed in reverse order, so the
    // section ends while the user's file is still open, and the main settings come back last.
    const UserSettingsScope user;
    const SettingsSection section(QStringLiteral("VINDU-") + name);
    WriteInteger(QStringLiteral("Left"), g.left);
    WriteInteger(QStringLiteral("Top"), g.top);
    WriteInteger(QStringLiteral("Height"), g.height);
    WriteInteger(QStringLiteral("Width"), g.width);
    WriteString(QStringLiteral("Diverse"), extra);
}

// The position is settled before the stored size is read, so a window past the edge is pulled back
// by its designed size. With a screen 1920 wide, a stored left of 2500 and a designed width of
// 800, it goes to 1120. A position equal to the screen size or below zero is used as stored.
QString RestoreWindowState(WindowGeometry& g, const QString& name, int maxLength, int screenWidth,
                           int screenHeight) {
    const UserSettingsScope user;
    const SettingsSection section(QStringLiteral("VINDU-") + name);
    g.left = ReadInteger(QStringLiteral("Left"));
    if (g.left > screenWidth)
        g.left = screenWidth - g.width;
    g.top = ReadInteger(QStringLiteral("Top"));
    if (g.top > screenHeight)
        g.top = screenHeight - g.height;
    const int h = ReadInteger(QStringLiteral("Height"));
    const int w = ReadInteger(QStringLiteral("Width"));
    // A stored height or width of zero or less is ignored and the designed one stays.
    if (h > 0)
        g.height = h;
    if (w > 0)
        g.width = w;
    return ReadString(QStringLiteral("Diverse")).left(maxLength);
}

// The order of the steps matters. The settings file must be located before the store can open, the
// store must be open before folders can be looked up, and the log folder is such a lookup, so the
// log gets its file late.
void InitEnvironment(const QStringList& arguments, const QString& programPath) {
    g_env.programPath = programPath;
    if (g_env.programPath.isEmpty())
        g_env.programPath = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                         : QStringLiteral("/usr/bin/orvika");
    g_env.arguments = arguments;
    InitYearTexts();

    // Every position is examined; an option's value is not skipped, so it is looked at as
    // an option of its own at the next position.
    bool logToFile = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Empty after the last argument, so a closing "--user" leaves the override empty and the
        // logon name is used. With "--user -install" the override becomes "-install" and the
        // installation is switched on as well.
        const QString next = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (a == QLatin1String("--debug")) {
            logToFile = g_env.verbose = true;
        } else if (a == QLatin1String("-install")) {
            logToFile = g_env.verbose = true;
            g_env.install = true;
        } else if (a == QLatin1String("-ip")) {
            g_env.ipOverride = next.left(15);
        } else if (a == QLatin1String("--caption")) {
            g_env.caption = next.left(255);
        } else if (a == QLatin1String("--user")) {
            g_env.userOverride = next.left(63);
        }
    }
    // Until the log folder is known, lines are held back.
    SetLogTarget(logToFile, QString());

    // A BRATTOLI.INI in the current folder wins over the profile's etc folder.
    const QString maker = MakerFolder();
    QString etc;
    if (QFileInfo::exists(QDir::currentPath() + QStringLiteral("/BRATTOLI.INI")))
        etc = withSlash(QDir::currentPath());
    else
        etc = maker + QStringLiteral("etc/");
    if (!QFileInfo(etc).isDir()) {
        etc = maker + QStringLiteral("etc/");
        QDir().mkpath(etc);
    }
    // Made absolute so that a later change of the current folder can't move the file when
    // CloseUserSettings opens it again.
    g_env.settingsFilePath = QFileInfo(etc + QStringLiteral("BRATTOLI.INI")).absoluteFilePath();
    g_env.mainSettingsFilePath = g_env.settingsFilePath;
    g_env.etcFolder = withSlash(QFileInfo(g_env.settingsFilePath).absolutePath());

    // What a save killed half-way left beside the file, unless a running copy is saving.
    for (const QString& stale : RemoveStaleTemporaries(g_env.settingsFilePath))
        WriteLog(QStringLiteral("Sletter ") + stale);

    // Open the store (a missing file is an empty one) and record where it lives.
    const bool newSettingsFile = !QFileInfo::exists(g_env.settingsFilePath);
    Store().resetSection();
    Store().open(g_env.settingsFilePath);
    SetFolderPath(QStringLiteral("etc"), g_env.etcFolder);
    // Relies on the check made before anything was stored; a test made after the first save would
    // find the file and miss a new installation.
    if (newSettingsFile) {
        // A new installation gets the four company categories the settings dialog's
        // "Standard" buttons give, so the main window's pages have their captions at once.
        const char* const standard[] = {"Kunde", "Leverandør", "Utstyrsleverandør", "Bransje"};
        // The keys count from 1: "FirmaDef1" gets "Kunde" and "FirmaDef4" gets "Bransje".
        // ChooseCompanyKind shows the first two.
        for (int i = 0; i < 4; ++i)
            WriteString(QStringLiteral("FirmaDef%1").arg(i + 1), QString::fromUtf8(standard[i]));
    }

    // A fresh profile (or "-install") gets the whole working-folder tree.
    if (!QFileInfo(maker + QStringLiteral("data")).isDir() || g_env.install)
        CreateFolderTree();

    // From here the setting decides whether lines are written, whatever the command line
    // said; lines held back so far (the folder tree of "-install") are written now.
    logToFile = ReadBool(QStringLiteral("LogToFile"));
    SetLogTarget(logToFile, brattolipath(QStringLiteral("log")) +
                                ChangeExtension(ProgramFileName(), QStringLiteral("log")));

    // The housekeeping switches of the settings file.
    if (ReadBool(QStringLiteral("ClearLogFileOnStartup")))
        ClearLog();
    // Comes after ClearLog, so the lines about the cleaning are not wiped with the old log.
    if (ReadBool(QStringLiteral("DeleteTemporaryFiles")))
        CleanTemporaryFiles(ReadBool(QStringLiteral("DeleteSystemTemporaryFiles")));
    // The setting counts only when lines go to the file, while verbosity from the command line
    // stays on regardless. The cleaning above has already run, so its line for each file depends
    // on the command line alone.
    if (!g_env.verbose)
        g_env.verbose = ReadBool(QStringLiteral("VerboseLogging")) && logToFile;

    if (logToFile) {
        WriteLog(QStringLiteral("START: ") + g_env.programPath);
        WriteLog(QStringLiteral("INIFIL: ") + g_env.settingsFilePath);
        WriteLog(QStringLiteral("BRUKER: ") + CurrentUserName());
        if (g_env.verbose)
            LogLoginLine();
    }
    g_env.initialised = true;
}

// The path and the read-only state are fetched first because the closing messages need them after
// the store is closed. A failed flush is logged and the store is closed all the same; an exception
// is caught so that shut-down still reaches its end.
void FinishEnvironment() {
    const QString path = Store().path();
    const bool readOnly = Store().isReadOnlyFile();
    try {
        // A file that could not be read is never written (the store said so when it opened).
        if (!readOnly && !Store().isUnreadable() && !Store().flush())
            WriteLog(QStringLiteral("INI-CRASH i KV_REG"));
        Store().close();
    } catch (...) {
        WriteLog(QStringLiteral("INI-CRASH i KV_REG"));
    }
    if (g_env.verbose) {
        if (readOnly)
            WriteLog(QStringLiteral("ADVARSEL: ") + path +
                     QStringLiteral(" er skrivebeskyttet og vil ikke bli lagret."));
        else
            WriteLog(QStringLiteral("Oppdaterer ") + path);
        WriteLog(QStringLiteral("AVSLUTTER PROGRAM. %1 feilmeldinger og %2 advarsler")
                     .arg(LogErrorCount())
                     .arg(LogWarningCount()));
    }
    g_env.initialised = false;
}

} // namespace orvika::core::environment
