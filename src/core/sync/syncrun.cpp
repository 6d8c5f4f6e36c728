/*
 * Compares two folder trees and brings the newer or only copy of each file to the other side.
 * After a check of both folders, a run scans from the first to the second and then back, so
 * entries found only in the second are met on the way back. A due copy goes into a locked
 * temporary beside its target and joins a pending batch. The batch is flushed and renamed when it
 * is full and when the outermost scan ends, so the way back sees finished targets. Failures are
 * counted and their path pairs remembered for the rest of the run.
 */
#include "syncrun.h"

#include "foundation/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvika::core::sync {

namespace f = orvika::core::foundation;

// One object for the whole program, made on the first call and the default for SyncRun, so several
// runs add to the same figures. Synchronise therefore subtracts the values it found at its start.
SyncCounters& RunCounters() {
    static SyncCounters counters;
    return counters;
}

QString FoldersText(qint64 folders) {
    return QString::number(folders) + QStringLiteral(" mapper");
}
QString FilesText(qint64 files) {
    return QString::number(files) + QStringLiteral(" filer");
}
QString CopiedText(qint64 copied) {
    return QString::number(copied) + QStringLiteral(" kopiert");
}
QString BytesText(qint64 bytes) {
    // Both divisions drop the remainder: 1023 bytes read as 0 KB, 1048575 as 1023 KB and 1572864
    // as 1 MB.
    if (bytes < 1048576)
        return QString::number(bytes / 1024) + QStringLiteral(" KB");
    return QString::number(bytes / 1048576) + QStringLiteral(" MB");
}

SyncView::~SyncView() = default;
void SyncView::showLines(const QString&, const QString&, LineColour, LineColour) {}
void SyncView::showCounters(const SyncCounters&) {}
void SyncView::showFailure(const QString&) {}
void SyncView::scanStarted() {}
void SyncView::processInput() {}

namespace {

QString show(const QByteArray& path) {
    return QFile::decodeName(path);
}

// Trailing slashes are cut first, so "/a//" and "x" give "/a/x". The size test keeps the root's
// single slash, and no second one is added: "/" and "x" give "/x".
QByteArray join(const QByteArray& folder, const QByteArray& name) {
    QByteArray p = folder;
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    if (!p.endsWith('/'))
        p += '/';
    return p + name;
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

qint64 mtimeNs(const struct stat& st) {
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// The same two paths, whichever pass meets them.
QString pairKey(const QString& one, const QString& other) {
    // The smaller path goes first, so (a, b) and (b, a) give one key. A NUL cannot occur in a
    // path, so two different pairs cannot run together into the same key.
    return one < other ? one + QChar(0) + other : other + QChar(0) + one;
}

bool isOwnTemporary(const QByteArray& name) {
    return name.startsWith(kTemporaryPrefix);
}

// Entries of a folder, "." and ".." left out, in byte order so that runs repeat themselves.
bool listFolder(const QByteArray& folder, std::vector<QByteArray>& names, int& error) {
    DIR* d = ::opendir(folder.constData());
    if (!d) {
        error = errno;
        return false;
    }
    // readdir returns null both at the end and on an error, and sets errno only for the error, so
    // errno has to be cleared before the loop.
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0)
            continue;
        names.emplace_back(n);
    }
    // Saved before closedir can overwrite it.
    error = errno;
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return error == 0;
}

// A temporary of a copy that was cut off (the program killed, the power lost). A copy in
// progress holds a lock on its temporary, so one held by a running copy stays.
void removeIfAbandoned(const QByteArray& path) {
    // O_NOFOLLOW makes the open fail on a symbolic link, so a link whose name has the temporary
    // prefix is left alone.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    // The lock attempt does not wait: while another descriptor holds the lock, flock fails at once
    // and the file stays. That covers the temporaries of this run's own batch too, because a flock
    // belongs to the open that took it and not to the process.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (::unlink(path.constData()) == 0)
            f::WriteLog(QStringLiteral("Sletter ") + show(path));
    }
    ::close(fd);
}

