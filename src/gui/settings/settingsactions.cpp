#include "settingsactions.h"

#include "foundation/actionregistry.h"
#include "toppsettdialog.h"

namespace orvika::gui::settings {

void RegisterActions(foundation::ActionRegistry& r) {
    foundation::ActionContribution c;
    c.menuItem = QStringLiteral("Muligheter/Oppsett");
    c.trigger = [](const foundation::ActionContext& ctx) {
        // Category names and the fax-gateway switch are read when the window sets its
        // captions, so a saved change shows at once.
        if (ShowSettingsDialog(ctx.parent) && ctx.refreshCaptions)
            ctx.refreshCaptions();
    };
    r.add(std::move(c));
}

} // namespace orvika::gui::settings
