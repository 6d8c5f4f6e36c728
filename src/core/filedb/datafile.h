#pragma once
// The database file as bytes: opening with its lock, positioned reads and writes through
// one path, the counters, the result code of the latest operation and the log lines that
// report failed transfers. Nothing here knows the records of the file.

#include <QString>
#include <QtGlobal>

namespace orvika::core::filedb {

struct FileCounters {
    quint64 reads = 0;
    quint64 writes = 0;
    quint64 bytesRead = 0;
    quint64 bytesWritten = 0;
};

// Result codes of the platform this file format comes from.
inline constexpr int kCodeReadFault = 100; // fewer bytes than asked for
inline constexpr int kCodeWriteFault = 101;
inline constexpr int kCodeNotOpen = 103;
inline constexpr int kCodeBadLength = 24; // a record or block whose length cannot be right
inline constexpr int kCodeBadData = 13;   // links or definitions that contradict themselves
inline constexpr int kCodeSharing = 32;   // another program has the file open

class DataFile {
public:
    DataFile() = default;
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Open an existing file (shared lock when reading only, exclusive otherwise) or create
    // a new one; the result is the code, 0 on success.
    int open(const QString& path, bool readOnly);
    int create(const QString& path);
    // The result code of closing; 0 also when nothing was open.
    int close();
    bool isOpen() const { return m_fd >= 0; }

    // The name task lines report.
    void setName(const QString& name) { m_name = name; }
    const QString& name() const { return m_name; }

    // A read-only file refuses every write with -1.
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }

    bool seek(qint64 position);
    qint64 position() const { return m_pos; }
    // Transfers at the current position, which moves on by what was transferred. The
    // result is the count of bytes transferred (-1 for a refused write).
    qint64 read(void* buffer, qint64 count);
    qint64 write(const void* buffer, qint64 count);
    qint64 readAt(qint64 position, void* buffer, qint64 count);
    qint64 writeAt(qint64 position, const void* buffer, qint64 count);
    qint64 size() const;

    // Every transfer stores its result code here; the opening and closing steps too.
    int lastError() const { return m_lastError; }
    void setLastError(int code) { m_lastError = code; }
    qint64 lastCount() const { return m_lastCount; }
    const FileCounters& counters() const { return m_counters; }
    // Transfers and positionings that failed, and reads refused, since the latest reset.
    int failures() const { return m_failures; }
    void resetState();

    // A read that returned bytes which cannot be right: logged and counted as failed.
    void refuseRead(int code);
    // "TASK:" line for the latest result code, only while logging to file is on.
    void taskLine(int number, const QString& task) const;

private:
    enum class Op { Read, Write };
    qint64 transfer(Op op, void* buffer, qint64 count);
    qint64 transferAt(Op op, qint64 position, void* buffer, qint64 count);
    void failed(Op op, int code);

    int m_fd = -1;
    QString m_name;
    bool m_readOnly = false;
    qint64 m_pos = 0;
    int m_lastError = 0;
    qint64 m_lastCount = 0;
    int m_failures = 0;
    FileCounters m_counters;
};

} // namespace orvika::core::filedb
