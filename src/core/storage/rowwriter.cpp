/*
 * Turns lists of field values into parameterised INSERT, UPDATE and DELETE statements and runs
 * them as units of work on the Database. The SQL is built at first use from the layout's stored
 * fields and kept, so later writes only bind new values. Updates and deletes match on both
 * `_rowid` and `_version`; when no row matches, the row cache is asked whether the row still
 * exists. The order in insert, update and remove is bind, begin, execute, reset, commit, with
 * reset and rollback on an exception.
 */
#include "rowwriter.h"

#include "backend.h"
#include "database.h"
#include "error.h"

namespace orvika::core::storage {

RowWriter::RowWriter(Database& db, Backend& backend, RowCache& rows, const RowLayout& layout,
                     QString from)
    : m_db(db), m_backend(backend), m_rows(rows), m_layout(layout), m_from(std::move(from)) {}

RowWriter::~RowWriter() = default;

// Returns the next free parameter number: three stored fields take 1 to 3, and update then binds
// the id at 4 and the version at 5. `values` is indexed by position in the full field list, not by
// position among the stored ones.
int RowWriter::bindValues(Statement& st, const std::vector<QVariant>& values) const {
    int n = 1;
    for (int i : m_layout.stored)
        st.bindValue(n++, values[size_t(i)], m_layout.def.fields[size_t(i)].type);
    return n;
}

qint64 RowWriter::insert(const std::vector<QVariant>& values) {
    if (!m_insertStmt) {
        QStringList cols, ps;
        int n = 1;
        for (int i : m_layout.stored) {
            cols << quoteIdent(m_layout.def.fields[size_t(i)].name);
            ps << m_backend.placeholder(n++);
        }
        // A table without stored fields has no column list to write, hence DEFAULT VALUES.
        m_insertStmt = m_backend.prepare(
            cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING \"_rowid\"").arg(m_from)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING \"_rowid\"")
                      .arg(m_from, cols.join(QStringLiteral(", ")), ps.join(QStringLiteral(", "))));
    }
    Statement& st = *m_insertStmt;
    bindValues(st, values);
    qint64 id = 0;
    m_db.beginWork();
    try {
        st.execute();
        if (!st.next())
            throw Error(code::General, QStringLiteral("Kan ikke lagre posten"),
                        m_layout.def.tableName);
        id = st.columnInt(0);
        // The statement still stands on its RETURNING row, and SQLite refuses a COMMIT while a
        // write is in progress. The id must be read first, since the reset ends the row.
        st.reset();
        m_db.commitWork();
    } catch (...) {
        st.reset();
        m_db.rollbackWork();
        throw;
    }
    m_db.batchWrite();
    return id;
}

void RowWriter::update(qint64 id, qint64 version, const std::vector<QVariant>& values) {
    if (!m_updateStmt) {
        QStringList sets;
        int n = 1;
        for (int i : m_layout.stored)
            sets << quoteIdent(m_layout.def.fields[size_t(i)].name) + QStringLiteral(" = ") +
                        m_backend.placeholder(n++);
        // Uses no placeholder, so the numbering from bindValues still fits.
        sets << QStringLiteral("\"_version\" = \"_version\" + 1");
        m_updateStmt = m_backend.prepare(
            QStringLiteral("UPDATE %1 SET %2 WHERE \"_rowid\" = %3 AND \"_version\" = %4")
                .arg(m_from, sets.join(QStringLiteral(", ")), m_backend.placeholder(n),
                     m_backend.placeholder(n + 1)));
    }
    Statement& st = *m_updateStmt;
    const int n = bindValues(st, values);
    st.bindInt(n, id);
    st.bindInt(n + 1, version);
    m_db.beginWork();
    try {
        st.execute();
        // Either the id is gone or the version differs; readWhole decides which message is given.
        // The throw passes through the catch below, which rolls back.
        if (st.affectedRows() == 0) {
            st.reset();
            throw Error(
                code::RecordChanged,
                m_rows.readWhole(id).has_value()
                    ? QStringLiteral("Posten er endret av en annen bruker siden den ble "
                                     "lest. Endringen er ikke lagret.")
                    : QStringLiteral(
                          "Posten er slettet av en annen bruker. Endringen er ikke lagret."),
                m_layout.def.tableName);
        }
        st.reset();
        m_db.commitWork();
    } catch (...) {
        st.reset();
        m_db.rollbackWork();
        throw;
    }
    m_db.batchWrite();
}

void RowWriter::remove(qint64 id, qint64 version) {
    if (!m_deleteStmt)
        m_deleteStmt = m_backend.prepare(
            QStringLiteral("DELETE FROM %1 WHERE \"_rowid\" = %2 AND \"_version\" = %3")
                .arg(m_from, m_backend.placeholder(1), m_backend.placeholder(2)));
    Statement& st = *m_deleteStmt;
    st.bindInt(1, id);
    st.bindInt(2, version);
    m_db.beginWork();
    try {
        st.execute();
        // A row that is already gone counts as deleted; only one that still exists under another
        // version is an error.
        if (st.affectedRows() == 0 && m_rows.readWhole(id).has_value())
            throw Error(
                code::RecordChanged,
                QStringLiteral(
                    "Posten er endret av en annen bruker siden den ble lest. Den er ikke slettet."),
                m_layout.def.tableName);
        st.reset();
        m_db.commitWork();
    } catch (...) {
        st.reset();
        m_db.rollbackWork();
        throw;
    }
    m_db.batchWrite();
}

// Checks no versions. `from` goes into the SQL as it stands, so the caller must have quoted it.
void RowWriter::removeAll(Database& db, Backend& backend, const QString& from) {
    db.beginWork();
    try {
        backend.exec(QStringLiteral("DELETE FROM ") + from);
        db.commitWork();
    } catch (...) {
        db.rollbackWork();
        throw;
    }
}

} // namespace orvika::core::storage
