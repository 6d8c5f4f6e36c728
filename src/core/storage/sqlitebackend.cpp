/*
 * Runs the storage layer on SQLite through one in-memory connection, to which an alias' database
 * file is attached at first use under its lower-cased name. Aliases and their folders are kept in
 * an INI file that is reread when a name is unknown. Statements and exec share one bounded wait
 * for a busy database: startWaitable clears its state, the busy handler and retryBusy spend the
 * time, endWaitable closes the notice and failBusy reports the failure. Table locks lie outside
 * SQLite, as flock on files in the alias' folder.
 */
#include "sqlitebackend.h"

#include "error.h"
#include "norwegiancollation.h"
#include "wait.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include <cstring>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvika::core::storage {

namespace {

// The text belongs to the connection and can change with its next call, so it is copied at once;
// callers fetch it before they reset a statement.
QString sqliteText(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

[[noreturn]] void fail(sqlite3* db, const QString& what) {
    throw Error(code::General, QStringLiteral("Databasefeil"),
                what + QStringLiteral(": ") + sqliteText(db));
}

// One prepared statement, used in the order bind, execute, next, reset. m_running is true from
// execute until idle, and m_pending marks a first row that execute has fetched but next has not
// yet handed out. The owner is used even in the destructor, so the backend must outlive its
// statements.
class SqliteStatement : public Statement {
public:
    SqliteStatement(SqliteBackend& owner, sqlite3_stmt* st) : m_owner(owner), m_st(st) {}
    ~SqliteStatement() override {
        idle();
        sqlite3_finalize(m_st);
    }

    // SQLite rejects a binding on a statement that has been stepped and not reset, so each bind
    // method calls idle first. Bindings survive the reset.
    void bindNull(int i) override {
        idle();
        sqlite3_bind_null(m_st, i);
    }
    void bindInt(int i, qint64 v) override {
        idle();
        sqlite3_bind_int64(m_st, i, v);
    }
    void bindDouble(int i, double v) override {
        idle();
        sqlite3_bind_double(m_st, i, v);
    }
    void bindBool(int i, bool v) override {
        idle();
        sqlite3_bind_int(m_st, i, v ? 1 : 0);
    }
    void bindText(int i, const QString& v) override {
        idle();
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, as `u` is gone when the method returns.
        // A null QString is stored as empty text, not NULL, because constData still points at
        // something.
        sqlite3_bind_text(m_st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const QByteArray& v) override {
        idle();
        sqlite3_bind_blob(m_st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }

    // Runs the first step at once: a plain write is then finished, while a query stands on its
    // first row. Each retry resets the statement before stepping it again.
    void execute() override {
        idle();
        m_owner.countStatement();
        m_running = true;
        m_owner.startWaitable();
        m_rc = sqlite3_step(m_st);
        while (m_owner.retryBusy(m_rc)) {
            sqlite3_reset(m_st);
            m_rc = sqlite3_step(m_st);
        }
        m_owner.endWaitable();
        m_pending = m_rc == SQLITE_ROW;
        if (m_rc == SQLITE_BUSY) {
            // The message is fetched before the reset, and the statement is left idle before
            // failBusy throws, so it can be bound and run again.
            const QString msg = sqliteText(sqlite3_db_handle(m_st));
            sqlite3_reset(m_st);
            m_running = false;
            m_owner.failBusy(msg);
        }
        if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE) {
            const QString sql = QString::fromUtf8(sqlite3_sql(m_st));
            const QString msg = sqliteText(sqlite3_db_handle(m_st));
            sqlite3_reset(m_st);
            m_running = false;
            throw Error(code::General, QStringLiteral("Databasefeil"),
                        msg + QStringLiteral(" (") + sql + QLatin1Char(')'));
        }
        // The count is the connection's latest insert, update or delete, so it has meaning only
        // after such a statement. One that stopped on a row, as INSERT with RETURNING does, gives
        // 0.
        m_changes = m_rc == SQLITE_DONE ? sqlite3_changes64(sqlite3_db_handle(m_st)) : 0;
    }

    // With two rows, execute fetches the first, the first call hands it out without stepping, the
    // second steps to row two and the third returns false. Later calls stop at the m_rc test,
    // since stepping a finished statement would start it over.
    bool next() override {
        if (m_pending) {
            m_pending = false;
            return true;
        }
        if (!m_running || m_rc != SQLITE_ROW)
            return false;
        m_rc = sqlite3_step(m_st);
        if (m_rc == SQLITE_ROW)
            return true;
        if (m_rc != SQLITE_DONE)
            fail(sqlite3_db_handle(m_st), QStringLiteral("Lesing"));
        return false;
    }

    qint64 affectedRows() const override { return m_changes; }
    void reset() override { idle(); }

    bool isNull(int c) const override { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }
    qint64 columnInt(int c) const override { return sqlite3_column_int64(m_st, c); }
    double columnDouble(int c) const override { return sqlite3_column_double(m_st, c); }
    bool columnBool(int c) const override { return sqlite3_column_int(m_st, c) != 0; }
    QString columnText(int c) const override {
        // The text must be asked for before its length, because the conversion to UTF-8 can change
        // the byte count. NULL comes back as a null QString.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_st, c));
    }
    QByteArray columnBlob(int c) const override {
        // SQLite returns a null pointer both for NULL and for a blob of length zero; isNull tells
        // them apart.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_st, c));
        return QByteArray(p, sqlite3_column_bytes(m_st, c));
    }

private:
    void idle() {
        // The last argument sets SQLite's counter back to zero, so steps are counted once however
        // often idle is called.
        m_owner.countWork(sqlite3_stmt_status(m_st, SQLITE_STMTSTATUS_VM_STEP, 1));
        if (m_running) {
            sqlite3_reset(m_st);
            m_running = false;
            m_pending = false;
        }
    }

    SqliteBackend& m_owner;
    sqlite3_stmt* m_st;
    int m_rc = SQLITE_DONE;
    bool m_running = false;
    bool m_pending = false;
    qint64 m_changes = 0;
};

// Owns the descriptor, and the lock lasts as long as the object.
class FileLock : public TableLock {
public:
    explicit FileLock(int fd) : m_fd(fd) {}
    ~FileLock() override {
        // Ends the lock even if a forked child still has a copy of the descriptor, where closing
        // this one would not.
        flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }

private:
    int m_fd;
};

} // namespace

// Once registered, the collator belongs to SQLite, which closes it through closeNorwegian.
void registerNorwegianCollation(sqlite3* db) {
    const char* icuError = "";
    void* coll = collation::openNorwegian(&icuError);
    if (!coll)
        throw Error(code::General, QStringLiteral("Kan ikke lage norsk sortering"),
                    QString::fromUtf8(icuError));
    if (sqlite3_create_collation_v2(db, collation::kName, SQLITE_UTF8, coll,
                                    collation::compareNorwegian,
                                    collation::closeNorwegian) != SQLITE_OK) {
        // sqlite3_create_collation_v2 does not call the destructor when it fails, so the collator
        // is closed here, before fail throws.
        collation::closeNorwegian(coll);
        fail(db, QStringLiteral("Sortering"));
    }
}

SqliteBackend::SqliteBackend(const QString& configFolder) {
    QDir().mkpath(configFolder);
    m_configFile = QDir(configFolder).filePath(QStringLiteral("storage.ini"));
    readConfig();
    // The main database holds no tables of its own; the real files are attached to it. NOMUTEX
    // leaves out SQLite's locking, so two threads must not use the connection at the same time.
    if (sqlite3_open_v2(":memory:", &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still gives a handle, which carries the message and has to be
        // closed.
        const QString msg = m_db ? sqliteText(m_db) : QString();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Error(code::General, QStringLiteral("Kan ikke åpne databasen"), msg);
    }
    sqlite3_busy_handler(m_db, &SqliteBackend::onBusy, this);
    // Keeps result codes to their primary value, which the comparisons with SQLITE_BUSY rely on:
    // the extended code 517 would arrive as 5.
    sqlite3_extended_result_codes(m_db, 0);
    registerNorwegianCollation(m_db);
}

SqliteBackend::~SqliteBackend() {
    // A statement's destructor uses both the connection and this object, so the cached ones must
    // go first.
    dropCached();
    sqlite3_close_v2(m_db);
}

// Replaces the whole map, keyed by lower-cased name: "Firma" is found under "firma" with its own
// spelling kept. Files already attached stay attached.
void SqliteBackend::readConfig() {
    m_aliases.clear();
    QSettings ini(m_configFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Aliases"));
    for (const QString& key : ini.childKeys()) {
        // Key is the alias' own spelling, value its folder.
        m_aliases.insert(key.toLower(), {key, ini.value(key).toString()});
    }
}

std::unique_ptr<Statement> SqliteBackend::prepare(const QString& sql) {
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    // The flag tells SQLite that the statement will be kept for long. Only the first statement in
    // the text is compiled.
    if (sqlite3_prepare_v3(m_db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st,
                           nullptr) != SQLITE_OK)
        throw Error(code::General, QStringLiteral("Databasefeil"),
                    sqliteText(m_db) + QStringLiteral(" (") + sql + QLatin1Char(')'));
    return std::make_unique<SqliteStatement>(*this, st);
}

// Rows are discarded. A retry sends the whole text again from its start, which suits the single
// statements this class passes.
void SqliteBackend::exec(const QString& sql) {
    countCall();
    char* err = nullptr;
    const QByteArray text = sql.toUtf8();
    startWaitable();
    int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &err);
    while (retryBusy(rc)) {
        // Each failing call allocates a new message, so the old one is freed before the pointer is
        // overwritten.
        sqlite3_free(err);
        err = nullptr;
        rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &err);
    }
    endWaitable();
    if (rc == SQLITE_BUSY) {
        const QString msg = err ? QString::fromUtf8(err) : sqliteText(m_db);
        sqlite3_free(err);
        failBusy(msg);
    }
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : sqliteText(m_db);
        sqlite3_free(err);
        throw Error(code::General, QStringLiteral("Databasefeil"),
                    msg + QStringLiteral(" (") + sql + QLatin1Char(')'));
    }
}

// ---- waiting for another process ----

void SqliteBackend::startWaitable() {
    // An invalid clock means that nothing has been busy yet; the time limit counts from the first
    // busy moment, not from the start of the statement.
    m_busyClock.invalidate();
    m_waitShown = false;
    m_waitCancelled = false;
}

// SQLite calls this when a lock is taken: 1 makes it try again, 0 makes the call end with
// SQLITE_BUSY. The user can cancel only after the notice has been shown, and short waits pass
// without one.
int SqliteBackend::onBusy(void* self, int) {
    auto* b = static_cast<SqliteBackend*>(self);
    if (!b->m_busyClock.isValid())
        b->m_busyClock.start();
    const WaitLimits limits = waitLimits();
    const qint64 waited = b->m_busyClock.elapsed();
    WaitObserver* observer = waitObserver();
    if (observer && !b->m_waitShown && waited >= limits.showAfterMs) {
        b->m_waitShown = true;
        const QString who = b->holder();
        observer->waitStarted(
            who.isEmpty() ? QStringLiteral("Databasen er i bruk av en annen bruker eller prosess.")
                          : QStringLiteral("Databasen er i bruk av ") + who + QLatin1Char('.'));
    }
    if (observer && b->m_waitShown && observer->waitCancelled()) {
        b->m_waitCancelled = true;
        return 0;
    }
    if (waited >= limits.giveUpAfterMs)
        return 0;
    // Short naps at first, so that a brief lock costs little: after 40 ms of waiting the nap is 2
    // ms, after 150 ms it is 20.
    QThread::msleep(waited < 100 ? 2 : 20);
    return 1;
}

bool SqliteBackend::retryBusy(int rc) {
    // Busy without the handler being asked (a read turning into a write in WAL mode): the
    // same bounded wait, a little at a time.
    if (rc != SQLITE_BUSY || m_waitCancelled)
        return false;
    if (!m_busyClock.isValid())
        m_busyClock.start();
    if (m_busyClock.elapsed() >= waitLimits().giveUpAfterMs)
        return false;
    // One nap per retry, on the same clock as the handler. If the handler has already used up the
    // time, the test above ends the loop at once.
    return onBusy(this, 0) != 0;
}

// Calls waitEnded only if the notice was shown. m_waitCancelled is left standing because failBusy
// reads it afterwards.
void SqliteBackend::endWaitable() {
    if (m_waitShown)
        if (WaitObserver* observer = waitObserver())
            observer->waitEnded();
    m_waitShown = false;
}

// SQLite does not say which attached file was busy, so all of them are checked, each with its -wal
// and -shm companions.
QString SqliteBackend::holder() const {
    QStringList files;
    for (auto it = m_aliases.constBegin(); it != m_aliases.constEnd(); ++it) {
        if (!m_attached.contains(it.key()))
            continue;
        const QString db = QDir(it.value().second).filePath(fileName());
        files << db << db + QStringLiteral("-wal") << db + QStringLiteral("-shm");
    }
    return lockHolder(files);
}

// Always throws. SQLite's message comes as an argument because the caller has to fetch it before
// resetting the statement.
void SqliteBackend::failBusy(const QString& sqliteMessage) {
    const QString who = holder();
    const QString inUse =
        who.isEmpty() ? QStringLiteral("Databasen er i bruk av en annen bruker eller prosess.")
                      : QStringLiteral("Databasen er i bruk av ") + who + QLatin1Char('.');
    const bool cancelled = m_waitCancelled;
    m_waitCancelled = false;
    throw Error(code::General,
                cancelled ? QStringLiteral("Ventingen er avbrutt. ") + inUse
                          : inUse + QStringLiteral(" Prøv igjen når den er ferdig."),
                sqliteMessage);
}

void SqliteBackend::begin() {
    // IMMEDIATE takes the write lock up front, so a busy database shows here (where a retry
    // is safe) rather than half-way through the statements.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteBackend::commit() {
    exec(QStringLiteral("COMMIT"));
}

void SqliteBackend::rollback() {
    // SQLite ends the transaction itself after some errors, and a failed BEGIN never opened one. A
    // ROLLBACK then would fail and hide the first error.
    if (!sqlite3_get_autocommit(m_db))
        exec(QStringLiteral("ROLLBACK"));
}

QString SqliteBackend::placeholder(int index) const {
    return QLatin1Char('?') + QString::number(index);
}

// An unknown alias gives an empty path, which QDir takes as the current folder, so ensureAttached
// and lockTable check aliasExists first.
QString SqliteBackend::aliasPath(const QString& alias) const {
    return m_aliases.value(alias.toLower()).second;
}

QString SqliteBackend::databaseFile(const QString& alias) const {
    return QDir(aliasPath(alias)).filePath(fileName());
}

QString SqliteBackend::ensureAttached(const QString& alias) {
    const QString schema = alias.toLower();
    if (m_attached.contains(schema))
        return schema;
    if (!aliasExists(alias))
        throw Error(code::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), alias);
    QDir().mkpath(aliasPath(alias));
    // The file name can be a bound parameter, but the schema name is quoted into the text.
    auto st = prepare(QStringLiteral("ATTACH DATABASE ?1 AS ") + quoteIdent(schema));
    st->bindText(1, databaseFile(alias));
    st->execute();
    // WAL lets readers in other processes go on while one writes; FULL sync writes the log
    // through to the disk at every commit, so a save the user saw survives a power cut too.
    exec(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(quoteIdent(schema)));
    // WAL mode is remembered in the file, whereas the sync level belongs to the connection and
    // must be set at each attach.
    exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(quoteIdent(schema)));
    m_attached.insert(schema, true);
    return schema;
}

