/*
 * Passes alias, table and index work on to a SQLite or PostgreSQL backend and adds nested
 * transactions on top. m_depth counts the open levels: the outermost is a real transaction and
 * deeper ones are savepoints, so each beginWork needs a matching commitWork or rollbackWork. A
 * batch keeps one such level open across many writes and commits it in portions through
 * batchWrite. Table creation runs in a level of its own, so a failing index undoes the table as
 * well.
 */
#include "database.h"

#include "error.h"
#include "postgresbackend.h"
#include "sqlitebackend.h"

namespace orvika::core::storage {

std::unique_ptr<Database> Database::openEmbedded(const QString& configFolder) {
    return std::make_unique<Database>(std::make_unique<SqliteBackend>(configFolder));
}

std::unique_ptr<Database> Database::openServer(const QString& conninfo,
                                               int statementTimeoutSeconds) {
    return std::make_unique<Database>(
        std::make_unique<PostgresBackend>(conninfo, statementTimeoutSeconds));
}

// With a backend other than PostgreSQL the callback is dropped without an error.
void Database::setCommitChecked(std::function<void(bool)> f) {
    if (auto* pg = dynamic_cast<PostgresBackend*>(m_backend.get()))
        pg->setCommitChecked(std::move(f));
}

void Database::requireAccess(const QString& alias) {
    if (dialect() != Dialect::PostgreSQL || alias.isEmpty())
        return;
    // The privilege is asked for by the oid of the row found, so a missing schema gives no row
    // instead of a server error.
    auto st = m_backend->prepare(QStringLiteral(
        "SELECT current_user, current_database(), pg_catalog.has_schema_privilege(n.oid, 'USAGE') "
        "FROM pg_catalog.pg_namespace n WHERE n.nspname = $1"));
    // nspname is compared case-sensitively, so the alias is lowered first: "Ordre" is looked up as
    // "ordre".
    st->bindText(1, alias.toLower());
    st->execute();
    // A missing alias is for the alias check to tell; a present one the login may not use is
    // a session that cannot work.
    if (st->next() && !st->columnBool(2))
        throw Error(
            4099, Reason::NoRights,
            QStringLiteral("Brukeren «%1» har ingen rettigheter til databasen «%2» på serveren")
                .arg(st->columnText(0), alias),
            QStringLiteral("database %1").arg(st->columnText(1)));
}

Backend& raw::backend(Database& db) {
    return db.backend();
}

Database::Database(std::unique_ptr<Backend> backend) : m_backend(std::move(backend)) {}

Database::~Database() {
    // Levels are closed from the innermost out. An exception must not leave a destructor, so a
    // failing commit ends the loop quietly.
    if (m_depth > 0) {
        try {
            // Whatever a batch had posted stays; an unfinished single write cannot exist here.
            while (m_depth > 1)
                commitWork();
            commitWork();
        } catch (...) {
        }
    }
}

QStringList Database::aliasNames() {
    return m_backend->aliasNames();
}

bool Database::aliasExists(const QString& alias) {
    return !alias.isEmpty() && m_backend->aliasExists(alias);
}

void Database::addAlias(const QString& alias, const QString& path) {
    m_backend->createAlias(alias, path);
    // With SQLite the table is made on demand by requireHoldTable instead.
    if (dialect() == Dialect::PostgreSQL)
        createHoldTable(alias);
}

const QString& Database::holdTableName() {
    static const QString name = QStringLiteral("orvika_nummerhold");
    return name;
}

// The primary key lets a number be held once per series, so a second insert of the same pair
// fails. Repeated calls leave an existing table as it is.
void Database::createHoldTable(const QString& alias) {
    m_backend->exec(
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS %1 (serie VARCHAR(80) NOT NULL, nr BIGINT NOT NULL, "
            "eier VARCHAR(120) NOT NULL, tid BIGINT NOT NULL, PRIMARY KEY (serie, nr))")
            .arg(m_backend->tableRef(alias, holdTableName())));
}

void Database::requireHoldTable(const QString& alias) {
    if (dialect() == Dialect::SQLite) {
        createHoldTable(alias);
        return;
    }
    // On the server the table is only looked for, never created here; its absence is reported to
    // the user.
    if (!m_backend->tableExists(alias, holdTableName()))
        throw Error(code::TableCannotOpen,
                    QStringLiteral("Databasen er ikke satt opp for nummerering på serveren"),
                    alias + QStringLiteral(": kjør orvika-cli server init"));
}

QString Database::indexName(const QString& table, const QString& field) {
    return table + QLatin1Char('_') + field;
}

// Table "Ordre" with fields "Nr" and "Dato" gives "Ordre_Nr_Dato".
QString Database::indexName(const QString& table, const QStringList& fields) {
    return indexName(table, fields.join(QLatin1Char('_')));
}

QString Database::databaseFile(const QString& alias) const {
    if (const auto* sqlite = dynamic_cast<const SqliteBackend*>(m_backend.get()))
        return sqlite->databaseFile(alias);
    return {};
}

bool Database::indexExists(const QString& alias, const QString& table, const QString& index) {
    return m_backend->indexExists(alias, table, index);
}

void Database::createTable(const QString& alias, const TableDef& def) {
    if (!aliasExists(alias))
        throw Error(code::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), alias);
    QStringList cols;
    cols << m_backend->rowidColumn() << QStringLiteral("\"_version\" INTEGER NOT NULL DEFAULT 1");
    for (const auto& f : def.fields) {
        if (f.calculated)
            continue;
        // A leading underscore is kept for the store's own columns, such as "_version". Calculated
        // fields get no column and are skipped before this check.
        if (f.name.startsWith(QLatin1Char('_')))
            throw Error(code::General, QStringLiteral("Ugyldig feltnavn"), f.name);
        cols << quoteIdent(f.name) + QLatin1Char(' ') + m_backend->columnType(f);
    }
    // Resolved first: attaching an alias' file cannot happen inside a transaction.
    const QString ref = m_backend->tableRef(alias, def.tableName);
    beginWork();
    try {
        // An existing table keeps its columns even if the definition differs, but the indexes
        // below are still requested.
        m_backend->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                            .arg(ref, cols.join(QStringLiteral(", "))));
        QStringList indexes = def.indexes;
        if (!def.activeIndex.isEmpty())
            indexes.prepend(def.activeIndex);
        for (const QString& ix : indexes)
            createIndex(alias, def, ix);
        commitWork();
    } catch (...) {
        // Inside a caller's transaction this undoes only the savepoint opened above, and the
        // caller decides about the rest.
        rollbackWork();
        throw;
    }
}

