#pragma once
// The main window's print items and buttons: labels, telephone list, address list, envelope.

#include "foundation/actionregistry.h"

namespace orvika::gui::printing {

void RegisterActions(foundation::ActionRegistry& registry);

} // namespace orvika::gui::printing
