#pragma once
// The main window's "O&ppsett".

namespace orvika::gui::foundation {
class ActionRegistry;
}

namespace orvika::gui::settings {

void RegisterActions(orvika::gui::foundation::ActionRegistry& registry);

} // namespace orvika::gui::settings
