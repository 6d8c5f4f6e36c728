#pragma once
// The main window's mail and text-message actions.

namespace orvika::gui::foundation {
class ActionRegistry;
}

namespace orvika::gui::comms {

void RegisterActions(orvika::gui::foundation::ActionRegistry& registry);

} // namespace orvika::gui::comms
