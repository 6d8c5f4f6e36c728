/*
 * Fills the main window's menu with the actions that export companies and contacts, import them
 * from files and undo the latest import. RegisterActions walks through tables of formats and hands
 * each entry to the registry with a trigger and, for all but the MySQL form, a test for when it is
 * enabled. Tests and triggers get an ActionContext when they are called, so no state about the
 * open database is kept here. Exports run through runFormat or xmlExport; imports run through
 * runImport, which puts a preview dialog between reading the file and writing the rows.
 */
#include "exchangeactions.h"

#include "database/datamodule/datamodule.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "exchange/addressbook.h"
#include "exchange/addressimport.h"
#include "exchange/tablexml.h"
#include "faxworksdialog.h"
#include "foundation/actionregistry.h"
#include "foundation/ui.h"
#include "importpreviewdialog.h"
#include "settings/settings.h"
#include "storage/table.h"
#include "tfirmasqlform.h"

#include <QFileInfo>

namespace orvika::gui::exchange {

namespace ex = orvika::core::exchange;
namespace fnd = orvika::core::foundation;
using foundation::ActionContext;
using foundation::ActionContribution;
using AF = ex::AddressFormat;

namespace {

// Null when there is no data module, so the caller has only the returned pointer to test.
core::storage::Table* contactsOf(const ActionContext& ctx) {
    return ctx.dataModule ? ctx.dataModule->table(QStringLiteral("KontaktTable")) : nullptr;
}

// The shared enabled test. It checks the pointer before the table, so it can be asked while no
// company table exists.
bool companiesOpen(const ActionContext& ctx) {
    return ctx.company && ctx.company->active();
}

void runFormat(AF format, const ActionContext& ctx) {
    core::storage::Table* contacts = contactsOf(ctx);
    if (!ctx.company || !contacts)
        return;
    // companiesOpen vouches for the company table alone, so the contact table may still be closed
    // when the item is chosen.
    if (!contacts->active())
        contacts->open();
    // FaxWorks has its own file window, which starts at the file used last time; the other formats
    // leave the choice of file to StartAddressExport.
    if (format == AF::FaxWorks) {
        const QString file = ChooseFaxWorksFile(ctx.parent, ex::FaxWorksFileSetting());
        if (file.isEmpty())
            return;
        // The choice is stored before the export runs, so it is the next starting point even if
        // this export fails.
        ex::SetFaxWorksFileSetting(file);
        core::settings::FlushSettings();
        ex::RunAddressExport(format, *ctx.company, *contacts, file);
        return;
    }
    ex::StartAddressExport(format, *ctx.company, *contacts);
}

void xmlExport(const ActionContext& ctx) {
    if (!ctx.company)
        return;
    QString file = fnd::ui().chooseSaveFile(
        QString(), orvika::core::environment::brattolipath(QStringLiteral("export")),
        QStringLiteral("XML filer|*.xml|Alle filer|*.*"));
    if (file.isEmpty())
        return;
    // Only a name without an extension is completed: "kunder" becomes "kunder.xml", while
    // "kunder.txt" is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xml");
    if (!ex::TableToXmlFile(*ctx.company, file))
        fnd::ui().messageBox(QStringLiteral("FEIL"), QStringLiteral("Kan ikke lage ") + file);
}

// A menu import: the file, the preview where the user decides, the writing; the list then
// shows what came in (merges went past the window's table).
void runImport(ex::ImportFormat format, const ActionContext& ctx) {
    if (!ctx.dataModule)
        return;
    QWidget* parent = ctx.parent;
    // The dialog changes the choices directly in the plan it is given, and the returned value
    // tells StartImport whether the user accepted them.
    ex::StartImport(format, *ctx.dataModule, [parent](ex::ImportPlan& plan) {
        TImportPreviewDialog preview(plan, parent);
        return preview.exec() == QDialog::Accepted;
    });
    // Both tables are refreshed whether or not the import was accepted, but a closed one is left
    // closed.
    for (const char* name : {"FirmaTable", "KontaktTable"})
        if (core::storage::Table* t = ctx.dataModule->table(QString::fromLatin1(name));
            t && t->active())
            core::database::GuardedCall(*t, [t] { t->refresh(); });
}

bool lastImportExists(const ActionContext& ctx) {
    // The company table need not be active here: it only supplies the database name to look up.
    if (!ctx.dataModule || !ctx.company)
        return false;
    bool exists = false;
    // Asked whenever the menu opens: a database that cannot answer just leaves it off.
    try {
        exists =
            ex::LastImport(ctx.dataModule->database(), ctx.company->databaseName()).has_value();
    } catch (const std::exception&) {
        exists = false;
    }
    return exists;
}

} // namespace

void RegisterActions(foundation::ActionRegistry& registry) {
    // The last part of each path is the visible item and the parts before it are the submenus.
    const struct {
        AF format;
        const char* item;
    } items[] = {
        {AF::LdifContacts, "Fil/Eksporter/LDAP Data Interchange Format (LDIF)/Kontakter"},
        {AF::LdifCompanies, "Fil/Eksporter/LDAP Data Interchange Format (LDIF)/Firmaer"},
        {AF::VCard, "Fil/Eksporter/V-Card (.vcf)"},
        {AF::SmsSender, "Fil/Eksporter/Microsoft SMSSender adressebok"},
        {AF::FaxWorks, "Fil/Eksporter/OS/2 FaxWorks"},
        {AF::SmartCenter, "Fil/Eksporter/Lotus SmartCenter"},
        {AF::TelesFax, "Fil/Eksporter/Teles.FAX"},
        {AF::Fax2Send, "Fil/Eksporter/fax2send, CSV-format"},
        {AF::OutlookCsv, "Fil/Eksporter/Outlook Express CSV-format"},
        {AF::Csv, "Fil/Eksporter/Tekstfil, CSV-format"},
        {AF::GnomeCard, "Fil/Eksporter/GnomeCard (Linux)"},
        {AF::Squirrelmail, "Fil/Eksporter/Squirrelmail adressebok"},
        {AF::Tab, "Fil/Eksporter/Tab-separert tekstfil"},
        {AF::TmXml, "Fil/Eksporter/TM-Master Office to Vessel *.axv (TmXML)"},
    };
    for (const auto& i : items) {
        ActionContribution c;
        c.menuItem = QString::fromUtf8(i.item);
        c.enabled = companiesOpen;
        // The trigger runs long after this loop has ended, so it captures a copy of the format and
        // not a reference to the array entry.
        const AF format = i.format;
        c.trigger = [format](const ActionContext& ctx) { runFormat(format, ctx); };
        registry.add(std::move(c));
    }
    // The standard profiles the other address books read, next to the legacy files.
    const struct {
        AF format;
        const char* caption;
    } standard[] = {
        {AF::VCard30, "vCard 3.0 (RFC 2426)"},
        {AF::VCard40, "vCard 4.0 (RFC 6350)"},
        {AF::CsvExcel, "CSV for Excel (norsk)"},
    };
    for (const auto& s : standard) {
        ActionContribution c;
        c.caption = QString::fromUtf8(s.caption);
        // These items give caption, menu and item name separately, because the name is built from
        // the format's cliName and is not fit to show.
        c.menu = QStringLiteral("Fil/Eksporter");
        c.menuItem = QStringLiteral("Standard_") + ex::FormatInfo(s.format).cliName;
        c.enabled = companiesOpen;
        const AF format = s.format;
        c.trigger = [format](const ActionContext& ctx) { runFormat(format, ctx); };
        registry.add(std::move(c));
    }
    ActionContribution mysql;
    mysql.menuItem = QStringLiteral("Fil/Eksporter/MySQL");
    mysql.trigger = [](const ActionContext& ctx) {
        TFirmaSQLForm* form = TFirmaSQLForm::instance(ctx.dataModule, ctx.parent);
        form->show();
        form->raise();
        form->activateWindow();
    };
    registry.add(std::move(mysql));

    // The import items come from the core's own list, so a format added there gets its menu item
    // without a change here.
    for (const ex::ImportFormatInfo& info : ex::ImportFormats()) {
        ActionContribution c;
        c.menuItem = info.menuItem;
        const ex::ImportFormat format = info.format;
        // Contacts are added to the selected company, so these formats also need a table with at
        // least one row. companiesOpen must come first, since it is what rules out a null company
        // pointer.
        if (info.contacts)
            c.enabled = [](const ActionContext& ctx) {
                return companiesOpen(ctx) && !ctx.company->isEmpty();
            };
        else
            c.enabled = companiesOpen;
        c.trigger = [format](const ActionContext& ctx) { runImport(format, ctx); };
        registry.add(std::move(c));
    }
    ActionContribution undo;
    undo.menuItem = QStringLiteral("Fil/Importer/Angre siste import");
    undo.enabled = lastImportExists;
    undo.trigger = [](const ActionContext& ctx) {
        if (ctx.dataModule)
            ex::StartUndoLastImport(*ctx.dataModule);
    };
    registry.add(std::move(undo));

    ActionContribution xml;
    xml.menuItem = QStringLiteral("Fil/Eksporter/XML");
    xml.enabled = companiesOpen;
    xml.trigger = xmlExport;
    registry.add(std::move(xml));
}

} // namespace orvika::gui::exchange
