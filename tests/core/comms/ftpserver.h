#pragma once
// The loopback FTP servers that scripts/test starts: plain FTP and explicit FTPS, each
// serving its own folder, which the tests read and write directly.

#include "support/servers.h"

#include <QString>
#include <gtest/gtest.h>

namespace orvika::test {

struct FtpServer {
    QString kind; // "ftp" or "ftps"
    int port = 0;
    QString root; // the folder the anonymous account sees
    bool tls = false;
    QString caFile;
};

// Fails the test under CI (ORVIKA_TEST_SERVERS=1) when the server is missing; otherwise
// returns false and the caller skips.
inline bool FindFtpServer(const QString& kind, FtpServer* out) {
    const bool tls = kind == QLatin1String("ftps");
    const QString port =
        qEnvironmentVariable(tls ? "ORVIKA_TEST_FTPS_PORT" : "ORVIKA_TEST_FTP_PORT");
    if (port.isEmpty()) {
        if (ServersRequired())
            ADD_FAILURE() << "no " << kind.toStdString() << " test server (scripts/test starts it)";
        return false;
    }
    out->kind = kind;
    out->port = port.toInt();
    out->root = qEnvironmentVariable(tls ? "ORVIKA_TEST_FTPS_ROOT" : "ORVIKA_TEST_FTP_ROOT");
    out->tls = tls;
    out->caFile = qEnvironmentVariable("ORVIKA_TEST_FTPS_CA");
    return true;
}

} // namespace orvika::test
