#include "datalookupcombobox.h"

#include "storage/table.h"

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
    m_showing = true;
    if (m_list) {
        m_list->setColumns({listField});
        setModel(m_list);
        setModelColumn(0);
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
    setEnabled(m_link.canModify() || f.has_value());
    int found = -1;
    if (f && !f->isNull()) {
        const QString key = f->asString();
        const int n = m_list->rowCount();
        for (int r = 0; r < n && found < 0; ++r) {
            const QVariant v = m_list->rowValue(r, m_keyField);
            const FieldDef* kd = m_list->table()->definition().field(m_keyField);
            const bool text = kd && kd->type == FieldType::String;
            if (text ? v.toString().compare(key, Qt::CaseInsensitive) == 0
                     : v.toString() == f->value().toString())
                found = r;
        }
    }
    m_showing = true;
    setCurrentIndex(found);
    m_showing = false;
}

void DataLookupComboBox::onActivated(int row) {
    if (m_showing || !m_list)
        return;
    const QVariant key = m_list->rowValue(row, m_keyField);
    if (!m_link.modify([&](Field& f) { f.setValue(key); }))
        showRecord();
}

} // namespace orvika::gui::widgets
