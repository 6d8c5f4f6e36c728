#pragma once
// Embedded SQLite: one in-memory main database with every alias' file attached as a schema
// of the alias' name. WAL journal, a busy timeout and BEGIN IMMEDIATE let other processes
// share the files; the Norwegian collation is registered on the connection.

#include "backend.h"

#include <QElapsedTimer>
#include <QHash>

struct sqlite3;

namespace orvika::core::storage {

class SqliteBackend : public Backend {
public:
    // `configFolder` holds the alias list ("storage.ini").
    explicit SqliteBackend(const QString& configFolder);
    ~SqliteBackend() override;

    Dialect dialect() const override { return Dialect::SQLite; }
    std::unique_ptr<Statement> prepare(const QString& sql) override;
    void exec(const QString& sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    QString placeholder(int index) const override;
    QString tableRef(const QString& alias, const QString& table) override;
    QString rowidColumn() const override;
    QString createIndexSql(const QString& alias, const QString& table, const QString& indexName,
                           const QString& columns) override;
    QString columnType(const FieldDef& f) const override;
    QString indexColumns(const QStringList& quotedFields) const override;
    QString orderAsc(const QString& expr) const override;
    QString orderDesc(const QString& expr) const override;
    QString numberInList(const QString& column, int firstIndex, int count) const override;
    void bindRowidList(Statement& st, int firstIndex, int count, const qint64* ids,
                       int n) const override;
    bool aliasExists(const QString& alias) override;
    QStringList aliasNames() override;
    void createAlias(const QString& alias, const QString& path) override;
    bool tableExists(const QString& alias, const QString& table) override;
    bool indexExists(const QString& alias, const QString& table, const QString& index) override;
    std::unique_ptr<TableLock> lockTable(const QString& alias, const QString& table,
                                         bool exclusive) override;
    void lockUntilCommit(const QString& key) override;

    // The file that holds an alias' tables.
    QString databaseFile(const QString& alias) const;
    static QString fileName() { return QStringLiteral("orvika.sqlite3"); }
    sqlite3* handle() const { return m_db; }

    void countStatement() { countCall(); }
    void countWork(qint64 steps) { countSteps(steps); }

    // A statement or command that may meet a database another process holds: waits a bounded
    // time (telling the wait observer after a moment), then fails with a message that names
    // the holder when it can.
    void startWaitable();
    bool retryBusy(int rc);
    void endWaitable();
    [[noreturn]] void failBusy(const QString& sqliteMessage);

private:
    QString aliasPath(const QString& alias) const;
    QString ensureAttached(const QString& alias);
    void readConfig();

    static int onBusy(void* self, int count);
    QString holder() const;

    QElapsedTimer m_busyClock; // since the current statement first met a busy database
    bool m_waitShown = false;
    bool m_waitCancelled = false;
    QString m_configFile;
    QHash<QString, QPair<QString, QString>> m_aliases; // lower name -> (name, folder)
    QHash<QString, bool> m_attached;
    sqlite3* m_db = nullptr;
};

// Registers the Norwegian case-insensitive collation "norsk" on a connection (also used by
// the benchmark's raw baseline so both read the same indexes).
void registerNorwegianCollation(sqlite3* db);

} // namespace orvika::core::storage
