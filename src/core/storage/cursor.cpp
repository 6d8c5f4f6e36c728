/*
 * Walks the rows of one query in order of key and rowid without holding them all. m_ids is a run
 * of neighbouring rowids, the window, and m_pos the current row in it; moves past an edge extend
 * it by queries that continue from the edge row, while jumps may replace it. m_atStart and m_atEnd
 * say which edges are known to be the real ends, m_base how many rows stand before the window and
 * m_count how many there are, both empty until known. rowWritten and rowRemoved keep these in step
 * with changes. readRange and readAround bypass the window and start from remembered anchors.
 */
#include "cursor.h"

#include <algorithm>

namespace orvika::core::storage {

namespace {
// A jump (find, bookmark, last) reads the row it lands on; a read from the start a screenful;
// each further chunk in one direction doubles.
constexpr qint64 kSeekChunk = 1;
constexpr qint64 kStartChunk = 64;
constexpr qint64 kMaxChunk = 1024;
// Range edges remembered for keyset continuation (two per range read).
constexpr size_t kMaxAnchors = 256;
const QString kRowid = QStringLiteral("\"_rowid\"");
} // namespace

Cursor::Cursor(Backend& backend, CursorQuery query) : m_backend(backend), m_q(std::move(query)) {}

// The prepared statements stay, with their placeholders numbered after the parameters, so once one
// is prepared the new list must be as long as the old. The rest of the state belongs to the old
// rows and goes.
void Cursor::setParams(std::vector<SqlParam> params) {
    m_q.params = std::move(params);
    m_ids.clear();
    m_pos = -1;
    m_loaded = false;
    m_atStart = m_atEnd = false;
    m_base.reset();
    m_count.reset();
    forgetAnchors();
}

// Builds the text of one query. The caller's own parameters take placeholders 1 to m and P(i) is
// the i-th after them: with two parameters, P(1) is number 3. The binding code relies on the order
// used here, which is key, rowid, limit, offset, with the key left out in the Null variants.
QString Cursor::sql(Q q) const {
    const int m = int(m_q.params.size());
    auto P = [&](int i) { return m_backend.placeholder(m + i); };
    const QString& k = m_q.keyExpr;
    const bool byRowid = k == kRowid;
    const bool nullable = !byRowid && m_q.keyType != FieldType::String;
    const QString asc = orderBy();
    const QString desc =
        byRowid ? kRowid + QStringLiteral(" DESC")
                : m_backend.orderDesc(k) + QStringLiteral(", ") + kRowid + QStringLiteral(" DESC");
    // Both conditions are bracketed because each may hold an OR, which binds looser than the AND
    // between them.
    auto where = [&](const QString& extra) {
        if (m_q.where.isEmpty())
            return extra.isEmpty() ? QString() : QStringLiteral(" WHERE ") + extra;
        if (extra.isEmpty())
            return QStringLiteral(" WHERE (") + m_q.where + QLatin1Char(')');
        return QStringLiteral(" WHERE (") + m_q.where + QStringLiteral(") AND (") + extra +
               QLatin1Char(')');
    };
    const QString pair = QLatin1Char('(') + k + QStringLiteral(", ") + kRowid + QLatin1Char(')');
    auto params2 = [&](int a) {
        return QLatin1Char('(') + P(a) + QStringLiteral(", ") + P(a + 1) + QLatin1Char(')');
    };
    const QString ids =
        QStringLiteral("SELECT ") + kRowid + QStringLiteral(", ") + k +
        (m_q.rowColumns.isEmpty() ? QString() : QStringLiteral(", ") + m_q.rowColumns) +
        QStringLiteral(" FROM ") + m_q.from;
    // NULL keys sort first, so they stand before any row that has a key; the pair comparison alone
    // would drop them, as comparing with NULL yields NULL.
    const QString before =
        nullable ? k + QStringLiteral(" IS NULL OR ") + pair + QStringLiteral(" < ") + params2(1)
                 : pair + QStringLiteral(" < ") + params2(1);
    switch (q) {
    case First:
        return ids + where({}) + QStringLiteral(" ORDER BY ") + asc + QStringLiteral(" LIMIT ") +
               P(1);
    case After:
        return ids + where(pair + QStringLiteral(" > ") + params2(1)) +
               QStringLiteral(" ORDER BY ") + asc + QStringLiteral(" LIMIT ") + P(3);
    // From a row without a key, the rest is the NULL rows with a higher rowid and then all rows
    // with a key. With rows (NULL, 4), (NULL, 9), (10, 2), continuing from 4 gives 9 and 2.
    case AfterNull:
        return ids +
               where(QStringLiteral("(%1 IS NULL AND %2 > %3) OR %1 IS NOT NULL")
                         .arg(k, kRowid, P(1))) +
               QStringLiteral(" ORDER BY ") + asc + QStringLiteral(" LIMIT ") + P(2);
    case From:
        return ids + where(pair + QStringLiteral(" >= ") + params2(1)) +
               QStringLiteral(" ORDER BY ") + asc + QStringLiteral(" LIMIT ") + P(3);
    case FromNull:
        return ids +
               where(QStringLiteral("(%1 IS NULL AND %2 >= %3) OR %1 IS NOT NULL")
                         .arg(k, kRowid, P(1))) +
               QStringLiteral(" ORDER BY ") + asc + QStringLiteral(" LIMIT ") + P(2);
    case Before:
        return ids + where(before) + QStringLiteral(" ORDER BY ") + desc +
               QStringLiteral(" LIMIT ") + P(3);
    case BeforeNull:
        return ids + where(QStringLiteral("%1 IS NULL AND %2 < %3").arg(k, kRowid, P(1))) +
               QStringLiteral(" ORDER BY ") + desc + QStringLiteral(" LIMIT ") + P(2);
    case Last:
        return ids + where({}) + QStringLiteral(" ORDER BY ") + desc + QStringLiteral(" LIMIT ") +
               P(1);
    case Nearest:
        return ids + where(k + QStringLiteral(" >= ") + P(1)) + QStringLiteral(" ORDER BY ") + asc +
               QStringLiteral(" LIMIT 1");
    case NearestChunk:
        return ids + where(k + QStringLiteral(" >= ") + P(1)) + QStringLiteral(" ORDER BY ") + asc +
               QStringLiteral(" LIMIT ") + P(2);
    case Key:
        return ids + where(k + QStringLiteral(" = ") + P(1)) + QStringLiteral(" ORDER BY ") + asc +
               QStringLiteral(" LIMIT 1");
    case Count:
        return QStringLiteral("SELECT count(*) FROM ") + m_q.from + where({});
    case CountBefore:
        return QStringLiteral("SELECT count(*) FROM ") + m_q.from + where(before);
    case CountBeforeNull:
        return QStringLiteral("SELECT count(*) FROM ") + m_q.from +
               where(QStringLiteral("%1 IS NULL AND %2 < %3").arg(k, kRowid, P(1)));
    // The inner LIMIT stops the count early: the answer is exact below the limit and equals it
    // otherwise.
    case CountUpTo:
        return QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ") + m_q.from + where({}) +
               QStringLiteral(" LIMIT ") + P(1) + QStringLiteral(") AS upto");
    case CountBeforeUpTo:
        return QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ") + m_q.from + where(before) +
               QStringLiteral(" LIMIT ") + P(3) + QStringLiteral(") AS upto");
    case CountBeforeNullUpTo:
        return QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ") + m_q.from +
               where(QStringLiteral("%1 IS NULL AND %2 < %3").arg(k, kRowid, P(1))) +
               QStringLiteral(" LIMIT ") + P(2) + QStringLiteral(") AS upto");
    case Match:
        return QStringLiteral("SELECT 1 FROM ") + m_q.from +
               where(kRowid + QStringLiteral(" = ") + P(1));
    case Range:
        return ids + where({}) + QStringLiteral(" ORDER BY ") + asc + QStringLiteral(" LIMIT ") +
               P(1) + QStringLiteral(" OFFSET ") + P(2);
    case FromOffset:
        return sql(From) + QStringLiteral(" OFFSET ") + P(4);
    case FromOffsetNull:
        return sql(FromNull) + QStringLiteral(" OFFSET ") + P(3);
    case BeforeOffset:
        return sql(Before) + QStringLiteral(" OFFSET ") + P(4);
    case BeforeOffsetNull:
        return sql(BeforeNull) + QStringLiteral(" OFFSET ") + P(3);
    case KeyIfShown:
        return QStringLiteral("SELECT ") + k + QStringLiteral(" FROM ") + m_q.from +
               where(kRowid + QStringLiteral(" = ") + P(1));
    // Leaves out the filter, and with it the parameters, hence placeholder 1: the key of a row is
    // wanted even after the row stopped matching.
    case KeyOf:
        return QStringLiteral("SELECT ") + k + QStringLiteral(" FROM ") + m_q.from +
               QStringLiteral(" WHERE ") + kRowid + QStringLiteral(" = ") +
               m_backend.placeholder(1);
    case NQueries:
        break;
    }
    return {};
}

// The rowid breaks ties between equal keys, so that each row has one definite place and reading
// can go on from it.
QString Cursor::orderBy() const {
    if (m_q.keyExpr == kRowid)
        return kRowid;
    return m_backend.orderAsc(m_q.keyExpr) + QStringLiteral(", ") + kRowid;
}

// Takes a complete list, already in order, as the window. The chunk() call spends the first step,
// so the growth stands where a real first read leaves it.
void Cursor::adoptAll(const std::vector<qint64>& ids) {
    restartChunks(kStartChunk);
    chunk();
    m_ids.assign(ids.begin(), ids.end());
    m_loaded = true;
    m_atStart = m_atEnd = true;
    m_base = 0;
    m_count = qint64(m_ids.size());
    m_pos = m_ids.empty() ? -1 : 0;
}

Statement& Cursor::stmt(Q q) {
    if (!m_st[q])
        m_st[q] = m_backend.prepare(sql(q));
    return *m_st[q];
}

int Cursor::bindWhere(Statement& st) {
    int i = 1;
    for (const auto& p : m_q.params)
        st.bindValue(i++, p.value, p.type);
    return i;
}

// Column 0 is the rowid, column 1 the key and the row columns follow, so onRow can pick its data
// from the statement while it stands on the row.
void Cursor::readIds(Statement& st, std::vector<qint64>& out, QVariant* lastKey) {
    if (m_q.onChunk)
        m_q.onChunk();
    st.execute();
    while (st.next()) {
        out.push_back(st.columnInt(0));
        if (m_q.onRow)
            m_q.onRow(out.back(), st);
        if (lastKey)
            *lastKey = st.columnValue(1, m_q.keyType);
    }
    st.reset();
}

// nullopt means the row is gone; a row whose key is NULL gives an invalid QVariant instead, and
// callers must keep the two apart. In rowid order the id is its own key and no query runs, so a
// removed row goes unnoticed here.
std::optional<QVariant> Cursor::keyOf(qint64 id) {
    if (m_q.keyExpr == kRowid)
        return QVariant(id);
    Statement& st = stmt(KeyOf);
    st.bindInt(1, id);
    st.execute();
    std::optional<QVariant> v;
    if (st.next())
        v = st.columnValue(0, m_q.keyType);
    st.reset();
    return v;
}

// Doubles with each call up to kMaxChunk: 64 is followed by 128, 256, 512 and then 1024 each time;
// from 1 it takes ten doublings. The shift is capped so that a long walk can't overflow it.
qint64 Cursor::chunk() {
    const qint64 n = std::min(kMaxChunk, m_chunkStart << std::min(m_chunkGrowth, 10));
    ++m_chunkGrowth;
    return n;
}

void Cursor::restartChunks(qint64 first) {
    m_chunkStart = first;
    m_chunkGrowth = 0;
}

// Must bind just as resetAtStart does: a backend that sends this read along with the open answers
// the later execute from it only when the two match.
Statement& Cursor::firstRead() {
    Statement& st = stmt(First);
    st.bindInt(bindWhere(st), std::min(kMaxChunk, kStartChunk));
    return st;
}

// Fewer rows than asked for means the end was reached: 40 of 64 sets m_atEnd and a count of 40.
// Exactly 64 leaves it open, and the next extension finds out by reading nothing.
void Cursor::resetAtStart() {
    restartChunks(kStartChunk);
    const qint64 n = chunk();
    Statement& st = stmt(First);
    st.bindInt(bindWhere(st), n);
    std::vector<qint64> ids;
    readIds(st, ids);
    m_ids.assign(ids.begin(), ids.end());
    m_loaded = true;
    m_atStart = true;
    m_atEnd = qint64(ids.size()) < n;
    m_base = 0;
    m_pos = m_ids.empty() ? -1 : 0;
    if (m_atEnd)
        m_count = qint64(m_ids.size());
}

void Cursor::resetAt(const QVariant& key, qint64 id) {
    restartChunks(kSeekChunk);
    const qint64 n = chunk();
    const bool null = !key.isValid() || key.isNull();
    Statement& st = stmt(null ? FromNull : From);
    int i = bindWhere(st);
    if (!null)
        st.bindValue(i++, key, m_q.keyType);
    st.bindInt(i++, id);
    st.bindInt(i, n);
    std::vector<qint64> ids;
    readIds(st, ids);
    adoptChunk(std::move(ids), n);
}

// Continues after the last row by its key as it is stored now. If that row was deleted, the one
// before it serves instead, until the window is empty and reading begins again at the start.
bool Cursor::extendForward() {
    if (!m_loaded) {
        resetAtStart();
        return !m_ids.empty();
    }
    while (!m_atEnd) {
        if (m_ids.empty()) {
            resetAtStart();
            return !m_ids.empty();
        }
        const qint64 back = m_ids.back();
        const auto key = keyOf(back);
        if (!key) { // removed by someone else meanwhile
            m_ids.pop_back();
            continue;
        }
        const qint64 n = chunk();
        const bool null = !key->isValid() || key->isNull();
        Statement& st = stmt(null ? AfterNull : After);
        int i = bindWhere(st);
        if (!null)
            st.bindValue(i++, *key, m_q.keyType);
        st.bindInt(i++, back);
        st.bindInt(i, n);
        std::vector<qint64> ids;
        readIds(st, ids);
        m_ids.insert(m_ids.end(), ids.begin(), ids.end());
        if (qint64(ids.size()) < n) {
            m_atEnd = true;
            if (m_atStart)
                m_count = qint64(m_ids.size());
        }
        return !ids.empty();
    }
    return false;
}

bool Cursor::extendBackward() {
    while (!m_atStart) {
        if (m_ids.empty()) {
            resetAtStart();
            return false;
        }
        const qint64 front = m_ids.front();
        const auto key = keyOf(front);
        if (!key) {
            m_ids.pop_front();
            if (m_pos > 0)
                --m_pos;
            continue;
        }
        const qint64 n = chunk();
        const bool null = !key->isValid() || key->isNull();
        Statement& st = stmt(null ? BeforeNull : Before);
        int i = bindWhere(st);
        if (!null)
            st.bindValue(i++, *key, m_q.keyType);
        st.bindInt(i++, front);
        st.bindInt(i, n);
        std::vector<qint64> ids;
        readIds(st, ids);
        // Rows come nearest first, so pushing each to the front restores the order. m_pos moves
        // along to keep the same row current: window 7, 8 at position 0, after reading 6 and 5, is
        // 5, 6, 7, 8 at position 2.
        for (qint64 id : ids)
            m_ids.push_front(id);
        m_pos += qsizetype(ids.size());
        if (m_base)
            *m_base -= qint64(ids.size());
        if (qint64(ids.size()) < n) {
            m_atStart = true;
            m_base = 0;
            if (m_atEnd)
                m_count = qint64(m_ids.size());
        }
        return !ids.empty();
    }
    return false;
}

bool Cursor::isEmpty() {
    if (!m_loaded || m_ids.empty())
        resetAtStart();
    return m_ids.empty();
}

bool Cursor::first() {
    if (!m_loaded || !m_atStart)
        resetAtStart();
    m_pos = m_ids.empty() ? -1 : 0;
    return hasCurrent();
}

// An empty window is read again even when m_atEnd is set; refillAfterLastLeft counts on that.
bool Cursor::last() {
    if (!m_loaded || !m_atEnd || m_ids.empty()) {
        restartChunks(kSeekChunk);
        const qint64 n = chunk();
        Statement& st = stmt(Last);
        st.bindInt(bindWhere(st), n);
        std::vector<qint64> ids;
        readIds(st, ids);
        m_ids.assign(ids.rbegin(), ids.rend());
        m_loaded = true;
        m_atEnd = true;
        m_atStart = qint64(ids.size()) < n;
        if (m_atStart) {
            m_base = 0;
            m_count = qint64(m_ids.size());
        } else if (m_count) {
            m_base = *m_count - qint64(m_ids.size());
        } else {
            m_base.reset();
        }
    }
    m_pos = qsizetype(m_ids.size()) - 1;
    return hasCurrent();
}

// On a cursor not yet read this lands on the first row, not the second.
bool Cursor::next() {
    if (!m_loaded || m_ids.empty())
        return first();
    if (m_pos + 1 < qsizetype(m_ids.size()) || extendForward()) {
        ++m_pos;
        return true;
    }
    return false;
}

bool Cursor::prior() {
    if (!m_loaded || m_ids.empty())
        return first();
    if (m_pos > 0 || extendBackward()) {
        --m_pos;
        return true;
    }
    return false;
}

qint64 Cursor::count() {
    if (m_loaded && m_atStart && m_atEnd)
        return qint64(m_ids.size());
    if (!m_count) {
        Statement& st = stmt(Count);
        bindWhere(st);
        st.execute();
        m_count = st.next() ? st.columnInt(0) : 0;
        st.reset();
    }
    return *m_count;
}

qint64 Cursor::countBefore(qint64 front, const std::optional<qint64>& limit) {
    const auto key = keyOf(front);
    const bool null = !key || !key->isValid() || key->isNull();
    Statement& st = stmt(limit ? (null ? CountBeforeNullUpTo : CountBeforeUpTo)
                               : (null ? CountBeforeNull : CountBefore));
    int i = bindWhere(st);
    if (!null)
        st.bindValue(i++, *key, m_q.keyType);
    st.bindInt(i++, front);
    if (limit)
        st.bindInt(i, *limit);
    st.execute();
    const qint64 n = st.next() ? st.columnInt(0) : 0;
    st.reset();
    return n;
}

// The number is 1-based, 0 without a current row. m_base is kept, so moves inside the window need
// no further count.
qint64 Cursor::recNo() {
    if (!hasCurrent())
        return 0;
    if (m_atStart)
        m_base = 0;
    if (!m_base)
        m_base = countBefore(m_ids.front(), std::nullopt);
    return *m_base + m_pos + 1;
}

std::optional<qint64> Cursor::knownCount() const {
    if (m_loaded && m_atStart && m_atEnd)
        return qint64(m_ids.size());
    return m_count;
}

std::optional<qint64> Cursor::knownRecNo() const {
    if (!hasCurrent())
        return 0;
    if (m_atStart)
        return qint64(m_pos) + 1;
    if (m_base)
        return *m_base + m_pos + 1;
    return std::nullopt;
}

std::optional<qint64> Cursor::countUpTo(qint64 limit) {
    if (const auto known = knownCount())
        return known;
    Statement& st = stmt(CountUpTo);
    st.bindInt(bindWhere(st), limit);
    st.execute();
    const qint64 n = st.next() ? st.columnInt(0) : 0;
    st.reset();
    // Reaching the limit may mean more rows beyond it, so with limit 1000 a count of 999 is stored
    // and 1000 is not.
    if (n >= limit)
        return std::nullopt;
    m_count = n;
    return n;
}

// The limit bounds the rows before the window, not the result: with limit 100, 99 rows before and
// position 5 give 105.
std::optional<qint64> Cursor::recNoUpTo(qint64 limit) {
    if (const auto known = knownRecNo())
        return known;
    const qint64 n = countBefore(m_ids.front(), limit);
    if (n >= limit)
        return std::nullopt;
    m_base = n;
    return n + m_pos + 1;
}

// Goes to the first row with a key equal to or above the one sought; if there is none, goes to the
// last row and returns false.
bool Cursor::seekNearest(const QVariant& key) {
    if (!key.isValid() || key.isNull())
        return first();
    // One query both finds the row and reads the start of the window from it.
    restartChunks(kSeekChunk);
    const qint64 n = chunk();
    Statement& st = stmt(NearestChunk);
    int i = bindWhere(st);
    st.bindValue(i++, key, m_q.keyType);
    st.bindInt(i, n);
    std::vector<qint64> ids;
    readIds(st, ids);
    if (ids.empty()) {
        last();
        return false;
    }
    const auto it = std::find(m_ids.begin(), m_ids.end(), ids.front());
    if (it != m_ids.end())
        m_pos = it - m_ids.begin();
    else
        adoptChunk(std::move(ids), n);
    return hasCurrent();
}

// m_atStart stays false even if nothing stands before, because this read can't tell;
// extendBackward settles it. m_count doesn't depend on the window and is kept.
void Cursor::adoptChunk(std::vector<qint64> ids, qint64 limit) {
    m_ids.assign(ids.begin(), ids.end());
    m_loaded = true;
    m_atStart = false;
    m_atEnd = qint64(ids.size()) < limit;
    m_base.reset();
    m_pos = m_ids.empty() ? -1 : 0;
}

// Exact match only, the first in order among equal keys; a miss leaves window and position as they
// were.
bool Cursor::seekKey(const QVariant& key) {
    if (!key.isValid() || key.isNull())
        return false;
    Statement& st = stmt(Key);
    st.bindValue(bindWhere(st), key, m_q.keyType);
    if (m_q.onChunk)
        m_q.onChunk();
    st.execute();
    if (!st.next()) {
        st.reset();
        return false;
    }
    const qint64 id = st.columnInt(0);
    if (m_q.onRow)
        m_q.onRow(id, st);
    const QVariant found = st.columnValue(1, m_q.keyType);
    st.reset();
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (it != m_ids.end())
        m_pos = it - m_ids.begin();
    else
        resetAt(found, id);
    return hasCurrent();
}

bool Cursor::matches(qint64 id) {
    Statement& st = stmt(Match);
    st.bindInt(bindWhere(st), id);
    st.execute();
    const bool yes = st.next();
    st.reset();
    return yes;
}

bool Cursor::seekRowid(qint64 id) {
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (it != m_ids.end()) {
        m_pos = it - m_ids.begin();
        return true;
    }
    if (!matches(id))
        return false;
    const auto key = keyOf(id);
    if (!key)
        return false;
    resetAt(*key, id);
    // The row can vanish between the queries; resetAt then lands on the next one, which must not
    // pass as found.
    return hasCurrent() && currentId() == id;
}

// Call after the write, with wasShown telling whether the row matched the filter before it. The
// row is taken out of the window and put back where its key now belongs; true means it is shown
// and has become current.
bool Cursor::rowWritten(qint64 id, bool wasShown) {
    forgetAnchors();
    if (!m_loaded)
        resetAtStart();
    const qsizetype oldPos = m_pos;
    const bool shown = matches(id);
    bool wasInWindow = false;
    // A new row is in the window too when the window was read after the write (a control
    // that repainted from a record event in between): it must not stand there twice.
    if (auto it = std::find(m_ids.begin(), m_ids.end(), id); it != m_ids.end()) {
        m_ids.erase(it);
        wasInWindow = true;
    }
    // Otherwise a new row adds 1, one that left takes 1 away and a mere edit changes nothing.
    if (!wasShown && wasInWindow)
        m_count.reset(); // it may have been counted already
    else if (m_count)
        *m_count += qint64(shown) - qint64(wasShown);
    if (wasShown && !wasInWindow)
        m_base.reset(); // it may have stood before the window

    if (!shown) {
        // It left the rows shown: the row that followed it becomes current.
        m_pos = std::max<qsizetype>(0, wasInWindow ? oldPos
                                                   : std::min(oldPos, qsizetype(m_ids.size()) - 1));
        if (m_pos >= qsizetype(m_ids.size()) && !extendForward())
            m_pos = qsizetype(m_ids.size()) - 1;
        refillAfterLastLeft();
        return false;
    }

    const auto key = keyOf(id);
    if (!key) { // deleted again by someone else
        m_pos = std::min(oldPos, qsizetype(m_ids.size()) - 1);
        return false;
    }
    const bool null = !key->isValid() || key->isNull();
    // A large window is not worth searching through: read it again from the row.
    if (m_ids.size() > kMaxChunk) {
        resetAt(*key, id);
        return true;
    }
    // The row's successor in the order tells where it goes.
    Statement& st = stmt(null ? AfterNull : After);
    int i = bindWhere(st);
    if (!null)
        st.bindValue(i++, *key, m_q.keyType);
    st.bindInt(i++, id);
    st.bindInt(i, 1);
    std::vector<qint64> succ;
    readIds(st, succ);
    // Stays -1 while no place is certain. Say the window is 3, 5, 9 and the successor of row 7 is
    // 9: it goes in at position 2.
    qsizetype at = -1;
    if (succ.empty()) {
        // No successor puts it last of all, which is the window's end only if that end is the real
        // one.
        if (m_atEnd)
            at = qsizetype(m_ids.size());
    } else if (auto it = std::find(m_ids.begin(), m_ids.end(), succ.front()); it != m_ids.end()) {
        at = it - m_ids.begin();
    } else if (!m_ids.empty()) {
        // Its successor lies outside the window: it belongs at the window's end if the
        // window's last row comes right before it.
        Statement& sb = stmt(null ? BeforeNull : Before);
        int j = bindWhere(sb);
        if (!null)
            sb.bindValue(j++, *key, m_q.keyType);
        sb.bindInt(j++, id);
        sb.bindInt(j, 1);
        std::vector<qint64> pred;
        readIds(sb, pred);
        if (!pred.empty() && pred.front() == m_ids.back())
            at = qsizetype(m_ids.size());
    }
    // Inserting anyway would leave a gap in the window, and later moves would skip the rows in it.
    if (at < 0) {
        resetAt(*key, id);
        return true;
    }
    m_ids.insert(m_ids.begin() + at, id);
    if (m_loaded && m_atStart && m_atEnd)
        m_count = qint64(m_ids.size());
    m_pos = at;
    return true;
}

// Call after the row is deleted, and only for a row that was shown, since the count drops by one.
// If the row was current, the one after it takes its position.
void Cursor::rowRemoved(qint64 id) {
    forgetAnchors();
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (m_count && *m_count > 0)
        --*m_count;
    if (it == m_ids.end()) {
        m_base.reset();
        return;
    }
    const qsizetype idx = it - m_ids.begin();
    m_ids.erase(it);
    if (idx < m_pos)
        --m_pos;
    else if (idx == m_pos && m_pos >= qsizetype(m_ids.size()) && !extendForward())
        m_pos = qsizetype(m_ids.size()) - 1;
    refillAfterLastLeft();
}

void Cursor::refillAfterLastLeft() {
    if (!m_ids.empty())
        return;
    // The window held only the row that went, with rows shown before it still unread (after
    // last(), say): the row before it becomes current, not an empty record.
    if (m_loaded && !m_atStart)
        last();
    if (m_ids.empty())
        m_pos = -1;
}

// Anchors are filed by offset, and one row more or less shifts the offsets after it.
void Cursor::forgetAnchors() {
    m_anchors.clear();
    m_around.clear();
    m_origin = 0;
}

// q and qNull are the same query for a key and for NULL, which binds one value less. A negative
// offset means the query has none.
Statement& Cursor::keysetFrom(Q q, Q qNull, const Anchor& a, qint64 count, qint64 offset) {
    const bool null = !a.key.isValid() || a.key.isNull();
    Statement& st = stmt(null ? qNull : q);
    int i = bindWhere(st);
    if (!null)
        st.bindValue(i++, a.key, m_q.keyType);
    st.bindInt(i++, a.id);
    st.bindInt(i++, count);
    if (offset >= 0)
        st.bindInt(i, offset);
    return st;
}

// Reads count rows from offset first, preferring to start from a known row beside the range over
// having the database skip rows. After a read of 0 to 49, anchors stand at 0 and 49, so a read
// from 50 finds 49 and continues after it. Returns true when onRow got the rows last to first.
bool Cursor::readKeyed(std::map<qint64, Anchor>& anchors, qint64 first, qint64 count,
                       const RowSink& onRow, const Fallback& fallback) {
    bool backward = false;
    Statement* st = nullptr;
    if (const auto above = anchors.find(first - 1); above != anchors.end()) {
        st = &keysetFrom(After, AfterNull, above->second, count);
    } else if (const auto at = anchors.find(first); at != anchors.end()) {
        st = &keysetFrom(From, FromNull, at->second, count);
    } else if (const auto below = anchors.find(first + count); below != anchors.end()) {
        st = &keysetFrom(Before, BeforeNull, below->second, count);
        backward = true;
    } else {
        st = &fallback(backward);
    }
    Anchor head, tail;
    qint64 n = 0;
    try {
        st->execute();
        while (st->next()) {
            Anchor a{st->columnValue(1, m_q.keyType), st->columnInt(0)};
            onRow(a.id, *st);
            if (n++ == 0)
                head = a;
            tail = std::move(a);
        }
    } catch (...) {
        // onRow may throw too; the statement is used again and must not keep its rows pending.
        st->reset();
        throw;
    }
    st->reset();
    if (n > 0) {
        if (anchors.size() + 2 > kMaxAnchors) {
            // Keep what a read around a row starts from.
            const auto origin = anchors.find(0);
            // The fallback in readAround takes anchor 0 with at(), which throws if it is gone.
            std::optional<Anchor> keep;
            if (&anchors == &m_around && origin != anchors.end())
                keep = origin->second;
            anchors.clear();
            if (keep)
                anchors[0] = *keep;
        }
        // Going backward, the first row read is the one furthest on. A range of 50 from 100 gives
        // head 149 and tail 100; with only n rows read, tail is 150 - n.
        if (backward) {
            anchors[first + count - 1] = std::move(head);
            anchors[first + count - n] = std::move(tail);
        } else {
            anchors[first] = std::move(head);
            anchors[first + n - 1] = std::move(tail);
        }
    }
    return backward;
}

// Offsets count from the first row shown, which is 0. With no anchor near, the query falls back to
// OFFSET, and the database steps over the rows before the range.
bool Cursor::readRange(qint64 first, qint64 count, const RowSink& onRow) {
    if (first < 0 || count <= 0)
        return false;
    return readKeyed(m_anchors, first, count, onRow, [&](bool&) -> Statement& {
        Statement& st = stmt(Range);
        const int i = bindWhere(st);
        st.bindInt(i, count);
        st.bindInt(i + 1, first);
        return st;
    });
}

// Offsets count from the origin row, which is 0, with negative ones before it. A range must lie on
// one side: -10 with count 10 ends right before the origin, -10 with count 11 is refused with
// false and no rows. nullopt means the origin isn't among the rows shown.
std::optional<bool> Cursor::readAround(qint64 origin, qint64 first, qint64 count,
                                       const RowSink& onRow) {
    if (count <= 0 || (first < 0 && first + count > 0))
        return false;
    if (origin != m_origin || !m_around.contains(0)) {
        m_around.clear();
        m_origin = origin;
        // The row's key, and whether it is shown, in one query.
        Statement& st = stmt(KeyIfShown);
        st.bindInt(bindWhere(st), origin);
        st.execute();
        const bool shown = st.next();
        const QVariant key = shown ? st.columnValue(0, m_q.keyType) : QVariant();
        st.reset();
        if (!shown)
            return std::nullopt;
        m_around[0] = Anchor{key, origin};
    }
    return readKeyed(m_around, first, count, onRow, [&](bool& backward) -> Statement& {
        // Far from the rows read so far: counted from the row itself.
        const Anchor& a = m_around.at(0);
        if (first >= 0)
            return keysetFrom(FromOffset, FromOffsetNull, a, count, first);
        // The query counts away from the origin: for first -30 and count 10 it skips 20 rows and
        // reads -21 down to -30.
        backward = true;
        return keysetFrom(BeforeOffset, BeforeOffsetNull, a, count, -(first + count));
    });
}

// Takes from the window only and reads nothing, so it may return fewer than n.
std::vector<qint64> Cursor::idsFrom(qsizetype from, qsizetype n) const {
    std::vector<qint64> out;
    for (qsizetype i = std::max<qsizetype>(0, from);
         i < qsizetype(m_ids.size()) && qsizetype(out.size()) < n; ++i)
        out.push_back(m_ids[size_t(i)]);
    return out;
}

} // namespace orvika::core::storage
