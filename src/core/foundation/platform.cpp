/*
 * Answers questions about the user, the machine and its folders from environment variables, system
 * calls and fixed Linux paths, and can switch the machine off. The functions keep no state and do
 * not depend on each other. Most lookups try their sources in order of preference and end in a
 * default or an empty string instead of an error.
 */
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace orvika::core::foundation::platform {

// APPDATA wins over XDG_DATA_HOME, and the home folder's .local/share comes last. A variable that
// is set but empty counts as unset.
QString appDataFolder() {
    const QString env = qEnvironmentVariable("APPDATA");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(xdg);
}

QString logonUserName() {
    const QString env = qEnvironmentVariable("USER");
    if (!env.isEmpty())
        return env;
    if (const passwd* pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString();
}

QString machineName() {
    // The zeroed buffer and the size one byte short keep the name terminated even if it is cut
    // off.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return QString();
    QString name = QString::fromLocal8Bit(buf);
    // Keeps the part before the first dot: "pc7.a.b" gives "pc7".
    return name.section(QLatin1Char('.'), 0, 0);
}

QString domainName() {
    char buf[256] = {};
    if (getdomainname(buf, sizeof buf - 1) == 0) {
        const QString d = QString::fromLocal8Bit(buf);
        // Linux reports "(none)" when no domain name has been set.
        if (!d.isEmpty() && d != QLatin1String("(none)"))
            return d;
    }
    QFile f(QStringLiteral("/etc/resolv.conf"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QString search;
        while (!f.atEnd()) {
            const QString line = QString::fromLocal8Bit(f.readLine()).trimmed();
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() >= 2 && parts[0] == QLatin1String("domain"))
                return parts[1];
            // Only the first name of the first search line is remembered, because a domain line
            // further down still takes precedence. "search a.b c.d" gives "a.b".
            if (parts.size() >= 2 && parts[0] == QLatin1String("search") && search.isEmpty())
                search = parts[1];
        }
        return search;
    }
    return QString();
}

QString firstIpv4Address() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return QString();
    QString result;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come first.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127)
            continue;
        char buf[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) {
            result = QString::fromLatin1(buf);
            // Leaves the loop instead of returning, so that the list is still freed below.
            break;
        }
    }
    freeifaddrs(list);
    return result;
}

QString spoolFolder() {
    return QStringLiteral("/var/spool/cups");
}
QString hostsFolder() {
    return QStringLiteral("/etc");
}
QString windowsFolder() {
    return QStringLiteral("/");
}

QString tempFolder() {
    const QString t = qEnvironmentVariable("TMPDIR");
    // Cleaning drops a trailing slash: "/var/tmp/" becomes "/var/tmp".
    return QDir::cleanPath(t.isEmpty() ? QStringLiteral("/tmp") : t);
}

QString desktopFolder() {
    QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (d.isEmpty())
        d = QDir::homePath() + QStringLiteral("/Desktop");
    return d;
}

QString notesDataFolder() {
    return QString();
}

QString osVersionText() {
    utsname u{};
    if (uname(&u) != 0)
        return QStringLiteral("Linux");
    return QString::fromLocal8Bit(u.sysname) + QStringLiteral(" Version: ") +
           QString::fromLocal8Bit(u.release);
}

bool powerOff() {
    // logind decides whether this user may power off; a refusal comes back as a failure.
    QProcess p;
    p.start(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
    // Blocks the caller for up to 15 seconds. A command that cannot be started also ends here as a
    // failure.
    if (!p.waitForFinished(15000))
        return false;
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace orvika::core::foundation::platform
