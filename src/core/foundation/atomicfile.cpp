/*
 * Replaces a file by filling a locked temporary in the same folder and renaming it over the
 * target, and clears away temporaries whose writer died. Both jobs first resolve the path through
 * its symbolic links, so they agree on the folder and base name the temporaries carry. The lock on
 * the temporary links them: the writer keeps it while it fills the file, and the clean-up deletes
 * just the files whose lock it can take at once.
 */
#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvika::core::foundation {

namespace {
// mkstemp's suffix: six letters or digits after the target's name and a dot.
constexpr int kSuffixLength = 6;

// For the base "a.ini" (5 characters) a match has 5 + 1 + 6 = 12 characters, such as
// "a.ini.Xy12Z9". The length test comes first, so reading the character after the base stays in
// range.
bool isTemporaryOf(const QString& name, const QString& base) {
    if (name.size() != base.size() + 1 + kSuffixLength || !name.startsWith(base) ||
        name[base.size()] != QLatin1Char('.'))
        return false;
    for (int i = base.size() + 1; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}
} // namespace

QString AtomicWriteTarget(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    // The kernel's own limit on links followed in one lookup.
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray native = QFile::encodeName(current);
        struct stat st {};
        // A path that does not exist ends the chain too, so a write through a dangling link
        // creates the file the link names.
        if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buf[4096];
        const ssize_t n = ::readlink(native.constData(), buf, sizeof buf - 1);
        if (n <= 0)
            return current;
        const QString link = QFile::decodeName(QByteArray(buf, int(n)));
        // A relative link counts from the folder of the link itself: /a/b/x pointing to ../c/y
        // becomes /a/c/y.
        current = QDir::cleanPath(QDir::isAbsolutePath(link) ? link
                                                             : QFileInfo(current).absolutePath() +
                                                                   QLatin1Char('/') + link);
    }
    return current;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    auto fail = [error](int err) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    const QByteArray target = QFile::encodeName(AtomicWriteTarget(path));
    // The temporary sits beside the target because rename works only within one file system.
    // mkstemp puts the real name into tmpl, which the later unlink and rename use.
    QByteArray tmpl = target + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return fail(errno);
    // Held until the file is complete: a start-up cleaning old temporaries leaves it alone.
    ::flock(fd, LOCK_EX);
    // Keep the permissions of the file being replaced; a new one gets the usual 0644.
    struct stat st {};
    ::fchmod(fd, ::stat(target.constData(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk. The code is
            // saved before the clean-up calls, which may change errno.
            const int err = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(tmpl.constData());
            return fail(err);
        }
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        return fail(err);
    }
    // The rename swaps the contents in one step, so a reader finds the whole old file or the whole
    // new one.
    if (::rename(tmpl.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        return fail(err);
    }
    return true;
}

QStringList RemoveStaleTemporaries(const QString& path, int minAgeSeconds) {
    QStringList removed;
    const QFileInfo target(AtomicWriteTarget(path));
    const QString folder = target.absolutePath() + QLatin1Char('/');
    const QString base = target.fileName();
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return removed;
    const std::time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (!isTemporaryOf(name, base))
            continue;
        const QByteArray native = QFile::encodeName(folder + name);
        // O_NOFOLLOW: a link with a temporary's name is not a temporary.
        const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        const bool old =
            ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= minAgeSeconds;
        // The lock is tried without waiting, so a running write is passed over. With minAgeSeconds
        // 60, a file changed 59 seconds ago also stays.
        if (old && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(native.constData()) == 0)
            removed << folder + name;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

} // namespace orvika::core::foundation
