#pragma once
// The connection values of one FTP transfer, from the section "SERVER-SETTING-FTP" of the
// open settings file. A caller (the configuration server of the settings dialog and the
// login) may hand over its own server, user and password.

#include <QString>
#include <optional>

namespace orvika::core::comms {

inline constexpr const char* kFtpSection = "SERVER-SETTING-FTP";
inline constexpr const char* kDefaultFtpName = "Brattoli FTP-server";
inline constexpr const char* kAnonymousUser = "anonymous";
// What an anonymous log-in sends as its password (an address by custom).
inline constexpr const char* kAnonymousPassword = "orvika@";

struct ServerOverride {
    QString server;
    QString user;
    QString password;
};

struct FtpConnection {
    QString name;   // display name
    QString server; // host name or address
    QString user;
    QString password;
    int port = 21;
    QString folder;   // empty: the log-in folder
    bool tls = false; // explicit FTPS (AUTH TLS); the peer is then always verified
    QString caFile;   // CA certificates for a private server; empty: the system's
};

// Reads the values; when `server` is empty the six defaults are written first (the host
// from the installation's "defaultserver" key of the same section). nullopt when no host
// is known even then.
std::optional<FtpConnection> LoadConnectionValues(const ServerOverride* over = nullptr);

// The remote path: the folder, a "/" when it has none at its end, the file name.
QString RemoteName(const QString& folder, const QString& fileName);

} // namespace orvika::core::comms