// write may take fewer bytes than it was offered, so the rest is offered again until nothing is
// left. On false, errno holds the reason, which CopyFile reads straight away.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Nothing written and no error would keep the loop going for ever, so it is turned into an
        // I/O error.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QString decodeFieldEscapes(const QByteArray& field) {
    // fstab and mounts write a blank in a path as \040.
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. "/mnt/my\040disk" becomes "/mnt/my disk", as
        // octal 040 is 32, the blank. A backslash without an octal number after it is kept as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3) {
                out += char(v);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    // cleanPath takes off a trailing slash; holds() depends on that, since it adds its own.
    return QDir::cleanPath(QFile::decodeName(out));
}

QStringList mountPoints(const QString& file, bool fstab) {
    QStringList points;
    QFile in(file);
    // An unreadable file gives an empty list. For fstab that means no mount point is configured,
    // for the list of mounts it means none is mounted.
    if (!in.open(QIODevice::ReadOnly))
        return points;
    for (const QByteArray& raw : in.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified() turns tabs and runs of blanks into one blank, so the split gives no empty
        // fields. Blanks inside a path are still escaped at this point and do not split it.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        if (fstab && (fields[2] == "swap" || !fields[1].startsWith('/')))
            continue;
        points << decodeFieldEscapes(fields[1]);
    }
    return points;
}

// The slash is added before the comparison so that "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab".
// The root needs its own test, because adding a slash to it would give "//".
bool holds(const QString& point, const QString& path) {
    return path == point || point == QLatin1String("/") ||
           path.startsWith(point + QLatin1Char('/'));
}

} // namespace

QString UnmountedMountPoint(const QString& path, const QString& fstab, const QString& mounts) {
    const QString p = QDir::cleanPath(path);
    QString configured;
    // The longest match wins: with "/mnt" and "/mnt/disk" configured, "/mnt/disk/x" belongs to
    // "/mnt/disk".
    for (const QString& m : mountPoints(fstab, true))
        if (m != QLatin1String("/") && holds(m, p) && m.size() > configured.size())
            configured = m;
    if (configured.isEmpty())
        return QString();
    // A mounted point counts only when it is at least as deep as the configured one. Without the
    // length test a mounted "/" would hold the path and hide that "/mnt/disk" is absent.
    for (const QString& m : mountPoints(mounts, false))
        if (holds(m, p) && m.size() >= configured.size())
            return QString();
    return configured;
}

SyncRun::SyncRun(SyncCounters& counters, SyncView* view) : m_counters(counters), m_view(view) {}

QString SyncRun::CheckFolders(const QString& a, const QString& b) {
    QString real[2];
    const QString given[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const QString& folder = given[i];
        if (folder.trimmed().isEmpty())
            return QStringLiteral("Mappen er ikke oppgitt.");
        if (!QDir::isAbsolutePath(folder))
            return QStringLiteral("Mappen %1 er ikke en fullstendig sti.").arg(folder);
        // Tested before existence, because the bare folder of an unmounted disk usually exists. It
        // would pass the later tests, and the run would fill it with copies on the file system
        // beneath.
        const QString unmounted = UnmountedMountPoint(folder);
        if (!unmounted.isEmpty())
            return QStringLiteral("Mappen %1 ligger på %2, som ikke er montert.")
                .arg(folder, unmounted);
        const QFileInfo info(folder);
        if (!info.exists())
            return QStringLiteral("Mappen %1 finnes ikke.").arg(folder);
        if (!info.isDir())
            return QStringLiteral("%1 er ikke en mappe.").arg(folder);
        // Links and ".." are resolved so that two spellings of one folder compare equal below.
        // realpath allocates the result here, hence the free.
        char* resolved = ::realpath(QFile::encodeName(folder).constData(), nullptr);
        if (!resolved)
            return QStringLiteral("Kan ikke lese mappen %1: %2").arg(folder, reason(errno));
        real[i] = QFile::decodeName(resolved);
        std::free(resolved);
    }
    // Both paths go into a single arg call, so a "%2" that happens to be part of the first path is
    // not replaced by the second.
    if (real[0] == real[1])
        return QStringLiteral("%1 og %2 er den samme mappen.").arg(a, b);
    // With one folder inside the other, a scan would meet the target as an entry of its source and
    // copy it into itself, one level deeper each time.
    if (holds(real[0], real[1]))
        return QStringLiteral("Mappen %1 ligger inne i %2.").arg(b, a);
    if (holds(real[1], real[0]))
        return QStringLiteral("Mappen %1 ligger inne i %2.").arg(a, b);
    return QString();
}

