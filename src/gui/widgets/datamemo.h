#pragma once
// A multi-line text box bound to a Memo (or String) field; every change is written into the
// current record, entering edit state on the first one.

#include "fieldlink.h"

#include <QPlainTextEdit>

namespace orvika::gui::widgets {

class DataMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DataMemo(QWidget* parent = nullptr);

    void setDataSource(core::storage::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool on) { m_link.setReadOnly(on); }
    FieldLink& link() { return m_link; }

private:
    void showRecord();
    void onChanged();

    FieldLink m_link;
    bool m_showing = false;
};

} // namespace orvika::gui::widgets
