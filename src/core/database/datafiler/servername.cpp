/*
 * Turns a server name into a libpq connection string in two stages: parsing splits it into
 * database, host and port, and building writes out the parts that are set. Parsing reports bad
 * input through the valid flag instead of throwing. Parts left empty or zero are omitted, which
 * leaves them to libpq's own defaults.
 */
#include "servername.h"
#include <QStringList>

namespace orvika::core::database {

namespace {

// libpq's quoting: a value in single quotes, backslash before ' and \.
QString quoted(const QString& value) {
    QString v = value;
    // Backslashes go first; in the other order the ones added before quotes would be doubled too.
    // The value o'b\c becomes 'o\'b\\c'.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Writes port only on success, so a refused text such as "70000" leaves it at 0. The plus sign
// needs its own test because toInt accepts "+80".
bool parsePort(const QString& text, int& port) {
    bool ok = false;
    const int p = text.toInt(&ok);
    if (!ok || p < 1 || p > 65535 || text.startsWith(QLatin1Char('+')))
        return false;
    port = p;
    return true;
}

} // namespace

ServerAddress ParseServerName(const QString& server) {
    ServerAddress a;
    const QString s = server.trimmed();
    const qsizetype at = s.indexOf(QLatin1Char('@'));
    if (at < 0) {
        a.database = s;
        return a;
    }
    // The first "@" divides the name: "ff2@pc1:5433" gives database ff2, host pc1 and port 5433.
    // Nothing before it leaves the database empty, which is still valid.
    a.database = s.left(at);
    const QString rest = s.mid(at + 1);
    if (rest.startsWith(QLatin1Char('['))) {
        // An IPv6 address in brackets, as URLs write it.
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            a.valid = false;
            return a;
        }
        // For "[::1]:5433" close is 4, so three characters from position 1 give "::1", and the
        // tail ":5433" holds the port.
        a.host = rest.mid(1, close - 1);
        const QString tail = rest.mid(close + 1);
        if (!tail.isEmpty() &&
            !(tail.startsWith(QLatin1Char(':')) && parsePort(tail.mid(1), a.port)))
            a.valid = false;
        return a;
    }
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    // Only a single colon separates a port. An unbracketed "fe80::1" has several and is taken
    // whole as the host.
    if (colon >= 0 && rest.indexOf(QLatin1Char(':')) == colon) {
        a.host = rest.left(colon);
        if (!parsePort(rest.mid(colon + 1), a.port))
            a.valid = false;
    } else {
        a.host = rest;
    }
    if (a.host.isEmpty())
        a.valid = false;
    return a;
}

QString ServerConnInfo(const ServerAddress& address, const QString& user, const QString& password,
                       int timeoutSeconds) {
    QStringList parts;
    if (!address.host.isEmpty())
        parts << QStringLiteral("host=") + quoted(address.host);
    if (address.port > 0)
        parts << QStringLiteral("port=") + quoted(QString::number(address.port));
    if (!address.database.isEmpty())
        parts << QStringLiteral("dbname=") + quoted(address.database);
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + quoted(user);
    if (!password.isEmpty())
        parts << QStringLiteral("password=") + quoted(password);
    if (timeoutSeconds > 0)
        parts << QStringLiteral("connect_timeout=") + quoted(QString::number(timeoutSeconds));
    // Added unconditionally, so the string is never empty; the TLS overload relies on that when it
    // appends parts with a leading space.
    parts << QStringLiteral("application_name='orvika'");
    return parts.join(QLatin1Char(' '));
}

QString ServerConnInfo(const ServerAddress& address, const QString& user, const QString& password,
                       int timeoutSeconds, const TlsSettings& tls) {
    QString info = ServerConnInfo(address, user, password, timeoutSeconds);
    // libpq refuses a mode it does not know, so a mistyped setting never weakens anything.
    if (!tls.mode.trimmed().isEmpty())
        info += QStringLiteral(" sslmode=") + quoted(tls.mode.trimmed());
    if (!tls.rootCertificate.trimmed().isEmpty())
        info += QStringLiteral(" sslrootcert=") + quoted(tls.rootCertificate.trimmed());
    return info;
}

} // namespace orvika::core::database
