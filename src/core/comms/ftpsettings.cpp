/*
 * Builds the connection values for a transfer from the open settings file. A section guard comes
 * first because the reads and writes name only a key; the values are then read, seeded with
 * defaults when no server is stored, overlaid with the caller's log-in and finally brought into
 * range. Seeding changes the settings, the overlay does not.
 */
#include "ftpsettings.h"

#include "settings/settings.h"

namespace orvika::core::comms {

namespace s = orvika::core::settings;

namespace {

FtpConnection readValues() {
    FtpConnection c;
    c.name = s::ReadString(QStringLiteral("name"));
    c.server = s::ReadString(QStringLiteral("server")).trimmed();
    c.user = s::ReadString(QStringLiteral("username"));
    c.password = s::ReadSecret(QStringLiteral("password"));
    c.port = s::ReadInteger(QStringLiteral("port"));
    c.folder = s::ReadString(QStringLiteral("folder"));
    c.tls = s::ReadBool(QStringLiteral("tls"));
    c.caFile = s::ReadString(QStringLiteral("cafile"));
    return c;
}
} // namespace

std::optional<FtpConnection> LoadConnectionValues(const ServerOverride* over) {
    FtpConnection c;
    {
        const s::SettingsSection section(QString::fromLatin1(kFtpSection));
        c = readValues();
        // The defaults also overwrite a stored user, password and folder. They are read back
        // afterwards, so c shows what the store holds.
        if (c.server.isEmpty()) {
            const QString host = s::ReadString(QStringLiteral("defaultserver")).trimmed();
            if (!host.isEmpty()) {
                s::WriteString(QStringLiteral("name"), QString::fromLatin1(kDefaultFtpName));
                s::WriteString(QStringLiteral("server"), host);
                s::WriteString(QStringLiteral("folder"), QString());
                s::WriteString(QStringLiteral("username"), QString::fromLatin1(kAnonymousUser));
                s::WriteSecret(QStringLiteral("password"), QString::fromLatin1(kAnonymousPassword));
                s::WriteInteger(QStringLiteral("port"), 21);
                c = readValues();
            }
        }
    }
    // Empty fields count too: an empty user becomes the anonymous one below, and an empty server
    // gives nullopt even when the settings name one.
    if (over) {
        c.server = over->server.trimmed();
        c.user = over->user;
        c.password = over->password;
    }
    if (c.user.isEmpty())
        c.user = QString::fromLatin1(kAnonymousUser);
    if (c.password.isEmpty())
        c.password = QString::fromLatin1(kAnonymousPassword);
    // 0 or 70000 becomes 21; 2121 stays.
    if (c.port <= 0 || c.port > 65535)
        c.port = 21;
    if (c.server.isEmpty())
        return std::nullopt;
    return c;
}

QString RemoteName(const QString& folder, const QString& fileName) {
    if (folder.isEmpty())
        return fileName;
    return folder.endsWith(QLatin1Char('/')) ? folder + fileName
                                             : folder + QLatin1Char('/') + fileName;
}

} // namespace orvika::core::comms