// Attaches the alias if needed, so it can throw. The schema part is lower-cased and the table
// keeps its spelling.
QString SqliteBackend::tableRef(const QString& alias, const QString& table) {
    return quoteIdent(ensureAttached(alias)) + QLatin1Char('.') + quoteIdent(table);
}

QString SqliteBackend::rowidColumn() const {
    // AUTOINCREMENT: a rowid is never reused, so a bookmark never finds another record.
    return QStringLiteral("\"_rowid\" INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqliteBackend::createIndexSql(const QString& alias, const QString& table,
                                      const QString& indexName, const QString& columns) {
    // In SQLite the schema stands before the index name, and the table after ON must be
    // unqualified.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)")
        .arg(quoteIdent(ensureAttached(alias)), quoteIdent(indexName), quoteIdent(table), columns);
}

// Text fields default to an empty string and never hold NULL, while the other types may. The
// collation on the column also governs its comparisons and indexes.
QString SqliteBackend::columnType(const FieldDef& f) const {
    switch (f.type) {
    case FieldType::String:
        return QStringLiteral("TEXT NOT NULL DEFAULT '' COLLATE norsk");
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::Boolean:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("REAL");
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return QStringLiteral("TEXT");
    case FieldType::Graphic:
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

QString SqliteBackend::indexColumns(const QStringList& quotedFields) const {
    // The rowid is the implicit last column of every SQLite index.
    return quotedFields.join(QStringLiteral(", "));
}

void SqliteBackend::lockUntilCommit(const QString&) {
    // BEGIN IMMEDIATE already holds the database's one write lock until the commit.
}

// SQLite sorts NULL below every value, so such rows come first here and last in orderDesc.
QString SqliteBackend::orderAsc(const QString& expr) const {
    return expr;
}
QString SqliteBackend::orderDesc(const QString& expr) const {
    return expr + QStringLiteral(" DESC");
}

// Correct only if the parameter before the list has number `firstIndex` - 1: after ?1 and ?2, a
// count of 3 takes numbers 3, 4 and 5.
QString SqliteBackend::numberInList(const QString& column, int firstIndex, int count) const {
    // Plain "?" numbers itself on from the previous parameter; long runs of "?NNN" make
    // SQLite's prepare slow.
    Q_UNUSED(firstIndex);
    QStringList p;
    p.reserve(count);
    for (int i = 0; i < count; ++i)
        p << QStringLiteral("?");
    return column + QStringLiteral(" IN (") + p.join(QLatin1Char(',')) + QLatin1Char(')');
}

// With ids 7 and 9 and four places, the bound values are 7, 9, 9, 9, so one prepared statement
// serves shorter lists. `n` must be at least 1, or the index becomes -1.
void SqliteBackend::bindRowidList(Statement& st, int firstIndex, int count, const qint64* ids,
                                  int n) const {
    for (int i = 0; i < count; ++i) {
        // Unused places repeat the last id: the list stays a list of rowids.
        st.bindInt(firstIndex + i, ids[std::min(i, n - 1)]);
    }
}

bool SqliteBackend::aliasExists(const QString& alias) {
    if (!m_aliases.contains(alias.toLower()))
        readConfig(); // another process may have added it
    return m_aliases.contains(alias.toLower());
}

QStringList SqliteBackend::aliasNames() {
    readConfig();
    QStringList names;
    for (const auto& v : std::as_const(m_aliases))
        names << v.first;
    names.sort(Qt::CaseInsensitive);
    return names;
}

// An alias that exists is pointed at the new folder, but a file already attached on this
// connection stays in use.
void SqliteBackend::createAlias(const QString& alias, const QString& path) {
    // Allows 1 to 63 ASCII letters, digits and underscores, with no digit first.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!valid.match(alias).hasMatch())
        throw Error(code::General, QStringLiteral("Ugyldig navn på database"), alias);
    if (!QDir().mkpath(path))
        throw Error(code::General, QStringLiteral("Kan ikke lage mappen til databasen"), path);
    QSettings ini(m_configFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Aliases"));
    // Removes the same name in other casing: "firma" and "Firma" would share one key in m_aliases.
    for (const QString& key : ini.childKeys())
        if (key.compare(alias, Qt::CaseInsensitive) == 0)
            ini.remove(key);
    // Made absolute so that the entry does not depend on the working folder.
    ini.setValue(alias, QFileInfo(path).absoluteFilePath());
    ini.endGroup();
    // Writes the file now, so that the status test sees a failed write.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw Error(code::General, QStringLiteral("Kan ikke lagre databaseoppsettet"),
                    m_configFile);
    readConfig();
}

bool SqliteBackend::tableExists(const QString& alias, const QString& table) {
    const QString schema = ensureAttached(alias);
    Statement& st =
        cached(QStringLiteral(
                   "SELECT 1 FROM %1.sqlite_schema WHERE type='table' AND name=?1 COLLATE NOCASE")
                   .arg(quoteIdent(schema)));
    st.bindText(1, table);
    st.execute();
    const bool found = st.next();
    // The cached statement is shared; left on its row, it would keep a read transaction open.
    st.reset();
    return found;
}

// An index of that name on another table does not count. NOCASE ignores case for ASCII letters
// only.
bool SqliteBackend::indexExists(const QString& alias, const QString& table, const QString& index) {
    const QString schema = ensureAttached(alias);
    Statement& st = cached(QStringLiteral("SELECT 1 FROM %1.sqlite_schema WHERE type='index' AND "
                                          "tbl_name=?1 COLLATE NOCASE AND name=?2 COLLATE NOCASE")
                               .arg(quoteIdent(schema)));
    st.bindText(1, table);
    st.bindText(2, index);
    st.execute();
    const bool found = st.next();
    st.reset();
    return found;
}

// Many holders can share a table, while an exclusive lock needs it alone. The lock is advisory and
// binds only programs that ask for it.
std::unique_ptr<TableLock> SqliteBackend::lockTable(const QString& alias, const QString& table,
                                                    bool exclusive) {
    if (!aliasExists(alias))
        throw Error(code::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), alias);
    const QString path = QDir(aliasPath(alias)).filePath(table.toLower() + QStringLiteral(".lock"));
    const QByteArray file = QFile::encodeName(path);
    int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A missing folder is created and the open tried once more; other errors go straight to the
    // throw.
    if (fd < 0 && errno == ENOENT && QDir().mkpath(aliasPath(alias)))
        fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(code::TableCannotOpen, QStringLiteral("Kan ikke åpne tabell"),
                    table + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)));
    // LOCK_NB fails at once instead of waiting. Each call opens the file anew, so locks conflict
    // within one process too.
    if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        throw Error(code::TableCannotOpen,
                    exclusive ? QStringLiteral("Tabellen er i bruk og kan ikke åpnes eksklusivt")
                              : QStringLiteral("Tabellen er åpnet eksklusivt av en annen bruker"),
                    alias + QLatin1Char(':') + table);
    }
    return std::make_unique<FileLock>(fd);
}

} // namespace orvika::core::storage
