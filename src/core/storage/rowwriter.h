#pragma once
// Writes one table's rows: insert, update with its version check, delete, and emptying the
// table, each one transaction, with the statements prepared once per open.

#include "rowcache.h"

namespace orvika::core::storage {

class Database;

class RowWriter {
public:
    // `from`: the table as SQL names it; the statements belong to `backend`'s connection.
    // `rows` tells whether a row whose write found nothing to change still exists.
    RowWriter(Database& db, Backend& backend, RowCache& rows, const RowLayout& layout,
              QString from);
    ~RowWriter();

    // Writes `values` as a new row (returns its id) or over row `id` whose version was
    // `version`. A row changed or deleted by someone else since then is an Error 8708, and
    // nothing is written.
    qint64 insert(const std::vector<QVariant>& values);
    void update(qint64 id, qint64 version, const std::vector<QVariant>& values);
    void remove(qint64 id, qint64 version);
    // Every row of `from`, in one transaction; works without an open table.
    static void removeAll(Database& db, Backend& backend, const QString& from);

private:
    int bindValues(Statement& st, const std::vector<QVariant>& values) const;

    Database& m_db;
    Backend& m_backend;
    RowCache& m_rows;
    const RowLayout& m_layout;
    const QString m_from;
    std::unique_ptr<Statement> m_insertStmt;
    std::unique_ptr<Statement> m_updateStmt;
    std::unique_ptr<Statement> m_deleteStmt;
};

} // namespace orvika::core::storage
