/*
 * Replaces the local settings files with copies from a configuration server, using whichever
 * fetcher is installed. The main store is flushed and closed around the transfer and opened again
 * afterwards, so the new contents are what later reads see.
 */
#include "configserver.h"

#include "environment/environment.h"
#include "foundation/log.h"
#include "login.h"
#include "settings/settings.h"

#include <QFileInfo>

namespace orvika::core::database {

using environment::env;
using foundation::WriteLog;

namespace {
SettingsFileFetcher* g_fetcher = nullptr;
} // namespace

SettingsFileFetcher::~SettingsFileFetcher() = default;

void SetSettingsFileFetcher(SettingsFileFetcher* fetcher) {
    g_fetcher = fetcher;
}
SettingsFileFetcher* CurrentSettingsFileFetcher() {
    return g_fetcher;
}

bool FetchSettingsFromConfigServer(const LoginFields& fields) {
    if (!g_fetcher) {
        WriteLog(QStringLiteral("ADVARSEL: Kan ikke hente oppsett fra ") + fields.configServer +
                 QStringLiteral(", filoverføring mangler"));
        return false;
    }
    const ConfigServerLogin login{fields.configServer, fields.userName, fields.password};
    const QString mainFile = env().settingsFilePath;
    const QString userFile =
        env().etcFolder + environment::CurrentUserName() + QStringLiteral(".INI");
    // The name-resolution files are kept beside the settings: the system's own hosts file
    // is never overwritten from a server.
    const QString etc = env().etcFolder;
    // The server is asked for the bare file name, while the copy goes to the full local path.
    const struct {
        QString remote, local;
    } files[] = {
        {QFileInfo(mainFile).fileName(), mainFile},
        {QFileInfo(userFile).fileName(), userFile},
        {QStringLiteral("hosts"), etc + QStringLiteral("hosts")},
        {QStringLiteral("lmhosts"), etc + QStringLiteral("lmhosts")},
    };

    // Must come before the store is closed, since the fetcher reads its own settings here.
    g_fetcher->beginFetch(login);
    // Pending changes are written out first; flushed later, they could land on top of a fetched
    // file.
    settings::Store().flush();
    settings::Store().close();
    bool all = true;
    for (const auto& f : files) {
        // One failed file does not stop the others; it only turns the result false.
        if (!g_fetcher->fetchFile(login, f.remote, f.local)) {
            WriteLog(QStringLiteral("FEIL: Kan ikke hente ") + f.remote + QStringLiteral(" fra ") +
                     fields.configServer);
            all = false;
        }
    }
    settings::Store().open(mainFile);
    return all;
}

} // namespace orvika::core::database
