#pragma once
// The display rules live with the catalogue, so exports and printed lists without windows
// show a value exactly as the controls do.

#include "database/catalogue/displaytext.h"

namespace orvika::gui::widgets {

using core::database::DisplayText;
using core::database::EditText;
using core::database::FormatFloat;
using core::database::FormatMoney;

} // namespace orvika::gui::widgets
