#pragma once
// Two-way, newest-wins synchronisation of two folder trees. Nothing is ever deleted: a file
// missing on one side is copied from the other, and of two files the newer one is copied
// over the older. Copies go through a temporary file beside the target that is renamed over
// it only when every byte is written and flushed, so a cut copy never leaves a half file
// that a later run would take for a synchronised one.

#include <QString>
#include <QtGlobal>

#include <set>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace orvika::core::sync {

// Counters of the program run: they start at 0 and only ever grow.
struct SyncCounters {
    qint64 folders = 0; // folders scanned
    qint64 files = 0;   // files looked at
    qint64 copied = 0;  // files copied
    qint64 bytes = 0;   // sum of the sizes of the copied files
    qint64 failed = 0;  // copies or folders that failed
};
SyncCounters& RunCounters();

// The status bar texts: "n mapper", "n filer", "n kopiert", and the bytes in KB below
// 1 048 576 bytes, else in MB.
QString FoldersText(qint64 folders);
QString FilesText(qint64 files);
QString CopiedText(qint64 copied);
QString BytesText(qint64 bytes);

// Last-write times closer than this count as equal: FAT and several network file systems
// keep times in two-second steps, and a copy there would otherwise travel back and forth.
inline constexpr qint64 kTimeToleranceNs = 2'000'000'000;
// Reads and writes of a copy go through a block of this size.
inline constexpr int kCopyBufferSize = 8192;
// Temporary files of a copy in progress start with this; a scan never takes them for the
// user's files.
inline constexpr const char* kTemporaryPrefix = ".orvika-sync.";

enum class LineColour { Black, Green, Navy };

// What a window shows of a run; every call has an empty default, so a run without a
// window (the command line, tests) passes none or only what it needs.
class SyncView {
public:
    virtual ~SyncView();
    // The two text lines: the folders or files in use.
    virtual void showLines(const QString& first, const QString& second, LineColour firstColour,
                           LineColour secondColour);
    virtual void showCounters(const SyncCounters& counters);
    // A failed copy or folder, with the reason; it is logged as well.
    virtual void showFailure(const QString& text);
    // A folder scan begins ("&Avbryt" is made visible).
    virtual void scanStarted();
    // Between entries: let the window handle its input (repaint, "&Avbryt").
    virtual void processInput();
};

struct SyncOutcome {
    QString refusal; // why the run did not start; empty when it ran
    bool cancelled = false;
    qint64 failed = 0; // failures of this run
    qint64 copied = 0; // copies of this run
    bool ran() const { return refusal.isEmpty(); }
    // A run that went through to its end without a failure.
    bool complete() const { return ran() && !cancelled && failed == 0; }
};

class SyncRun {
public:
    explicit SyncRun(SyncCounters& counters = RunCounters(), SyncView* view = nullptr);

    // Counts what would be copied and created, touches nothing.
    void setDryRun(bool on) { m_dryRun = on; }
    bool dryRun() const { return m_dryRun; }
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // The whole run: the two folders are checked (CheckFolders), the cancel flag is
    // cleared, then Scan(a, b) and Scan(b, a).
    SyncOutcome Synchronise(const QString& a, const QString& b);

    void Scan(const QString& source, const QString& target);
    void Synkroniser(const QString& source, const QString& target);
    // True when `to` now holds `from`'s bytes and time (or would, in a dry run). Within a
    // Scan the copies are renamed over their targets in batches, after one flush of the file
    // system, and at the latest when the outermost Scan ends.
    bool CopyFile(const QString& from, const QString& to);

    // Why two folders cannot be synchronised: a relative, missing or unmounted folder, a
    // folder that is not one, or one folder inside the other. Empty when they can.
    static QString CheckFolders(const QString& a, const QString& b);

private:
    // A copy written and closed but not yet renamed over its target.
    struct Pending {
        QByteArray temp, target;
        QString from, to;
        qint64 size = 0;
        int fd = -1;
        mutable dev_t device = 0;
    };
    static constexpr size_t kBatchFiles = 256;
    static constexpr qint64 kBatchBytes = 128 * 1024 * 1024;
    bool flushPending();
    void fail(const QString& text);
    void counted();

    SyncCounters& m_counters;
    SyncView* m_view;
    bool m_dryRun = false;
    bool m_cancelled = false;
    qint64 m_failedAtStart = 0;
    qint64 m_copiedAtStart = 0;
    // The folders on the path being scanned (device, inode): a bind mount that shows a
    // folder inside itself is not walked again.
    std::set<std::pair<quint64, quint64>> m_open;
    std::vector<Pending> m_pending;
    qint64 m_pendingBytes = 0;
    int m_depth = 0;                 // Scan calls under way
    std::set<QString> m_failedPairs; // the two paths of each failure of this run
};

// The mount point from `fstab` that holds `path` and is not mounted now according to
// `mounts` (lines as in /proc/self/mounts), or empty. "/" is never counted: an unmounted
// root is not a state this program runs in.
QString UnmountedMountPoint(const QString& path,
                            const QString& fstab = QStringLiteral("/etc/fstab"),
                            const QString& mounts = QStringLiteral("/proc/self/mounts"));

} // namespace orvika::core::sync
