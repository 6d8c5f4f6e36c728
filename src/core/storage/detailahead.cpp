/*
 * Reads the detail rows of a block of master values with one query and sorts their ids by value,
 * so that idsFor can answer without asking the database. The read method picks a prepared
 * statement, binds the filter's parameters and then the values, hands each row to the sink and
 * keeps the ids only after the query has succeeded. Values that fill a block by themselves are
 * remembered and skipped until clear.
 */
#include "detailahead.h"

#include <algorithm>

namespace orvika::core::storage {

namespace {
constexpr int kSizes[3] = {16, 64, DetailAhead::kMaxValues};
} // namespace

DetailAhead::DetailAhead(Backend& backend, DetailAheadQuery query)
    : m_backend(backend), m_q(std::move(query)) {}

DetailAhead::~DetailAhead() = default;

// Rounds `size` up to the next block size and tells the caller through the reference: 20 values
// give 64 placeholders. Three texts thus serve every count, each prepared once on first use.
Statement& DetailAhead::statement(int& size) {
    int k = 0;
    while (k < 2 && kSizes[k] < size)
        ++k;
    size = kSizes[k];
    if (!m_st[k]) {
        const int m = int(m_q.params.size());
        // The condition first: on SQLite the list's plain "?" number on from its placeholders.
        const QString where =
            (m_q.filter.isEmpty() ? QString()
                                  : QLatin1Char('(') + m_q.filter + QStringLiteral(") AND ")) +
            m_backend.numberInList(m_q.linkColumn, m + 1, size);
        m_st[k] = m_backend.prepare(
            QStringLiteral("SELECT \"_rowid\", ") + m_q.linkColumn +
            (m_q.rowColumns.isEmpty() ? QString() : QStringLiteral(", ") + m_q.rowColumns) +
            QStringLiteral(" FROM ") + m_q.from + QStringLiteral(" WHERE ") + where +
            QStringLiteral(" ORDER BY ") + m_backend.orderAsc(m_q.linkColumn) +
            QStringLiteral(", ") + m_q.order + QStringLiteral(" LIMIT ") +
            QString::number(kMaxRows));
    }
    return *m_st[k];
}

void DetailAhead::read(const std::vector<qint64>& values, qint64 stamp, const RowSink& onRow) {
    m_ids.clear();
    std::vector<qint64> sorted;
    for (qint64 v : values)
        if (!m_tooMany.contains(v) && int(sorted.size()) < kMaxValues)
            sorted.push_back(v);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    m_stamp = stamp;
    if (sorted.empty())
        return;
    int size = int(sorted.size());
    Statement& st = statement(size);
    int i = 1;
    for (const auto& p : m_q.params)
        st.bindValue(i++, p.value, p.type);
    m_backend.bindRowidList(st, i, size, sorted.data(), int(sorted.size()));
    QHash<qint64, std::vector<qint64>> ids;
    int rows = 0;
    qint64 lastValue = 0;
    try {
        st.execute();
        while (st.next()) {
            const qint64 id = st.columnInt(0);
            lastValue = st.columnInt(1);
            onRow(id, st);
            ids[lastValue].push_back(id);
            ++rows;
        }
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    // Cut off by the limit: the last value has too many rows to be read along (the cursor
    // reads them in its chunks), the values after it were not reached.
    const bool cut = rows >= kMaxRows;
    // Exactly 1024 rows also counts as cut, since nothing tells whether more remained.
    if (cut)
        m_tooMany.insert(lastValue);
    // Rows come in ascending link order, so values below the last one are complete. With 3, 5 and
    // 9 cut inside 5, only 3 is held. A value without rows gets an empty list, which idsFor tells
    // apart from a value not held.
    for (qint64 v : sorted) {
        if (cut && v >= lastValue)
            break;
        m_ids[v] = ids.value(v);
    }
}

const std::vector<qint64>* DetailAhead::idsFor(qint64 value) const {
    const auto it = m_ids.constFind(value);
    return it == m_ids.constEnd() ? nullptr : &*it;
}

void DetailAhead::clear() {
    m_ids.clear();
    m_tooMany.clear();
    m_stamp = -1;
}

} // namespace orvika::core::storage
