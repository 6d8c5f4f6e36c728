#pragma once
// The main window's items of the time windows.

#include "foundation/actionregistry.h"

namespace orvika::gui::time {

void RegisterActions(foundation::ActionRegistry& registry);

} // namespace orvika::gui::time
