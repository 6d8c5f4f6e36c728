/*
 * Registers the print, info and giro items with the action registry, each as a menu path, an
 * optional button, an enabling test and a trigger. Both functions get the context of the moment as
 * an argument, so no table is held between calls. The triggers use ctx.company without a check of
 * their own, so they may run only when the enabling test holds.
 */
#include "printingactions.h"

#include "database/datamodule/datamodule.h"
#include "exchange/tableoutput.h"
#include "printing/labels.h"
#include "storage/table.h"
#include "tetikettdialog.h"
#include "tgiroform.h"
#include "tinfodialog.h"

namespace orvika::gui::printing {

namespace cp = orvika::core::printing;
using foundation::ActionContext;
using foundation::ActionContribution;

namespace {
bool HasCompanies(const ActionContext& ctx) {
    return ctx.company && ctx.company->active();
}
// For items that work from the current company: an open table without rows is not enough, while
// the lists need only an open one.
bool HasCurrent(const ActionContext& ctx) {
    return HasCompanies(ctx) && !ctx.company->isEmpty();
}

// Builds one contribution and moves it into the registry; a null `button` gives an item found in
// the menu only. The menu path is read as UTF-8, the button name as Latin-1.
void Add(foundation::ActionRegistry& r, const char* item, const char* button,
         std::function<bool(const ActionContext&)> enabled,
         std::function<void(const ActionContext&)> trigger) {
    ActionContribution c;
    c.menuItem = QString::fromUtf8(item);
    if (button)
        c.button = QString::fromLatin1(button);
    c.enabled = std::move(enabled);
    c.trigger = std::move(trigger);
    r.add(std::move(c));
}
} // namespace

void RegisterActions(foundation::ActionRegistry& r) {
    Add(r, "Fil/Utskrift/Adresselapper", "LabelButton", HasCurrent,
        [](const ActionContext& ctx) { TEtikettDialog::Run(*ctx.company, ctx.parent); });
    Add(r, "Fil/Utskrift/Telefonliste", "ListPrintButton", HasCompanies,
        [](const ActionContext& ctx) {
            cp::PrintPhoneList(*ctx.company, cp::PhoneListTitle(ctx.selection, *ctx.company));
        });
    Add(r, "Fil/Utskrift/Adresseliste", nullptr, HasCompanies, [](const ActionContext& ctx) {
        cp::PrintAddressList(*ctx.company, cp::AddressListSubtitle(ctx.selection, *ctx.company));
    });
    Add(r, "Fil/Utskrift/Konvolutt", "EnvelopeButton", HasCurrent,
        [](const ActionContext& ctx) { cp::PrintEnvelope(*ctx.company); });
    // Ctrl+F8 is this item's shortcut on the company list: the list is printed and the page
    // written in one press, the table view never sees the key.
    Add(r, "Fil/Utskrift/Tabell", nullptr, HasCompanies, [](const ActionContext& ctx) {
        core::exchange::PrintTable(*ctx.company, QStringLiteral("Firmaliste"));
        core::exchange::TableToHtml(*ctx.company, ctx.company->tableName());
    });
    Add(r, "Fil/Info", nullptr, HasCompanies,
        [](const ActionContext& ctx) { TInfoDialog::ShowTableInfo(*ctx.company, ctx.parent); });
    Add(r, "Regnskap/Giroblanketter", nullptr, HasCompanies, [](const ActionContext& ctx) {
        TGiroForm* form = GiroForm();
        // The tables are handed over at each opening and before FormShow(). Without a data module
        // the posting table is passed as null.
        form->setTables(ctx.company, ctx.dataModule
                                         ? ctx.dataModule->table(QStringLiteral("PosteringTable"))
                                         : nullptr);
        form->FormShow();
        form->show();
        form->raise();
        form->activateWindow();
    });
}

} // namespace orvika::gui::printing
