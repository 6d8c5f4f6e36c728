/*
 * Offers the synchronise command in the menu and as a button, and carries it out: the folders are
 * checked, the user confirms, a TSyncForm does the run, and the outcome goes to FinishSync().
 */
#include "syncactions.h"

#include "foundation/actionregistry.h"
#include "foundation/ui.h"
#include "storage/table.h"
#include "sync/synccommand.h"
#include "tsyncform.h"

namespace orvika::gui::sync {

namespace gf = orvika::gui::foundation;
namespace sy = orvika::core::sync;

void SynchroniseCompany(const gf::ActionContext& ctx) {
    // Tested here too, since this function can also be called without passing through the action's
    // enabled test.
    if (!ctx.company || SyncRunning())
        return;
    const QString folder = sy::CompanySyncFolder(*ctx.company);
    if (folder.isEmpty())
        return;
    const QString syncFolder = sy::SyncFolder();
    if (!sy::CheckSyncFolders(folder, syncFolder) || !sy::ConfirmSync(folder, syncFolder))
        return;
    // Declared outside the block so that it outlives the form, which is gone before the message
    // box appears.
    sy::SyncOutcome outcome;
    {
        TSyncForm form(ctx.parent);
        outcome = form.Run(folder, syncFolder);
    }
    if (outcome.failed > 0)
        core::foundation::ui().messageBox(
            QStringLiteral("FEIL"),
            QStringLiteral("Synkroniseringen er ferdig, men %1 av filene kunne ikke kopieres. "
                           "Loggfilen sier hvilke og hvorfor.")
                .arg(outcome.failed));
    sy::FinishSync(outcome);
}

void RegisterActions(gf::ActionRegistry& r) {
    gf::ActionContribution c;
    c.menuItem = QStringLiteral("Muligheter/Synkroniser");
    c.button = QStringLiteral("SyncButton");
    c.enabled = [](const gf::ActionContext& ctx) {
        return ctx.company && ctx.company->active() && !SyncRunning();
    };
    c.trigger = SynchroniseCompany;
    r.add(std::move(c));
}

} // namespace orvika::gui::sync
