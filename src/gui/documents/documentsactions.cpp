/*
 * Connects the main window's document, letter and picture buttons to the windows behind them.
 * RegisterActions hands the registry one contribution per button, each with a test for being
 * enabled and a trigger that gets the current context. The letter goes by way of the shared letter
 * buffer, which must be filled before the editor composes from it.
 */
#include "documentsactions.h"

#include "database/datamodule/datamodule.h"
#include "documents/letter.h"
#include "foundation/actionregistry.h"
#include "storage/table.h"
#include "tbildedialog.h"
#include "tdokumentform.h"
#include "tremainform.h"
#include "widgets/currenttext.h"

namespace orvika::gui::documents {

namespace gf = orvika::gui::foundation;
namespace cd = orvika::core::documents;

namespace {

// A table on a record: after last() it stands at its end, still on the last record.
bool hasRecord(core::storage::Table& t) {
    // An empty table counts as having no record in Browse state only: during an insert there is a
    // record being typed, even if the table holds no rows yet.
    return t.active() && !(t.state() == core::storage::Table::State::Browse && t.isEmpty());
}

bool hasCompany(const gf::ActionContext& ctx) {
    // The pointers are tested first, since hasRecord takes a reference.
    return ctx.dataModule && ctx.company && hasRecord(*ctx.company);
}

void documentsOfCompany(const gf::ActionContext& ctx) {
    if (hasCompany(ctx))
        TDokumentForm::ShowForCompany(*ctx.dataModule, *ctx.company, ctx.parent);
}

} // namespace

// The letter: the buffer filled from the company, then the editor, which writes it.
void FillLetterBuffer(core::storage::Table* company) {
    auto text = [company](const char* f) { return widgets::CurrentFieldText(company, f); };
    cd::LetterBuffer& b = cd::TheLetterBuffer();
    // The buffer is shared, so what an earlier letter left is cleared before the lines are set.
    b.clear();
    b.set(1, text("Navn"));
    b.set(2, text("Postadresse"));
    b.set(3, text("Gateadresse"));
    // Postal code and place share one line, as in "0150 Oslo".
    b.set(4, text("Postnr") + QLatin1Char(' ') + text("Poststed"));
    b.set(5, text("Kontakt"));
    b.set(6, QString());
}

void RegisterActions(gf::ActionRegistry& r) {
    {
        gf::ActionContribution c;
        c.button = QStringLiteral("DocumentsButton");
        // This contribution alone has a menu entry as well; the other two set just a button.
        c.menuItem = QStringLiteral("Muligheter/Dokumentliste");
        c.enabled = hasCompany;
        c.trigger = documentsOfCompany;
        r.add(std::move(c));
    }
    {
        gf::ActionContribution c;
        c.button = QStringLiteral("LetterButton");
        c.enabled = hasCompany;
        c.trigger = [](const gf::ActionContext& ctx) {
            FillLetterBuffer(ctx.company);
            TReMainForm* editor = CreateRichEditor();
            editor->show();
            if (!cd::TheLetterBuffer().empty())
                editor->ComposeLetter(); // already shown: the show composed nothing
            editor->raise();
            editor->activateWindow();
        };
        r.add(std::move(c));
    }
    {
        gf::ActionContribution c;
        c.button = QStringLiteral("PicturesButton");
        c.enabled = hasCompany;
        c.trigger = [](const gf::ActionContext& ctx) {
            // Tested again when triggered, because both pointers are dereferenced in the call
            // below.
            if (hasCompany(ctx))
                TBildeDialog::OpenForCompany(*ctx.dataModule, *ctx.company, ctx.parent);
        };
        r.add(std::move(c));
    }
}

} // namespace orvika::gui::documents
