/*
 * Keeps an editable drop-down and a text field in step. A refresh of the link runs showRecord,
 * while typing and picking both end in write, which ignores whatever arrives while m_showing is
 * set.
 */
#include "datacombobox.h"

#include "displaytext.h"

#include <QLineEdit>

namespace orvika::gui::widgets {

using namespace core::storage;

DataComboBox::DataComboBox(QWidget* parent) : QComboBox(parent), m_link(this) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_link.onRefresh = [this] { showRecord(); };
    connect(lineEdit(), &QLineEdit::textEdited, this, &DataComboBox::write);
    connect(this, &QComboBox::textActivated, this, &DataComboBox::write);
    showRecord();
}

void DataComboBox::setChoices(const QStringList& choices) {
    m_showing = true;
    clear();
    addItems(choices);
    m_showing = false;
    showRecord();
}

void DataComboBox::showRecord() {
    const auto f = m_link.field();
    lineEdit()->setReadOnly(!m_link.canModify());
    const QString text = f ? EditText(f->def(), f->value()) : QString();
    m_showing = true;
    // This match ignores case, so "bygg" selects the choice "Bygg"; the next step then puts back
    // the field's own spelling, or a text that is no choice at all.
    setCurrentIndex(findText(text, Qt::MatchFixedString));
    if (currentText() != text)
        setEditText(text);
    m_showing = false;
}

void DataComboBox::write(const QString& text) {
    if (m_showing)
        return;
    // A refused write brings the record's text back.
    if (!m_link.modify([&](Field& f) { f.setAsString(text); }))
        showRecord();
}

} // namespace orvika::gui::widgets
