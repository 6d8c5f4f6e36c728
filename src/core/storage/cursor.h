#pragma once
// The ordered list of `_rowid`s a table shows, for one filter and one index. The list is
// read in chunks by keyset queries (ORDER BY key, _rowid with a row-value bound), so open,
// find nearest and last cost one short query however large the table is; the part read so
// far is held as a window of consecutive rows whose absolute position is worked out only
// when someone asks for it.

#include "backend.h"
#include "filter.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace orvika::core::storage {

struct CursorQuery {
    QString from;  // "alias"."Table"
    QString where; // condition with placeholders 1..params.size(), or empty
    std::vector<SqlParam> params;
    QString keyExpr; // quoted key field, or "_rowid" for storage order
    FieldType keyType = FieldType::Integer;
    // Row data read along with the ids (after "_rowid" and the key), so a chunk of the list
    // also fills the caller's row cache and a jump costs one query.
    QString rowColumns;
    std::function<void()> onChunk;                             // before each chunk is read
    std::function<void(qint64 id, const Statement& st)> onRow; // columns from 2 on
};

class Cursor {
public:
    Cursor(Backend& backend, CursorQuery query);

    // New values for the condition's parameters (a detail following its master).
    void setParams(std::vector<SqlParam> params);

    // The statement the first read from the start runs, bound (for a backend that sends it
    // along with the open).
    Statement& firstRead();

    bool isEmpty();
    bool hasCurrent() const { return m_pos >= 0 && m_pos < qsizetype(m_ids.size()); }
    qint64 currentId() const { return hasCurrent() ? m_ids[size_t(m_pos)] : 0; }

    bool first();
    bool last();
    bool next();
    bool prior();

    qint64 count();
    qint64 recNo(); // 1-based; 0 when there is no current row
    // What is known without asking the database; empty when only a count would tell.
    std::optional<qint64> knownCount() const;
    std::optional<qint64> knownRecNo() const;
    // Counts, but never past `limit` rows: exact below it, empty at it. The work stays
    // bounded by the limit however large the table is.
    std::optional<qint64> countUpTo(qint64 limit);
    std::optional<qint64> recNoUpTo(qint64 limit);

    bool seekNearest(const QVariant& key);
    bool seekKey(const QVariant& key);
    // Makes `id` current if the row is among those shown.
    bool seekRowid(qint64 id);
    bool matches(qint64 id);

    // After this connection wrote row `id`: it goes to its place in the order, or out of
    // the list when it no longer meets the condition. Returns whether it is shown.
    bool rowWritten(qint64 id, bool wasShown);
    void rowRemoved(qint64 id);

    // Rows `first` .. `first + count - 1` of the order (0-based), without moving the current
    // row: each is passed to `onRow` (row data from column 2 on) as it is read. A range next
    // to one read before continues from that range's edge by key; elsewhere the database
    // counts its way there by offset. Returns true when the rows came last first (read
    // backwards from the range below), so the caller can turn them round.
    using RowSink = std::function<void(qint64 id, const Statement& st)>;
    bool readRange(qint64 first, qint64 count, const RowSink& onRow);
    // The same by place relative to row `origin` (0 is the row itself, -1 the one before
    // it), so rows around a row are read by key without knowing its position. A range lies
    // on one side of the row (from it on, or before it). Returns whether the rows came last
    // first, as readRange; empty when `origin` is not among the rows shown.
    std::optional<bool> readAround(qint64 origin, qint64 first, qint64 count, const RowSink& onRow);

    // The whole list for the current parameters, read elsewhere (a block of a detail's rows
    // read ahead); the first of them becomes current, as after first().
    void adoptAll(const std::vector<qint64>& ids);
    // The ORDER BY list of the rows shown (key, then "_rowid").
    QString orderBy() const;

    // Ids of the rows around the current one, for fetching a page of data.
    std::vector<qint64> idsFrom(qsizetype from, qsizetype n) const;
    qsizetype position() const { return m_pos; }
    qsizetype windowSize() const { return qsizetype(m_ids.size()); }

private:
    enum Q {
        First,
        After,
        AfterNull,
        From,
        FromNull,
        Before,
        BeforeNull,
        Last,
        Nearest,
        Key,
        NearestChunk,
        Count,
        CountBefore,
        CountBeforeNull,
        CountUpTo,
        CountBeforeUpTo,
        CountBeforeNullUpTo,
        Match,
        KeyOf,
        KeyIfShown,
        Range,
        FromOffset,
        FromOffsetNull,
        BeforeOffset,
        BeforeOffsetNull,
        NQueries
    };
    Statement& stmt(Q q);
    QString sql(Q q) const;
    int bindWhere(Statement& st);
    std::optional<QVariant> keyOf(qint64 id);
    qint64 countBefore(qint64 front, const std::optional<qint64>& limit);
    void readIds(Statement& st, std::vector<qint64>& out, QVariant* lastKey = nullptr);

    void resetAtStart();
    void resetAt(const QVariant& key, qint64 id);
    void adoptChunk(std::vector<qint64> ids, qint64 limit);
    bool extendForward();
    bool extendBackward();
    qint64 chunk();
    void restartChunks(qint64 first);

    Backend& m_backend;
    CursorQuery m_q;
    std::unique_ptr<Statement> m_st[NQueries];

    std::deque<qint64> m_ids;
    qsizetype m_pos = -1;
    bool m_atStart = false;
    bool m_atEnd = false;
    bool m_loaded = false;
    std::optional<qint64> m_base; // absolute index of m_ids.front()
    std::optional<qint64> m_count;
    int m_chunkGrowth = 0;
    qint64 m_chunkStart = 8;

    // Key and id of the rows at the edges of ranges read by position, so the next range can
    // continue from them; forgotten whenever the rows shown change.
    struct Anchor {
        QVariant key;
        qint64 id = 0;
    };
    std::map<qint64, Anchor> m_anchors;
    // The same for reads around a row, by place relative to it.
    qint64 m_origin = 0;
    std::map<qint64, Anchor> m_around;

    using Fallback = std::function<Statement&(bool& backward)>;
    bool readKeyed(std::map<qint64, Anchor>& anchors, qint64 first, qint64 count,
                   const RowSink& onRow, const Fallback& fallback);
    Statement& keysetFrom(Q q, Q qNull, const Anchor& a, qint64 count, qint64 offset = -1);
    void forgetAnchors();
    void refillAfterLastLeft();
};

} // namespace orvika::core::storage
