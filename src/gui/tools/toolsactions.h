#pragma once
// The calculator, employee information and system information windows on the main window.

namespace orvika::gui::foundation {
class ActionRegistry;
}

namespace orvika::gui::tools {

void RegisterActions(foundation::ActionRegistry& registry);

} // namespace orvika::gui::tools
