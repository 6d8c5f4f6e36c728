/*
 * Serves table rows by id from a hash and reads missing ones in pages around the cursor's
 * position. A miss in fetch loads a page in the direction last given to moving, and the page size
 * doubles until a turn or restartPaging sets it back. Held rows never carry wide values, so
 * readWhole and readWide query the database on each call and leave the hash alone. Statements are
 * prepared on first use and kept.
 */
#include "rowcache.h"

#include "backend.h"
#include "cursor.h"

#include <algorithm>

namespace orvika::core::storage {

namespace {
// Rows fetched per query: few after a jump (open, find), more and more while a scan goes on.
constexpr int kFirstPage = 8;
constexpr int kMaxPage = 256;
// Rows held; the cursor's chunks (at most 1024 rows) arrive with their data.
constexpr int kCacheRows = 3072;
} // namespace

// Calculated and unused fields go in none of the lists, so no SQL built from them names such a
// field. The definition is kept by reference and must outlive the layout.
RowLayout::RowLayout(const TableDef& d) : def(d) {
    for (int i = 0; i < int(def.fields.size()); ++i) {
        const FieldDef& f = def.fields[size_t(i)];
        if (!f.calculated && !f.unused) {
            stored.push_back(i);
            (isWide(f) ? wide : narrow).push_back(i);
        }
    }
}

QString RowLayout::dataColumns(bool withWide) const {
    QStringList cols{QStringLiteral("\"_version\"")};
    for (int i : withWide ? stored : narrow)
        cols << quoteIdent(def.fields[size_t(i)].name);
    return cols.join(QStringLiteral(", "));
}

RowCache::RowCache(Backend& backend, const RowLayout& layout, QString from)
    : m_backend(backend), m_layout(layout), m_from(std::move(from)) {}

// Defined here because destroying the statement pointers needs the complete Statement type, which
// the header only declares.
RowCache::~RowCache() = default;

// Walks the same index list as dataColumns, so the two must stay in step. Values are sized for all
// fields, and those not read stay invalid.
StoredRow RowCache::rowFrom(const Statement& st, int firstCol, bool wide) const {
    StoredRow r;
    r.version = st.columnInt(firstCol);
    r.values.resize(m_layout.def.fields.size());
    int c = firstCol + 1;
    for (int i : wide ? m_layout.stored : m_layout.narrow)
        r.values[size_t(i)] = st.columnValue(c++, m_layout.def.fields[size_t(i)].type);
    return r;
}

void RowCache::restartPaging() {
    m_pageSize = kFirstPage;
}

void RowCache::moving(bool forward) {
    if (forward != m_forward)
        m_pageSize = kFirstPage;
    m_forward = forward;
}

void RowCache::put(qint64 id, StoredRow row) {
    for (int i : m_layout.wide)
        row.values[size_t(i)] = QVariant();
    m_rows.emplace(id, std::move(row)); // insert() would copy the values
}

void RowCache::makeRoomForChunk() {
    // Above 2048 rows everything goes, so a full chunk of 1024 still ends within 3072.
    if (m_rows.size() > kCacheRows - 1024)
        m_rows.clear();
}

const StoredRow* RowCache::fetch(qint64 id, const Cursor& cursor) {
    auto it = m_rows.constFind(id);
    if (it == m_rows.constEnd()) {
        fetchPage(cursor);
        it = m_rows.constFind(id);
    }
    // The pointer leads into the hash, so use it before rows are added, removed or cleared.
    return it == m_rows.constEnd() ? nullptr : &*it;
}

void RowCache::fetchPage(const Cursor& cursor) {
    const qsizetype pos = cursor.position();
    const int n = m_pageSize;
    m_pageSize = std::min(kMaxPage, m_pageSize * 2);
    // Going backward the page ends at the position: at 20 with 8 rows it covers 13 to 20.
    std::vector<qint64> ids = m_forward ? cursor.idsFrom(pos, n) : cursor.idsFrom(pos - n + 1, n);
    std::erase_if(ids, [this](qint64 id) { return m_rows.contains(id); });
    if (ids.empty())
        return;
    if (m_rows.size() > kCacheRows - kMaxPage)
        m_rows.clear();
    int size = int(ids.size());
    // This raises size to the statement's number of placeholders, so 20 ids are bound to a list of
    // 64.
    Statement& st = pageStatement(size);
    m_backend.bindRowidList(st, 1, size, ids.data(), int(ids.size()));
    st.execute();
    while (st.next())
        m_rows.emplace(st.columnInt(0), rowFrom(st, 1, false));
    st.reset();
}

Statement& RowCache::pageStatement(int& size) {
    static constexpr int sizes[3] = {kFirstPage, 64, kMaxPage};
    int k = 0;
    while (k < 2 && sizes[k] < size)
        ++k;
    size = sizes[k];
    if (!m_pageStmt[k])
        m_pageStmt[k] =
            m_backend.prepare(QStringLiteral("SELECT \"_rowid\", ") + m_layout.dataColumns(false) +
                              QStringLiteral(" FROM ") + m_from + QStringLiteral(" WHERE ") +
                              m_backend.rowidInList(1, size));
    return *m_pageStmt[k];
}

std::optional<StoredRow> RowCache::readWhole(qint64 id) {
    if (!m_rowStmt)
        m_rowStmt =
            m_backend.prepare(QStringLiteral("SELECT \"_rowid\", ") + m_layout.dataColumns(true) +
                              QStringLiteral(" FROM ") + m_from +
                              QStringLiteral(" WHERE \"_rowid\" = ") + m_backend.placeholder(1));
    m_rowStmt->bindInt(1, id);
    m_rowStmt->execute();
    std::optional<StoredRow> row;
    if (m_rowStmt->next())
        row = rowFrom(*m_rowStmt, 1, true);
    m_rowStmt->reset();
    return row;
}

void RowCache::readWide(qint64 id, std::vector<QVariant>& values) {
    // Without wide columns the SELECT list would be empty, which makes no useful query.
    if (m_layout.wide.empty())
        return;
    if (!m_wideStmt) {
        QStringList cols;
        for (int i : m_layout.wide)
            cols << quoteIdent(m_layout.def.fields[size_t(i)].name);
        m_wideStmt = m_backend.prepare(
            QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
            m_from + QStringLiteral(" WHERE \"_rowid\" = ") + m_backend.placeholder(1));
    }
    m_wideStmt->bindInt(1, id);
    m_wideStmt->execute();
    const bool found = m_wideStmt->next();
    int c = 0;
    for (int i : m_layout.wide)
        values[size_t(i)] =
            found ? m_wideStmt->columnValue(c++, m_layout.def.fields[size_t(i)].type) : QVariant();
    m_wideStmt->reset();
}

} // namespace orvika::core::storage