SyncOutcome SyncRun::Synchronise(const QString& a, const QString& b) {
    SyncOutcome outcome;
    outcome.refusal = CheckFolders(a, b);
    if (!outcome.refusal.isEmpty()) {
        f::WriteLog(QStringLiteral("FEIL: Kan ikke synkronisere mappe: ") + outcome.refusal);
        return outcome;
    }
    // Cleared at the start, so a cancel() given before the run has no effect on it.
    m_cancelled = false;
    m_failedAtStart = m_counters.failed;
    m_copiedAtStart = m_counters.copied;
    m_open.clear();
    m_failedPairs.clear();
    f::WriteLog(QStringLiteral("Synkroniserer ") + a + QStringLiteral(" med ") + b);
    Scan(a, b);
    // The first Scan has renamed its last batch by the time it returns, so pairs it copied now
    // have matching times and are not copied back.
    if (!m_cancelled)
        Scan(b, a);
    outcome.cancelled = m_cancelled;
    outcome.failed = m_counters.failed - m_failedAtStart;
    outcome.copied = m_counters.copied - m_copiedAtStart;
    f::WriteLog(QStringLiteral("Synkronisering %1: %2 kopiert, %3 feilet")
                    .arg(m_cancelled ? QStringLiteral("avbrutt") : QStringLiteral("ferdig"))
                    .arg(outcome.copied)
                    .arg(outcome.failed));
    return outcome;
}

void SyncRun::fail(const QString& text) {
    ++m_counters.failed;
    f::WriteLog(QStringLiteral("FEIL: Synkronisering: ") + text);
    if (m_view)
        m_view->showFailure(text);
}

void SyncRun::counted() {
    if (m_view)
        m_view->showCounters(m_counters);
}

void SyncRun::Scan(const QString& source, const QString& target) {
    const QByteArray s = QFile::encodeName(source);
    const QByteArray t = QFile::encodeName(target);
    if (m_view) {
        m_view->scanStarted();
        m_view->showLines(source, target, LineColour::Black, LineColour::Black);
    }
    ++m_counters.folders;
    counted();
    ++m_depth;
    // The destructor runs on every way out of Scan, early returns included, so the depth stays
    // right. Only the outermost call flushes the rest, after a cancel as well: copies already
    // written are still put in place.
    struct Leave {
        SyncRun* run;
        ~Leave() {
            if (--run->m_depth == 0)
                run->flushPending();
        }
    } leave{this};

    struct stat self {};
    // stat follows links, so a run may start at a link to a folder. Further down, the lstat in the
    // loop lets only real folders through.
    if (::stat(s.constData(), &self) != 0) {
        fail(QStringLiteral("kan ikke lese mappen %1: %2").arg(source, reason(errno)));
        return;
    }
    const std::pair<quint64, quint64> id{quint64(self.st_dev), quint64(self.st_ino)};
    if (m_open.count(id)) {
        f::WriteLog(QStringLiteral("ADVARSEL: Synkronisering: %1 er en mappe som allerede "
                                   "synkroniseres (en løkke), hopper over den")
                        .arg(source));
        return;
    }
    m_open.insert(id);

    std::vector<QByteArray> names;
    int error = 0;
    // A failed listing does not end the folder: the names read before the error are still gone
    // through.
    if (!listFolder(s, names, error))
        fail(QStringLiteral("kan ikke lese mappen %1: %2").arg(source, reason(error)));

    for (const QByteArray& name : names) {
        if (m_cancelled)
            break;
        const QByteArray from = join(s, name);
        const QByteArray to = join(t, name);
        if (isOwnTemporary(name)) {
            if (!m_dryRun)
                removeIfAbandoned(from);
            continue;
        }
        struct stat st {};
        if (::lstat(from.constData(), &st) != 0)
            continue; // gone since the listing
        if (S_ISLNK(st.st_mode)) {
            // A link could lead out of the folder or round in a circle; its own folder's
            // side keeps it as it is.
            f::WriteLog(QStringLiteral("Synkronisering: hopper over den symbolske lenken ") +
                        show(from));
        } else if (S_ISREG(st.st_mode)) {
            Synkroniser(show(from), show(to));
        } else if (S_ISDIR(st.st_mode)) {
            struct stat tst {};
            bool there = ::lstat(to.constData(), &tst) == 0;
            if (there && !S_ISDIR(tst.st_mode)) {
                fail(QStringLiteral("kan ikke opprette mappen %1: det finnes noe annet med "
                                    "samme navn")
                         .arg(show(to)));
                // On the way back this pair can arrive as a regular file in Synkroniser, which
                // finds it here and leaves it.
                m_failedPairs.insert(pairKey(show(from), show(to)));
            } else if (!there && m_dryRun) {
                // Counted as it would be, with nothing on the other side.
                Scan(show(from), show(to));
            } else if (!there && ::mkdir(to.constData(), 0777) != 0) {
                // No pair is recorded: the folder is missing on the other side, so the scan that
                // lists that side does not meet it.
                fail(
                    QStringLiteral("kan ikke opprette mappen %1: %2").arg(show(to), reason(errno)));
            } else {
                Scan(show(from), show(to));
            }
        } else {
            f::WriteLog(QStringLiteral("Synkronisering: hopper over ") + show(from) +
                        QStringLiteral(" (ikke en vanlig fil)"));
        }
        if (m_view)
            m_view->processInput();
    }
    m_open.erase(id);
}

