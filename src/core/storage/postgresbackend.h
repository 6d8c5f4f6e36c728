#pragma once
// A PostgreSQL server through libpq: an alias is a schema in the server's database; the
// Norwegian order is an ICU nondeterministic collation the layer creates; table locks are
// session advisory locks.

#include "backend.h"

struct pg_conn;

namespace orvika::core::storage {

class PostgresBackend : public Backend {
public:
    explicit PostgresBackend(const QString& conninfo);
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
    QString rowidInList(int firstIndex, int count) const override;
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

    pg_conn* handle() const { return m_conn; }
    void countStatement() { countCall(); }
    QString nextStatementName();
    // Name of the collation String columns use.
    static QString collation() { return QStringLiteral("public.orvika_nb"); }

private:
    pg_conn* m_conn = nullptr;
    int m_statementSeq = 0;
};

} // namespace orvika::core::storage
