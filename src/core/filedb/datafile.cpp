#include "datafile.h"

#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/systemerrors.h"
#include "foundation/textfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvika::core::filedb {

namespace fnd = orvika::core::foundation;
namespace ce = orvika::core::environment;

namespace {

const QString kPrefix = QStringLiteral("RAVNAPI: ");

// Locks the new descriptor: shared for reading, exclusive for writing, so that two
// writers never have one file open at once.
int Locked(int& fd, bool shared) {
    if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0)
        return 0;
    ::close(fd);
    fd = -1;
    return kCodeSharing;
}

} // namespace

DataFile::~DataFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int DataFile::open(const QString& path, bool readOnly) {
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (m_fd < 0)
        return fnd::IoCodeFromErrno(errno);
    return Locked(m_fd, readOnly);
}

int DataFile::create(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return fnd::IoCodeFromErrno(errno);
    return Locked(m_fd, false);
}

int DataFile::close() {
    if (m_fd < 0)
        return 0;
    const int code = ::close(m_fd) == 0 ? 0 : fnd::IoCodeFromErrno(errno);
    m_fd = -1;
    return code;
}

void DataFile::resetState() {
    m_counters = {};
    m_lastError = 0;
    m_lastCount = 0;
    m_failures = 0;
    m_pos = 0;
}

void DataFile::taskLine(int number, const QString& task) const {
    if (!fnd::LogToFile())
        return;
    if (m_lastError == 0) {
        fnd::WriteLog(kPrefix + QStringLiteral("FILENAME:") + m_name + QStringLiteral(" TASK:") + task);
        return;
    }
    fnd::WriteLog(kPrefix + QStringLiteral("ERROR ") + QString::number(m_lastError) + QLatin1Char(' ') +
                  fnd::SystemErrorText(m_lastError) + QStringLiteral(" FILENAME:") + m_name +
                  QStringLiteral(" TASK:") + task + QStringLiteral(" CODE POSITION:") + QString::number(number));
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

void DataFile::refuseRead(int code) { failed(Op::Read, code); }

bool DataFile::seek(qint64 position) {
    if (m_fd < 0 || position < 0) {
        m_lastError = -1;
        ++m_failures;
        fnd::AddLogError();
        return false;
    }
    m_pos = position;
    return true;
}

qint64 DataFile::size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return st.st_size;
}

qint64 DataFile::transfer(Op op, void* buffer, qint64 count) {
    const bool reading = op == Op::Read;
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
    qint64 done = 0;
    int err = 0;
    while (done < count) {
        const size_t left = size_t(count - done);
        const ssize_t r = reading ? ::pread(m_fd, bytes + done, left, m_pos + done)
                                  : ::pwrite(m_fd, bytes + done, left, m_pos + done);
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
    m_pos += done;
    (reading ? m_counters.bytesRead : m_counters.bytesWritten) += quint64(done);
    m_lastCount = done;
    if (done < count)
        failed(op, err ? fnd::IoCodeFromErrno(err) : (reading ? kCodeReadFault : kCodeWriteFault));
    else
        m_lastError = 0;
    return done;
}

qint64 DataFile::read(void* buffer, qint64 count) { return transfer(Op::Read, buffer, count); }

qint64 DataFile::write(const void* buffer, qint64 count) {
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
