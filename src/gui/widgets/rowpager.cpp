#include "rowpager.h"

#include "storage/database.h"

#include <algorithm>

namespace orvika::gui::widgets {

using namespace core::storage;

namespace {
const QString kRowid = QStringLiteral("\"_rowid\"");
}

RowPager::RowPager(Table& table, int pageRows, int maxPages)
    : m_table(table), m_pageRows(std::max(1, pageRows)), m_maxPages(std::max(2, maxPages))
{
}

RowPager::~RowPager() = default;

void RowPager::reset()
{
    for (auto& st : m_st)
        st.reset();
    m_prepared = false;
    m_pages.clear();
    m_count = -1;
}

void RowPager::prepareQuery()
{
    if (m_prepared)
        return;
    const TableDef& def = m_table.definition();
    Backend& b = m_table.database().backend();
    m_from = b.tableRef(m_table.databaseName(), m_table.tableName());
    QStringList conds;
    m_params.clear();
    int n = 1;
    // The master link as the table itself applies it: the detail field equals the master's
    // current value (nothing when the master has no current record).
    if (Table* master = m_table.master(); master && def.hasMaster()) {
        const FieldDef* df = def.field(def.master.detailField);
        if (df) {
            QVariant v;
            if (master->active() && master->bookmark().isValid() && master->hasField(def.master.masterField))
                v = master->field(def.master.masterField).value();
            conds << quoteIdent(df->name) + QStringLiteral(" = ") + b.placeholder(n++);
            m_params.push_back({v, df->type});
        }
    }
    if (m_table.filtered() && !m_table.filterText().trimmed().isEmpty()) {
        CompiledFilter cf = compileFilter(parseFilter(m_table.filterText()), def,
                                          [&b](int i) { return b.placeholder(i); }, n);
        if (!cf.sql.isEmpty())
            conds << QLatin1Char('(') + cf.sql + QLatin1Char(')');
        m_params.insert(m_params.end(), cf.params.begin(), cf.params.end());
    }
    m_where = conds.join(QStringLiteral(" AND "));

    m_keyField = -1;
    m_key = kRowid;
    m_keyType = FieldType::Integer;
    m_nullableKey = false;
    if (!m_table.indexName().isEmpty()) {
        for (int i = 0; i < int(def.fields.size()); ++i)
            if (def.fields[size_t(i)].name.compare(m_table.indexName(), Qt::CaseInsensitive) == 0)
                m_keyField = i;
        if (m_keyField >= 0) {
            const FieldDef& kf = def.fields[size_t(m_keyField)];
            m_key = quoteIdent(kf.name);
            m_keyType = kf.type;
            // String columns are NOT NULL; every other key may be unwritten and sorts first.
            m_nullableKey = kf.type != FieldType::String;
        }
    }
    m_stored.clear();
    QStringList cols{kRowid, m_key};
    for (int i = 0; i < int(def.fields.size()); ++i) {
        const FieldDef& f = def.fields[size_t(i)];
        if (!f.calculated && !f.unused) {
            m_stored.push_back(i);
            cols << quoteIdent(f.name);
        }
    }
    m_columns = cols.join(QStringLiteral(", "));
    m_prepared = true;
}

int RowPager::bindWhere(Statement& st) const
{
    int i = 1;
    for (const auto& p : m_params)
        st.bindValue(i++, p.value, p.type);
    return i;
}

Statement& RowPager::statement(Query q)
{
    if (m_st[q])
        return *m_st[q];
    Backend& b = m_table.database().backend();
    const int m = int(m_params.size());
    auto P = [&](int i) { return b.placeholder(m + i); };
    const bool byRowid = m_keyField < 0;
    const QString asc = byRowid ? kRowid : b.orderAsc(m_key) + QStringLiteral(", ") + kRowid;
    const QString desc = byRowid ? kRowid + QStringLiteral(" DESC")
                                 : b.orderDesc(m_key) + QStringLiteral(", ") + kRowid + QStringLiteral(" DESC");
    auto where = [&](const QString& extra) {
        QStringList parts;
        if (!m_where.isEmpty())
            parts << QLatin1Char('(') + m_where + QLatin1Char(')');
        if (!extra.isEmpty())
            parts << QLatin1Char('(') + extra + QLatin1Char(')');
        return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    };
    const QString select = QStringLiteral("SELECT ") + m_columns + QStringLiteral(" FROM ") + m_from;
    QString sql;
    switch (q) {
    case ByOffset:
        sql = select + where({}) + QStringLiteral(" ORDER BY ") + asc + QStringLiteral(" LIMIT ") + P(1)
              + QStringLiteral(" OFFSET ") + P(2);
        break;
    case After:
        sql = byRowid ? select + where(kRowid + QStringLiteral(" > ") + P(1)) + QStringLiteral(" ORDER BY ") + asc
                            + QStringLiteral(" LIMIT ") + P(2)
                      : select + where(QStringLiteral("(%1, %2) > (%3, %4)").arg(m_key, kRowid, P(1), P(2)))
                            + QStringLiteral(" ORDER BY ") + asc + QStringLiteral(" LIMIT ") + P(3);
        break;
    case Before: {
        QString cond = byRowid ? kRowid + QStringLiteral(" < ") + P(1)
                               : QStringLiteral("(%1, %2) < (%3, %4)").arg(m_key, kRowid, P(1), P(2));
        if (m_nullableKey)
            cond = m_key + QStringLiteral(" IS NULL OR ") + cond;
        sql = select + where(cond) + QStringLiteral(" ORDER BY ") + desc + QStringLiteral(" LIMIT ")
              + P(byRowid ? 2 : 3);
        break;
    }
    case NQueries: break;
    }
    m_st[q] = b.prepare(sql);
    return *m_st[q];
}

void RowPager::readRows(Statement& st, Page& into)
{
    const TableDef& def = m_table.definition();
    while (st.next()) {
        Row r;
        r.rowid = st.columnInt(0);
        r.values.resize(def.fields.size());
        int c = 2;
        for (int i : m_stored)
            r.values[size_t(i)] = st.columnValue(c++, def.fields[size_t(i)].type);
        into.rows.push_back(std::move(r));
    }
    st.reset();
}

void RowPager::readPage(int page)
{
    prepareQuery();
    Page p;
    const bool byRowid = m_keyField < 0;
    auto keyOf = [&](const Row& r) { return byRowid ? QVariant(r.rowid) : r.values[size_t(m_keyField)]; };
    auto usable = [&](const QVariant& key) { return byRowid || (key.isValid() && !key.isNull()); };
    const auto prev = m_pages.constFind(page - 1);
    const auto next = m_pages.constFind(page + 1);
    if (prev != m_pages.constEnd() && int(prev->rows.size()) == m_pageRows && usable(prev->lastKey)) {
        // Scrolling down: continue after the page above.
        Statement& st = statement(After);
        int i = bindWhere(st);
        if (!byRowid)
            st.bindValue(i++, prev->lastKey, m_keyType);
        st.bindInt(i++, prev->rows.back().rowid);
        st.bindInt(i, m_pageRows);
        st.execute();
        readRows(st, p);
    } else if (next != m_pages.constEnd() && !next->rows.empty() && usable(next->firstKey)) {
        // Scrolling up: the rows just before the page below, read backwards.
        Statement& st = statement(Before);
        int i = bindWhere(st);
        if (!byRowid)
            st.bindValue(i++, next->firstKey, m_keyType);
        st.bindInt(i++, next->rows.front().rowid);
        st.bindInt(i, m_pageRows);
        st.execute();
        readRows(st, p);
        std::reverse(p.rows.begin(), p.rows.end());
    } else {
        Statement& st = statement(ByOffset);
        const int i = bindWhere(st);
        st.bindInt(i, m_pageRows);
        st.bindInt(i + 1, qint64(page) * m_pageRows);
        st.execute();
        readRows(st, p);
    }
    ++m_pageReads;
    if (!p.rows.empty()) {
        p.firstKey = keyOf(p.rows.front());
        p.lastKey = keyOf(p.rows.back());
    }
    p.used = ++m_clock;
    m_pages.insert(page, std::move(p));
    evict();
}

void RowPager::evict()
{
    while (m_pages.size() > m_maxPages) {
        auto oldest = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        m_pages.erase(oldest);
    }
}

int RowPager::rowCount()
{
    if (!m_table.active())
        return 0;
    if (m_count < 0)
        m_count = m_table.recordCount();
    return m_count;
}

const RowPager::Row* RowPager::row(int r)
{
    if (r < 0 || !m_table.active() || r >= rowCount())
        return nullptr;
    const int page = r / m_pageRows;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        readPage(page);
        it = m_pages.find(page);
    }
    it->used = ++m_clock;
    const int at = r % m_pageRows;
    return at < int(it->rows.size()) ? &it->rows[size_t(at)] : nullptr;
}

int RowPager::positionOf(qint64 rowid) const
{
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
        for (size_t i = 0; i < it->rows.size(); ++i)
            if (it->rows[i].rowid == rowid)
                return it.key() * m_pageRows + int(i);
    return -1;
}

qsizetype RowPager::cachedRows() const
{
    qsizetype n = 0;
    for (const Page& p : m_pages)
        n += qsizetype(p.rows.size());
    return n;
}

} // namespace orvika::gui::widgets
