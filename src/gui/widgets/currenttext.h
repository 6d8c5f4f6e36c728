#pragma once
// The text of a field of the current record, for windows that show or test a value without
// binding a control to it: empty when the table is closed, has no record, or lacks the field.

#include "storage/table.h"

#include <QString>

namespace orvika::gui::widgets {

QString CurrentFieldText(core::storage::Table* table, const char* name);

} // namespace orvika::gui::widgets
