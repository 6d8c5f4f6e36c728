/*
 * Copies the field into the text box and sends each text change back through m_link.modify; when
 * the link refuses the change, showRecord puts the field's text back.
 */
#include "datamemo.h"

namespace orvika::gui::widgets {

using namespace core::storage;

DataMemo::DataMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(this) {
    m_link.onRefresh = [this] { showRecord(); };
    connect(this, &QPlainTextEdit::textChanged, this, &DataMemo::onChanged);
    showRecord();
}

void DataMemo::showRecord() {
    const auto f = m_link.field();
    setReadOnly(!m_link.canModify());
    const QString text = f ? f->asString() : QString();
    // setPlainText would send the caret to the start and drop the undo history, so text that
    // already matches is left alone.
    if (text == toPlainText())
        return;
    // setPlainText emits textChanged before it returns; without the flag onChanged would write the
    // field's own text back as an edit.
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void DataMemo::onChanged() {
    if (m_showing)
        return;
    const QString text = toPlainText();
    if (!m_link.modify([&](Field& f) { f.setAsString(text); }))
        showRecord();
}

} // namespace orvika::gui::widgets
