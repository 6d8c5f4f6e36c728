#pragma once
// Rows of an open table by their position in its order, a page at a time, so a list can
// show row 900 000 without moving the table or reading what lies before it. The table
// itself reads the rows (Table::readRows: its filter, index and master link, calculated
// fields filled); the pager only keeps the pages read in a small least-recently-used window.

#include "storage/table.h"

#include <QHash>
#include <QPointer>
#include <vector>

namespace orvika::gui::widgets {

class RowPager {
public:
    using Row = core::storage::RowValues;

    explicit RowPager(core::storage::Table& table, int pageRows = 128, int maxPages = 32);

    // Null once the table has gone: the pager then shows nothing.
    core::storage::Table* table() const { return m_table; }

    // The rows shown changed (filter, index, master, writes): forget what was read.
    void reset();

    int rowCount();
    // Null past the end or when the table is closed or gone.
    const Row* row(int r);
    // The position of `rowid` among the rows read so far; -1 when not among them.
    int positionOf(qint64 rowid) const;

    qsizetype cachedRows() const;
    int pageReads() const { return m_pageReads; }
    int pageRows() const { return m_pageRows; }

private:
    struct Page {
        std::vector<Row> rows;
        quint64 used = 0;
    };

    void evict();

    QPointer<core::storage::Table> m_table;
    const int m_pageRows;
    const int m_maxPages;

    QHash<int, Page> m_pages;
    quint64 m_clock = 0;
    int m_count = -1;
    int m_pageReads = 0;
};

} // namespace orvika::gui::widgets
