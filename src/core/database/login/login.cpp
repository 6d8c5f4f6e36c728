/*
 * Loads, changes and stores the login options, and keeps the connection password for this run in
 * memory. Options are read from whichever settings file is current, so the same functions serve
 * the main file and, inside a UserSettingsScope, the user's own. CloseLogin ends the window's
 * work: it either saves the fields or fetches the files from the server and loads the fields
 * again. The order of user name, file switch and writes decides which file receives a key.
 */
#include "login.h"

#include "configserver.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "settings/keycatalogue.h"
#include "settings/settings.h"

namespace orvika::core::database {

using namespace orvika::core::settings;
using environment::env;
using foundation::WriteLog;

namespace {

constexpr int kPasswordMax = 63;
constexpr int kArgumentMax = 127;

QString g_password;
LoginWindowRunner g_loginWindow;

// The four keys that go into both the user's file and the main file.
void writeConnectionKeys(const LoginFields& f) {
    WriteString(QStringLiteral("Net_Alias"), f.alias);
    WriteString(QStringLiteral("Net_Protokoll"), f.protocol);
    WriteString(QStringLiteral("Net_Servernavn"), f.server);
    WriteString(QStringLiteral("INI_ALIAS"),
                f.iniAlias ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

QString InitialUserName(const QStringList& arguments) {
    QString name = environment::LogonUserName();
    if (ReadBool(QStringLiteral("Login_Remember")))
        name = ReadString(QStringLiteral("Brukernavn"));
    // Arguments outrank the remembered name, which outranks the logon name. "-bruker:ola" gives
    // "ola"; an empty "-bruker:" leaves the name found so far, and the last non-empty one wins.
    for (const QString& argument : arguments) {
        const QString a = argument.left(kArgumentMax);
        if (!a.contains(QLatin1String("-bruker:")))
            continue;
        const QString given = a.mid(a.indexOf(QLatin1Char(':')) + 1);
        if (!given.isEmpty())
            name = given;
    }
    return name;
}

void LoadLogin(LoginFields& f) {
    f.protocol = ReadString(QStringLiteral("Net_Protokoll"));
    f.server = ReadString(QStringLiteral("Net_Servernavn"));
    f.alias = DefaultAlias();
    f.password = ReadSecret(QStringLiteral("Net_Passord"));
    f.iniAlias = IniAliasOn(ReadString(QStringLiteral("INI_ALIAS")));
    f.useConfigServer = ReadBool(QStringLiteral("UseConfigServer"));
    f.configServer = ReadString(QStringLiteral("ConfigServer"));
}

void LoadUserLogin(LoginFields& f) {
    // While this object lives, reads go to the user's file; the main file is back when it is
    // destroyed.
    const environment::UserSettingsScope user;
    LoadLogin(f);
}

void UserNameChanged(LoginFields& f) {
    // The user has to be switched first, because LoadUserLogin reads the file of the current user.
    environment::SetUserName(f.userName);
    f.alias = DefaultAlias();
    LoadUserLogin(f);
}

QString PerDatabaseSettingsPath(const QString& alias) {
    // The alias is typed text: it may only name a file in the etc folder.
    if (alias.isEmpty() || alias.contains(QLatin1Char('/')) || alias.contains(QLatin1Char('\\')) ||
        alias.contains(QChar(0)) || alias == QLatin1String(".") || alias == QLatin1String(".."))
        return QString();
    return env().etcFolder + alias + QStringLiteral(".ini");
}

void SaveLogin(const LoginFields& f, const ClientConfig& client) {
    if (f.iniAlias) {
        // Written and flushed before the switch below, so the file in use until now also records
        // that settings are kept per database.
        WriteString(QStringLiteral("INI_ALIAS"), QStringLiteral("1"));
        FlushSettings();
        const QString path = PerDatabaseSettingsPath(f.alias);
        if (path.isEmpty()) {
            WriteLog(QStringLiteral("ADVARSEL: Ugyldig databasenavn for oppsett etter database: ") +
                     f.alias);
        } else {
            // The old store is closed before the paths change. All main-file writes further down
            // then go to the file of the chosen database.
            Store().close();
            // From here on this is the main file, also for the per-user switch.
            env().settingsFilePath = path;
            env().mainSettingsFilePath = path;
            Store().open(path);
        }
    } else {
        WriteString(QStringLiteral("INI_ALIAS"), QStringLiteral("0"));
    }

    // Set before the scope below, which opens the file of the current user.
    environment::SetUserName(f.userName);
    WriteBool(QStringLiteral("Login_Remember"), f.remember);
    SetLoginPassword(f.password);

    {
        // The braces end the user scope before the second writeConnectionKeys, which would
        // otherwise write to the user's file again. The password is stored inside the scope only.
        const environment::UserSettingsScope user;
        writeConnectionKeys(f);
        WriteSecret(QStringLiteral("Net_Passord"), f.password);
    }
    writeConnectionKeys(f);

    if (!client.write(f.server, f.protocol))
        ShowError(0, QStringLiteral("Kan ikke skrive til registeret"),
                  QStringLiteral("Mangler rettigheter for bruker, kontakt Administrator"));
    FlushSettings();
}

ProtocolView ProtocolChange(const QString& protocol, const QString& server) {
    ProtocolView v;
    v.server = server;
    if (protocol == QLatin1String("Single User")) {
        const int at = server.indexOf(QLatin1Char('@'));
        if (at >= 0)
            v.server = server.left(at);
    }
    if (protocol == QLatin1String("TCP/IP")) {
        // Exactly one button shows with TCP/IP: ping when there is a server text to test, IP when
        // it is still empty.
        v.pingButton = !v.server.isEmpty();
        v.ipButton = v.server.isEmpty();
    }
    return v;
}

std::optional<QString> ServerAddress(const QString& server) {
    const int at = server.indexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    // Text ending in "@" gives an empty string, not nullopt.
    return server.mid(at + 1);
}

QString LoginPassword() {
    return g_password;
}
void SetLoginPassword(const QString& password) {
    g_password = password.left(kPasswordMax);
}

void SetLoginWindow(LoginWindowRunner runner) {
    g_loginWindow = std::move(runner);
}

bool LoginWindow() {
    return g_loginWindow ? g_loginWindow() : false;
}

void CloseLogin(LoginFields& f, const ClientConfig& client) {
    if (!f.useConfigServer) {
        SaveLogin(f, client);
        return;
    }
    // The connection still needs the password typed here.
    SetLoginPassword(f.password);
    FetchSettingsFromConfigServer(f);
    // Overwrites the password field with the stored one, which is why the typed one was set aside
    // above. User name and "remember" are not loaded and keep their values.
    LoadLogin(f);
}

} // namespace orvika::core::database
