#pragma once
// Rows of an open table by their position in its order, read a page at a time on a
// statement of our own, so a list can show row 900 000 without moving the table or reading
// what lies before it. Shows the same rows as the table: its filter, its index (ties by
// `_rowid`) and its master link. A page next to one already read continues from that
// page's last key; a page far away is found by offset. Pages are kept in a small
// least-recently-used window.

#include "storage/backend.h"
#include "storage/filter.h"
#include "storage/table.h"

#include <QHash>
#include <QVariant>
#include <memory>
#include <vector>

namespace orvika::gui::widgets {

class RowPager {
public:
    struct Row {
        qint64 rowid = 0;
        std::vector<QVariant> values; // by field index; unread (calculated) fields stay invalid
    };

    explicit RowPager(core::storage::Table& table, int pageRows = 128, int maxPages = 32);
    ~RowPager();

    core::storage::Table& table() const { return m_table; }

    // The rows shown changed (filter, index, master, writes): forget what was read.
    void reset();

    int rowCount();
    // Null past the end or when the table is closed.
    const Row* row(int r);
    // The position of `rowid` among the rows read so far; -1 when not among them.
    int positionOf(qint64 rowid) const;

    qsizetype cachedRows() const;
    int pageReads() const { return m_pageReads; }
    int pageRows() const { return m_pageRows; }

private:
    struct Page {
        std::vector<Row> rows;
        QVariant firstKey, lastKey;
        quint64 used = 0;
    };
    enum Query { ByOffset, After, Before, NQueries };

    void prepareQuery();
    core::storage::Statement& statement(Query q);
    int bindWhere(core::storage::Statement& st) const;
    void readPage(int page);
    void readRows(core::storage::Statement& st, Page& into);
    void evict();

    core::storage::Table& m_table;
    const int m_pageRows;
    const int m_maxPages;

    bool m_prepared = false;
    QString m_from, m_where, m_columns, m_key;
    core::storage::FieldType m_keyType = core::storage::FieldType::Integer;
    int m_keyField = -1; // field index of the key; -1 for storage order
    bool m_nullableKey = false;
    std::vector<core::storage::SqlParam> m_params;
    std::vector<int> m_stored; // field indexes read, in column order
    std::unique_ptr<core::storage::Statement> m_st[NQueries];

    QHash<int, Page> m_pages;
    quint64 m_clock = 0;
    int m_count = -1;
    int m_pageReads = 0;
};

} // namespace orvika::gui::widgets
