#pragma once
// "Synkroniser" and the action column's sync button.

namespace orvika::gui::foundation {
class ActionRegistry;
struct ActionContext;
} // namespace orvika::gui::foundation

namespace orvika::gui::sync {

void RegisterActions(foundation::ActionRegistry& registry);
// The sync command for the main window's current company.
void SynchroniseCompany(const foundation::ActionContext& context);

} // namespace orvika::gui::sync
