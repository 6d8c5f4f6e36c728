/*
 * Presents a table's rows, fetched through RowPager, and keeps them in step with the source: its
 * dataChanged leads to rebuild, recordChanged to onRecord, and stateChanged to onState, which
 * chooses between those two. findCurrent places the current record, provisionally if it lies far
 * down, and scheduleExact starts the timer whose makeExact later puts counted places in their
 * stead. Reads go through rowValues, which picks either the table's edit buffer or the pager's
 * row. Writes go through moveTo first, because the table edits its current record.
 */
#include "datatablemodel.h"

#include "displaytext.h"
#include "fieldlink.h"

#include "storage/table.h"

#include <QFont>

namespace orvika::gui::widgets {

using namespace core::storage;

// An unknown name and a field beyond the end of the values both give an invalid QVariant, which
// asBoolean and asString turn into false and an empty string.
QVariant DataTableModel::RowRecord::value(const QString& fieldName) const {
    for (size_t i = 0; i < m_def.fields.size(); ++i)
        if (m_def.fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i < m_values.size() ? m_values[i] : QVariant();
    return {};
}

namespace {
// How long the list waits after the last jump or filter change before it counts.
constexpr int kExactDelayMs = 300;
} // namespace

// A source that is not null must already have its table, as the pager is bound to it here. The
// starting active and inserting states are recorded so that the first stateChanged rebuilds only
// if one of them really changed.
DataTableModel::DataTableModel(DataSource* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source) {
    m_exactTimer.setSingleShot(true);
    m_exactTimer.setInterval(kExactDelayMs);
    connect(&m_exactTimer, &QTimer::timeout, this, &DataTableModel::makeExact);
    if (source) {
        m_pager = std::make_unique<RowPager>(*source->table());
        connect(source, &DataSource::dataChanged, this, &DataTableModel::rebuild);
        connect(source, &DataSource::recordChanged, this, &DataTableModel::onRecord);
        connect(source, &DataSource::stateChanged, this, &DataTableModel::onState);
        m_wasActive = source->table()->active();
        m_wasInserting = inserting();
    }
    setColumns({});
    findCurrent();
    // No view can be attached during construction, so provisional places found by findCurrent need
    // no reset; left set, the flag would cause one at the next record change.
    m_newRows = false;
    scheduleExact();
}

DataTableModel::~DataTableModel() = default;

Table* DataTableModel::table() const {
    return m_source ? m_source->table() : nullptr;
}

// An explicit list may show fields that are marked invisible or unused. Names that match no field
// are skipped, so there can be fewer columns than names.
void DataTableModel::setColumns(const QStringList& fieldNames) {
    beginResetModel();
    m_columnNames = fieldNames;
    m_columns.clear();
    if (Table* t = table()) {
        const TableDef& def = t->definition();
        if (fieldNames.isEmpty()) {
            for (int i = 0; i < int(def.fields.size()); ++i)
                if (def.fields[size_t(i)].visible && !def.fields[size_t(i)].unused)
                    m_columns.push_back(i);
        } else {
            for (const QString& name : fieldNames)
                for (int i = 0; i < int(def.fields.size()); ++i)
                    if (def.fields[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
                        m_columns.push_back(i);
        }
    }
    endResetModel();
}

// Needs a live table and a column from 0 to columnCount() - 1; neither is checked here.
const FieldDef& DataTableModel::columnField(int column) const {
    return table()->definition().fields[size_t(m_columns[size_t(column)])];
}

int DataTableModel::columnOf(const QString& fieldName) const {
    for (int c = 0; c < int(m_columns.size()); ++c)
        if (columnField(c).name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DataTableModel::setRowStyle(RowStyleHook hook) {
    m_style = std::move(hook);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::FontRole, Qt::ForegroundRole});
}

// The pager is emptied before findCurrent asks it for a position, so none comes from the old rows.
// Clearing m_currentId and m_currentRow defeats findCurrent's early return, which would otherwise
// keep the old row for the same record.
void DataTableModel::rebuild() {
    beginResetModel();
    if (m_pager)
        m_pager->reset();
    m_currentRow = -1;
    m_currentId = 0;
    m_rowExact = true;
    findCurrent();
    m_newRows = false; // the reset is under way
    endResetModel();
    emit currentRowChanged(m_currentRow);
    scheduleExact();
}

// start() on a running timer begins the 300 ms anew, so a run of quick jumps leads to one count
// after the last of them.
void DataTableModel::scheduleExact() {
    if (m_pager)
        m_pager->rowCount();
    if (!exact())
        m_exactTimer.start();
}

// Does nothing when the places are already exact. The figures are gathered before the model reset
// begins, so a table call that fails leaves the list as it was, still provisional.
void DataTableModel::makeExact() {
    m_exactTimer.stop();
    Table* t = table();
    if (!t || !t->active() || !m_pager || exact())
        return;
    if (t->controlsDisabled())
        return; // the list stands still; enabling the controls builds it again
    int count = 0;
    int row = -1;
    qint64 id = 0;
    if (!core::database::GuardedCall([&] {
            count = t->recordCount();
            if (!inserting() && t->bookmark().isValid()) {
                id = t->bookmark().rowid;
                // recNo counts from 1 and rows from 0: record number 1 is row 0.
                row = t->recNo() - 1;
            }
        }))
        return;
    beginResetModel();
    // The reset comes first because the count and origin that follow describe the fresh, empty
    // page window.
    m_pager->reset();
    m_pager->setExactCount(count);
    if (id != 0)
        m_pager->setOrigin(id, row, true);
    m_rowExact = true;
    m_currentId = id;
    // Asked for after setExactCount, since the new record's row follows from the count: with 50
    // saved rows it is row 50.
    m_currentRow = inserting() ? newRecordRow() : row;
    endResetModel();
    emit currentRowChanged(m_currentRow);
}

bool DataTableModel::inserting() const {
    Table* t = table();
    return t && t->active() && t->state() == Table::State::Insert;
}

// Saved rows run from 0 to count - 1, so the count itself is the row of the new record. m_pager is
// set whenever inserting() is true, because both depend on the source given to the constructor.
int DataTableModel::newRecordRow() const {
    return inserting() ? m_pager->rowCount() : -1;
}

// Updates m_currentRow and m_currentId but emits nothing; the callers compare or reset and then
// tell the views. m_currentId is 0 both for a new record and for none, and m_currentRow tells them
// apart.
void DataTableModel::findCurrent() {
    Table* t = table();
    if (inserting()) {
        // The new record stands in a row of its own below the saved ones until it is saved.
        m_currentRow = newRecordRow();
        m_currentId = 0;
        return;
    }
    if (!t || !t->active() || !t->bookmark().isValid()) {
        m_currentRow = -1;
        m_currentId = 0;
        return;
    }
    const qint64 id = t->bookmark().rowid;
    // The same record at a known row needs no lookup, which keeps repeated signals for one record
    // cheap.
    if (id == m_currentId && m_currentRow >= 0)
        return;
    int row = m_pager->positionOf(id);
    if (row < 0) {
        // Not among the rows read: its place when that is known without counting far, else
        // a provisional one; either way the rows around it are read by key from it.
        std::optional<int> n;
        core::database::GuardedCall([&] { n = t->recNoUpTo(RowPager::kExactBound); });
        const bool exact = n.has_value();
        if (n) {
            row = *n - 1;
        } else {
            row = std::max(RowPager::kExactBound, m_currentRow);
            if (m_pager->countExact() && m_pager->rowCount() > 0)
                row = std::min(row, m_pager->rowCount() - 1);
            // Only rebuild and makeExact set this back to true, so one provisional place keeps
            // exact() false until the rows are read afresh or counted.
            m_rowExact = false;
            m_newRows = true;
        }
        m_pager->setOrigin(id, row, exact);
    }
    m_currentRow = row;
    m_currentId = id;
}

// The row left and the row entered are both repainted, since either may have changed between edit
// buffer and stored values. When the row stays the same it is still repainted, but
// currentRowChanged is not emitted.
void DataTableModel::onRecord() {
    const int before = m_currentRow;
    findCurrent();
    if (m_newRows) {
        // The rows now stand in other places: the list reads them again.
        m_newRows = false;
        beginResetModel();
        endResetModel();
        emit currentRowChanged(m_currentRow);
        scheduleExact();
        return;
    }
    const int last = columnCount() - 1;
    // The former row may lie past the end by now, so it is checked against the present row count
    // before an index is made for it.
    if (before >= 0 && before < rowCount() && before != m_currentRow)
        emit dataChanged(index(before, 0), index(before, last));
    if (m_currentRow >= 0 && m_currentRow < rowCount())
        emit dataChanged(index(m_currentRow, 0), index(m_currentRow, last));
    if (before != m_currentRow)
        emit currentRowChanged(m_currentRow);
}

// Opening or closing the table and starting or ending an insert change the set of rows, so the
// list is rebuilt. Other changes, such as from Browse to Edit, leave the rows in place and are
// treated as a record change.
void DataTableModel::onState() {
    Table* t = table();
    const bool active = t && t->active();
    const bool insertingNow = inserting();
    if (active != m_wasActive || insertingNow != m_wasInserting) {
        m_wasActive = active;
        m_wasInserting = insertingNow;
        rebuild();
        return;
    }
    onRecord();
}

// 0 stands for no saved row; the row of a new record gets it too, as it lies past the pager's
// rows.
qint64 DataTableModel::rowId(int row) const {
    if (!m_pager)
        return 0;
    const RowPager::Row* r = m_pager->row(row);
    return r ? r->rowid : 0;
}

QVariant DataTableModel::rowValue(int row, const QString& fieldName) const {
    std::vector<QVariant> buffer;
    const std::vector<QVariant>* values = rowValues(row, buffer);
    return values ? RowRecord(table()->definition(), *values).value(fieldName) : QVariant();
}

// Moves by row id, not by position, so a provisional row still leads to the record it shows.
bool DataTableModel::moveTo(int row) {
    Table* t = table();
    // newRecordRow() is -1 when nothing is being inserted; the test on row keeps an argument of -1
    // from matching it.
    if (t && row >= 0 && row == newRecordRow())
        return true; // the new record is current already
    const qint64 id = rowId(row);
    if (!t || id == 0)
        return false;
    // During an insert the bookmark is not taken as proof of being on that row, so the table is
    // asked to move.
    if (t->bookmark().rowid == id && t->state() != Table::State::Insert)
        return true;
    bool found = false;
    if (!core::database::GuardedCall([&] { found = t->gotoBookmark(Bookmark{id}); }))
        return false;
    if (!found)
        rebuild(); // the row went away under us (another user): show the rows as they are
    return found;
}

// A child index has no rows because the table is flat. While inserting, 50 saved rows give 51.
int DataTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_pager)
        return 0;
    return m_pager->rowCount() + (inserting() ? 1 : 0);
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The pointer returned leads either into the caller's buffer or into the pager's row, so the
// buffer must outlive its use and the values should be read at once. Null means there is no such
// row.
const std::vector<QVariant>* DataTableModel::rowValues(int row,
                                                       std::vector<QVariant>& buffer) const {
    Table* t = table();
    const bool newRecord = row >= 0 && row == newRecordRow();
    const RowPager::Row* r = newRecord || !m_pager ? nullptr : m_pager->row(row);
    if (!r && !newRecord)
        return nullptr;
    const bool current = newRecord || t->bookmark().rowid == r->rowid;
    if (current && (newRecord || t->state() == Table::State::Edit)) {
        // The record being edited shows its edit buffer; other rows come with their
        // calculated fields from the table.
        buffer.resize(size_t(t->fieldCount()));
        for (int i = 0; i < t->fieldCount(); ++i)
            buffer[size_t(i)] = t->rawValue(i);
        return &buffer;
    }
    return &r->values;
}

// Unsupported roles are turned away and alignment is answered from the field type before any row
// is fetched, so neither causes a page to be read.
QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= int(m_columns.size()))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::FontRole &&
        role != Qt::ForegroundRole && role != Qt::TextAlignmentRole)
        return {};
    const FieldDef& f = columnField(index.column());
    if (role == Qt::TextAlignmentRole) {
        switch (f.type) {
        case FieldType::Integer:
        case FieldType::Smallint:
        case FieldType::Word:
        case FieldType::AutoInc:
        case FieldType::Float:
        case FieldType::Currency:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    std::vector<QVariant> buffer;
    const std::vector<QVariant>* values = rowValues(index.row(), buffer);
    if (!values)
        return {};
    if (role == Qt::FontRole || role == Qt::ForegroundRole) {
        if (!m_style)
            return {};
        const RowStyle s = m_style(RowRecord(table()->definition(), *values));
        if (role == Qt::ForegroundRole)
            return s.color.isValid() ? QVariant(s.color) : QVariant();
        if (!s.bold && !s.italic)
            return {};
        // Only what the hook sets: the rest stays the list's own font.
        QFont partial;
        if (s.bold)
            partial.setBold(true);
        if (s.italic)
            partial.setItalic(true);
        return partial;
    }
    // Values are stored by field index, not by column: with m_columns holding 0 and 3, column 1
    // reads value 3.
    const QVariant& v = (*values)[size_t(m_columns[size_t(index.column())])];
    return role == Qt::EditRole ? EditText(f, v) : DisplayText(f, v);
}

// Row headings and roles other than the text are left to the base class, as is a section out of
// range.
QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return columnField(section).displayLabel();
}

// A cell can be edited only if the model and the table both allow it and the field is neither
// calculated nor binary; setData relies on the same test.
Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const FieldDef& f = columnField(index.column());
    if (m_editable && !table()->readOnly() && !f.calculated && f.type != FieldType::Graphic &&
        f.type != FieldType::Blob)
        fl |= Qt::ItemIsEditable;
    return fl;
}

// moveTo comes before the write because the table changes its current record; if the move fails,
// nothing is written.
bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !moveTo(index.row()))
        return false;
    Table* t = table();
    const QString name = columnField(index.column()).name;
    const bool ok = core::database::GuardedCall([&] {
        // edit() is called from Browse alone; a record already in Edit or Insert state takes the
        // value into the buffer it has.
        if (t->state() == Table::State::Browse)
            t->edit();
        t->field(name).setAsString(value.toString());
    });
    // The whole row is reported, not just the cell, so that other columns are read again along
    // with it.
    if (ok)
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return ok;
}

} // namespace orvika::gui::widgets
