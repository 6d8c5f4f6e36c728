/*
 * Shows a key field as an entry from another table. setListSource builds the model of choices,
 * showRecord looks for the row whose key equals the bound field and makes it current, and
 * onActivated goes the other way, writing the picked row's key through the link. Without a list
 * both do nothing.
 */
#include "datalookupcombobox.h"

#include "storage/table.h"

#include <QHeaderView>
#include <QTableView>

namespace orvika::gui::widgets {

using namespace core::storage;

DataLookupComboBox::DataLookupComboBox(QWidget* parent) : QComboBox(parent), m_link(this) {
    setEditable(false);
    m_link.onRefresh = [this] { showRecord(); };
    connect(this, &QComboBox::activated, this, &DataLookupComboBox::onActivated);
}

void DataLookupComboBox::setListSource(DataSource* source, const QString& keyField,
                                       const QString& listField) {
    m_keyField = keyField;
    m_listField = listField;
    auto* old = m_list;
    m_list = source ? new DataTableModel(source, this) : nullptr;
    // Swapping the model can change the box's current entry; showRecord is held back until the new
    // list is in place and then runs once at the end.
    m_showing = true;
    if (m_list) {
        const QStringList shown = listField.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        m_list->setColumns(shown);
        setModel(m_list);
        setModelColumn(0);
        // A single field keeps the view the box already has; two or more need a table to stand
        // side by side.
        if (shown.size() > 1) {
            auto* table = new QTableView(this);
            table->horizontalHeader()->hide();
            table->verticalHeader()->hide();
            table->setShowGrid(false);
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setSelectionMode(QAbstractItemView::SingleSelection);
            table->setWordWrap(false);
            table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            table->horizontalHeader()->setStretchLastSection(true);
            table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
            setView(table);
            // Wide enough for both columns, whatever the width of the box.
            table->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
        }
        // The list's own moves or rows changing may change which entry is the record's.
        connect(m_list, &QAbstractItemModel::modelReset, this, [this] { showRecord(); });
    }
    m_showing = false;
    delete old;
    showRecord();
}

void DataLookupComboBox::showRecord() {
    if (m_showing || !m_list)
        return;
    const auto f = m_link.field();
    // A field that cannot be changed still leaves the box enabled; only with no field and no right
    // to modify is it disabled.
    setEnabled(m_link.canModify() || f.has_value());
    int found = -1;
    if (f && !f->isNull()) {
        const QString key = f->asString();
        const int n = m_list->rowCount();
        // The first matching row wins if a key occurs twice.
        for (int r = 0; r < n && found < 0; ++r) {
            const QVariant v = m_list->rowValue(r, m_keyField);
            const FieldDef* kd = m_list->table()->definition().field(m_keyField);
            const bool text = kd && kd->type == FieldType::String;
            // Text keys ignore case, so "kb" in the record finds "KB" in the list. Other types,
            // and a key field the list table does not define, must give exactly the same text.
            if (text ? v.toString().compare(key, Qt::CaseInsensitive) == 0
                     : v.toString() == f->value().toString())
                found = r;
        }
    }
    m_showing = true;
    // The placeholder first: clearing it while no entry is current makes the first one current.
    setPlaceholderText(found < 0 && f && !f->isNull() ? f->asString() : QString());
    setCurrentIndex(found);
    m_showing = false;
}

void DataLookupComboBox::onActivated(int row) {
    if (m_showing || !m_list)
        return;
    const QVariant key = m_list->rowValue(row, m_keyField);
    // The box already shows the picked row here, so a refused write has to set it back to the
    // record's entry.
    if (!m_link.modify([&](Field& f) { f.setValue(key); }))
        showRecord();
}

} // namespace orvika::gui::widgets
