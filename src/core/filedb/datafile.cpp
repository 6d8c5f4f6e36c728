/*
 * Reads and writes a locked file by byte position, through a cache of pages or directly when
 * caching is off. readAt and writeAt set the position and call transfer, which counts the work,
 * picks the cached or direct path, and records the outcome. Cached writes only mark pages dirty;
 * flush puts them on disk when they outgrow the cache, on close and on destruction. m_size is the
 * file as callers see it and m_diskSize the part already written, and the gap between them is what
 * flush appends.
 */
#include "datafile.h"

#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/systemerrors.h"
#include "foundation/textfile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace orvika::core::filedb {

namespace fnd = orvika::core::foundation;
namespace ce = orvika::core::environment;

namespace {

const QString kPrefix = QStringLiteral("RAVNAPI: ");

// Locks the new descriptor: shared for reading, exclusive for writing, so that two
// writers never have one file open at once.
int Locked(int& fd, bool shared) {
    // LOCK_NB refuses at once instead of waiting. Several readers can share the file, but a writer
    // needs it alone. The descriptor is a reference, so after a refusal the caller's member is -1
    // and counts as closed.
    if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0)
        return 0;
    ::close(fd);
    fd = -1;
    return kCodeSharing;
}

// Transfers the pieces in order from `position` on, as few calls as the platform allows;
// the bytes done. A read ends early at the end of the file.
qint64 TransferVector(int fd, bool write, std::vector<iovec>& pieces, qint64 position, int& err) {
    size_t first = 0;
    qint64 done = 0;
    while (first < pieces.size()) {
        // One call takes at most IOV_MAX pieces; the rest go in later rounds.
        const int n = int(std::min<size_t>(pieces.size() - first, IOV_MAX));
        const ssize_t w = write ? ::pwritev(fd, pieces.data() + first, n, position)
                                : ::preadv(fd, pieces.data() + first, n, position);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            // Zero bytes on a read is the end of the file and leaves err alone. On a write it is
            // taken as a full disk, which also keeps the loop from spinning.
            if (w < 0 || write)
                err = w < 0 ? errno : ENOSPC;
            break;
        }
        position += w;
        done += w;
        size_t left = size_t(w);
        // Skips the finished pieces and shortens the one cut through. With two pieces of 4096
        // bytes and 5000 moved, the first is done and the second starts 904 bytes in, with 3192
        // left.
        while (first < pieces.size() && left >= pieces[first].iov_len) {
            left -= pieces[first].iov_len;
            ++first;
        }
        if (left > 0) {
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
            pieces[first].iov_len -= left;
        }
    }
    return done;
}

bool WriteVector(int fd, std::vector<iovec>& pieces, qint64 position, int& err) {
    qint64 total = 0;
    // Summed beforehand, because the transfer shortens the pieces as it goes.
    for (const iovec& piece : pieces)
        total += qint64(piece.iov_len);
    return TransferVector(fd, true, pieces, position, err) == total;
}

qint64 SizeOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 0;
    return st.st_size;
}

} // namespace

DataFile::~DataFile() {
    // Dirty pages exist only in memory, so they have to go out while the descriptor is still open.
    if (m_fd >= 0) {
        flush();
        ::close(m_fd);
    }
}

