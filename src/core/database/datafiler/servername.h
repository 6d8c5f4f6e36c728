#pragma once
// The server name of the connection settings ("name@host[:port]") taken apart for the
// PostgreSQL client: database `name` on `host`. A name without "@" is a database on the
// client's default host.

#include "tlssettings.h"

#include <QString>

namespace orvika::core::database {

struct ServerAddress {
    QString database; // empty: the client's default
    QString host;     // empty: the client's default (local socket)
    int port = 0;     // 0: the client's default
    bool valid = true;
};

ServerAddress ParseServerName(const QString& server);

// A libpq connection string with every value quoted, so nothing in a setting or on the
// command line can add parameters of its own. `timeoutSeconds` bounds the wait for a
// server that does not answer.
QString ServerConnInfo(const ServerAddress& address, const QString& user, const QString& password,
                       int timeoutSeconds);

QString ServerConnInfo(const ServerAddress& address, const QString& user, const QString& password,
                       int timeoutSeconds, const TlsSettings& tls);

} // namespace orvika::core::database
