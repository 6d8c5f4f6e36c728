/*
 * Presents the rows of one table as a current record that can be moved, edited, searched, filtered
 * and linked to a master table. A cursor holds the row order and position, a row cache holds their
 * contents, and a writer stores changes; open creates them and close drops them. A move first ends
 * a pending edit, then steps the cursor, fills the record buffer in readCurrent and finishes in
 * scrolledTo, which makes linked detail tables reread their rows. Changes of index, filter or
 * master rebuild the cursor, because its SQL text depends on all three.
 */
#include "table.h"

#include "cursor.h"
#include "database.h"
#include "datasource.h"
#include "detailahead.h"
#include "error.h"
#include "rowwriter.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace orvika::core::storage {

namespace {

QString notOpen(const QString& table) {
    return QStringLiteral("Tabellen er ikke åpen: ") + table;
}

// Converts a link value or search key to the type of the field it is compared with, so the text
// "12" becomes the number 12 for an Integer field. Null and invalid input both give an invalid
// QVariant, which followAhead and readAhead test for.
QVariant keyValue(const QVariant& v, FieldType t) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return v.toString();
    case FieldType::Integer:
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::AutoInc:
        return v.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        return v.toDouble();
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::Date:
        // Text is read as day, month, year: "05.03.2024" is 5 March 2024. Text of another shape
        // gives an invalid date, not an error.
        if (v.typeId() == QMetaType::QString)
            return QDate::fromString(v.toString(), QStringLiteral("dd.MM.yyyy"));
        return v.toDate();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QString)
            return QDateTime(QDate::fromString(v.toString(), QStringLiteral("dd.MM.yyyy")),
                             QTime(0, 0));
        // A plain date stands for midnight at its start, the same as a date given as text above.
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        return v.toDateTime();
    case FieldType::Time:
        return v.toTime();
    case FieldType::Graphic:
    case FieldType::Blob:
        return v.toByteArray();
    }
    return v;
}

