#pragma once
// Waiting for a database another process holds. The table layer waits a bounded time for a
// write lock; after a moment it tells the program's wait observer, which shows a window the
// user may cancel. Without an observer it just waits out the bound.

#include <QString>

namespace orvika::core::storage {

class WaitObserver {
public:
    virtual ~WaitObserver() = default;
    // The wait has lasted long enough to be seen; `text` says what for.
    virtual void waitStarted(const QString& text) = 0;
    // Polled while waiting: true stops the wait (the write then fails).
    virtual bool waitCancelled() = 0;
    virtual void waitEnded() = 0;
};

// Process-wide; not owned. Null: no window, the bounded wait only.
void setWaitObserver(WaitObserver* observer);
WaitObserver* waitObserver();

// How long a write waits for another process before it fails, and after how long the
// observer hears of it.
struct WaitLimits {
    int showAfterMs = 500;
    int giveUpAfterMs = 30000;
};
void setWaitLimits(WaitLimits limits);
WaitLimits waitLimits();

// Who holds a lock on any of `files` (other than this process), as "program (pid N, bruker
// U)"; empty when no one can be named.
QString lockHolder(const QStringList& files);

} // namespace orvika::core::storage
