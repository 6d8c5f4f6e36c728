#include "timeactions.h"

#include "database/datamodule/datamodule.h"
#include "storage/table.h"
#include "tkundetimeform.h"

namespace orvika::gui::time {

using foundation::ActionContext;
using foundation::ActionContribution;

namespace {
bool HasCompany(const ActionContext& ctx) {
    return ctx.dataModule && ctx.dataModule->table(QStringLiteral("TidTable")) && ctx.company &&
           ctx.company->active() && !ctx.company->isEmpty();
}
} // namespace

void RegisterActions(foundation::ActionRegistry& r) {
    ActionContribution hours;
    hours.menuItem = QStringLiteral("Muligheter/Vis timer for valg firma");
    hours.button = QStringLiteral("HoursButton");
    hours.enabled = HasCompany;
    hours.trigger = [](const ActionContext& ctx) {
        TKundeTimeForm w(*ctx.dataModule, ctx.parent);
        if (w.ready())
            w.exec();
    };
    r.add(std::move(hours));
}

} // namespace orvika::gui::time