void SyncRun::Synkroniser(const QString& source, const QString& target) {
    // Counted before any test, so a pair present on both sides adds one in each pass.
    ++m_counters.files;
    if (m_view)
        m_view->showLines(source, target, LineColour::Black, LineColour::Black);
    const QByteArray s = QFile::encodeName(source);
    const QByteArray t = QFile::encodeName(target);
    struct stat ss {
    }, ts{};
    const bool sThere = ::lstat(s.constData(), &ss) == 0;
    const bool tThere = ::lstat(t.constData(), &ts) == 0;
    // The second pass meets every pair of the first again; a pair that failed there is
    // not tried and counted a second time.
    if (m_failedPairs.count(pairKey(source, target))) {
        counted();
        return;
    }
    auto copy = [&](const QString& from, const QString& to) {
        if (!CopyFile(from, to))
            m_failedPairs.insert(pairKey(source, target));
    };
    auto regular = [&](const QString& path, const struct stat& st) {
        if (S_ISREG(st.st_mode))
            return true;
        fail(QStringLiteral("%1 er ikke en vanlig fil").arg(path));
        m_failedPairs.insert(pairKey(source, target));
        return false;
    };
    if (sThere && tThere) {
        if (regular(source, ss) && regular(target, ts)) {
            // Positive when the source is newer. For 10 s against 12 s the difference is exactly
            // -2'000'000'000 and nothing is copied; against 12.1 s the target goes over the
            // source. Size and content are not compared.
            const qint64 d = mtimeNs(ss) - mtimeNs(ts);
            if (d > kTimeToleranceNs)
                copy(source, target);
            else if (d < -kTimeToleranceNs)
                copy(target, source);
        }
    } else if (sThere) {
        if (regular(source, ss))
            copy(source, target);
    } else if (tThere) {
        if (regular(target, ts))
            copy(target, source);
    }
    counted();
}

