/*
 * Connects the main window's menu items, buttons and fields to mail, text messages and the fax
 * gateway. RegisterActions hands the registry one contribution for each way in, and the handlers
 * above it read their values from the current record when triggered, so nothing is kept between
 * calls. Mail and fax both end in StartMail, while text messages go through StartTextMessage.
 */
#include "commsactions.h"

#include "comms/mail.h"
#include "database/datamodule/datamodule.h"
#include "foundation/actionregistry.h"
#include "foundation/textutil.h"
#include "storage/error.h"
#include "storage/table.h"
#include "tpswincomform.h"
#include "widgets/currenttext.h"
#include "widgets/datagrid.h"

namespace orvika::gui::comms {

namespace gf = orvika::gui::foundation;
namespace cc = orvika::core::comms;
using orvika::core::storage::Table;

namespace {

// Text of blanks alone counts as empty, matching the trimmed tests in mailCompany and faxGateway.
bool has(const gf::ActionContext& ctx, const char* field) {
    return !widgets::CurrentFieldText(ctx.company, field).trimmed().isEmpty();
}

// Also reached from the E_Mail field, whose contribution has no enabled test, so the empty check
// has to be here too. The recipient is built as name and address in angle brackets, with no space
// between.
void mailCompany(const gf::ActionContext& ctx) {
    const QString mail = widgets::CurrentFieldText(ctx.company, "E_Mail").trimmed();
    if (!mail.isEmpty())
        cc::StartMail(widgets::CurrentFieldText(ctx.company, "Navn") + QLatin1Char('<') + mail +
                      QLatin1Char('>'));
}

// An empty number is let through: the window still opens and the number can be typed there.
void smsCompany(const gf::ActionContext& ctx) {
    StartTextMessage(widgets::CurrentFieldText(ctx.company, "Mobil"), QString(), ctx.parent);
}

void faxGateway(const gf::ActionContext& ctx) {
    const QString fax = widgets::CurrentFieldText(ctx.company, "Telefax").trimmed();
    if (!fax.isEmpty())
        cc::StartMail(orvika::core::foundation::FaxAddress(fax));
}

// A double-click in the contact list: the column says whether it is mail or a message.
void contactListDoubleClick(const gf::ActionContext& ctx) {
    auto* grid = qobject_cast<orvika::gui::widgets::DataGrid*>(ctx.control);
    if (!grid || !ctx.dataModule || !grid->currentIndex().isValid())
        return;
    // The grid only tells which column was hit; the text itself is read from KontaktTable through
    // CurrentFieldText.
    Table* contacts = ctx.dataModule->table(QStringLiteral("KontaktTable"));
    const int column = grid->currentIndex().column();
    // Columns are looked up by field name, so the test does not depend on their order in the grid.
    // The contact field is "E-mail", whereas the company's is "E_Mail".
    if (column == grid->dataModel()->columnOf(QStringLiteral("E-mail"))) {
        const QString mail = widgets::CurrentFieldText(contacts, "E-mail").trimmed();
        if (!mail.isEmpty())
            cc::StartMail(mail);
    } else if (column == grid->dataModel()->columnOf(QStringLiteral("Mobil"))) {
        const QString mobile = widgets::CurrentFieldText(contacts, "Mobil").trimmed();
        if (!mobile.isEmpty())
            StartTextMessage(mobile, QString(), ctx.parent);
    }
}

} // namespace

// The blocks give each contribution its own c, so a button or enabled test set for one cannot
// carry over to the next after the move.
void RegisterActions(gf::ActionRegistry& r) {
    {
        gf::ActionContribution c;
        c.menuItem = QStringLiteral("Muligheter/Send e-post");
        c.button = QStringLiteral("MailButton");
        c.enabled = [](const gf::ActionContext& ctx) { return has(ctx, "E_Mail"); };
        c.trigger = mailCompany;
        r.add(std::move(c));
    }
    {
        gf::ActionContribution c;
        c.control = QStringLiteral("E_Mail");
        c.trigger = mailCompany;
        r.add(std::move(c));
    }
    {
        // Has no enabled test because smsCompany works without a number.
        gf::ActionContribution c;
        c.menuItem = QStringLiteral("Muligheter/Send melding til mobiltelefon");
        c.button = QStringLiteral("SmsButton");
        c.trigger = smsCompany;
        r.add(std::move(c));
    }
    {
        gf::ActionContribution c;
        c.control = QStringLiteral("Mobil");
        c.trigger = smsCompany;
        r.add(std::move(c));
    }
    {
        gf::ActionContribution c;
        c.button = QStringLiteral("MafButton");
        c.enabled = [](const gf::ActionContext& ctx) { return has(ctx, "Telefax"); };
        c.trigger = faxGateway;
        r.add(std::move(c));
    }
    {
        gf::ActionContribution c;
        c.control = QStringLiteral("KontaktGrid");
        c.trigger = contactListDoubleClick;
        r.add(std::move(c));
    }
}

} // namespace orvika::gui::comms
