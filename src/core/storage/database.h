#pragma once
// One connection to where the tables live: the embedded SQLite files of the aliases, or a
// PostgreSQL server. Owns the backend, the alias list, schema creation and the transaction
// nesting that lets a bulk loop group many posts into few commits.

#include "backend.h"
#include "schema.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvika::core::storage {

class Database;
class NumberReservation;
class Table;

namespace raw {
// The connection's own client, for tests and benchmarks that check or time against plain
// SQL. The program itself asks the Database and its tables.
Backend& backend(Database& db);
} // namespace raw

class Database {
public:
    // Single user: `configFolder` (the etc folder) holds the alias list.
    static std::unique_ptr<Database> openEmbedded(const QString& configFolder);
    // Server: a libpq conninfo ("host=... port=... user=... dbname=..."). A statement may
    // take `statementTimeoutSeconds` on the server; no answer a little after that is a lost
    // server (Error 4098), never a hang.
    static std::unique_ptr<Database> openServer(const QString& conninfo,
                                                int statementTimeoutSeconds = 60);
    explicit Database(std::unique_ptr<Backend> backend);
    ~Database();

    Dialect dialect() const { return m_backend->dialect(); }
    // Statements executed since the connection opened (a refused write never reaches it).
    qint64 statementCount() const { return m_backend->callCount(); }
    // The engine's steps so far (embedded database only; see Backend::stepCount).
    qint64 stepCount() const { return m_backend->stepCount(); }
    // The server's answers waited for (see Backend::roundTripCount).
    qint64 roundTripCount() const { return m_backend->roundTripCount(); }
    // Single user: the file that holds an alias' tables; empty on a server.
    QString databaseFile(const QString& alias) const;

    // Server: throws Error (4099) naming the user when the login may not use the alias.
    void requireAccess(const QString& alias);
    // Server: told when a save whose answer was lost with the connection has been looked
    // up on a new session (true: it was stored).
    void setCommitChecked(std::function<void(bool stored)> f);

    QStringList aliasNames();
    bool aliasExists(const QString& alias);
    // Single user: the folder that will hold the alias' database file. Server: a schema.
    void addAlias(const QString& alias, const QString& path = QString());

    // Creates the table with the exact field names, the hidden `_rowid` and `_version`
    // columns and an index for the active index and every listed one.
    void createTable(const QString& alias, const TableDef& def);
    bool tableExists(const QString& alias, const QString& table);
    void dropTable(const QString& alias, const QString& table);
    // Index named after `field`; does nothing when it exists.
    void createIndex(const QString& alias, const TableDef& def, const QString& field);
    // Index over several fields in this order, named after them joined by '_'.
    void createIndex(const QString& alias, const TableDef& def, const QStringList& fields);
    bool indexExists(const QString& alias, const QString& table, const QString& index);
    // Whether selecting a missing index makes it. On a server the tables belong to the
    // administrator: an employee's connection creates nothing and orders by the field.
    bool mayCreateIndexes() const { return dialect() == Dialect::SQLite; }

    // The table number series hold their numbers in. Made with the alias on a server (an
    // employee only checks that it is there), on first use in the embedded files.
    static const QString& holdTableName();
    void requireHoldTable(const QString& alias);
    static QString indexName(const QString& table, const QString& field);
    static QString indexName(const QString& table, const QStringList& fields);

    // Transactions nest: the outermost is a real transaction, inner ones are savepoints, so
    // one failed post inside a batch undoes only itself.
    void beginWork();
    void commitWork();
    void rollbackWork();
    int workDepth() const { return m_depth; }
    // Grows with every write this connection starts: what was read before a change of it
    // can tell that it may be out of date.
    qint64 writeStamp() const { return m_writeStamp; }

    // Batches: while one is open, posts and deletes commit every `rowsPerCommit` rows.
    void beginBatch(int rowsPerCommit = 500);
    void endBatch();
    bool inBatch() const { return m_batchSize > 0; }
    // Called by a table after each write it made inside a batch.
    void batchWrite();

private:
    friend class Table;
    friend class NumberReservation;
    friend Backend& raw::backend(Database& db);
    Backend& backend() { return *m_backend; }
    void createHoldTable(const QString& alias);

    std::unique_ptr<Backend> m_backend;
    int m_depth = 0;
    qint64 m_writeStamp = 0;
    int m_batchSize = 0;
    int m_batchCount = 0;
};

// Groups the writes of a bulk loop. Each post stays all-or-nothing; what has been posted
// is committed at the latest when the batch ends (also when it ends by an exception: a
// row the caller saw posted is never taken back).
class Batch {
public:
    explicit Batch(Database& db, int rowsPerCommit = 500) : m_db(db) {
        m_db.beginBatch(rowsPerCommit);
    }
    ~Batch() {
        if (m_open) {
            try {
                m_db.endBatch();
            } catch (...) {
            }
        }
    }
    void commit() {
        m_open = false;
        m_db.endBatch();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    Database& m_db;
    bool m_open = true;
};

} // namespace orvika::core::storage
