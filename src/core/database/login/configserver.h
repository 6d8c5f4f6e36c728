#pragma once
// "Bruk oppsett på server": the settings files come from the configuration server when the
// login window closes. The transfer itself is the file-transfer module's; it plugs in here.

#include <QString>

namespace orvika::core::database {

struct LoginFields;

struct ConfigServerLogin {
    QString server;
    QString userName;
    QString password;
};

// Fetches one file from the configuration server. Installed by the file-transfer module.
class SettingsFileFetcher {
public:
    virtual ~SettingsFileFetcher();
    // Called while the settings store is still open, before the files are fetched: the
    // transfer reads what it needs from the settings (port, folder, TLS) here.
    virtual void beginFetch(const ConfigServerLogin& login) {}
    // Copies the server's file `remoteName` to `localPath`; false when it could not.
    virtual bool fetchFile(const ConfigServerLogin& login, const QString& remoteName,
                           const QString& localPath) = 0;
};

// Not owned; nullptr removes it.
void SetSettingsFileFetcher(SettingsFileFetcher* fetcher);
SettingsFileFetcher* CurrentSettingsFileFetcher();

// Closes the main store, fetches the main file, the user's file and the two name-resolution
// files, and opens the main store again. False when no transfer is installed (nothing is
// touched then) or a file could not be fetched.
bool FetchSettingsFromConfigServer(const LoginFields& fields);

} // namespace orvika::core::database
