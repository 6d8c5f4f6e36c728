#pragma once
// The rows a detail table shows for several master values at once, read by one query while
// its master steps forward, so a walk through a master and its details costs one query per
// block of master rows rather than one per master row. Only for a link on a whole-number
// field: the values are compared as numbers, exactly as the detail's own condition does.

#include "backend.h"
#include "filter.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace orvika::core::storage {

struct DetailAheadQuery {
    QString from;   // "alias"."Table"
    QString filter; // the detail's own condition, placeholders 1..params.size(), or empty
    std::vector<SqlParam> params;
    QString linkColumn; // quoted detail field
    QString order;      // the cursor's ORDER BY list
    QString rowColumns; // row data read along, after "_rowid" and the link
};

class DetailAhead {
public:
    DetailAhead(Backend& backend, DetailAheadQuery query);
    ~DetailAhead();

    // Most values one block asks for, and most rows it holds.
    static constexpr int kMaxValues = 256;
    static constexpr int kMaxRows = 1024;

    // Reads the rows of `values`, in the cursor's order per value, each passed to `onRow`
    // (row data from column 2 on). What was held before is dropped. `stamp` tells the state
    // of the database the rows belong to. A value with more rows than a block holds is left
    // to the cursor from then on.
    using RowSink = std::function<void(qint64 id, const Statement& st)>;
    void read(const std::vector<qint64>& values, qint64 stamp, const RowSink& onRow);
    // The ids shown for `value`, when the block holds all of them.
    const std::vector<qint64>* idsFor(qint64 value) const;
    qint64 stamp() const { return m_stamp; }
    void clear();

private:
    Statement& statement(int& size);

    Backend& m_backend;
    DetailAheadQuery m_q;
    std::unique_ptr<Statement> m_st[3]; // 16, 64 and 256 values
    QHash<qint64, std::vector<qint64>> m_ids;
    QSet<qint64> m_tooMany; // values left to the cursor
    qint64 m_stamp = -1;
};

} // namespace orvika::core::storage
