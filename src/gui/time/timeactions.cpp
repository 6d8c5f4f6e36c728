/*
 * Adds the hours and task windows to the main window's action registry. Each contribution pairs an
 * enabled test with a trigger, and both work on the ActionContext they are handed. The menu
 * entries open a window, while the hover and window-opened entries run the due-task check.
 */
#include "timeactions.h"

#include "database/datamodule/datamodule.h"
#include "storage/table.h"
#include "tgreenform.h"
#include "tkundetimeform.h"
#include "ttaskform.h"

namespace orvika::gui::time {

using foundation::ActionContext;
using foundation::ActionContribution;

namespace {
bool HasHours(const ActionContext& ctx) {
    return ctx.dataModule && ctx.dataModule->table(QStringLiteral("TidTable"));
}
// The && chain stops at the first failure, so company is dereferenced after its null test and
// isEmpty() is asked of an active table.
bool HasCompany(const ActionContext& ctx) {
    return HasHours(ctx) && ctx.company && ctx.company->active() && !ctx.company->isEmpty();
}
// Tests HasHours itself before dereferencing dataModule, so without the hours table the check does
// nothing.
void Check(const ActionContext& ctx) {
    if (HasHours(ctx))
        CheckDueTasksAndRemind(*ctx.dataModule, ctx.parent);
}
} // namespace

void RegisterActions(foundation::ActionRegistry& r) {
    ActionContribution hours;
    hours.menuItem = QStringLiteral("Muligheter/Vis timer for valg firma");
    hours.button = QStringLiteral("HoursButton");
    hours.enabled = HasCompany;
    // exec() blocks until the window closes, and the window is destroyed before the trigger
    // returns. Without a usable company, ready() is false and nothing is shown.
    hours.trigger = [](const ActionContext& ctx) {
        TKundeTimeForm w(*ctx.dataModule, ctx.parent);
        if (w.ready())
            w.exec();
    };
    r.add(std::move(hours));

    ActionContribution tasks;
    tasks.menuItem = QStringLiteral("Muligheter/Oppgaveliste");
    tasks.button = QStringLiteral("TaskButton");
    tasks.enabled = HasHours;
    tasks.trigger = [](const ActionContext& ctx) { ShowTaskForm(*ctx.dataModule, nullptr); };
    r.add(std::move(tasks));

    ActionContribution note;
    note.menuItem = QStringLiteral("Muligheter/Gule lapper");
    note.enabled = HasHours;
    note.trigger = [](const ActionContext& ctx) { ShowReminder(*ctx.dataModule, ctx.parent); };
    r.add(std::move(note));

    // The check for due tasks: once each time the mouse comes onto the task button, and when
    // the main window opens.
    ActionContribution hover;
    hover.control = QStringLiteral("TaskButton");
    hover.controlEvent = foundation::ControlEvent::MouseEnter;
    hover.enabled = HasHours;
    hover.trigger = Check;
    r.add(std::move(hover));
    ActionContribution opened;
    opened.onWindowOpened = true;
    opened.enabled = HasHours;
    opened.trigger = Check;
    r.add(std::move(opened));
}

} // namespace orvika::gui::time
