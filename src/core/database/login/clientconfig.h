#pragma once
// The database client's own configuration: the protocol names it knows, and the protocol
// and server name it is configured with. Kept in the storage layer's configuration file in
// the etc folder (the alias list lives there too), group "Client".

#include <QString>
#include <QStringList>

namespace orvika::core::database {

class ClientConfig {
public:
    // `file`: the configuration file; ForEnvironment() gives the one of this run.
    explicit ClientConfig(QString file);
    static ClientConfig ForEnvironment();

    const QString& file() const { return m_file; }

    // "Single User", "TCP/IP", "IPX/SPX".
    static QStringList ProtocolNames();
    // "Single User" until something else is configured.
    QString protocol() const;
    // Empty until a server is configured.
    QString serverName() const;
    // False when the file cannot be written.
    bool write(const QString& serverName, const QString& protocol) const;

private:
    QString m_file;
};

} // namespace orvika::core::database
