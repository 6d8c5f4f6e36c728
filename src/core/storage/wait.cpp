/*
 * Keeps the process-wide observer and limits for database waits, and names the processes that hold
 * locks on given files. To name them, it turns each file into a device and inode key, looks the
 * keys up in the kernel's list in /proc/locks, and describes each matching pid from its /proc
 * entry. No waiting is done here.
 */
#include "wait.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>

namespace orvika::core::storage {

namespace {
std::atomic<WaitObserver*> g_observer{nullptr};
WaitLimits g_limits;

// A process can exit after its lock line was read, so each lookup may fail on its own: without a
// name the text starts with "prosess", and without a user that part is left out.
QString programOf(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    QString name;
    if (comm.open(QIODevice::ReadOnly))
        name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    struct stat st {};
    QString user;
    if (::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) == 0)
        if (const passwd* pw = ::getpwuid(st.st_uid))
            user = QString::fromLocal8Bit(pw->pw_name);
    QString out = name.isEmpty() ? QStringLiteral("prosess") : name;
    out += QStringLiteral(" (pid %1").arg(pid);
    if (!user.isEmpty())
        out += QStringLiteral(", bruker ") + user;
    return out + QLatin1Char(')');
}
} // namespace

void setWaitObserver(WaitObserver* observer) {
    g_observer = observer;
}
WaitObserver* waitObserver() {
    return g_observer;
}
void setWaitLimits(WaitLimits limits) {
    g_limits = limits;
}
WaitLimits waitLimits() {
    return g_limits;
}

QString lockHolder(const QStringList& files) {
    // Locks are listed by device and inode: "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF".
    QSet<QString> wanted;
    for (const QString& f : files) {
        struct stat st {};
        if (::stat(QFile::encodeName(f).constData(), &st) != 0)
            continue;
        // Major 8, minor 1 and inode 5678 give "08:01:5678": the device numbers in hex padded to
        // two digits, the inode in decimal, as the kernel prints them. Another form would match no
        // line.
        wanted.insert(QStringLiteral("%1:%2:%3")
                          .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                          .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                          .arg(st.st_ino));
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (wanted.isEmpty() || !locks.open(QIODevice::ReadOnly))
        return {};
    const qint64 self = ::getpid();
    QStringList holders;
    for (const QByteArray& raw : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '));
        // A blocked waiter's line carries "->" first and names nobody who holds.
        if (f.size() < 6 || f.value(1) == QLatin1String("->"))
            continue;
        bool ok = false;
        const qint64 pid = f[4].toLongLong(&ok);
        if (!ok || pid <= 0 || pid == self || !wanted.contains(f[5]))
            continue;
        const QString who = programOf(pid);
        // One process may hold several locks on these files; it is named once.
        if (!holders.contains(who))
            holders << who;
    }
    return holders.join(QStringLiteral(", "));
}

} // namespace orvika::core::storage
