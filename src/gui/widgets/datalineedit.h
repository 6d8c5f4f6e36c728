#pragma once
// A one-line edit bound to a field. Shows the field's display text, and while it has the
// focus the plain text the field takes back. Typing in a browsed record puts the table in
// edit state, and each change is written into the current record at once, so a post from
// anywhere (navigator, F3) saves what is on screen. A number is written as soon as the text
// is one; text that is not becomes an error when the user leaves the edit.

#include "fieldlink.h"

#include <QLineEdit>

namespace orvika::gui::widgets {

class DataLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DataLineEdit(QWidget* parent = nullptr);

    void setDataSource(core::storage::DataSource* source) { m_link.setDataSource(source); }
    core::storage::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataReadOnly(bool on) { m_link.setReadOnly(on); }
    FieldLink& link() { return m_link; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showRecord();
    void onEdited(const QString& text);
    void onFinished();
    bool isText() const;

    FieldLink m_link;
    bool m_invalid = false; // typed text the field has not taken
};

} // namespace orvika::gui::widgets
