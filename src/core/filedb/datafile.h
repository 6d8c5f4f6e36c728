#pragma once
// The database file as bytes: opening with its lock, positioned reads and writes through
// one path, the counters, the result code of the latest operation and the log lines that
// report failed transfers. Nothing here knows the records of the file.
//
// Reads and writes go through a write-back cache of the file's pages, because the tree
// moves a few hundred bytes at a time and the system calls, not the disk, would set the
// pace. The cache goes to disk at close, before a backup, on flush() and when it grows
// past its bound, in two steps: first everything beyond the end the disk had (the records
// appended since the last flush, in one sequential run), then, after fdatasync, the
// records rewritten in place, which hold the links to them. A crash at any point leaves
// no link to a record that is not on disk; it loses the records since the last flush.
// What is on disk after a flush is byte for byte what writing straight through gives.

#include <QString>
#include <QtGlobal>
#include <memory>
#include <unordered_map>
#include <vector>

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
    // The result code of closing; 0 also when nothing was open. The cache goes to disk
    // first.
    int close();
    bool isOpen() const { return m_fd >= 0; }

    // The most the cache holds of changed pages before it goes to disk; 0 writes straight
    // through without a cache. Takes effect at the next open.
    static constexpr qint64 kDefaultCacheBytes = 32 << 20;
    void setCacheBytes(qint64 bytes) { m_cacheBytes = bytes; }
    // Writes what the cache holds; false when a write failed (logged and counted).
    bool flush();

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
    static constexpr qint64 kPageSize = 64 << 10;
    // Pages read from disk in the order of the file come in this many at a time.
    static constexpr qint64 kReadAhead = 16;
    // The most the cache holds of pages that are on disk as they are.
    static constexpr qint64 kCleanBytes = 4 << 20;
    struct Page {
        std::unique_ptr<char[]> bytes;
        bool dirty = false;
    };

    qint64 transfer(Op op, void* buffer, qint64 count);
    qint64 transferAt(Op op, qint64 position, void* buffer, qint64 count);
    void failed(Op op, int code);
    // The platform's transfer of a whole range; the bytes done, `err` the errno of a failure.
    qint64 direct(Op op, char* bytes, qint64 count, qint64 position, int& err) const;
    qint64 cached(Op op, char* bytes, qint64 count, qint64 position, int& err);
    Page* page(qint64 index, int& err);
    bool load(qint64 index, int& err);
    std::unique_ptr<char[]> buffer();
    void zeroFrom(qint64 from, qint64 to, int& err);
    bool writeRuns(qint64 from, qint64 to, bool dirtyOnly, int& err);
    void dropCleanPages();
    bool caching() const { return m_cacheBytes > 0; }

    int m_fd = -1;
    QString m_name;
    qint64 m_cacheBytes = kDefaultCacheBytes;
    // Bytes of a page at or past the end of the file (m_size) are undefined: reads end at
    // the end, and a write past the end zeroes the gap first.
    std::unordered_map<qint64, Page> m_pages;
    std::vector<std::unique_ptr<char[]>> m_spare; // page buffers to use again
    qint64 m_lastLoaded = -2;                     // the last page read from disk
    qint64 m_dirtyPages = 0;
    qint64 m_diskSize = 0; // what the disk holds
    qint64 m_size = 0;     // what reads and the end of the file see
    qint64 m_lastIndex = -1;
    Page* m_lastPage = nullptr;
    bool m_readOnly = false;
    qint64 m_pos = 0;
    int m_lastError = 0;
    qint64 m_lastCount = 0;
    int m_failures = 0;
    FileCounters m_counters;
};

} // namespace orvika::core::filedb
