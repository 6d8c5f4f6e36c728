/*
 * Shows a field as a tick and writes clicks back through the link; a refresh of the link sets the
 * box from the record again.
 */
#include "datacheckbox.h"

namespace orvika::gui::widgets {

using namespace core::storage;

DataCheckBox::DataCheckBox(QWidget* parent) : DataCheckBox(QString(), parent) {}

DataCheckBox::DataCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), m_link(this) {
    m_link.onRefresh = [this] { showRecord(); };
    showRecord();
}

void DataCheckBox::showRecord() {
    const auto f = m_link.field();
    // No field and a null value both give unchecked; asBoolean is reached only with a value
    // present.
    setChecked(f && !f->isNull() && f->asBoolean());
}

void DataCheckBox::nextCheckState() {
    // The box changes only when the record took the new value.
    const bool on = !isChecked();
    if (m_link.modify([on](Field& f) { f.setAsBoolean(on); }))
        setChecked(on);
    else
        showRecord();
}

} // namespace orvika::gui::widgets
