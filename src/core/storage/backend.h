#pragma once
// The small interface both database clients sit behind. The table layer writes portable
// SQL (quoted names, numbered placeholders from `placeholder`, row-value comparisons) and
// asks the backend only for what differs: column types, collation, locks, aliases.

#include "schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>

namespace orvika::core::storage {

enum class Dialect { SQLite, PostgreSQL };

// A prepared statement. Prepared once, then bound, executed and read many times.
class Statement {
public:
    virtual ~Statement() = default;

    virtual void bindNull(int index) = 0; // 1-based, as the placeholders
    virtual void bindInt(int index, qint64 v) = 0;
    virtual void bindDouble(int index, double v) = 0;
    virtual void bindBool(int index, bool v) = 0;
    virtual void bindText(int index, const QString& v) = 0;
    virtual void bindBlob(int index, const QByteArray& v) = 0;
    // A value of a field of type `t`; an invalid QVariant binds NULL.
    void bindValue(int index, const QVariant& v, FieldType t);

    // Runs the statement; rows, if any, are then read with next().
    virtual void execute() = 0;
    virtual bool next() = 0;
    // Rows changed by the last INSERT/UPDATE/DELETE.
    virtual qint64 affectedRows() const = 0;
    // Drops any pending rows so the statement can run again.
    virtual void reset() = 0;

    virtual bool isNull(int col) const = 0; // 0-based
    virtual qint64 columnInt(int col) const = 0;
    virtual double columnDouble(int col) const = 0;
    virtual bool columnBool(int col) const = 0;
    virtual QString columnText(int col) const = 0;
    virtual QByteArray columnBlob(int col) const = 0;
    // The column read as a value of a field of type `t`; NULL gives an invalid QVariant.
    QVariant columnValue(int col, FieldType t) const;
};

// Held while a table is open; releasing it releases the advisory lock.
class TableLock {
public:
    virtual ~TableLock() = default;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual Dialect dialect() const = 0;
    virtual std::unique_ptr<Statement> prepare(const QString& sql) = 0;
    virtual void exec(const QString& sql) = 0;

    // One transaction per post or delete; savepoints nest inside a batch.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    virtual QString placeholder(int index) const = 0;
    // The table as SQL names it ("alias"."Table"); attaches the alias' file when needed.
    virtual QString tableRef(const QString& alias, const QString& table) = 0;
    virtual QString rowidColumn() const = 0;
    virtual QString createIndexSql(const QString& alias, const QString& table,
                                   const QString& indexName, const QString& columns) = 0;
    virtual QString columnType(const FieldDef& f) const = 0;
    // Index column clause for ordering keys (NULLs first on both backends).
    virtual QString indexColumns(const QStringList& quotedFields) const = 0;
    virtual QString orderAsc(const QString& expr) const = 0;
    virtual QString orderDesc(const QString& expr) const = 0;
    // "= ANY(...)" vs "IN (...)": `column` (quoted, a whole number) among `count` numbers
    // bound from `firstIndex` on by bindRowidList; the page fetch of rowids uses it.
    virtual QString numberInList(const QString& column, int firstIndex, int count) const = 0;
    QString rowidInList(int firstIndex, int count) const {
        return numberInList(QStringLiteral("\"_rowid\""), firstIndex, count);
    }
    virtual void bindRowidList(Statement& st, int firstIndex, int count, const qint64* ids,
                               int n) const = 0;

    virtual bool aliasExists(const QString& alias) = 0;
    virtual QStringList aliasNames() = 0;
    virtual void createAlias(const QString& alias, const QString& path) = 0;
    virtual bool tableExists(const QString& alias, const QString& table) = 0;
    virtual bool indexExists(const QString& alias, const QString& table, const QString& index) = 0;
    // Throws Error when another holder conflicts (never waits).
    virtual std::unique_ptr<TableLock> lockTable(const QString& alias, const QString& table,
                                                 bool exclusive) = 0;
    // What opening a table checks first, in one go: the alias exists (else 4101), the table
    // exists (else 4100), and the lock (as lockTable). A server answers it in one round trip.
    // `firstRead`, bound and not yet run, is what the open reads next: a backend that
    // `readsAlongWithOpen` sends it in the same round trip, and its execute() then answers
    // from what came back (when bound the same way), or throws the error it met.
    virtual std::unique_ptr<TableLock> openTable(const QString& alias, const QString& table,
                                                 bool exclusive, Statement* firstRead = nullptr);
    virtual bool readsAlongWithOpen() const { return false; }
    // Inside a transaction: waits until no other connection holds `key`, then holds it until
    // the transaction ends, so two writers that read before they write go one at a time.
    virtual void lockUntilCommit(const QString& key) = 0;

    // Statements executed since the connection opened; tests use it to prove that a refused
    // write never reached the database.
    qint64 callCount() const { return m_calls; }
    // Steps the embedded engine's virtual machine ran for this connection (none on a server):
    // a measure of work that grows with the rows a statement visits, for tests.
    qint64 stepCount() const { return m_steps; }
    // Times this connection waited for a server's answer (none for the embedded engine).
    qint64 roundTripCount() const { return m_roundTrips; }

    // A statement kept for the connection's lifetime, for SQL that runs again and again
    // (schema checks on every open, the number holds of every new record). The caller
    // resets it after reading, so no read stays open on the connection.
    Statement& cached(const QString& sql);

protected:
    void countCall() { ++m_calls; }
    void countRoundTrip() { ++m_roundTrips; }
    void countSteps(qint64 n) { m_steps += n; }
    // Called first by a backend's destructor: cached statements need the connection.
    void dropCached() { m_cached.clear(); }

private:
    qint64 m_calls = 0;
    qint64 m_steps = 0;
    qint64 m_roundTrips = 0;
    std::map<QString, std::unique_ptr<Statement>> m_cached;
};

QString quoteIdent(const QString& name);

} // namespace orvika::core::storage