bool Database::tableExists(const QString& alias, const QString& table) {
    return aliasExists(alias) && m_backend->tableExists(alias, table);
}

void Database::dropTable(const QString& alias, const QString& table) {
    m_backend->exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_backend->tableRef(alias, table));
}

void Database::createIndex(const QString& alias, const TableDef& def, const QString& field) {
    createIndex(alias, def, QStringList{field});
}

void Database::createIndex(const QString& alias, const TableDef& def, const QStringList& fields) {
    QStringList names, quoted;
    for (const QString& field : fields) {
        const FieldDef* f = def.field(field);
        if (!f || f->calculated || f->unused)
            throw Error(code::General, QStringLiteral("Kan ikke lage index"), field);
        if (f->type == FieldType::Memo || f->type == FieldType::Graphic ||
            f->type == FieldType::Blob)
            throw Error(code::General, QStringLiteral("Kan ikke lage index på feltet"), f->name);
        // The definition's spelling is used, not the caller's, for both the index name and the
        // column.
        names << f->name;
        quoted << quoteIdent(f->name);
    }
    if (names.isEmpty())
        throw Error(code::General, QStringLiteral("Kan ikke lage index"), def.tableName);
    m_backend->exec(m_backend->createIndexSql(alias, def.tableName, indexName(def.tableName, names),
                                              m_backend->indexColumns(quoted)));
}

// The first call begins the transaction and the second sets savepoint orvika_1, leaving m_depth at
// 2. The depth rises only after the backend succeeded, so a failed begin leaves no level to close.
void Database::beginWork() {
    ++m_writeStamp;
    if (m_depth == 0)
        m_backend->begin();
    else
        m_backend->exec(QStringLiteral("SAVEPOINT orvika_%1").arg(m_depth));
    ++m_depth;
}

void Database::commitWork() {
    if (m_depth <= 0)
        return;
    if (m_depth == 1)
        m_backend->commit();
    else
        m_backend->exec(QStringLiteral("RELEASE SAVEPOINT orvika_%1").arg(m_depth - 1));
    // Lowered last: if the commit throws, the level still counts and the caller's rollbackWork can
    // undo it, as createTable relies on.
    --m_depth;
}

void Database::rollbackWork() {
    if (m_depth <= 0)
        return;
    // Lowered first, so m_depth now equals the number in the savepoint's name: from depth 2 it is
    // orvika_1. The level also counts as closed if the rollback throws.
    --m_depth;
    if (m_depth == 0) {
        m_backend->rollback();
    } else {
        m_backend->exec(QStringLiteral("ROLLBACK TO SAVEPOINT orvika_%1").arg(m_depth));
        // Rolling back to a savepoint leaves it in place, so it is released too before a later
        // beginWork reuses the name.
        m_backend->exec(QStringLiteral("RELEASE SAVEPOINT orvika_%1").arg(m_depth));
    }
}

void Database::beginBatch(int rowsPerCommit) {
    // A batch within a batch is ignored, and the first one's size stays in force.
    if (inBatch())
        return;
    m_batchSize = std::max(1, rowsPerCommit);
    m_batchCount = 0;
    beginWork();
}

void Database::endBatch() {
    if (!inBatch())
        return;
    // Cleared before the commit, so the size is zero even when the commit throws.
    m_batchSize = 0;
    commitWork();
}

// With a batch size of 3, two writes only count up; the third commits and opens a new level for
// the next three. If the batch was started inside a transaction, this releases a savepoint, and
// nothing is permanent until the outer level commits.
void Database::batchWrite() {
    if (!inBatch() || ++m_batchCount < m_batchSize)
        return;
    m_batchCount = 0;
    commitWork();
    beginWork();
}

} // namespace orvika::core::storage
