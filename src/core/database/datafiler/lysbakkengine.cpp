#include "lysbakkengine.h"

#include "database/login/clientconfig.h"
#include "environment/environment.h"
#include "servername.h"
#include "storage/database.h"
#include "storage/error.h"

#include <QDir>
#include <libpq-fe.h>

namespace orvika::core::database {

namespace {
constexpr int kServerNotFound = 4098;
const QString kNotFound = QStringLiteral("Finner ikke server");
} // namespace

std::optional<Protocol> ProtocolFromName(const QString& name) {
    if (name == u"Single User")
        return Protocol::SingleUser;
    if (name == u"TCP/IP")
        return Protocol::TcpIp;
    if (name == u"IPX/SPX")
        return Protocol::IpxSpx;
    return std::nullopt;
}

QString ProtocolName(Protocol p) {
    switch (p) {
    case Protocol::SingleUser:
        return QStringLiteral("Single User");
    case Protocol::TcpIp:
        return QStringLiteral("TCP/IP");
    case Protocol::IpxSpx:
        return QStringLiteral("IPX/SPX");
    }
    return QString();
}

// Until a setting says otherwise, the engine uses the protocol the client is configured with.
LysbakkEngine::LysbakkEngine()
    : m_serverName(QStringLiteral("ff_server")),
      m_protocol(ProtocolFromName(ClientConfig::ForEnvironment().protocol())
                     .value_or(Protocol::SingleUser)) {}

LysbakkEngine::~LysbakkEngine() = default;

QString LysbakkEngine::serverConnInfo() const {
    // Roles are lower case on PostgreSQL, as unquoted names are; the program's user names are upper
    // case.
    return ServerConnInfo(ParseServerName(m_serverName), m_userName.toLower(), m_password,
                          kConnectTimeoutSeconds, m_tls);
}

void LysbakkEngine::setActive(bool on) {
    if (!on) {
        m_active = false;
        return;
    }
    if (m_active)
        return;
    switch (m_protocol) {
    case Protocol::SingleUser: {
        const QString etc = environment::env().etcFolder;
        if (etc.isEmpty() || !QDir().mkpath(etc))
            throw storage::Error(kServerNotFound, kNotFound, etc);
        break;
    }
    case Protocol::TcpIp: {
        const ServerAddress a = ParseServerName(m_serverName);
        if (!a.valid)
            throw storage::Error(kServerNotFound, kNotFound, m_serverName);
        // Only whether the server answers; the login is the session's. A server that is
        // down is known within the time-out instead of hanging the start.
        // Unencrypted, so that a certificate the session will refuse is not taken for a server
        // that is down; the ping sends no password.
        const QByteArray info = (serverConnInfo() + QStringLiteral(" sslmode='disable'")).toUtf8();
        const PGPing ping = PQping(info.constData());
        if (ping != PQPING_OK)
            throw storage::Error(kServerNotFound, kNotFound,
                                 ping == PQPING_REJECT
                                     ? QStringLiteral("serveren tar ikke imot tilkoblinger")
                                     : QStringLiteral("ingen svar fra ") + m_serverName);
        break;
    }
    case Protocol::IpxSpx:
        throw storage::Error(kServerNotFound, kNotFound, QStringLiteral("IPX/SPX støttes ikke"));
    }
    m_active = true;
}

std::unique_ptr<storage::Database> LysbakkEngine::openSession() {
    if (m_protocol == Protocol::TcpIp)
        return storage::Database::openServer(serverConnInfo());
    return storage::Database::openEmbedded(environment::env().etcFolder);
}

} // namespace orvika::core::database
