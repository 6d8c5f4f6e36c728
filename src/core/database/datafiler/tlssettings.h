#pragma once
// The encryption of a server connection: libpq's sslmode (empty: libpq's default, "prefer")
// and the root certificates to check the server against (empty: libpq's own).

#include <QString>

namespace orvika::core::database {

struct TlsSettings {
    QString mode;
    QString rootCertificate;
};

} // namespace orvika::core::database
