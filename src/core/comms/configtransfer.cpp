/*
 * Moves the settings file, and on request the user's file and the hosts files, to or from a
 * server, with a result for each file. Sending flushes the settings first; fetching also closes
 * the settings store during the transfer and reopens it on the new file. FtpFetcher offers the
 * same fetch to the login code, and MissingSecrets lists passwords the settings refer to but the
 * keyring cannot supply.
 */
#include "configtransfer.h"

#include "database/login/configserver.h"
#include "environment/environment.h"
#include "settings/keyring.h"
#include "settings/settings.h"

#include <QFileInfo>

namespace orvika::core::comms {

namespace ce = orvika::core::environment;
namespace s = orvika::core::settings;

namespace {

// The name is joined on directly, so etcFolder must already end with a slash: user "anna" gives
// "anna.INI" in that folder.
QString userFilePath() {
    return ce::env().etcFolder + ce::CurrentUserName() + QStringLiteral(".INI");
}

// Used for sending only. Fetched hosts files are written to etcFolder instead of this folder.
QString hostsSource(const QString& name) {
    QString folder = ce::HostsFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

class FtpFetcher final : public database::SettingsFileFetcher {
public:
    // Must come before fetchFile, which uses the connection kept here.
    void beginFetch(const database::ConfigServerLogin& login) override {
        const ServerOverride over{login.server, login.userName, login.password};
        m_conn = LoadConnectionValues(&over);
    }
    bool fetchFile(const database::ConfigServerLogin& login, const QString& remoteName,
                   const QString& localPath) override {
        // Refuses when no fetch was begun or when the login names another server than the one the
        // kept connection is for.
        if (!m_conn || m_conn->server != login.server.trimmed())
            return false;
        // The remote name is always the local file's own name here.
        if (QFileInfo(localPath).fileName() != remoteName)
            return false;
        return FetchFile(localPath, m_conn).ok();
    }

private:
    std::optional<FtpConnection> m_conn;
};

} // namespace

// An empty report is not a success: at least one file must have been tried, and all must have gone
// through.
bool ConfigTransferReport::ok() const {
    for (const auto& f : files)
        if (!f.result.ok())
            return false;
    return !files.empty();
}

QStringList ConfigTransferReport::failureLines() const {
    QStringList out;
    for (const auto& f : files)
        if (!f.result.ok())
            out << QFileInfo(f.path).fileName() + QStringLiteral(": ") + f.result.message;
    return out;
}

ConfigTransferReport SendSettingsToServer(const ConfigTransferOptions& options) {
    ConfigTransferReport report;
    // Pending changes are written out first, so the file sent holds the current settings.
    s::FlushSettings();
    const auto conn = LoadConnectionValues(&options.server);
    QStringList paths{ce::env().settingsFilePath};
    if (options.userFile)
        paths << userFilePath();
    if (options.hostsFiles)
        paths << hostsSource(QStringLiteral("hosts")) << hostsSource(QStringLiteral("lmhosts"));
    // A failed file does not stop the rest, and each gets its own entry in the report.
    for (const QString& p : paths)
        report.files.push_back({p, SendFile(p, conn)});
    return report;
}

ConfigTransferReport FetchSettingsFromServer(const ConfigTransferOptions& options) {
    ConfigTransferReport report;
    // Read while the store is still open: the transfer needs the port, folder and TLS keys.
    const auto conn = LoadConnectionValues(&options.server);
    const QString mainFile = ce::env().settingsFilePath;
    QStringList paths{mainFile};
    if (options.userFile)
        paths << userFilePath();
    if (options.hostsFiles)
        paths << ce::env().etcFolder + QStringLiteral("hosts")
              << ce::env().etcFolder + QStringLiteral("lmhosts");
    s::FlushSettings();
    // With the store closed, it holds no old values that could be written over the fetched file.
    s::Store().close();
    for (const QString& p : paths)
        report.files.push_back({p, FetchFile(p, conn)});
    // Reopened whether or not the fetch succeeded, so the program has its settings again in either
    // case.
    s::Store().open(mainFile);
    return report;
}

std::vector<MissingSecret> MissingSecrets() {
    static const struct {
        const char* section;
        const char* key;
        const char* label;
    } secrets[] = {
        {"STANDARD", "ConfigPassord", "Passord for konfigurasjonsserveren"},
        {"STANDARD", "Net_Passord", "Passord for databaseserveren"},
        {kFtpSection, "password", "Passord for FTP-serveren"},
    };
    std::vector<MissingSecret> out;
    for (const auto& sec : secrets) {
        const QString section = QString::fromLatin1(sec.section);
        const QString key = QString::fromLatin1(sec.key);
        const QString raw = s::Store().file().value(section, key).value_or(QString());
        // Only references into the keyring count. An absent key or a password stored directly is
        // passed over.
        if (!raw.startsWith(QLatin1String("keyring:")))
            continue;
        // "keyring:" is 8 characters long, so "keyring:abc" is looked up as "abc".
        if (!s::keyring::read(raw.mid(8)))
            out.push_back({section, key, QString::fromUtf8(sec.label)});
    }
    return out;
}

void InstallSettingsFileFetcher() {
    // Static, because only its address is handed over and it must outlive this call. Calling again
    // installs the same object.
    static FtpFetcher fetcher;
    database::SetSettingsFileFetcher(&fetcher);
}

} // namespace orvika::core::comms
