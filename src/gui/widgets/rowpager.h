#pragma once
// Rows of an open table by their place in its order, a page at a time, so a list can show
// row 900 000 without moving the table or reading what lies before it. The table itself
// reads the rows (Table::readRows: its filter, index and master link, calculated fields
// filled); the pager only keeps the pages read in a small least-recently-used window.
//
// A list of a large table does not count it to show a screen: the pager counts no further
// than `kExactBound` rows, and past that works with a provisional count until it is told
// the exact one. Likewise, once it is given an origin (a record and the row it stands in),
// pages are read by key from that record (Table::readRowsAround), so the rows around a
// record found by a search show without its position being counted.

#include "storage/table.h"

#include <QHash>
#include <QPointer>
#include <optional>
#include <vector>

namespace orvika::gui::widgets {

class RowPager {
public:
    using Row = core::storage::RowValues;
    // Counted exactly up to this many rows.
    static constexpr int kExactBound = 1000;

    explicit RowPager(core::storage::Table& table, int pageRows = 128, int maxPages = 32);

    // Null once the table has gone: the pager then shows nothing.
    core::storage::Table* table() const { return m_table; }

    // The rows shown changed (filter, index, master, writes): forget what was read, and
    // the origin.
    void reset();
    // From now on pages are read around record `rowid`, standing in row `row` (the pages
    // read before are forgotten). When that is its true place (`exact`), pages far from it
    // are read by position instead.
    void setOrigin(qint64 rowid, int row, bool exact);
    int originRow() const { return m_originId ? m_originRow : -1; }

    int rowCount();
    // Whether rowCount is the table's count, not a provisional one.
    bool countExact() const { return m_countExact; }
    void setExactCount(int count);
    // Null past the end, before the first row, or when the table is closed or gone.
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
    int floorPage(int r) const { return r >= 0 ? r / m_pageRows : -((-r - 1) / m_pageRows) - 1; }

    QPointer<core::storage::Table> m_table;
    const int m_pageRows;
    const int m_maxPages;

    QHash<int, Page> m_pages;
    quint64 m_clock = 0;
    int m_count = -1;
    bool m_countExact = true;
    qint64 m_originId = 0;
    int m_originRow = 0;
    bool m_originExact = false;
    int m_pageReads = 0;
};

} // namespace orvika::gui::widgets
