#include "postgresbackend.h"

#include "error.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

namespace orvika::core::storage {

namespace {

QString pgText(PGconn* c)
{
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

[[noreturn]] void failResult(PGconn* c, PGresult* r, const QString& sql)
{
    QString msg = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : pgText(c);
    if (r)
        PQclear(r);
    throw Error(code::General, QStringLiteral("Databasefeil"), msg + QStringLiteral(" (") + sql + QLatin1Char(')'));
}

void quietNotice(void*, const char*) {}

class PgStatement : public Statement {
public:
    PgStatement(PostgresBackend& owner, QString name, int params, QString sql)
        : m_owner(owner), m_name(std::move(name)), m_sql(std::move(sql)), m_params(size_t(params))
    {
    }
    ~PgStatement() override
    {
        clear();
        if (PQstatus(m_owner.handle()) == CONNECTION_OK) {
            PGresult* r = PQexec(m_owner.handle(), ("DEALLOCATE " + m_name).toUtf8().constData());
            PQclear(r);
        }
    }

    void bindNull(int i) override { slot(i).reset(); }
    void bindInt(int i, qint64 v) override { slot(i) = QByteArray::number(v); }
    void bindDouble(int i, double v) override { slot(i) = QByteArray::number(v, 'g', 17); }
    void bindBool(int i, bool v) override { slot(i) = v ? QByteArray("t") : QByteArray("f"); }
    void bindText(int i, const QString& v) override { slot(i) = v.toUtf8(); }
    void bindBlob(int i, const QByteArray& v) override
    {
        slot(i) = QByteArray("\\x") + v.toHex();
    }

    void execute() override
    {
        clear();
        m_owner.countStatement();
        std::vector<const char*> values(m_params.size());
        for (size_t i = 0; i < m_params.size(); ++i)
            values[i] = m_params[i] ? m_params[i]->constData() : nullptr;
        PGresult* r = PQexecPrepared(m_owner.handle(), m_name.toUtf8().constData(),
                                     int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
            failResult(m_owner.handle(), r, m_sql);
        m_result = r;
        m_rows = PQntuples(r);
        m_row = -1;
        const char* n = PQcmdTuples(r);
        m_changes = (n && *n) ? std::atoll(n) : 0;
    }

    bool next() override
    {
        if (!m_result || m_row + 1 >= m_rows)
            return false;
        ++m_row;
        return true;
    }

    qint64 affectedRows() const override { return m_changes; }
    void reset() override { clear(); }

    bool isNull(int c) const override { return PQgetisnull(m_result, m_row, c); }
    qint64 columnInt(int c) const override
    {
        const char* p = PQgetvalue(m_result, m_row, c);
        qint64 v = 0;
        std::from_chars(p, p + PQgetlength(m_result, m_row, c), v);
        return v;
    }
    double columnDouble(int c) const override
    {
        const char* p = PQgetvalue(m_result, m_row, c);
        double v = 0;
        std::from_chars(p, p + PQgetlength(m_result, m_row, c), v);
        return v;
    }
    bool columnBool(int c) const override { return PQgetvalue(m_result, m_row, c)[0] == 't'; }
    QString columnText(int c) const override
    {
        return QString::fromUtf8(PQgetvalue(m_result, m_row, c), PQgetlength(m_result, m_row, c));
    }
    QByteArray columnBlob(int c) const override
    {
        size_t len = 0;
        unsigned char* p = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, m_row, c)), &len);
        QByteArray out(reinterpret_cast<const char*>(p), qsizetype(len));
        PQfreemem(p);
        return out;
    }

private:
    std::optional<QByteArray>& slot(int i)
    {
        if (i < 1 || size_t(i) > m_params.size())
            throw Error(code::General, QStringLiteral("Databasefeil"), QStringLiteral("parameter %1 (%2)").arg(i).arg(m_sql));
        return m_params[size_t(i - 1)];
    }
    void clear()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
        m_row = -1;
    }

    PostgresBackend& m_owner;
    QString m_name;
    QString m_sql;
    std::vector<std::optional<QByteArray>> m_params;
    PGresult* m_result = nullptr;
    int m_rows = 0;
    int m_row = -1;
    qint64 m_changes = 0;
};

