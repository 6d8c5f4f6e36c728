#include "filemaintenance.h"

#include "error.h"
#include "sqlitebackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

namespace orvika::core::storage {

namespace {

// How long SQLite itself waits on a lock held by another connection before a call returns
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;
// The source's read lock is let go between steps, so a smaller number gives writers more openings
// and a larger one finishes in fewer rounds.
constexpr int kPagesPerStep = 256;

// A connection closed on every way out.
struct Connection {
    sqlite3* db = nullptr;
    // SQLite may hand back a handle even when opening fails, and it must be closed too; closing a
    // null handle does nothing. Statements must be finalized and backups finished before this
    // runs, or sqlite3_close refuses with SQLITE_BUSY.
    ~Connection() { sqlite3_close(db); }
    QString text() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }
};

void open(Connection& c, const QString& file, int flags) {
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, flags, nullptr) != SQLITE_OK)
        throw Error(code::General, QStringLiteral("Kan ikke åpne databasen"),
                    file + QStringLiteral(": ") + c.text());
    sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
    // The indexes on the names are in this order; the check compares them against it.
    registerNorwegianCollation(c.db);
}

} // namespace

QStringList checkDatabaseFile(const QString& file) {
    if (!QFileInfo(file).isFile())
        throw Error(code::General, QStringLiteral("Kan ikke åpne databasen"), file);
    Connection c;
    open(c, file, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        throw Error(code::General, QStringLiteral("Databasefeil"), c.text());
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Finalizing keeps the connection's error message, so c.text() below still tells why the
    // stepping stopped.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        // A file too damaged to read is a finding of the check, not a failure to run it.
        lines << c.text();
    // A sound file gives the single row "ok", which becomes the empty list that callers test for.
    if (lines == QStringList{QStringLiteral("ok")})
        return {};
    return lines;
}

void backupDatabaseFile(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile())
        throw Error(code::General, QStringLiteral("Kan ikke åpne databasen"), source);
    // The absolute path makes relative and full spellings of one file compare equal, and puts the
    // side file in the target's own directory, so the rename is not a move between file systems.
    const QString absTarget = QFileInfo(target).absoluteFilePath();
    if (absTarget == QFileInfo(source).absoluteFilePath())
        throw Error(code::General, QStringLiteral("Sikkerhetskopien kan ikke være selve databasen"),
                    target);
    // Written beside the target first, so a cut copy never stands in for a whole one.
    const QString partial = absTarget + QStringLiteral(".part");
    // A leftover from an interrupted run would otherwise be opened as the existing destination
    // database.
    QFile::remove(partial);
    {
        // The inner block closes both connections before the side file is renamed.
        Connection from;
        open(from, source, SQLITE_OPEN_READONLY);
        Connection to;
        open(to, partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup* b = sqlite3_backup_init(to.db, "main", from.db, "main");
        if (!b)
            throw Error(code::General, QStringLiteral("Sikkerhetskopien feilet"), to.text());
        int rc;
        do {
            rc = sqlite3_backup_step(b, kPagesPerStep);
            // Busy and locked are passing states for a backup: the same step may be tried again,
            // after a short pause so as not to spin.
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                QThread::msleep(50);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            const QString why = QString::fromUtf8(sqlite3_errstr(rc));
            QFile::remove(partial);
            throw Error(code::General, QStringLiteral("Sikkerhetskopien feilet"), why);
        }
    }
    // QFile::rename does not overwrite, so the old target has to go first; by now the copy is
    // complete.
    QFile::remove(absTarget);
    if (!QFile::rename(partial, absTarget)) {
        QFile::remove(partial);
        throw Error(code::General, QStringLiteral("Sikkerhetskopien feilet"), absTarget);
    }
}

} // namespace orvika::core::storage