bool SyncRun::CopyFile(const QString& from, const QString& to) {
    if (m_view)
        m_view->showLines(from, to, LineColour::Green, LineColour::Navy);
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    auto failed = [&](const QString& what, int error) {
        fail(QStringLiteral("kan ikke kopiere %1 til %2: %3: %4")
                 .arg(from, to, what, reason(error)));
        return false;
    };

    const int in = ::open(src.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return failed(QStringLiteral("kan ikke åpne"), errno);
    struct stat before {};
    if (::fstat(in, &before) != 0 || !S_ISREG(before.st_mode)) {
        const int e = errno ? errno : EINVAL;
        ::close(in);
        return failed(QStringLiteral("ikke en vanlig fil"), e);
    }
    struct stat old {};
    if (::lstat(dst.constData(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            ::close(in);
            return failed(QStringLiteral("målet er ikke en vanlig fil"), EEXIST);
        }
        // A write-protected file is not replaced, as its own folder would refuse it too.
        if ((old.st_mode & 0222) == 0) {
            ::close(in);
            return failed(QStringLiteral("målet er skrivebeskyttet"), EACCES);
        }
    }
    // Placed after the checks of source and target, so those refusals count as failures in a dry
    // run too. Nothing has been created yet.
    if (m_dryRun) {
        ::close(in);
        ++m_counters.copied;
        m_counters.bytes += before.st_size;
        return true;
    }

    // The temporary lies in the target's own folder, because rename cannot cross file systems.
    // mkostemp writes the final name over the X's in this buffer.
    const int slash = dst.lastIndexOf('/');
    QByteArray temp = dst.left(slash + 1) + kTemporaryPrefix + "XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return failed(QStringLiteral("kan ikke opprette"), e);
    }
    ::flock(out, LOCK_EX);
    // The caller's errno arrives as an argument, so it is read before close and unlink can change
    // it.
    auto abandon = [&](const QString& what, int error) {
        ::close(out);
        ::unlink(temp.constData());
        ::close(in);
        return failed(what, error);
    };

    char buffer[kCopyBufferSize];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(QStringLiteral("lesefeil"), errno);
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer, n))
            return abandon(QStringLiteral("skrivefeil"), errno);
    }
    // A file that changed while it was read would be a mix of two versions.
    struct stat after {};
    if (::fstat(in, &after) != 0 || after.st_size != before.st_size ||
        mtimeNs(after) != mtimeNs(before))
        return abandon(QStringLiteral("filen ble endret under kopieringen"), EAGAIN);
    // Set after the last write, since a write would move the time to now. The copied modification
    // time is what makes later comparisons find the pair equal.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // mkostemp creates the file for its owner alone, so the source's permissions are set here. The
    // mask leaves out the set-user-ID, set-group-ID and sticky bits.
    if (::fchmod(out, before.st_mode & 0777) != 0)
        return abandon(QStringLiteral("kan ikke sette rettigheter"), errno);
    if (::futimens(out, times) != 0)
        return abandon(QStringLiteral("kan ikke sette tiden"), errno);
    ::close(in);
    // Start writing it out now, so the batch's flush mostly finds the work done.
    ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
    // The temporary stays open, and so locked, until it is renamed: another run never
    // takes it for an abandoned one.
    m_pending.push_back({temp, dst, from, to, qint64(before.st_size), out});
    m_pendingBytes += before.st_size;
    // Outside a Scan the copy is finished at once and the result is its own. Inside one, true is
    // returned even when the batch had failures: flushPending records each failed pair itself, and
    // a false would make Synkroniser blame the current file for another's failure. A single file
    // of 128 MiB or more fills a batch alone.
    if (m_depth == 0 || m_pending.size() >= kBatchFiles || m_pendingBytes >= kBatchBytes)
        return flushPending() || m_depth > 0;
    return true;
}

bool SyncRun::flushPending() {
    if (m_pending.empty())
        return true;
    // One flush per file system makes a whole batch durable before any of it is renamed
    // over a target; a flush per file would cost a disk round trip for each.
    std::map<dev_t, int> flushed; // device -> 0 or the flush's errno
    for (const Pending& p : m_pending) {
        struct stat st {};
        const dev_t dev = ::fstat(p.fd, &st) == 0 ? st.st_dev : dev_t(0);
        if (!flushed.count(dev))
            flushed[dev] = ::syncfs(p.fd) == 0 ? 0 : errno;
        p.device = dev;
    }
    bool all = true;
    for (const Pending& p : m_pending) {
        int error = flushed[p.device];
        const char* what = "skrivefeil";
        // Renamed only when its device was flushed without an error. A failed flush fails each
        // copy on that device, while those on another device still go ahead.
        if (error == 0 && ::rename(p.temp.constData(), p.target.constData()) != 0) {
            error = errno;
            what = "kan ikke erstatte";
        }
        ::close(p.fd);
        if (error != 0) {
            ::unlink(p.temp.constData());
            fail(QStringLiteral("kan ikke kopiere %1 til %2: %3: %4")
                     .arg(p.from, p.to, QString::fromUtf8(what), reason(error)));
            m_failedPairs.insert(pairKey(p.from, p.to));
            all = false;
            continue;
        }
        // Counted only after the rename, so during a scan the figure trails the copies written by
        // whatever is pending.
        ++m_counters.copied;
        m_counters.bytes += p.size;
    }
    m_pending.clear();
    m_pendingBytes = 0;
    counted();
    return all;
}

} // namespace orvika::core::sync
