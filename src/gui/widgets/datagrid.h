#pragma once
// A list of a table's records over DataTableModel: whole-row selection that always shows,
// the selected row is the table's current record both ways (moving the table moves the
// selection, choosing a row moves the table), column widths from the fields' display
// widths, rows of one height so a list of any length scrolls without measuring rows.

#include "datatablemodel.h"

#include <QTableView>

namespace orvika::gui::widgets {

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSource(core::storage::DataSource* source);
    core::storage::DataSource* dataSource() const;
    DataTableModel* dataModel() const { return m_model; }

    // Fields shown; empty: the visible fields.
    void setColumns(const QStringList& fieldNames);
    void setRowStyle(DataTableModel::RowStyleHook hook);
    // Cells can be edited in place (the posting list); off by default.
    void setEditable(bool on);

    // A line drawn over the list while it has no rows (how to begin); it is no row of the
    // list, so neither numbering nor the rows see it.
    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return m_placeholder; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void followTable();
    void applyWidths();
    void keepSelectionVisible();
    void rememberCurrentLine();

    DataTableModel* m_model = nullptr;
    bool m_following = false;
    bool m_editable = false;
    int m_currentLine = -1; // screen line of the current row before the rows were reset
    QString m_placeholder;
};

} // namespace orvika::gui::widgets
