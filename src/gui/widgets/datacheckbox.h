#pragma once
// A check box bound to a Boolean field; an unwritten value shows unchecked. A click on a
// browsed record puts the table in edit state and writes the new value.

#include "fieldlink.h"

#include <QCheckBox>

namespace orvika::gui::widgets {

class DataCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DataCheckBox(QWidget* parent = nullptr);
    explicit DataCheckBox(const QString& caption, QWidget* parent = nullptr);

    void setDataSource(core::storage::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool on) { m_link.setReadOnly(on); }
    FieldLink& link() { return m_link; }

protected:
    void nextCheckState() override;

private:
    void showRecord();

    FieldLink m_link;
};

} // namespace orvika::gui::widgets
