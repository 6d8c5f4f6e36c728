#include "rowpager.h"

#include <algorithm>

namespace orvika::gui::widgets {

using namespace core::storage;

RowPager::RowPager(Table& table, int pageRows, int maxPages)
    : m_table(&table), m_pageRows(std::max(1, pageRows)), m_maxPages(std::max(2, maxPages)) {}

void RowPager::reset() {
    m_pages.clear();
    m_count = -1;
    m_countExact = true;
    m_originId = 0;
    m_originRow = 0;
}

void RowPager::setOrigin(qint64 rowid, int row, bool exact) {
    m_pages.clear();
    m_originId = rowid;
    m_originRow = row;
    m_originExact = exact;
    if (!m_countExact && m_count >= 0)
        m_count = std::max(m_count, row + kExactBound);
}

void RowPager::setExactCount(int count) {
    m_count = count;
    m_countExact = true;
}

void RowPager::evict() {
    while (m_pages.size() > m_maxPages) {
        auto oldest = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        m_pages.erase(oldest);
    }
}

int RowPager::rowCount() {
    if (!m_table || !m_table->active())
        return 0;
    if (m_count < 0) {
        if (const std::optional<int> n = m_table->recordCountUpTo(kExactBound)) {
            m_count = *n;
            m_countExact = true;
        } else {
            // More than the bound: room for the rows around the origin until the count is told.
            m_count = std::max(kExactBound, (m_originId ? m_originRow : 0) + kExactBound);
            m_countExact = false;
        }
    }
    return m_count;
}

const RowPager::Row* RowPager::row(int r) {
    if (r < 0 || !m_table || !m_table->active() || r >= rowCount())
        return nullptr;
    // Pages are counted from the origin's row, so the origin starts one.
    const int shift = m_originId ? m_originRow : 0;
    const int page = floorPage(r - shift);
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        // Near the origin by key from it; far from a true one by position (the table then
        // goes on by key from the pages next to it).
        constexpr int kNear = 4;
        Page p;
        if (m_originId && (!m_originExact || std::abs(page) <= kNear))
            p.rows = m_table->readRowsAround(Bookmark{m_originId}, page * m_pageRows, m_pageRows);
        else if (const int start = shift + page * m_pageRows; start >= 0)
            p.rows = m_table->readRows(start, m_pageRows);
        else { // the page begins before the first row
            p.rows = m_table->readRows(0, m_pageRows + start);
            p.rows.insert(p.rows.begin(), size_t(-start), Row{});
        }
        ++m_pageReads;
        it = m_pages.insert(page, std::move(p));
    }
    it->used = ++m_clock;
    const int at = (r - shift) - page * m_pageRows;
    const Row* found = at < int(it->rows.size()) && it->rows[size_t(at)].rowid != 0
                           ? &it->rows[size_t(at)]
                           : nullptr;
    evict(); // never the page just used: it is the newest
    return found;
}

int RowPager::positionOf(qint64 rowid) const {
    const int shift = m_originId ? m_originRow : 0;
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
        for (size_t i = 0; i < it->rows.size(); ++i)
            if (it->rows[i].rowid == rowid)
                return shift + it.key() * m_pageRows + int(i);
    return -1;
}

qsizetype RowPager::cachedRows() const {
    qsizetype n = 0;
    for (const Page& p : m_pages)
        n += qsizetype(p.rows.size());
    return n;
}

} // namespace orvika::gui::widgets
