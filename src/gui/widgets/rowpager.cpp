#include "rowpager.h"

#include <algorithm>

namespace orvika::gui::widgets {

using namespace core::storage;

RowPager::RowPager(Table& table, int pageRows, int maxPages)
    : m_table(&table), m_pageRows(std::max(1, pageRows)), m_maxPages(std::max(2, maxPages)) {}

void RowPager::reset() {
    m_pages.clear();
    m_count = -1;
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
    if (m_count < 0)
        m_count = m_table->recordCount();
    return m_count;
}

const RowPager::Row* RowPager::row(int r) {
    if (r < 0 || !m_table || !m_table->active() || r >= rowCount())
        return nullptr;
    const int page = r / m_pageRows;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        Page p;
        p.rows = m_table->readRows(page * m_pageRows, m_pageRows);
        ++m_pageReads;
        it = m_pages.insert(page, std::move(p));
    }
    it->used = ++m_clock;
    const int at = r % m_pageRows;
    const Row* found = at < int(it->rows.size()) ? &it->rows[size_t(at)] : nullptr;
    evict(); // never the page just used: it is the newest
    return found;
}

int RowPager::positionOf(qint64 rowid) const {
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
        for (size_t i = 0; i < it->rows.size(); ++i)
            if (it->rows[i].rowid == rowid)
                return it.key() * m_pageRows + int(i);
    return -1;
}

qsizetype RowPager::cachedRows() const {
    qsizetype n = 0;
    for (const Page& p : m_pages)
        n += qsizetype(p.rows.size());
    return n;
}

} // namespace orvika::gui::widgets