int DataFile::open(const QString& path, bool readOnly) {
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor from programs started later, which would otherwise hold the
    // lock after this object has closed the file.
    m_fd = ::open(name.constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (m_fd < 0)
        return fnd::IoCodeFromErrno(errno);
    const int code = Locked(m_fd, readOnly);
    // Measured under the lock, so no other locking writer can change the size afterwards. After a
    // refused lock both sizes are 0.
    m_diskSize = m_size = SizeOf(m_fd);
    return code;
}

int DataFile::create(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes an existing file an error instead of opening it.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return fnd::IoCodeFromErrno(errno);
    m_diskSize = m_size = 0;
    return Locked(m_fd, false);
}

int DataFile::close() {
    if (m_fd < 0)
        return 0;
    flush();
    const int code = ::close(m_fd) == 0 ? 0 : fnd::IoCodeFromErrno(errno);
    m_fd = -1;
    m_pages.clear();
    m_spare.clear();
    m_dirtyPages = 0;
    m_lastIndex = -1;
    m_lastPage = nullptr;
    // With -2 no index counts as the next page, not even page 0, so a reopened file starts without
    // read-ahead.
    m_lastLoaded = -2;
    m_diskSize = m_size = 0;
    return code;
}

bool DataFile::flush() {
    if (m_fd < 0 || m_dirtyPages == 0)
        return true;
    const qint64 disk = m_diskSize;
    const bool appended = m_size > disk;
    bool rewritten = false;
    // A page that starts before the disk's end needs the second pass. Pages wholly past it are
    // covered by the append.
    for (const auto& [index, p] : m_pages)
        rewritten = rewritten || (p.dirty && index * kPageSize < disk);
    int err = 0;
    // The new records first; the links to them only once those are on disk.
    bool ok = !appended || writeRuns(disk, m_size, false, err);
    if (ok && appended)
        m_diskSize = m_size;
    // The sync is needed only when both kinds of write occur, since the order matters only between
    // them. With 10000 bytes on disk and m_size 12000, bytes 10000 to 11999 are synced before
    // anything below 10000 is overwritten.
    if (ok && appended && rewritten && ::fdatasync(m_fd) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && rewritten)
        ok = writeRuns(0, disk, true, err);
    if (!ok) {
        failed(Op::Write, err ? fnd::IoCodeFromErrno(err) : kCodeWriteFault);
        return false;
    }
    // Marked clean only after every write succeeded; a failed flush returns earlier and keeps the
    // pages dirty.
    for (auto& [index, p] : m_pages)
        p.dirty = false;
    m_dirtyPages = 0;
    if (qint64(m_pages.size()) * kPageSize > m_cacheBytes)
        dropCleanPages();
    return true;
}

bool DataFile::writeRuns(qint64 from, qint64 to, bool dirtyOnly, int& err) {
    if (to <= from)
        return true;
    std::vector<qint64> indexes;
    if (dirtyOnly) {
        for (const auto& [index, p] : m_pages)
            if (p.dirty && index * kPageSize < to && (index + 1) * kPageSize > from)
                indexes.push_back(index);
        // Sorted so that neighbouring pages can share a call: dirty pages 3, 4 and 7 become one
        // write for 3 and 4 and another for 7.
        std::sort(indexes.begin(), indexes.end());
    } else {
        for (qint64 i = from / kPageSize; i * kPageSize < to; ++i)
            indexes.push_back(i);
    }
    // A page the cache never held within the appended range is a gap of zeros.
    static const std::vector<char> zeros(size_t(kPageSize), '\0');
    std::vector<iovec> run;
    qint64 runStart = -1;
    qint64 runEnd = -1;
    for (const qint64 index : indexes) {
        // A page that straddles the old end of the disk is clipped here, so each pass writes only
        // its own side of it.
        const qint64 start = std::max(from, index * kPageSize);
        const qint64 end = std::min(to, (index + 1) * kPageSize);
        if (start != runEnd && !run.empty()) {
            if (!WriteVector(m_fd, run, runStart, err))
                return false;
            run.clear();
        }
        if (run.empty())
            runStart = start;
        const auto it = m_pages.find(index);
        // iovec has no const form, but a write only reads from the base, so the shared zeros stay
        // zeros.
        char* base = it != m_pages.end() ? it->second.bytes.get() : const_cast<char*>(zeros.data());
        run.push_back({base + (start - index * kPageSize), size_t(end - start)});
        runEnd = end;
    }
    // The loop writes a run only when the next page does not adjoin it, so the last run is written
    // here.
    return run.empty() || WriteVector(m_fd, run, runStart, err);
}

void DataFile::dropCleanPages() {
    // The last pages stay: the next records go there and the latest links point there.
    // The buffers are kept for the next pages, up to what the cache may hold.
    const qint64 last = m_size > 0 ? (m_size - 1) / kPageSize : 0;
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        // With last at 9, pages 8 and 9 stay and clean pages up to 7 go. Dirty pages stay wherever
        // they are, as they hold the only copy of their changes.
        if (!it->second.dirty && it->first + 1 < last) {
            if (qint64(m_spare.size()) * kPageSize < 2 * m_cacheBytes)
                m_spare.push_back(std::move(it->second.bytes));
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    // The remembered page may just have been erased, so the shortcut in page() must not use it
    // again.
    m_lastIndex = -1;
    m_lastPage = nullptr;
}

std::unique_ptr<char[]> DataFile::buffer() {
    if (m_spare.empty())
        return std::unique_ptr<char[]>(new char[size_t(kPageSize)]); // filled before it is read
    std::unique_ptr<char[]> b = std::move(m_spare.back());
    m_spare.pop_back();
    return b;
}

bool DataFile::load(qint64 index, int& err) {
    // A page that follows the one read last is read with the pages after it in one call,
    // as long as they are on disk and not held already.
    qint64 count = 1;
    // If page 4 was loaded last, a miss on page 5 starts a read-ahead of up to kReadAhead pages.
    // Any other miss reads one page.
    if (index == m_lastLoaded + 1)
        while (count < kReadAhead && (index + count) * kPageSize < m_diskSize &&
               m_pages.find(index + count) == m_pages.end())
            ++count;
    const qint64 start = index * kPageSize;
    // Zero for a page wholly past the disk's end: no read is made, and the page starts from memory
    // alone.
    const qint64 onDisk = std::clamp<qint64>(m_diskSize - start, 0, count * kPageSize);
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<iovec> pieces;
    for (qint64 i = 0; i < count; ++i) {
        buffers.push_back(buffer());
        const qint64 n = std::clamp<qint64>(onDisk - i * kPageSize, 0, kPageSize);
        if (n > 0)
            pieces.push_back({buffers.back().get(), size_t(n)});
    }
    const qint64 got = pieces.empty() ? 0 : TransferVector(m_fd, false, pieces, start, err);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 wanted = std::clamp<qint64>(onDisk - i * kPageSize, 0, kPageSize);
        // Only a page read whole is held; the first one must be.
        if (got < i * kPageSize + wanted) {
            for (qint64 k = i; k < count; ++k)
                m_spare.push_back(std::move(buffers[size_t(k)]));
            if (i == 0)
                return false;
            break;
        }
        Page p;
        p.bytes = std::move(buffers[size_t(i)]);
        // What lies past the disk's end and before the file's end is held by dirty pages,
        // which are never dropped; zeroed here all the same, so no stale byte is ever read.
        const qint64 end = std::clamp<qint64>(m_size - (start + i * kPageSize), 0, kPageSize);
        // If the disk ends halfway through a page, the other half is zeroed up to m_size. Bytes
        // beyond m_size stay unset: reads are clamped to it, and zeroFrom fills a gap before the
        // size grows over it.
        if (end > wanted)
            std::memset(p.bytes.get() + wanted, 0, size_t(end - wanted));
        m_pages.emplace(index + i, std::move(p));
        m_lastLoaded = index + i;
    }
    return true;
}

void DataFile::zeroFrom(qint64 from, qint64 to, int& err) {
    while (from < to) {
        const qint64 offset = from % kPageSize;
        const qint64 n = std::min(kPageSize - offset, to - from);
        Page* p = page(from / kPageSize, err);
        if (!p)
            return;
        std::memset(p->bytes.get() + offset, 0, size_t(n));
        if (!p->dirty) {
            p->dirty = true;
            ++m_dirtyPages;
        }
        from += n;
        // The size grows page by page, so after a failure it ends where the zeros end. The caller
        // sees the failure by m_size being short of its position.
        m_size = std::max(m_size, from);
    }
}

DataFile::Page* DataFile::page(qint64 index, int& err) {
    // Successive small transfers mostly stay on one page, and this spares them the lookup.
    if (index == m_lastIndex)
        return m_lastPage;
    auto it = m_pages.find(index);
    if (it == m_pages.end()) {
        // Clean pages are only kept for the records around the current one: what was read
        // long ago is read again from the system's cache, cheaper than holding it.
        const qint64 clean = qint64(m_pages.size()) - m_dirtyPages;
        // Dropping comes before loading, so the new page is not a candidate. A returned pointer
        // must be used before the next call, which may drop its page.
        if (clean * kPageSize >= std::min(2 * m_cacheBytes, kCleanBytes))
            dropCleanPages();
        if (!load(index, err))
            return nullptr;
        it = m_pages.find(index);
    }
    m_lastIndex = index;
    m_lastPage = &it->second;
    return m_lastPage;
}

void DataFile::resetState() {
    // The descriptor and the cached pages are left alone, so changes not yet written still reach
    // the disk.
    m_counters = {};
    m_lastError = 0;
    m_lastCount = 0;
    m_failures = 0;
    m_pos = 0;
}

void DataFile::taskLine(int number, const QString& task) const {
    if (!fnd::LogToFile())
        return;
    // The line's form follows m_lastError, so failed() sets the code before it calls here.
    if (m_lastError == 0) {
        fnd::WriteLog(kPrefix + QStringLiteral("FILENAME:") + m_name + QStringLiteral(" TASK:") +
                      task);
        return;
    }
    fnd::WriteLog(kPrefix + QStringLiteral("ERROR ") + QString::number(m_lastError) +
                  QLatin1Char(' ') + fnd::SystemErrorText(m_lastError) +
                  QStringLiteral(" FILENAME:") + m_name + QStringLiteral(" TASK:") + task +
                  QStringLiteral(" CODE POSITION:") + QString::number(number));
}

void DataFile::failed(Op op, int code) {
    m_lastError = code;
    ++m_failures;
    fnd::AddLogError();
    if (op == Op::Read)
        taskLine(10, QStringLiteral("read file"));
    else
        taskLine(9, QStringLiteral("write file"));
}

void DataFile::refuseRead(int code) {
    failed(Op::Read, code);
}

bool DataFile::seek(qint64 position) {
    if (m_fd < 0 || position < 0) {
        // Only a closed file or a negative position is refused. A position past the end is
        // accepted: a read there finds nothing, and a cached write fills the gap with zeros.
        m_lastError = -1;
        ++m_failures;
        fnd::AddLogError();
        return false;
    }
    m_pos = position;
    return true;
}

qint64 DataFile::size() const {
    if (m_fd < 0)
        return 0;
    // With caching, the disk's own size lags behind by whatever has been appended but not flushed.
    return caching() ? m_size : SizeOf(m_fd);
}

qint64 DataFile::direct(Op op, char* bytes, qint64 count, qint64 position, int& err) const {
    qint64 done = 0;
    while (done < count) {
        const size_t left = size_t(count - done);
        // Positioned calls leave the descriptor's own offset alone, so m_pos is the only position
        // to keep right.
        const ssize_t r = op == Op::Read ? ::pread(m_fd, bytes + done, left, position + done)
                                         : ::pwrite(m_fd, bytes + done, left, position + done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (r == 0)
            break;
        done += r;
    }
    return done;
}

qint64 DataFile::cached(Op op, char* bytes, qint64 count, qint64 position, int& err) {
    // A read ends at the end of the file, as it would on disk; a write past the end
    // leaves zeros in between, as it would on disk.
    const qint64 wanted = op == Op::Read ? std::clamp<qint64>(m_size - position, 0, count) : count;
    // With m_size 100, a write of 10 bytes at 150 first zeroes bytes 100 to 149 and then ends with
    // m_size at 160.
    if (op == Op::Write && position > m_size) {
        zeroFrom(m_size, position, err);
        if (m_size < position)
            return 0;
    }
    qint64 done = 0;
    while (done < wanted) {
        const qint64 at = position + done;
        const qint64 offset = at % kPageSize;
        // Each step stops at a page boundary, so one memcpy never leaves its page's buffer.
        const qint64 n = std::min(kPageSize - offset, wanted - done);
        Page* p = page(at / kPageSize, err);
        if (!p)
            break;
        if (op == Op::Read) {
            std::memcpy(bytes + done, p->bytes.get() + offset, size_t(n));
        } else {
            std::memcpy(p->bytes.get() + offset, bytes + done, size_t(n));
            if (!p->dirty) {
                p->dirty = true;
                ++m_dirtyPages;
            }
        }
        done += n;
    }
    if (op == Op::Write)
        m_size = std::max(m_size, position + done);
    return done;
}

qint64 DataFile::transfer(Op op, void* buffer, qint64 count) {
    const bool reading = op == Op::Read;
    // A refused write gives -1 and changes neither the counters nor m_lastError. A closed file
    // gives 0 and is recorded as a failure.
    if (!reading && m_readOnly) {
        m_lastCount = 0;
        if (ce::env().verbose)
            fnd::WriteLog(kPrefix + QStringLiteral("write request on a readonly database."));
        return -1;
    }
    ++(reading ? m_counters.reads : m_counters.writes);
    if (m_fd < 0) {
        m_lastCount = 0;
        failed(op, kCodeNotOpen);
        return 0;
    }
    auto* bytes = static_cast<char*>(buffer);
    int err = 0;
    const qint64 done =
        caching() ? cached(op, bytes, count, m_pos, err) : direct(op, bytes, count, m_pos, err);
    // The position moves by what was really done, so it is right after a short transfer as well.
    m_pos += done;
    (reading ? m_counters.bytesRead : m_counters.bytesWritten) += quint64(done);
    m_lastCount = done;
    // Any short transfer is a failure, a read across the end of the file included. With no system
    // error to report, the general read or write fault code is used.
    if (done < count)
        failed(op, err ? fnd::IoCodeFromErrno(err) : (reading ? kCodeReadFault : kCodeWriteFault));
    else
        m_lastError = 0;
    // Done after m_lastError is settled, so a failed flush leaves its own code there. The returned
    // count is still the bytes taken into the cache.
    if (!reading && m_dirtyPages * kPageSize > m_cacheBytes)
        flush();
    return done;
}

qint64 DataFile::read(void* buffer, qint64 count) {
    return transfer(Op::Read, buffer, count);
}

qint64 DataFile::write(const void* buffer, qint64 count) {
    // The cast only fits the shared signature; a write copies from the buffer and never into it.
    return transfer(Op::Write, const_cast<void*>(buffer), count);
}

qint64 DataFile::readAt(qint64 position, void* buffer, qint64 count) {
    return transferAt(Op::Read, position, buffer, count);
}

qint64 DataFile::writeAt(qint64 position, const void* buffer, qint64 count) {
    return transferAt(Op::Write, position, const_cast<void*>(buffer), count);
}

qint64 DataFile::transferAt(Op op, qint64 position, void* buffer, qint64 count) {
    // A refused write leaves the position alone, and a closed file fails in the transfer.
    const bool refused = op == Op::Write && m_readOnly;
    // When seek fails it sets the error and counts it but logs no line, so the task line is
    // written here.
    if (!refused && m_fd >= 0 && !seek(position)) {
        m_lastCount = 0;
        if (op == Op::Read)
            taskLine(10, QStringLiteral("read file"));
        else
            taskLine(9, QStringLiteral("write file"));
        return 0;
    }
    return transfer(op, buffer, count);
}

} // namespace orvika::core::filedb
