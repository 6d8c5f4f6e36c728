#pragma once
// Who the user is and how the program reaches the database: the rules behind the login
// window, apart from the window itself. The connection keys live partly in the main
// settings file and partly in the per-user file.

#include "clientconfig.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvika::core::database {

// What the login window shows and the user may change.
struct LoginFields {
    QString userName;
    QString password;
    bool remember = false; // "Husk innlogging"
    QString server;
    QString protocol;
    QString alias;
    bool iniAlias = false;        // "Oppsett etter database"
    bool useConfigServer = false; // "Bruk oppsett på server"
    QString configServer;
};

// The user name the window starts with: the logon name, or "Brukernavn" when the login
// is remembered, or the last "-bruker:" argument.
QString InitialUserName(const QStringList& arguments);

// Fills the options from the open settings file.
void LoadLogin(LoginFields& fields);
// The same from the current user's own file (absent keys show empty).
void LoadUserLogin(LoginFields& fields);
// Leaving the user name field: that user becomes current and their options are shown.
void UserNameChanged(LoginFields& fields);
// Writes the keys into both files and the client configuration; switches the main file
// when settings are kept per database.
void SaveLogin(const LoginFields& fields, const ClientConfig& client);
// The main settings file for an alias when settings are kept per database; empty when the
// alias cannot name a file there.
QString PerDatabaseSettingsPath(const QString& alias);

// Closing the login window (any button): SaveLogin, or, with "Bruk oppsett på server",
// the settings files from the configuration server and the options loaded again.
void CloseLogin(LoginFields& fields, const ClientConfig& client);

// What the protocol and server fields leave visible, and the server text they leave.
struct ProtocolView {
    bool ipButton = false;
    bool pingButton = false; // and the light
    QString server;
};
ProtocolView ProtocolChange(const QString& protocol, const QString& server);

// The address part of the server text ("ff_server@host" -> "host"); nullopt without "@".
std::optional<QString> ServerAddress(const QString& server);

// The password of this run's connection (at most 63 characters).
QString LoginPassword();
void SetLoginPassword(const QString& password);

// The login window itself belongs to the windows layer, which installs it at start-up.
// LoginWindow() is false (a refusal) while none is installed.
using LoginWindowRunner = std::function<bool()>;
void SetLoginWindow(LoginWindowRunner runner);
bool LoginWindow();

} // namespace orvika::core::database
