#pragma once
// The rows of one open table held by id, and the statements that read them: a page of rows
// around the cursor's position, one whole row, the memos and pictures of one row. Pages and
// the cursor's chunks carry the short columns only; memos and pictures are read for one row.

#include "schema.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace orvika::core::storage {

class Backend;
class Cursor;
class Statement;

// Which columns of a table are stored, and which of them a page of rows carries.
struct RowLayout {
    explicit RowLayout(const TableDef& def);

    static bool isWide(const FieldDef& f) {
        return f.type == FieldType::Memo || f.type == FieldType::Graphic ||
               f.type == FieldType::Blob;
    }
    // "_version" and the data columns, every stored one or the short ones.
    QString dataColumns(bool wide) const;

    const TableDef& def;
    std::vector<int> stored; // indexes of fields read and written
    std::vector<int> narrow; // those of them a page of rows carries
    std::vector<int> wide;   // memos and pictures: read for one record when asked
};

// One stored row: its version and its values by field index.
struct StoredRow {
    qint64 version = 0;
    std::vector<QVariant> values; // memos and pictures left out (invalid) unless read whole
};

class RowCache {
public:
    // `from`: the table as SQL names it. The statements belong to `backend`'s connection.
    RowCache(Backend& backend, const RowLayout& layout, QString from);
    ~RowCache();

    // The row read from a statement's columns from `firstCol` on ("_version" first).
    StoredRow rowFrom(const Statement& st, int firstCol, bool wide) const;

    // A jump (open, find, last) reads few rows; a scan in one direction more and more.
    void restartPaging();
    void moving(bool forward);

    // Row `id`, from memory or with a page of rows next to the cursor's position.
    const StoredRow* fetch(qint64 id, const Cursor& cursor);
    // Row `id` if it is held, without reading anything.
    const StoredRow* held(qint64 id) const {
        const auto it = m_rows.constFind(id);
        return it == m_rows.constEnd() ? nullptr : &*it;
    }
    // Row `id` as the database holds it now, every stored column; none when it has gone.
    std::optional<StoredRow> readWhole(qint64 id);
    // The memos and pictures of row `id` into `values` (empty when it has gone).
    void readWide(qint64 id, std::vector<QVariant>& values);

    void put(qint64 id, StoredRow row); // memos and pictures are not kept
    void remove(qint64 id) { m_rows.remove(id); }
    void clear() { m_rows.clear(); }
    // Room for a chunk of the cursor's rows.
    void makeRoomForChunk();

private:
    void fetchPage(const Cursor& cursor);
    Statement& pageStatement(int& size);

    Backend& m_backend;
    const RowLayout& m_layout;
    const QString m_from;
    QHash<qint64, StoredRow> m_rows;
    std::unique_ptr<Statement> m_pageStmt[3]; // 8, 64 and 256 rowids
    std::unique_ptr<Statement> m_rowStmt;
    std::unique_ptr<Statement> m_wideStmt;
    bool m_forward = true;
    int m_pageSize = 8; // grows while a scan goes on in one direction
};

} // namespace orvika::core::storage
