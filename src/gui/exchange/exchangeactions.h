#pragma once
// The export items of the main window's "Fil" › "Eksporter" menu.

namespace orvika::gui::foundation {
class ActionRegistry;
}

namespace orvika::gui::exchange {

void RegisterActions(foundation::ActionRegistry& registry);

} // namespace orvika::gui::exchange
