#include "datalineedit.h"

#include "displaytext.h"

#include <QKeyEvent>

namespace orvika::gui::widgets {

using namespace core::storage;

DataLineEdit::DataLineEdit(QWidget* parent) : QLineEdit(parent), m_link(this) {
    m_link.onRefresh = [this] { showRecord(); };
    connect(this, &QLineEdit::textEdited, this, &DataLineEdit::onEdited);
    connect(this, &QLineEdit::editingFinished, this, &DataLineEdit::onFinished);
    showRecord();
}

bool DataLineEdit::isText() const {
    const FieldDef* f = m_link.fieldDef();
    return f && (f->type == FieldType::String || f->type == FieldType::Memo);
}

void DataLineEdit::showRecord() {
    m_invalid = false;
    const auto f = m_link.field();
    setReadOnly(!m_link.canModify());
    if (!f) {
        setMaxLength(32767);
        clear();
        return;
    }
    setMaxLength(f->type() == FieldType::String && f->size() > 0 ? f->size() : 32767);
    const QVariant v = f->value();
    const QString text = hasFocus() ? EditText(f->def(), v) : DisplayText(f->def(), v);
    if (text != this->text())
        setText(text);
}

void DataLineEdit::onEdited(const QString& text) {
    if (isText()) {
        if (!m_link.modify([&](Field& f) { f.setAsString(text); }))
            showRecord();
        return;
    }
    if (!m_link.canModify()) {
        showRecord();
        return;
    }
    m_invalid = !m_link.modify([&](Field& f) { f.setAsString(text); }, true);
}

void DataLineEdit::onFinished() {
    if (!m_invalid)
        return;
    // Now it counts: the error window says what is wrong and the record's value comes back.
    const QString typed = text();
    m_link.modify([&](Field& f) { f.setAsString(typed); });
    showRecord();
}

void DataLineEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (const auto f = m_link.field(); f && !m_invalid) {
        const QString edit = EditText(f->def(), f->value());
        // Entered by Tab the whole text stays selected, so typing replaces it (a full field
        // would otherwise take no key at all).
        if (edit != text()) {
            setText(edit);
            if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                e->reason() == Qt::ShortcutFocusReason)
                selectAll();
        }
    }
}

void DataLineEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (!m_invalid)
        showRecord();
}

void DataLineEdit::keyPressEvent(QKeyEvent* e) {
    // Esc gives back the record's value while the record is being edited.
    if (e->key() == Qt::Key_Escape && m_invalid) {
        showRecord();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace orvika::gui::widgets
