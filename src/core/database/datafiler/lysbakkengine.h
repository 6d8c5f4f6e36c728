#pragma once
// The comms engine of the data module: which server, over which protocol, as whom. Active
// means the server answered; the session then opens the database that serves the tables.
// "Single User" serves them from the embedded files under the etc folder, "TCP/IP" from a
// PostgreSQL server named "name@host[:port]"; "IPX/SPX" is refused.

#include "tlssettings.h"

#include <QString>
#include <memory>
#include <optional>

namespace orvika::core::storage {
class Database;
}

namespace orvika::core::database {

enum class Protocol { SingleUser, TcpIp, IpxSpx };

// The protocol of a setting spelled exactly as the client names it; nullopt otherwise.
std::optional<Protocol> ProtocolFromName(const QString& name);
QString ProtocolName(Protocol p);

class LysbakkEngine {
public:
    // Seconds a server may take to answer before it counts as not found.
    static constexpr int kConnectTimeoutSeconds = 3;

    LysbakkEngine();
    virtual ~LysbakkEngine();

    QString serverName() const { return m_serverName; }
    void setServerName(const QString& name) { m_serverName = name; }
    Protocol protocol() const { return m_protocol; }
    void setProtocol(Protocol p) { m_protocol = p; }
    QString userName() const { return m_userName; }
    void setUserName(const QString& name) { m_userName = name; }
    void setPassword(const QString& password) { m_password = password; }
    // Encryption of a server connection ("Net_SSLModus", "Net_SSLRotsertifikat").
    void setTls(const TlsSettings& tls) { m_tls = tls; }

    bool active() const { return m_active; }
    // Throws storage::Error when the server cannot be reached (or not released).
    virtual void setActive(bool on);
    // The session on the active engine: the database the tables live in. Throws
    // storage::Error when the server refuses it (login, database).
    virtual std::unique_ptr<storage::Database> openSession();

    // The PostgreSQL connection string of the current settings (TCP/IP).
    QString serverConnInfo() const;

protected:
    bool m_active = false;

private:
    QString m_serverName;
    Protocol m_protocol;
    QString m_userName;
    QString m_password;
    TlsSettings m_tls;
};

} // namespace orvika::core::database