// Marks that the calculated fields are being filled, however the hook ends.
class CalcScope {
public:
    explicit CalcScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CalcScope() { m_flag = false; }
    CalcScope(const CalcScope&) = delete;
    CalcScope& operator=(const CalcScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

// Two maps lead to the same field numbers: the exact spelling for the quick lookup and lower case
// for the rest. The active index is changed to the definition's spelling because setIndex compares
// names exactly to see whether the order changes.
Table::Table(Database& db, TableDef def, QObject* parent)
    : QObject(parent), m_db(db), m_def(std::move(def)), m_layout(m_def) {
    for (int i = 0; i < int(m_def.fields.size()); ++i) {
        m_byName.insert(m_def.fields[size_t(i)].name.toLower(), i);
        m_bySpelling.insert(m_def.fields[size_t(i)].name, i);
    }
    m_values.resize(m_def.fields.size());
    m_indexField = m_def.activeIndex;
    if (!m_indexField.isEmpty())
        if (const FieldDef* f = m_def.field(m_indexField))
            m_indexField = f->name;
    m_source = new DataSource(this, this);
}

// Undoes the link in both directions: the details forget this master, and the master no longer
// calls followMaster on a table that is gone. The statements go before the lock, as in close.
Table::~Table() {
    for (Table* d : m_details)
        d->m_master = nullptr;
    if (m_master)
        std::erase(m_master->m_details, this);
    dropStatements();
    m_lock.reset();
}

// Lets go of everything an open table has built on the connection. Shared by close, the destructor
// and a failed open; where a lock is held, the caller releases it afterwards.
void Table::dropStatements() {
    // Before the lock: both belong to the connection.
    m_cursor.reset();
    m_ahead.reset();
    m_writer.reset();
    m_rows.reset();
    m_aggregates.clear();
}

// The alias goes into the SQL and the lock that open makes, so it can only change while the table
// is closed.
void Table::setDatabaseName(const QString& alias) {
    if (active())
        throw Error(code::General, QStringLiteral("Kan ikke endre database på en åpen tabell"),
                    m_def.tableName);
    m_databaseName = alias;
}

void Table::setReadOnly(bool on) {
    if (active())
        throw Error(code::General,
                    QStringLiteral("Kan ikke endre skrivebeskyttelse på en åpen tabell"),
                    m_def.tableName);
    m_readOnly = on;
}

void Table::setExclusive(bool on) {
    if (active())
        throw Error(code::General,
                    QStringLiteral("Kan ikke endre eksklusiv åpning på en åpen tabell"),
                    m_def.tableName);
    m_exclusive = on;
}

QString Table::tableRef() const {
    return m_db.backend().tableRef(m_databaseName, m_def.tableName);
}

// Fills the memo and picture fields of the current row, which readCurrent leaves out. m_wideRow
// names the row whose wide fields the buffer holds; 0 means they have not been read.
void Table::loadWide() const {
    // Marked first: a row that has gone meanwhile reads as empty, once.
    m_wideRow = m_rowid;
    m_rows->readWide(m_rowid, m_values);
}

// Returns the field's place in the definition, which is also its place in m_values, or -1 for an
// unknown name.
int Table::fieldIndex(const QString& name) const {
    // Most callers spell the name as the definition does: found without a lower-case copy.
    const auto it = m_bySpelling.constFind(name);
    if (it != m_bySpelling.constEnd())
        return *it;
    return m_byName.value(name.toLower(), -1);
}

bool Table::hasField(const QString& name) const {
    return fieldIndex(name) >= 0;
}

Field Table::field(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(code::General, QStringLiteral("Feltet finnes ikke"),
                    m_def.tableName + QLatin1Char('.') + name);
    return Field(this, i);
}

// Makes the hook list the first time a field is asked for. The list sits behind a pointer, so the
// returned reference stays good when other fields get lists later.
HookList<Field>& Table::fieldHooks(const QString& fieldName) {
    const int i = fieldIndex(fieldName);
    if (i < 0)
        throw Error(code::General, QStringLiteral("Feltet finnes ikke"),
                    m_def.tableName + QLatin1Char('.') + fieldName);
    auto& slot = m_fieldHooks[i];
    if (!slot)
        slot = std::make_unique<HookList<Field>>();
    return *slot;
}

void Table::setOnFieldChange(const QString& fieldName, FieldHook hook) {
    fieldHooks(fieldName) = std::move(hook);
}

HookToken Table::addOnFieldChange(const QString& fieldName, FieldHook hook) {
    return fieldHooks(fieldName).add(std::move(hook));
}

// Signals only a real change. open and close set m_state directly instead, so that their signal
// goes out after the first row is read or the old one is cleared.
void Table::setState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void Table::requireActive() const {
    if (!active())
        throw Error(code::General, notOpen(m_def.tableName));
}

void Table::requireWritable() const {
    requireActive();
    if (m_readOnly)
        throw Error(code::General, QStringLiteral("Tabellen er skrivebeskyttet"), m_def.tableName);
}

void Table::requireBrowse() {
    requireActive();
    checkBrowseMode();
}

// Leaves the table in Browse unless a step throws. When post fails, for example on an empty
// required field, the exception stops the caller's move and the record stays in edit with its
// values.
void Table::checkBrowseMode() {
    // As the original client did: a move or a change of order saves a changed record and
    // drops an untouched new one.
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

// ---- open and close ----

void Table::open() {
    if (active())
        return;
    Backend& b = m_db.backend();
    // A server gets the first read of the rows with the open's own checks, in one round trip.
    Statement* along = nullptr;
    if (b.readsAlongWithOpen()) {
        m_rows = std::make_unique<RowCache>(b, m_layout, tableRef());
        rebuildCursor();
        along = &m_cursor->firstRead();
    }
    try {
        m_lock = b.openTable(m_databaseName, m_def.tableName, m_exclusive, along);
    } catch (...) {
        // No lock was obtained, so only the cursor and row cache made for the early read need to
        // go. The state is still Inactive.
        dropStatements();
        throw;
    }
    m_state = State::Browse;
    // Takes a half-opened table back to Inactive from any later step, with the statements dropped
    // before the lock.
    auto undo = [this] {
        m_state = State::Inactive;
        dropStatements();
        m_lock.reset();
    };
    try {
        if (!m_rows)
            m_rows = std::make_unique<RowCache>(b, m_layout, tableRef());
        m_writer = std::make_unique<RowWriter>(m_db, b, *m_rows, m_layout, tableRef());
        // The index for the active order is made here when it is missing, but not for a read-only
        // table or a database that does not allow it. This comes before the first read, which
        // orders by that field.
        if (!m_indexField.isEmpty() && !m_readOnly && m_db.mayCreateIndexes() &&
            !b.indexExists(m_databaseName, m_def.tableName,
                           Database::indexName(m_def.tableName, m_indexField)))
            m_db.createIndex(m_databaseName, m_def, m_indexField);
        if (!m_cursor)
            rebuildCursor();
    } catch (...) {
        undo();
        throw;
    }
    try {
        // The first read names every column, so a table that lacks a field fails here.
        m_cursor->first();
    } catch (const Error& e) {
        undo();
        throw Error(code::TableCannotOpen, QStringLiteral("Kan ikke åpne tabell"),
                    m_def.tableName + QStringLiteral(" (Alias:") + m_databaseName +
                        QStringLiteral("): ") + e.detail());
    } catch (...) {
        undo();
        throw;
    }
    // readCurrent may run onCalcFields, so an exception from that hook also closes the table
    // again.
    try {
        m_bof = true;
        m_eof = !m_cursor->hasCurrent();
        readCurrent();
    } catch (...) {
        undo();
        throw;
    }
    // Signals and hooks come last, when the first row is in the buffer and the ends are set. An
    // exception from afterOpen therefore leaves the table open.
    emit stateChanged();
    emit opened();
    if (afterOpen)
        afterOpen(*this);
    scrolledTo();
}

// beforeClose still sees the current record. The state is changed before anything is dropped, and
// the details are told last: with no active master their link value is invalid.
void Table::close() {
    if (!active())
        return;
    if (beforeClose)
        beforeClose(*this);
    m_state = State::Inactive; // pending changes are dropped, never written by a close
    dropStatements();
    m_lock.reset();
    clearBuffer();
    m_rowid = 0;
    m_eof = m_bof = true;
    emit stateChanged();
    emit closed();
    if (afterClose)
        afterClose(*this);
    for (Table* d : m_details)
        d->followMaster();
}

// ---- the rows shown ----

std::vector<SqlParam> Table::whereParams() const {
    std::vector<SqlParam> params;
    // The link value comes first and the filter's values after it, in the order rebuildCursor
    // numbers the placeholders. followMaster and condition rely on this when they take front() as
    // the link.
    if (m_master) {
        const FieldDef* df = m_def.field(m_detailField);
        // Stays invalid when the master is closed, empty or on a new record, since m_rowid is 0
        // without a stored row.
        QVariant v;
        if (m_master->active() && m_master->m_rowid != 0)
            v = m_master->rawValue(m_master->fieldIndex(m_masterField));
        params.push_back({keyValue(v, df->type), df->type});
    }
    params.insert(params.end(), m_filterParams.begin(), m_filterParams.end());
    return params;
}

// Builds the query for the rows shown from the master link, the filter and the index. With a
// master the link takes placeholder 1 and the filter starts at 2; without one the filter starts at
// 1. The caller must follow with a read, since the new cursor has no position yet.
void Table::rebuildCursor() {
    Backend& b = m_db.backend();
    QStringList conds;
    int n = 1;
    if (m_master)
        conds << quoteIdent(m_def.field(m_detailField)->name) + QStringLiteral(" = ") +
                     b.placeholder(n++);
    // Emptied before the new filter is compiled, because whereParams below adds whatever is in
    // here after the link.
    m_filterParams.clear();
    if (m_filtered && !m_filterText.trimmed().isEmpty()) {
        CompiledFilter cf = compileFilter(
            parseFilter(m_filterText), m_def, [&b](int i) { return b.placeholder(i); }, n);
        if (!cf.sql.isEmpty())
            conds << cf.sql;
        m_filterParams = std::move(cf.params);
    }
    m_whereSql = conds.join(QStringLiteral(" AND "));
    CursorQuery q;
    q.from = tableRef();
    q.where = m_whereSql;
    q.params = whereParams();
    // Without an index the rows come in row id order, and the row id serves as the key.
    if (m_indexField.isEmpty()) {
        q.keyExpr = QStringLiteral("\"_rowid\"");
        q.keyType = FieldType::Integer;
    } else {
        q.keyExpr = quoteIdent(m_indexField);
        q.keyType = m_def.field(m_indexField)->type;
    }
    q.rowColumns = m_layout.dataColumns(false);
    // Rows the cursor reads go straight into the cache, so readCurrent can find them there. The
    // row's own columns start at number 2 in the cursor's result. These functions use m_rows, so
    // the cache must exist whenever the cursor reads.
    q.onChunk = [this] { m_rows->makeRoomForChunk(); };
    q.onRow = [this](qint64 id, const Statement& st) {
        m_rows->put(id, m_rows->rowFrom(st, 2, false));
    };
    m_cursor = std::make_unique<Cursor>(b, std::move(q));

    // A link on a whole number, from a master field its pages carry, can be read ahead.
    m_ahead.reset();
    // Read-ahead starts over with every new cursor, since rows read under the old filter or order
    // would be wrong for the new one.
    m_aheadSteps = m_aheadSize = 0;
    if (m_master) {
        const FieldDef& df = *m_def.field(m_detailField);
        const FieldDef* mf = m_master->definition().field(m_masterField);
        const bool whole = df.type == FieldType::Integer || df.type == FieldType::Smallint ||
                           df.type == FieldType::Word || df.type == FieldType::AutoInc;
        if (whole && mf && !mf->calculated && !mf->unused && !RowLayout::isWide(*mf)) {
            DetailAheadQuery a;
            a.from = tableRef();
            if (m_filtered && !m_filterText.trimmed().isEmpty()) {
                // The filter is compiled a second time because its numbering differs: here it
                // starts at 1, while in the cursor's query it follows the link and starts at 2.
                CompiledFilter cf = compileFilter(
                    parseFilter(m_filterText), m_def, [&b](int i) { return b.placeholder(i); }, 1);
                a.filter = cf.sql;
                a.params = std::move(cf.params);
            }
            a.linkColumn = quoteIdent(df.name);
            a.order = m_cursor->orderBy();
            a.rowColumns = m_layout.dataColumns(false);
            m_ahead = std::make_unique<DetailAhead>(b, std::move(a));
        }
    }
}

// ---- reading rows ----

void Table::clearBuffer() {
    for (auto& v : m_values)
        v = QVariant();
}

// Brings the buffer in line with the cursor. A row that can no longer be fetched is taken out of
// the cursor and the row it then stands on is tried, so ids 4, 5, 6 with 5 deleted elsewhere do
// not stop a walk. When no row is left the buffer is empty and m_rowid is 0.
void Table::readCurrent() {
    for (int guard = 0; guard < 1000 && m_cursor && m_cursor->hasCurrent(); ++guard) {
        const qint64 id = m_cursor->currentId();
        if (const StoredRow* r = m_rows->fetch(id, *m_cursor)) {
            m_values = r->values;
            m_wideRow = 0; // memos and pictures come when asked
            m_rowid = id;
            m_version = r->version;
            break;
        }
        m_cursor->rowRemoved(id); // deleted by someone else since the list was read
    }
    if (!m_cursor || !m_cursor->hasCurrent()) {
        clearBuffer();
        m_rowid = 0;
        m_version = 0;
    }
    m_modified = false;
    // Calculated fields are not stored, so they are filled anew for each row read. CalcScope lets
    // setRawValue accept them outside edit mode and without marking the record as changed.
    if (onCalcFields && m_rowid != 0) {
        CalcScope calc(m_inCalc);
        onCalcFields(*this);
    }
}

// Reads a stretch of rows by position without moving the current record. The rows are handed out
// directly and do not enter the cache.
std::vector<RowValues> Table::readRows(int firstRow, int count) {
    requireActive();
    std::vector<RowValues> rows;
    if (firstRow < 0 || count <= 0)
        return rows;
    rows.reserve(size_t(count));
    const bool backward = m_cursor->readRange(firstRow, count, [&](qint64 id, const Statement& st) {
        rows.push_back({id, m_rows->rowFrom(st, 2, false).values});
    });
    // The cursor may read the stretch from its far end; the caller still gets the rows in display
    // order.
    if (backward)
        std::reverse(rows.begin(), rows.end());
    // Skipped while a calculation is running, so a hook that itself asks for rows does not start
    // the hook again.
    if (onCalcFields && !m_inCalc)
        for (RowValues& r : rows)
            calcRow(r);
    return rows;
}

// Reads rows by their distance from a known row, where 0 is that row itself. The result is empty
// when the origin is invalid or the cursor does not find it.
std::vector<RowValues> Table::readRowsAround(const Bookmark& origin, int first, int count) {
    requireActive();
    std::vector<RowValues> rows;
    if (!origin.isValid() || count <= 0)
        return rows;
    rows.reserve(size_t(count));
    bool shown = true;
    auto part = [&](int from, int n) {
        if (!shown || n <= 0)
            return;
        const size_t at = rows.size();
        const std::optional<bool> backward =
            m_cursor->readAround(origin.rowid, from, n, [&](qint64 id, const Statement& st) {
                rows.push_back({id, m_rows->rowFrom(st, 2, false).values});
            });
        if (!backward) {
            shown = false;
            return;
        }
        // Rows read backward are turned round within their own part. If three rows are wanted
        // before the origin and only one exists, two empty rows with row id 0 are put in front of
        // it.
        if (*backward) {
            std::reverse(rows.begin() + qsizetype(at), rows.end());
            // Before the first row: empty places, so every row keeps its place.
            rows.insert(rows.begin() + qsizetype(at), size_t(n) - (rows.size() - at), RowValues{});
        }
    };
    // Either side of the row, each read by key from it.
    if (first < 0 && first + count > 0) {
        // A range across the origin is split: first -3 and count 8 gives three rows before it,
        // then five from the origin itself onward.
        part(first, -first);
        part(0, first + count);
    } else {
        part(first, count);
    }
    if (!shown)
        rows.clear();
    if (onCalcFields && !m_inCalc)
        for (RowValues& r : rows)
            if (r.rowid != 0)
                calcRow(r);
    return rows;
}

void Table::calcRow(RowValues& row) {
    // The hook works on the record buffer: lend it the row for the call, then put the
    // current record back as it was, also when the hook throws.
    std::swap(m_values, row.values);
    std::swap(m_rowid, row.rowid);
    // Zero says that the lent row has no memos or pictures loaded; the old value would describe
    // the current record instead.
    const qint64 wideRow = std::exchange(m_wideRow, 0);
    auto restore = [&] {
        std::swap(m_values, row.values);
        std::swap(m_rowid, row.rowid);
        m_wideRow = wideRow;
        // What the hook read of memos and pictures is not kept with the row.
        for (int i : m_layout.wide)
            row.values[size_t(i)] = QVariant();
    };
    try {
        CalcScope calc(m_inCalc);
        onCalcFields(*this);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Last step of a move: the signal, then the hook, then the details, which may in turn move details
// of their own. insert and edit only emit the signal, so the details stay where they are until the
// new record is posted or cancelled.
void Table::scrolledTo() {
    emit scrolled();
    if (afterScroll)
        afterScroll(*this);
    for (Table* d : m_details)
        d->followMaster();
}

// Runs when the master's row changes or the master closes. A pending detail record is saved or
// dropped first, while the cursor still has the old link value.
void Table::followMaster() {
    if (!active())
        return;
    checkBrowseMode();
    std::vector<SqlParam> params = whereParams();
    // There is a first value because only tables with a master are in a details list, and the link
    // leads the parameters.
    const QVariant link = params.front().value;
    m_cursor->setParams(std::move(params));
    // The rows read ahead become the whole list, so the first() of reposition reads nothing.
    followAhead(link);
    reposition();
}

// Tries to serve the new link value from rows already read and returns false when the database
// must be asked. Reading ahead starts on the second forward step in a row: the first only raises
// m_aheadSteps to 1, so a single step costs no extra reading.
bool Table::followAhead(const QVariant& link) {
    if (!m_ahead)
        return false;
    if (!m_master->m_steppingForward) {
        // Only a walk reads ahead; anything else asks the database, as it always has.
        m_ahead->clear();
        m_aheadSteps = m_aheadSize = 0;
        return false;
    }
    if (m_ahead->stamp() != m_db.writeStamp())
        m_ahead->clear(); // this connection wrote since: the rows may have changed
    if (!link.isValid())
        return false;
    const qint64 v = link.toLongLong();
    const std::vector<qint64>* ids = m_ahead->idsFor(v);
    m_aheadSteps = std::min(m_aheadSteps + 1, 2);
    if (!ids && m_aheadSteps >= 2) {
        readAhead(v);
        ids = m_ahead->idsFor(v);
    }
    if (!ids)
        return false;
    // The cursor takes this list as complete, so ids must cover every row with the link value
    // under the current filter.
    m_cursor->adoptAll(*ids);
    return true;
}

// Reads the detail rows for several master rows in one query. The batch grows fourfold while the
// walk goes on, 16 values, then 64, up to kMaxValues. The first value is the current link, so a
// batch of 16 looks at no more than 15 further master rows.
void Table::readAhead(qint64 link) {
    // The current master row's value and those of the rows after it that its pages hold.
    m_aheadSize = m_aheadSize == 0 ? 16 : std::min(DetailAhead::kMaxValues, m_aheadSize * 4);
    const int mi = m_master->fieldIndex(m_masterField);
    const FieldType type = m_def.field(m_detailField)->type;
    const Cursor& walk = *m_master->m_cursor;
    std::vector<qint64> values{link};
    for (qint64 id : walk.idsFrom(walk.position() + 1, m_aheadSize - 1)) {
        const StoredRow* r = m_master->m_rows->held(id);
        // Stops at the first master row that is not in its cache, so reading ahead never makes the
        // master read more rows.
        if (!r)
            break;
        const QVariant k = keyValue(r->values[size_t(mi)], type);
        // A master row without a link value has no detail rows to fetch.
        if (k.isValid())
            values.push_back(k.toLongLong());
    }
    m_rows->makeRoomForChunk();
    m_ahead->read(values, m_db.writeStamp(), [this](qint64 id, const Statement& st) {
        m_rows->put(id, m_rows->rowFrom(st, 2, false));
    });
}

void Table::reposition(qint64 stayOn) {
    // The rows shown changed: the first of them becomes current, or `stayOn` while it is
    // still among them.
    if (stayOn != 0) {
        if (!m_cursor->seekRowid(stayOn))
            m_cursor->first();
        // Staying on a row in the middle clears both ends; they are set only when no rows are
        // left. After first() below, the table counts as being at its beginning.
        m_eof = m_bof = !m_cursor->hasCurrent();
    } else {
        m_cursor->first();
        m_bof = true;
        m_eof = !m_cursor->hasCurrent();
    }
    readCurrent();
    emit dataChanged();
    scrolledTo();
}

// ---- navigation ----

void Table::first() {
    requireBrowse();
    m_rows->restartPaging();
    m_rows->moving(true);
    m_cursor->first();
    m_bof = true;
    m_eof = !m_cursor->hasCurrent();
    readCurrent();
    scrolledTo();
}

// Mirrors first(): the end is set whatever happens, the beginning only when there are no rows. The
// cache is told the direction before the cursor moves.
void Table::last() {
    requireBrowse();
    m_rows->restartPaging();
    m_rows->moving(false);
    m_cursor->last();
    m_eof = true;
    m_bof = !m_cursor->hasCurrent();
    readCurrent();
    scrolledTo();
}

void Table::next() {
    moveBy(1);
}

void Table::prior() {
    moveBy(-1);
}

// Returns the signed number of rows moved, and sets the end it ran into. From row 3 of 5,
// moveBy(4) returns 2 and sets m_eof; moveBy(-4) returns -2 and sets m_bof.
int Table::moveBy(int distance) {
    requireBrowse();
    int moved = 0;
    if (distance != 0)
        m_rows->moving(distance > 0);
    if (distance > 0) {
        m_bof = false;
        while (moved < distance && m_cursor->next())
            ++moved;
        m_eof = moved < distance;
    } else if (distance < 0) {
        m_eof = false;
        while (moved > distance && m_cursor->prior())
            --moved;
        m_bof = moved > distance;
    }
    if (!m_cursor->hasCurrent())
        m_eof = m_bof = true;
    // When the cursor did not move, the buffer is still right and no scroll is signalled, though
    // m_eof or m_bof may have changed.
    if (moved != 0) {
        readCurrent();
        // Details may read ahead for the rows that follow.
        struct Stepping {
            bool& on;
            ~Stepping() { on = false; }
        } stepping{m_steppingForward};
        // The details read this flag in followAhead during scrolledTo. The destructor clears it
        // even if a handler throws, so a later jump is not taken for a walk.
        m_steppingForward = distance > 0;
        scrolledTo();
    }
    return moved;
}

// A new record that is not yet posted counts as a row, although the cursor does not know it.
bool Table::isEmpty() {
    requireActive();
    return m_cursor->isEmpty() && m_state != State::Insert;
}

int Table::recordCount() {
    requireActive();
    return int(m_cursor->count());
}

int Table::recNo() {
    requireActive();
    if (m_state == State::Insert)
        return 0;
    return int(m_cursor->recNo());
}

// Uses a count the cursor already has, and counts only when limit is above 0. No value means the
// number is not known within those terms, so callers must not read it as zero.
std::optional<int> Table::recordCountUpTo(int limit) {
    requireActive();
    std::optional<qint64> n = m_cursor->knownCount();
    if (!n && limit > 0)
        n = m_cursor->countUpTo(limit);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

std::optional<int> Table::recNoUpTo(int limit) {
    requireActive();
    if (m_state == State::Insert)
        return 0;
    std::optional<qint64> n = m_cursor->knownRecNo();
    if (!n && limit > 0)
        n = m_cursor->recNoUpTo(limit);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

// Both stores of rows are emptied before the list is read again; otherwise rows changed by others
// would still come from memory. The current row is kept if it is still among those shown.
void Table::refresh() {
    requireBrowse();
    m_rows->clear();
    if (m_ahead)
        m_ahead->clear();
    m_cursor->setParams(whereParams());
    reposition(m_rowid);
}

Bookmark Table::bookmark() const {
    return Bookmark{m_state == State::Insert ? 0 : m_rowid};
}

// Returns false when the row is not among those shown. A pending edit has by then already been
// posted or cancelled by requireBrowse.
bool Table::gotoBookmark(const Bookmark& b) {
    requireBrowse();
    if (!b.isValid() || !m_cursor->seekRowid(b.rowid))
        return false;
    m_eof = m_bof = false;
    readCurrent();
    scrolledTo();
    return true;
}

// ---- writes ----

void Table::setRawValue(int index, QVariant v) {
    // Inside onCalcFields a calculated field is simply stored, with no signal, hook or change
    // mark. Elsewhere a calculated field needs only an open table, while other fields need Edit or
    // Insert.
    const FieldDef& f = m_def.fields[size_t(index)];
    const bool calcWrite = m_inCalc && f.calculated;
    if (!calcWrite) {
        if (!active())
            throw Error(code::General, notOpen(m_def.tableName));
        if (m_state != State::Edit && m_state != State::Insert && !f.calculated)
            throw Error(code::General, QStringLiteral("Tabellen er ikke i redigeringsmodus"),
                        m_def.tableName + QLatin1Char('.') + f.name);
    }
    m_values[size_t(index)] = std::move(v);
    if (calcWrite)
        return;
    // Decides later whether checkBrowseMode posts or cancels the record, so it is set before
    // handlers that might move the table.
    m_modified = true;
    emit fieldChanged(index);
    // A handler may set other fields; one that sets its own field does not recurse.
    const auto hook = m_fieldHooks.find(index);
    // Hooks may set off one another through different fields. At most eight run inside each other;
    // a value set deeper than that is stored and signalled but runs no hook.
    if (hook != m_fieldHooks.end() && *hook->second && m_fieldEventDepth < 8) {
        static thread_local QSet<const void*> running;
        // The address of the value tells the same field in two tables apart, so one set can serve
        // every table on the thread.
        const void* key = &m_values[size_t(index)];
        if (!running.contains(key)) {
            running.insert(key);
            ++m_fieldEventDepth;
            try {
                (*hook->second)(Field(this, index));
            } catch (...) {
                running.remove(key);
                --m_fieldEventDepth;
                throw;
            }
            running.remove(key);
            --m_fieldEventDepth;
        }
    }
}

// Empties the buffer and copies the link value from the master's current row, so a new detail
// record belongs to it. The value is written directly, without hooks, and the record still counts
// as unchanged afterwards.
void Table::beginWrite(State s) {
    clearBuffer();
    m_rowid = 0;
    m_version = 0;
    setState(s);
    if (m_master && m_master->active() && m_master->m_rowid != 0) {
        const int di = fieldIndex(m_detailField);
        m_values[size_t(di)] = keyValue(m_master->rawValue(m_master->fieldIndex(m_masterField)),
                                        m_def.fields[size_t(di)].type);
    }
    m_modified = false;
    m_eof = m_bof = false;
}

void Table::insert() {
    requireWritable();
    checkBrowseMode();
    if (beforeInsert)
        beforeInsert(*this);
    beginWrite(State::Insert);
    // If onNewRecord throws, the table returns to the row the cursor stands on; insert has not
    // moved the cursor.
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        setState(State::Browse);
        readCurrent();
        m_eof = m_bof = !m_cursor->hasCurrent();
        throw;
    }
    if (afterInsert)
        afterInsert(*this);
    emit scrolled();
}

void Table::append() {
    insert();
}

// On an empty table there is nothing to edit, so this starts a new record instead. Already being
// in Edit or Insert is accepted without effect.
void Table::edit() {
    requireWritable();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_rowid == 0) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    // Edit the row as it is now, so the version check on post only trips on changes made
    // after the user started.
    auto row = m_rows->readWhole(m_rowid);
    // The row was deleted elsewhere. It is removed from cursor and cache, a remaining row becomes
    // current, and the caller is told by an exception.
    if (!row) {
        m_cursor->rowRemoved(m_rowid);
        m_rows->remove(m_rowid);
        readCurrent();
        scrolledTo();
        throw Error(code::RecordChanged, QStringLiteral("Posten er slettet av en annen bruker"),
                    m_def.tableName);
    }
    m_values = row->values;
    // readWhole has fetched the memos and pictures too, so they need no later read.
    m_wideRow = m_rowid;
    m_version = row->version;
    m_rows->put(m_rowid, std::move(*row));
    m_modified = false;
    setState(State::Edit);
    // The buffer was just replaced by the stored row, which has no calculated values, so they are
    // filled again.
    if (onCalcFields) {
        CalcScope calc(m_inCalc);
        onCalcFields(*this);
    }
    if (afterEdit)
        afterEdit(*this);
    emit scrolled();
}

// Throws at the first required field without a value. Empty text counts as missing in String and
// Memo fields, while the number 0 and false are accepted.
void Table::checkRequired() const {
    for (int i : m_layout.stored) {
        const FieldDef& f = m_def.fields[size_t(i)];
        if (!f.required)
            continue;
        const QVariant& v = m_values[size_t(i)];
        const bool empty =
            !v.isValid() || v.isNull() ||
            ((f.type == FieldType::String || f.type == FieldType::Memo) && v.toString().isEmpty());
        if (empty)
            throw Error(code::FieldRequired, QStringLiteral("Feltet må ha en verdi"),
                        m_def.tableName + QLatin1Char('.') + f.name);
    }
}

void Table::writeRow() {
    // What a String field holds when never written: empty text.
    for (int i : m_layout.stored)
        if (m_def.fields[size_t(i)].type == FieldType::String && !m_values[size_t(i)].isValid())
            m_values[size_t(i)] = QString();
    StoredRow r;
    // A new row gets its id from the writer and starts at version 1. An update passes the version
    // the edit began with, and the cached copy gets the next one: 4 becomes 5, which the following
    // edit or delete then uses.
    if (m_state == State::Insert) {
        m_rowid = m_writer->insert(m_values);
        r.version = 1;
    } else {
        m_writer->update(m_rowid, m_version, m_values);
        r.version = m_version + 1;
    }
    // The cached copy holds only the narrow fields, like rows read by the cursor; memos and
    // pictures are fetched when asked for.
    r.values.resize(m_def.fields.size());
    for (int i : m_layout.narrow)
        r.values[size_t(i)] = m_values[size_t(i)];
    m_rows->put(m_rowid, std::move(r));
}

void Table::post() {
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Runs before the check of required fields, so the hook can still fill them in. If the hook,
    // the check or the write throws, the table stays in Edit or Insert with the user's values.
    if (beforePost)
        beforePost(*this);
    checkRequired();
    // Taken before setState changes the state. It tells the cursor whether the row was already in
    // its list or is new.
    const bool wasShown = m_state == State::Edit;
    writeRow();
    // readCurrent below takes its row from the cursor, so the id of the written row is kept
    // separately.
    m_lastPosted = m_rowid;
    setState(State::Browse);
    m_cursor->rowWritten(m_rowid, wasShown);
    m_eof = m_bof = !m_cursor->hasCurrent();
    readCurrent();
    if (afterPost)
        afterPost(*this);
    emit dataChanged();
    scrolledTo();
}

// Nothing has been written, so the old record is read back: after an edit from the row edit() put
// in the cache, after an insert from where the cursor still stands.
void Table::cancel() {
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    setState(State::Browse);
    readCurrent();
    m_eof = m_bof = !m_cursor->hasCurrent();
    if (afterCancel)
        afterCancel(*this);
    scrolledTo();
}

// Deleting an unposted new record only cancels it. Otherwise the row is deleted under the version
// in the buffer, and removed from cache and cursor only after the database has accepted it.
void Table::remove() {
    requireWritable();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rowid == 0)
        throw Error(code::General, QStringLiteral("Tabellen er tom"), m_def.tableName);
    if (beforeDelete)
        beforeDelete(*this);
    const qint64 id = m_rowid;
    m_writer->remove(id, m_version);
    setState(State::Browse);
    m_rows->remove(id);
    m_cursor->rowRemoved(id);
    m_eof = !m_cursor->hasCurrent();
    m_bof = m_eof;
    readCurrent();
    if (afterDelete)
        afterDelete(*this);
    emit dataChanged();
    scrolledTo();
}

// Works on a closed table as well, and removes all rows whatever the filter or master link, since
// only the table's name is passed on.
void Table::emptyTable() {
    if (m_readOnly)
        throw Error(code::General, QStringLiteral("Tabellen er skrivebeskyttet"), m_def.tableName);
    if (active())
        checkBrowseMode();
    RowWriter::removeAll(m_db, m_db.backend(), tableRef());
    if (active()) {
        m_rows->clear();
        m_cursor->setParams(whereParams());
        reposition();
    }
}

// ---- index, search, filter ----

void Table::setIndex(const QString& fieldName) {
    // An empty name means row id order. A closed table just remembers the choice, and open makes
    // the index if needed.
    QString name;
    if (!fieldName.isEmpty()) {
        const FieldDef* f = m_def.field(fieldName);
        if (!f || f->calculated || f->unused)
            throw Error(code::General, QStringLiteral("Indeksen finnes ikke"),
                        m_def.tableName + QLatin1Char('.') + fieldName);
        name = f->name;
    }
    if (!active()) {
        m_indexField = name;
        return;
    }
    checkBrowseMode();
    if (name == m_indexField)
        return;
    // The index is made before m_indexField changes, so a failure here leaves the old order in
    // force.
    if (!name.isEmpty() && !m_readOnly && m_db.mayCreateIndexes() &&
        !m_db.backend().indexExists(m_databaseName, m_def.tableName,
                                    Database::indexName(m_def.tableName, name)))
        m_db.createIndex(m_databaseName, m_def, name);
    m_indexField = name;
    rebuildCursor();
    reposition(m_rowid);
}

void Table::createIndex(const QString& fieldName) {
    if (m_readOnly)
        throw Error(code::General, QStringLiteral("Tabellen er skrivebeskyttet"), m_def.tableName);
    m_db.createIndex(m_databaseName, m_def, fieldName);
}

// Looks for the key in the active index field, among the rows shown. When it is not found, the
// buffer and the end flags are left alone.
bool Table::findKey(const QVariant& key) {
    requireBrowse();
    if (m_indexField.isEmpty())
        throw Error(code::General, QStringLiteral("Tabellen har ingen aktiv indeks"),
                    m_def.tableName);
    const FieldType t = m_def.field(m_indexField)->type;
    m_rows->restartPaging();
    if (!m_cursor->seekKey(keyValue(key, t)))
        return false;
    m_eof = m_bof = false;
    readCurrent();
    scrolledTo();
    return true;
}

void Table::findNearest(const QVariant& key) {
    requireBrowse();
    if (m_indexField.isEmpty())
        throw Error(code::General, QStringLiteral("Tabellen har ingen aktiv indeks"),
                    m_def.tableName);
    const FieldType t = m_def.field(m_indexField)->type;
    m_rows->restartPaging();
    const bool found = m_cursor->seekNearest(keyValue(key, t));
    m_bof = false;
    // No row at or near the key sets the end of the table; with no rows at all both ends are set
    // below.
    m_eof = !found;
    if (!m_cursor->hasCurrent())
        m_eof = m_bof = true;
    readCurrent();
    scrolledTo();
}

void Table::setFilterText(const QString& text) {
    // Checked at once, so a bad expression never replaces a good one.
    const Backend& b = m_db.backend();
    compileFilter(parseFilter(text), m_def, [&b](int i) { return b.placeholder(i); });
    if (active())
        checkBrowseMode();
    m_filterText = text;
    // With filtering off the text is only stored, and takes effect when setFiltered turns it on.
    if (active() && m_filtered) {
        rebuildCursor();
        reposition();
    }
}

void Table::setFiltered(bool on) {
    if (on == m_filtered)
        return;
    if (active())
        checkBrowseMode();
    m_filtered = on;
    if (active()) {
        rebuildCursor();
        reposition();
    }
}

// Sets the text and turns filtering on together. As in setFilterText, a bad expression throws
// before the pending record or the old filter is touched.
void Table::setFilter(const QString& text) {
    const Backend& b = m_db.backend();
    compileFilter(parseFilter(text), m_def, [&b](int i) { return b.placeholder(i); });
    if (active())
        checkBrowseMode();
    m_filterText = text;
    m_filtered = true;
    if (active()) {
        rebuildCursor();
        reposition();
    }
}

// A null master removes the link. Both sides must know of it: m_master supplies the link value,
// and the master's m_details decides who follows when it moves.
void Table::setMaster(Table* master, const QString& masterField, const QString& detailField) {
    if (m_master)
        std::erase(m_master->m_details, this);
    m_master = nullptr;
    if (master) {
        const FieldDef* mf = master->definition().field(masterField);
        const FieldDef* df = m_def.field(detailField);
        if (!mf || !df)
            throw Error(code::General, QStringLiteral("Ugyldig kobling mellom tabeller"),
                        master->tableName() + QLatin1Char('.') + masterField +
                            QStringLiteral(" -> ") + m_def.tableName + QLatin1Char('.') +
                            detailField);
        m_master = master;
        m_masterField = mf->name;
        m_detailField = df->name;
        master->m_details.push_back(this);
    }
    if (active()) {
        // The link adds or removes a condition in the SQL, so new parameters alone are not enough
        // and the cursor is rebuilt.
        checkBrowseMode();
        rebuildCursor();
        reposition();
    }
}

void Table::disableControls() {
    m_source->disableControls();
}

void Table::enableControls() {
    m_source->enableControls();
}

bool Table::controlsDisabled() const {
    return m_source->controlsDisabled();
}

// Accepts only fields that may be named in SQL; calculated and unused ones are refused as if they
// did not exist.
const FieldDef& Table::storedField(const QString& name) const {
    const FieldDef* f = m_def.field(name);
    if (!f || f->calculated || f->unused)
        throw Error(code::General, QStringLiteral("Feltet finnes ikke"),
                    m_def.tableName + QLatin1Char('.') + name);
    return *f;
}

// Builds the WHERE part for aggregate, exists and groupedSums. Rows::Shown takes in the master
// link and the active filter; otherwise only the extra comparisons count. The SQL is empty when
// there is nothing to test, and callers then leave out WHERE.
CompiledFilter Table::condition(Rows rows, const std::vector<FilterComparison>& extra) const {
    const Backend& b = m_db.backend();
    auto placeholder = [&b](int i) { return b.placeholder(i); };
    CompiledFilter out;
    QStringList conds;
    FilterExpression expr;
    if (rows == Rows::Shown) {
        if (m_master) {
            conds << quoteIdent(m_def.field(m_detailField)->name) + QStringLiteral(" = ") +
                         b.placeholder(1);
            out.params.push_back(whereParams().front());
        }
        if (m_filtered && !m_filterText.trimmed().isEmpty())
            expr = parseFilter(m_filterText);
    }
    expr.terms.insert(expr.terms.end(), extra.begin(), extra.end());
    // Numbering continues after the link: with a master one parameter is present, so the filter
    // starts at 2, otherwise at 1.
    CompiledFilter cf = compileFilter(expr, m_def, placeholder, int(out.params.size()) + 1);
    if (!cf.sql.isEmpty())
        conds << cf.sql;
    out.params.insert(out.params.end(), cf.params.begin(), cf.params.end());
    out.sql = conds.join(QStringLiteral(" AND "));
    return out;
}

// Computes one value in the database. Statements are kept by their SQL text and the values bound
// on each call, so moving to another master row uses the same statement again.
QVariant Table::aggregate(Aggregate fn, const QString& fieldName, Rows rows,
                          const std::vector<FilterComparison>& extra) {
    const FieldDef& f = storedField(fieldName);
    const CompiledFilter where = condition(rows, extra);
    const QString col = quoteIdent(f.name);
    QString select;
    QString tail;
    switch (fn) {
    case Aggregate::Max:
        select = QStringLiteral("max(%1)").arg(col);
        break;
    case Aggregate::Min:
        select = QStringLiteral("min(%1)").arg(col);
        break;
    case Aggregate::Sum:
        select = QStringLiteral("sum(%1)").arg(col);
        break;
    // Takes the field from the row with the highest row id, not from the last row in the displayed
    // order. Without any row the result stays invalid.
    case Aggregate::Last:
        select = col;
        tail = QStringLiteral(" ORDER BY \"_rowid\" DESC LIMIT 1");
        break;
    }
    const QString sql = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + tableRef() +
                        (where.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql) +
                        tail;
    auto kept = m_aggregates.find(sql);
    if (kept == m_aggregates.end()) {
        if (m_aggregates.size() >= 16) // filters of every shape: keep the recent ones
            m_aggregates.clear();
        kept = m_aggregates.emplace(sql, m_db.backend().prepare(sql)).first;
    }
    Statement& st = *kept->second;
    int i = 1;
    for (const auto& p : where.params)
        st.bindValue(i++, p.value, p.type);
    QVariant v;
    try {
        st.execute();
        // A sum is read as a floating-point number whatever the field's type; the others keep the
        // type of the field.
        if (st.next())
            v = st.columnValue(0, fn == Aggregate::Sum ? FieldType::Float : f.type);
        st.reset();
    } catch (...) {
        // A statement that failed is thrown away, and the next call prepares a new one.
        m_aggregates.erase(kept);
        throw;
    }
    return v;
}

bool Table::exists(Rows rows, const std::vector<FilterComparison>& extra) {
    const CompiledFilter where = condition(rows, extra);
    // Asked often (a check as the mouse passes a button): the statement is kept, its values
    // bound each time.
    const QString sql = QStringLiteral("SELECT 1 FROM ") + tableRef() +
                        (where.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql) +
                        QStringLiteral(" LIMIT 1");
    // Only the latest statement is kept. A different filter or table changes the SQL text and
    // replaces it.
    if (!m_exists || m_existsSql != sql) {
        m_exists = m_db.backend().prepare(sql);
        m_existsSql = sql;
    }
    Statement& st = *m_exists;
    bool found = false;
    try {
        int i = 1;
        for (const auto& p : where.params)
            st.bindValue(i++, p.value, p.type);
        st.execute();
        found = st.next();
    } catch (...) {
        st.reset();
        throw;
    }
    // Ends the read at once, since the statement lives on and would otherwise stay open on its
    // row.
    st.reset();
    return found;
}

std::vector<GroupSum> Table::groupedSum(const QStringList& groupFields, const QString& sumField,
                                        Rows rows) {
    std::vector<GroupSum> out;
    for (GroupSums& g : groupedSums(groupFields, {sumField}, rows))
        out.push_back({std::move(g.keys), g.sums.front()});
    return out;
}

// Sums several fields per combination of group values. Key columns come first in the SELECT, so
// two group fields and three sums use columns 0 to 1 and 2 to 4. The groups are returned in the
// order they are first met.
std::vector<GroupSums> Table::groupedSums(const QStringList& groupFields,
                                          const QStringList& sumFields, Rows rows,
                                          const std::vector<FilterComparison>& extra) {
    std::vector<const FieldDef*> groups;
    QStringList cols;
    for (const QString& g : groupFields) {
        groups.push_back(&storedField(g));
        cols << quoteIdent(groups.back()->name);
    }
    for (const QString& s : sumFields)
        cols << quoteIdent(storedField(s).name);
    const CompiledFilter where = condition(rows, extra);
    // One pass in storage order, grouped here: cheaper than the sort a GROUP BY costs.
    auto st = m_db.backend().prepare(
        QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
        tableRef() + (where.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql));
    int i = 1;
    for (const auto& p : where.params)
        st->bindValue(i++, p.value, p.type);
    std::vector<GroupSums> out;
    QHash<QByteArray, size_t> index;
    const int n = int(groups.size());
    const int sums = int(sumFields.size());
    st->execute();
    try {
        while (st->next()) {
            std::vector<QVariant> keys;
            // Joins the group values into one byte string for the lookup. A leading byte separates
            // null, number and text, so null, 0 and empty text form different groups. Text ends
            // with a zero byte, which keeps "ab", "c" apart from "a", "bc".
            QByteArray key;
            for (int c = 0; c < n; ++c) {
                keys.push_back(st->columnValue(c, groups[size_t(c)]->type));
                const QVariant& v = keys.back();
                if (!v.isValid()) {
                    key += '\x01';
                } else if (v.canConvert<double>() && v.typeId() != QMetaType::QString) {
                    const double d = v.toDouble();
                    key += '\x02';
                    key.append(reinterpret_cast<const char*>(&d), sizeof d);
                } else {
                    key += '\x03';
                    key += v.toString().toUtf8();
                    key += '\0';
                }
            }
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                out.push_back({std::move(keys), std::vector<double>(size_t(sums), 0.0)});
                // The map holds a position in the result, not a pointer, because the vector may
                // move its elements as it grows.
                it = index.insert(key, out.size() - 1);
            }
            std::vector<double>& into = out[*it].sums;
            // Null adds nothing, so a group with only nulls has the sum 0.
            for (int s = 0; s < sums; ++s)
                if (!st->isNull(n + s))
                    into[size_t(s)] += st->columnDouble(n + s);
        }
    } catch (...) {
        st->reset();
        throw;
    }
    st->reset();
    return out;
}

} // namespace orvika::core::storage
