/*
 * Fills the registry with the actions that open the tool windows: two tied to named buttons, one
 * to an item in the Hjelp menu. Nothing is opened here; the lambdas get their context when they
 * run, so the parent and the data module are those of that moment. The system information dialog
 * has a second way in, through the about box.
 */
#include "toolsactions.h"

#include "database/datamodule/datamodule.h"
#include "foundation/actionregistry.h"
#include "foundation/taboutbox.h"
#include "tkalkulatorform.h"
#include "tpersoninfo.h"
#include "tsysinfoform.h"

namespace orvika::gui::tools {

namespace gf = orvika::gui::foundation;

void RegisterActions(gf::ActionRegistry& r) {
    gf::TAboutBox::setSystemInfoOpener([](QWidget* parent) { ShowSystemInfo(parent); });
    {
        gf::ActionContribution c;
        c.button = QStringLiteral("CalculatorButton");
        c.trigger = [](const gf::ActionContext& ctx) {
            TKalkulatorForm* form = CalculatorForm(ctx.parent);
            // Placed before it is first mapped, so the window manager frames it there.
            form->StartTape();
            form->show();
            form->raise();
            form->activateWindow();
        };
        r.add(std::move(c));
    }
    {
        gf::ActionContribution c;
        c.button = QStringLiteral("EmployeeButton");
        c.enabled = [](const gf::ActionContext& ctx) {
            return ctx.dataModule && ctx.dataModule->table(QStringLiteral("PersonTable"));
        };
        c.trigger = [](const gf::ActionContext& ctx) {
            // Uses the data module without a test, so it counts on enabled having held for the
            // same context.
            ShowPersonInfo(ctx.dataModule->table(QStringLiteral("PersonTable")), ctx.parent);
        };
        r.add(std::move(c));
    }
    {
        gf::ActionContribution c;
        c.caption = QStringLiteral("Systeminformasjon");
        c.menu = QStringLiteral("Hjelp");
        c.menuItem = QStringLiteral("Systeminformasjon");
        c.trigger = [](const gf::ActionContext& ctx) { ShowSystemInfo(ctx.parent); };
        r.add(std::move(c));
    }
}

} // namespace orvika::gui::tools
