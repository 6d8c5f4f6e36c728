/*
 * Keeps the selected row of a list and the current record of its table in step. The model's
 * currentRowChanged leads to followTable, which moves the selection; a row chosen in the view
 * arrives in currentChanged, which moves the table, and m_following keeps the first from setting
 * off the second. Before a model reset rememberCurrentLine notes where on the screen the current
 * row stood, and the next followTable uses that line once.
 */
#include "datagrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace orvika::gui::widgets {

using namespace core::storage;

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // One row height for all: the view never asks a row how tall it is.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    keepSelectionVisible();
}

DataSource* DataGrid::dataSource() const {
    return m_model ? m_model->dataSource() : nullptr;
}

void DataGrid::setDataSource(DataSource* source) {
    DataTableModel* old = m_model;
    // The new model knows nothing of columns or row style set on the old one; only the editable
    // flag is kept in the grid and handed on.
    m_model = source ? new DataTableModel(source, this) : nullptr;
    if (m_model) {
        m_model->setEditable(m_editable);
        connect(m_model, &DataTableModel::currentRowChanged, this, &DataGrid::followTable);
        connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyWidths);
        connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
                &DataGrid::rememberCurrentLine);
    }
    setModel(m_model);
    // The old model goes only after setModel, so the view never holds a deleted one.
    delete old;
    applyWidths();
    followTable();
}

// Needs a source first: without a model the names are dropped.
void DataGrid::setColumns(const QStringList& fieldNames) {
    if (!m_model)
        return;
    m_model->setColumns(fieldNames);
    applyWidths();
    followTable();
}

void DataGrid::setRowStyle(DataTableModel::RowStyleHook hook) {
    if (m_model)
        m_model->setRowStyle(std::move(hook));
}

void DataGrid::setEditable(bool on) {
    m_editable = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    if (m_model)
        m_model->setEditable(on);
}

// A column is as wide as the longer of display width and label, at most 60 characters, plus 8
// pixels. With letters of 6 and digits of 7 pixels, a text field of size 5, display width 5 and a
// shorter label gets 5 * 7 + 8 = 43, and one 200 characters wide gets 60 * 6 + 8 = 368.
void DataGrid::applyWidths() {
    if (!m_model)
        return;
    const int ch = fontMetrics().averageCharWidth();
    // Numbers, dates and short codes ("08:00") are digits, wider than the average letter.
    const int digit = std::max(ch, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const FieldDef& f = m_model->columnField(c);
        const int chars = std::max<int>(f.effectiveDisplayWidth(), int(f.displayLabel().size()));
        const bool digits = f.type != FieldType::String || f.size <= 8;
        setColumnWidth(c, std::min(chars, 60) * (digits ? digit : ch) + 8);
    }
}

void DataGrid::followTable() {
    if (!m_model || !selectionModel())
        return;
    // setCurrentIndex below comes back through currentChanged; the flag keeps that from being
    // taken for a choice by the user.
    m_following = true;
    const int row = m_model->currentRow();
    if (row < 0) {
        selectionModel()->clearSelection();
    } else {
        const QModelIndex cur = currentIndex();
        // The column is kept, so a move of the table does not throw the keyboard position back to
        // the first cell.
        const QModelIndex at = m_model->index(row, cur.isValid() ? cur.column() : 0);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
        const int height = verticalHeader()->defaultSectionSize();
        if (m_currentLine >= 0 && height > 0 && m_currentLine < viewport()->height() / height) {
            // The rows took other places (a search, or the list counted them): the current
            // row stays on its line of the screen.
            scrollTo(at, QAbstractItemView::PositionAtTop);
            verticalScrollBar()->setValue(verticalScrollBar()->value() -
                                          m_currentLine *
                                              (verticalScrollMode() == ScrollPerItem ? 1 : height));
        } else {
            scrollTo(at, QAbstractItemView::EnsureVisible);
        }
    }
    // Used up: later moves scroll only as far as needed to show the row.
    m_currentLine = -1;
    m_following = false;
}

void DataGrid::rememberCurrentLine() {
    const QModelIndex cur = currentIndex();
    const int height = verticalHeader()->defaultSectionSize();
    const int y = cur.isValid() ? rowViewportPosition(cur.row()) : -1;
    m_currentLine = y >= 0 && height > 0 && y < viewport()->height() ? y / height : -1;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moving between cells of the current record's row is no move of the table.
    if (m_following || !m_model || !current.isValid() || current.row() == m_model->currentRow())
        return;
    if (!m_model->moveTo(current.row()))
        followTable(); // the table stayed where it was; so does the selection
}

void DataGrid::keepSelectionVisible() {
    // The selected company stays marked while the focus is elsewhere (in the quick search).
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void DataGrid::setPlaceholderText(const QString& text) {
    m_placeholder = text;
    // The text is painted on the viewport, so that is the widget to repaint.
    viewport()->update();
}

void DataGrid::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    if (m_placeholder.isEmpty() || !m_model || m_model->rowCount() > 0)
        return;
    // Drawn after the base class, which would otherwise paint over it.
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
               m_placeholder);
}

void DataGrid::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // The same sum as in the constructor; followTable and rememberCurrentLine count lines by
        // this height.
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        applyWidths();
    }
}

} // namespace orvika::gui::widgets
