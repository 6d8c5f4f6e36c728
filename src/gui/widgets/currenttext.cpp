/*
 * Reads one field of the current record as text and turns a storage error into an empty string.
 */
#include "currenttext.h"

#include "storage/error.h"

namespace orvika::gui::widgets {

using core::storage::Table;

QString CurrentFieldText(Table* t, const char* name) {
    if (!t || !t->active())
        return QString();
    try {
        // Outside browse state an empty table can hold a new, unposted record, so the field is
        // still read.
        if (t->isEmpty() && t->state() == Table::State::Browse)
            return QString();
        return t->field(QString::fromLatin1(name)).asString();
    } catch (const core::storage::Error&) {
        return QString();
    }
}

} // namespace orvika::gui::widgets