class AdvisoryLock : public TableLock {
public:
    AdvisoryLock(PostgresBackend& owner, QString key, bool exclusive)
        : m_owner(owner), m_key(std::move(key)), m_exclusive(exclusive)
    {
    }
    ~AdvisoryLock() override
    {
        try {
            auto st = m_owner.prepare(m_exclusive
                                          ? QStringLiteral("SELECT pg_advisory_unlock(hashtextextended($1, 0))")
                                          : QStringLiteral("SELECT pg_advisory_unlock_shared(hashtextextended($1, 0))"));
            st->bindText(1, m_key);
            st->execute();
        } catch (const Error&) {
            // The session's end releases the lock anyway.
        }
    }

private:
    PostgresBackend& m_owner;
    QString m_key;
    bool m_exclusive;
};

int countParams(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("\\$(\\d+)"));
    int n = 0;
    for (auto it = re.globalMatch(sql); it.hasNext();)
        n = std::max(n, it.next().captured(1).toInt());
    return n;
}

} // namespace

PostgresBackend::PostgresBackend(const QString& conninfo)
{
    m_conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString msg = pgText(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw Error(4098, QStringLiteral("Finner ikke server"), msg);
    }
    PQsetNoticeProcessor(m_conn, quietNotice, nullptr);
    exec(QStringLiteral("SET client_encoding = 'UTF8'"));
    exec(QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    // Several connections may create the collation at once; the loser's error is harmless.
    PGresult* r = PQexec(m_conn, "CREATE COLLATION IF NOT EXISTS public.orvika_nb "
                                 "(provider = icu, locale = 'nb-NO-u-ks-level2', deterministic = false)");
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const bool duplicate = state && (std::strcmp(state, "23505") == 0 || std::strcmp(state, "42710") == 0);
        if (!duplicate)
            failResult(m_conn, r, QStringLiteral("CREATE COLLATION"));
    }
    PQclear(r);
}

PostgresBackend::~PostgresBackend()
{
    dropCached();
    if (m_conn)
        PQfinish(m_conn);
}

QString PostgresBackend::nextStatementName()
{
    return QStringLiteral("orvika_%1").arg(++m_statementSeq);
}

std::unique_ptr<Statement> PostgresBackend::prepare(const QString& sql)
{
    const QString name = nextStatementName();
    PGresult* r = PQprepare(m_conn, name.toUtf8().constData(), sql.toUtf8().constData(), 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        failResult(m_conn, r, sql);
    PQclear(r);
    return std::make_unique<PgStatement>(*this, name, countParams(sql), sql);
}

void PostgresBackend::exec(const QString& sql)
{
    countCall();
    PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        failResult(m_conn, r, sql);
    PQclear(r);
}

void PostgresBackend::begin() { exec(QStringLiteral("BEGIN")); }
void PostgresBackend::commit() { exec(QStringLiteral("COMMIT")); }
void PostgresBackend::rollback()
{
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        exec(QStringLiteral("ROLLBACK"));
}

QString PostgresBackend::placeholder(int index) const
{
    return QLatin1Char('$') + QString::number(index);
}

QString PostgresBackend::tableRef(const QString& alias, const QString& table)
{
    return quoteIdent(alias.toLower()) + QLatin1Char('.') + quoteIdent(table);
}

QString PostgresBackend::rowidColumn() const
{
    return QStringLiteral("\"_rowid\" bigserial PRIMARY KEY");
}

QString PostgresBackend::createIndexSql(const QString& alias, const QString& table,
                                        const QString& indexName, const QString& columns)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(quoteIdent(indexName), tableRef(alias, table), columns);
}

QString PostgresBackend::columnType(const FieldDef& f) const
{
    switch (f.type) {
    case FieldType::String:
        return (f.size > 0 ? QStringLiteral("varchar(%1)").arg(f.size) : QStringLiteral("text"))
               + QStringLiteral(" NOT NULL DEFAULT '' COLLATE ") + collation();
    case FieldType::Memo: return QStringLiteral("text");
    case FieldType::Smallint: return QStringLiteral("smallint");
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc: return QStringLiteral("integer");
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::Float:
    case FieldType::Currency: return QStringLiteral("double precision");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Time: return QStringLiteral("time");
    case FieldType::DateTime: return QStringLiteral("timestamp");
    case FieldType::Graphic:
    case FieldType::Blob: return QStringLiteral("bytea");
    }
    return QStringLiteral("bytea");
}

