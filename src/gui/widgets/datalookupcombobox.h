#pragma once
// A lookup box: the field of the bound record holds a key (an employee's initials, a
// project number), the list shows the matching text from another table. Picking an entry
// writes its key into the record, entering edit state first. The list table is read in
// pages like any list; finding the entry of the current key walks it, which suits the
// short tables lookups are made of. A key that is not in the list (an employee since
// removed) is still shown, greyed, rather than an empty box.

#include "datatablemodel.h"
#include "fieldlink.h"

#include <QComboBox>

namespace orvika::gui::widgets {

class DataLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DataLookupComboBox(QWidget* parent = nullptr);

    void setDataSource(core::storage::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool on) { m_link.setReadOnly(on); }
    FieldLink& link() { return m_link; }

    // The table the choices come from, the field matched against the record's value and
    // the field shown. Several fields, separated by ";" ("INITIALER;NAVN"), stand side by
    // side in the open list; the closed box shows the first.
    void setListSource(core::storage::DataSource* source, const QString& keyField,
                       const QString& listField);

private:
    void showRecord();
    void onActivated(int row);

    FieldLink m_link;
    DataTableModel* m_list = nullptr;
    QString m_keyField, m_listField;
    bool m_showing = false;
};

} // namespace orvika::gui::widgets
