#pragma once
// The settings files on the configuration server: "Send til server" and "Hent fra server"
// of the settings dialog and orvika-cli, and the fetch at login.

#include "ftptransfer.h"

#include <QString>
#include <QStringList>

namespace orvika::core::comms {

struct ConfigTransferOptions {
    ServerOverride server;   // "Servernavn:", "BrukerID:", "Passord:"
    bool userFile = false;   // "Ta med brukeroppsett i send/hent"
    bool hostsFiles = false; // "Ta med hosts/lmhosts"
};

struct ConfigFileResult {
    QString path;
    TransferResult result;
};

struct ConfigTransferReport {
    std::vector<ConfigFileResult> files;
    bool ok() const;
    // One line per file that failed: its name and why.
    QStringList failureLines() const;
};

// Flushes the store first so that the files on disk hold every saved setting.
ConfigTransferReport SendSettingsToServer(const ConfigTransferOptions& options);
// Flushes and closes the store, fetches the files and opens the store again on the main
// file. The name-resolution files are kept in the etc folder, never over the system's own.
ConfigTransferReport FetchSettingsFromServer(const ConfigTransferOptions& options);

// Protected values whose secret is not on this machine (a settings file fetched from
// another one): section and key of each. They need to be entered again.
struct MissingSecret {
    QString section;
    QString key;
    QString label; // for the user
};
std::vector<MissingSecret> MissingSecrets();

// Installs the FTP transfer as the login's settings-file fetcher (for the life of the run).
void InstallSettingsFileFetcher();

} // namespace orvika::core::comms