QString PostgresBackend::indexColumns(const QStringList& quotedFields) const
{
    QStringList cols;
    for (const QString& f : quotedFields)
        cols << f + QStringLiteral(" NULLS FIRST");
    return cols.join(QStringLiteral(", ")) + QStringLiteral(", \"_rowid\"");
}

void PostgresBackend::lockUntilCommit(const QString& key)
{
    // Read committed would let two writers read the same state; the lock makes them go
    // one at a time until commit.
    Statement& st = cached(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))"));
    st.bindText(1, key);
    try {
        st.execute();
        while (st.next()) {
        }
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
}

QString PostgresBackend::orderAsc(const QString& expr) const
{
    return expr + QStringLiteral(" NULLS FIRST");
}

QString PostgresBackend::orderDesc(const QString& expr) const
{
    return expr + QStringLiteral(" DESC NULLS LAST");
}

QString PostgresBackend::rowidInList(int firstIndex, int) const
{
    return QStringLiteral("\"_rowid\" = ANY(CAST(%1 AS bigint[]))").arg(placeholder(firstIndex));
}

void PostgresBackend::bindRowidList(Statement& st, int firstIndex, int, const qint64* ids,
                                    int n) const
{
    QString arr = QStringLiteral("{");
    for (int i = 0; i < n; ++i) {
        if (i)
            arr += QLatin1Char(',');
        arr += QString::number(ids[i]);
    }
    arr += QLatin1Char('}');
    st.bindText(firstIndex, arr);
}

bool PostgresBackend::aliasExists(const QString& alias)
{
    Statement& st = cached(QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1"));
    st.bindText(1, alias.toLower());
    st.execute();
    const bool found = st.next();
    st.reset();
    return found;
}

QStringList PostgresBackend::aliasNames()
{
    auto st = prepare(QStringLiteral(
        "SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' "
        "AND nspname NOT IN ('information_schema', 'public') ORDER BY nspname"));
    st->execute();
    QStringList names;
    while (st->next())
        names << st->columnText(0);
    return names;
}

void PostgresBackend::createAlias(const QString& alias, const QString&)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!valid.match(alias).hasMatch())
        throw Error(code::General, QStringLiteral("Ugyldig navn på database"), alias);
    exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + quoteIdent(alias.toLower()));
}

bool PostgresBackend::tableExists(const QString& alias, const QString& table)
{
    // The catalogues themselves: the pg_tables view costs milliseconds to plan on a new session.
    Statement& st = cached(QStringLiteral(
        "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p')"));
    st.bindText(1, alias.toLower());
    st.bindText(2, table);
    st.execute();
    const bool found = st.next();
    st.reset();
    return found;
}

bool PostgresBackend::indexExists(const QString& alias, const QString& table, const QString& index)
{
    Statement& st = cached(QStringLiteral(
        "SELECT 1 FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
        "JOIN pg_catalog.pg_class t ON t.oid = x.indrelid JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
        "WHERE n.nspname = $1 AND t.relname = $2 AND i.relname = $3"));
    st.bindText(1, alias.toLower());
    st.bindText(2, table);
    st.bindText(3, index);
    st.execute();
    const bool found = st.next();
    st.reset();
    return found;
}

std::unique_ptr<TableLock> PostgresBackend::lockTable(const QString& alias, const QString& table,
                                                      bool exclusive)
{
    const QString key = QStringLiteral("orvika:") + alias.toLower() + QLatin1Char('.') + table.toLower();
    Statement& st = cached(exclusive ? QStringLiteral("SELECT pg_try_advisory_lock(hashtextextended($1, 0))")
                                     : QStringLiteral("SELECT pg_try_advisory_lock_shared(hashtextextended($1, 0))"));
    st.bindText(1, key);
    st.execute();
    const bool locked = st.next() && st.columnBool(0);
    st.reset();
    if (!locked)
        throw Error(code::TableCannotOpen,
                    exclusive ? QStringLiteral("Tabellen er i bruk og kan ikke åpnes eksklusivt")
                              : QStringLiteral("Tabellen er åpnet eksklusivt av en annen bruker"),
                    alias + QLatin1Char(':') + table);
    return std::make_unique<AdvisoryLock>(*this, key, exclusive);
}

} // namespace orvika::core::storage
