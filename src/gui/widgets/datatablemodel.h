#pragma once
// The rows of a data source's table as a Qt table model, for lists of any size: the rows
// come in pages by position (RowPager), so a list of a million companies reads only what
// is on screen. Nor does it count them to show a screen: past RowPager::kExactBound rows the
// row count, and the row of a record found by a search, are provisional (the rows around
// the record read by key from it) until the model is idle a moment; then both are counted
// and the rows take their true places. Columns are the table's visible fields (or the ones named)
// with their headings and display formats. The current record is tracked as a row, shows its edit
// buffer while it is being edited, and a list can make another row current. A window
// decides the look of a row (bold, colour) through a hook that sees the row's values.

#include "rowpager.h"

#include "storage/datasource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace orvika::gui::widgets {

class DataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The values of one row, read by field name without regard to case.
    class RowRecord {
    public:
        RowRecord(const core::storage::TableDef& def, const std::vector<QVariant>& values)
            : m_def(def), m_values(values) {}
        QVariant value(const QString& fieldName) const;
        bool asBoolean(const QString& fieldName) const { return value(fieldName).toBool(); }
        QString asString(const QString& fieldName) const { return value(fieldName).toString(); }

    private:
        const core::storage::TableDef& m_def;
        const std::vector<QVariant>& m_values;
    };
    struct RowStyle {
        bool bold = false;
        bool italic = false;
        QColor color; // invalid: the list's own text colour
    };
    using RowStyleHook = std::function<RowStyle(const RowRecord&)>;

    explicit DataTableModel(core::storage::DataSource* source, QObject* parent = nullptr);
    ~DataTableModel() override;

    core::storage::DataSource* dataSource() const { return m_source; }
    core::storage::Table* table() const;

    // Fields shown, in order; empty: every visible field in its declared order.
    void setColumns(const QStringList& fieldNames);
    const core::storage::FieldDef& columnField(int column) const;
    int columnOf(const QString& fieldName) const; // -1 when not shown

    void setRowStyle(RowStyleHook hook);
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }

    // The row of the table's current record; -1 when it has none. A new record, until it is
    // saved, is a row of its own after the saved ones.
    int currentRow() const { return m_currentRow; }
    qint64 rowId(int row) const;
    // The stored value of a field of `row`, shown or not; invalid past the end.
    QVariant rowValue(int row, const QString& fieldName) const;
    // Makes `row` the table's current record (posting a changed record first, as any move
    // does). False, after reporting why, when the table could not move.
    bool moveTo(int row);

    // Whether the row count and the current row are the table's own, not provisional.
    bool exact() const { return m_rowExact && (!m_pager || m_pager->countExact()); }
    // Counts now what is provisional (the model does it by itself once idle).
    void makeExact();

    // What the page window holds, for tests and the curious.
    qsizetype cachedRows() const { return m_pager ? m_pager->cachedRows() : 0; }
    int pageReads() const { return m_pager ? m_pager->pageReads() : 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);

private:
    void rebuild();
    void onRecord();
    void onState();
    void findCurrent();
    void scheduleExact();
    bool inserting() const;
    int newRecordRow() const; // -1 unless a new record is being inserted
    // The values to show for a row: the edit buffer for the record being edited.
    const std::vector<QVariant>* rowValues(int row, std::vector<QVariant>& buffer) const;

    QPointer<core::storage::DataSource> m_source;
    std::unique_ptr<RowPager> m_pager;
    QStringList m_columnNames;
    std::vector<int> m_columns; // field indexes
    RowStyleHook m_style;
    bool m_editable = false;
    bool m_wasActive = false;
    bool m_wasInserting = false;
    int m_currentRow = -1;
    qint64 m_currentId = 0;
    bool m_rowExact = true;
    bool m_newRows = false; // findCurrent gave the rows provisional places
    QTimer m_exactTimer;
};

} // namespace orvika::gui::widgets
