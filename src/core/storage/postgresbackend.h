#pragma once
// A PostgreSQL server through libpq: an alias is a schema in the server's database; the
// Norwegian order is an ICU nondeterministic collation made with the first alias; table locks are
// session advisory locks.

#include "backend.h"

#include <functional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace orvika::core::storage {

class AdvisoryLock;
class PgStatement;
class Error;

class PostgresBackend : public Backend {
public:
    // Seconds the server may spend on one statement; a little longer without any answer
    // counts as a lost server.
    static constexpr int kDefaultStatementTimeout = 60;

    explicit PostgresBackend(const QString& conninfo,
                             int statementTimeoutSeconds = kDefaultStatementTimeout);
    ~PostgresBackend() override;

    Dialect dialect() const override { return Dialect::PostgreSQL; }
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
    std::unique_ptr<TableLock> openTable(const QString& alias, const QString& table, bool exclusive,
                                         Statement* firstRead) override;
    bool readsAlongWithOpen() const override { return true; }
    void lockUntilCommit(const QString& key) override;

    // The Norwegian collation: checked by every connection, made only when an alias is made.
    bool collationExists();
    void createCollation();

    // The login and the server's database of this connection.
    QString userName() const;
    QString databaseName() const;

    // A new session on the same server: statements are prepared again on their next run,
    // table locks taken again, and a commit of unknown outcome is looked up.
    void reconnect();
    enum class CommitOutcome { None, Stored, NotStored, Unknown };
    // Looks up the commit whose answer was lost; Unknown while the server cannot tell yet.
    CommitOutcome checkPendingCommit();
    bool commitPending() const { return !m_unknownCommit.isEmpty(); }
    // Told when a commit of unknown outcome has been looked up (true: it was stored).
    void setCommitChecked(std::function<void(bool stored)> f) { m_commitChecked = std::move(f); }

    pg_conn* handle() const { return m_conn; }
    // Process id of the server process serving this session (tests stop it).
    int serverProcess() const;

private:
    friend class AdvisoryLock;
    friend class PgStatement;

    void connectNow();
    static Error connectError(pg_conn* c);
    Error resultError(const pg_result* r, const QString& sql) const;
    int waitMilliseconds() const;
    static Error lostError(const QString& detail);
    void markLost();
    void requireConnection();
    bool waitSocket(bool forWrite, qint64 deadline);
    pg_result* roundTrip(const std::function<int(pg_conn*)>& send, bool pipeline,
                         std::vector<pg_result*>* all = nullptr);
    void runTogether(PgStatement& first, PgStatement& second);
    pg_result* runPrepared(const QString& name, const QString& sql, bool prepare, int n,
                           const char* const* values, bool& prepared);
    pg_result* simple(const QString& sql);
    void dropStatement(const QString& name);
    bool tryLock(const QString& key, bool exclusive);
    void unlock(const QString& key, bool exclusive);
    void countStatement() { countCall(); }
    QString nextStatementName();
    quint64 generation() const { return m_generation; }

    QString m_conninfo;
    int m_statementTimeout;
    pg_conn* m_conn = nullptr;
    bool m_lost = false;
    bool m_inTransaction = false;
    quint64 m_generation = 0; // counts the sessions this backend has had
    int m_statementSeq = 0;
    QString m_xid;           // the open transaction's id
    QString m_unknownCommit; // a transaction whose commit answer was lost
    std::function<void(bool)> m_commitChecked;
    std::vector<AdvisoryLock*> m_locks;

public:
    // Name of the collation String columns use.
    static QString collation() { return QStringLiteral("public.orvika_nb"); }
};

} // namespace orvika::core::storage
