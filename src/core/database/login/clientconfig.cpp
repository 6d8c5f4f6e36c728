/*
 * Reads and writes the protocol and server name in storage.ini through QSettings. Nothing is
 * cached in the object but the path, so the getters and write each open the file by themselves.
 */
#include "clientconfig.h"

#include "environment/environment.h"

#include <QFileInfo>
#include <QSettings>

namespace orvika::core::database {

namespace {
const QString kServerKey = QStringLiteral("Client/ServerName");
const QString kProtocolKey = QStringLiteral("Client/Protocol");
} // namespace

ClientConfig::ClientConfig(QString file) : m_file(std::move(file)) {}

ClientConfig ClientConfig::ForEnvironment() {
    // No separator is added, so etcFolder must already end with one.
    return ClientConfig(environment::env().etcFolder + QStringLiteral("storage.ini"));
}

QStringList ClientConfig::ProtocolNames() {
    return {QStringLiteral("Single User"), QStringLiteral("TCP/IP"), QStringLiteral("IPX/SPX")};
}

QString ClientConfig::protocol() const {
    const QString p = QSettings(m_file, QSettings::IniFormat).value(kProtocolKey).toString();
    // A missing or unknown name falls back to the first in the list, "Single User".
    return ProtocolNames().contains(p) ? p : ProtocolNames().front();
}

QString ClientConfig::serverName() const {
    return QSettings(m_file, QSettings::IniFormat).value(kServerKey).toString();
}

bool ClientConfig::write(const QString& serverName, const QString& protocol) const {
    QSettings ini(m_file, QSettings::IniFormat);
    if (!ini.isWritable())
        return false;
    ini.setValue(kServerKey, serverName);
    ini.setValue(kProtocolKey, protocol);
    // Forces the write now, so that status() can report a failure to the caller.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace orvika::core::database
