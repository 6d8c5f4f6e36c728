#pragma once
// A drop-down edit bound to a text field: the user types freely or picks one of the given
// choices (the industry list, for one); either goes into the current record, entering edit
// state on the first change.

#include "fieldlink.h"

#include <QComboBox>

namespace orvika::gui::widgets {

class DataComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DataComboBox(QWidget* parent = nullptr);

    void setDataSource(core::storage::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool on) { m_link.setReadOnly(on); }
    FieldLink& link() { return m_link; }

    // The choices of the list; the text shown stays the field's value.
    void setChoices(const QStringList& choices);

private:
    void showRecord();
    void write(const QString& text);

    FieldLink m_link;
    bool m_showing = false;
};

} // namespace orvika::gui::widgets
