#include "startup.h"

#include "comms/commsactions.h"
#include "database/datafiler/tdatafiler.h"
#include "documents/documentsactions.h"
#include "documents/tremainform.h"
#include "environment/environment.h"
#include "exchange/exchangeactions.h"
#include "foundation/actionregistry.h"
#include "printing/printing.h"
#include "printing/printingactions.h"
#include "printing/tprintform.h"
#include "register/tfirmadialog.h"
#include "settings/settingsactions.h"
#include "settings/taliasdialog.h"
#include "sync/syncactions.h"
#include "time/timeactions.h"
#include "time/ttaskform.h"
#include "tools/toolsactions.h"

namespace orvika::app {

namespace {
// The main window and the database dialog are made before the data module they serve; they
// learn of it once it is connected.
gui::register_::TFirmadialog* g_firmadialog = nullptr;
gui::settings::TAliasdialog* g_aliasDialog = nullptr;
core::database::TDataFiler* g_dataFiler = nullptr;
} // namespace

std::vector<LongLivedWindow>& StartupWindows() {
    static std::vector<LongLivedWindow> windows = {
        {QStringLiteral("TFirmadialog"),
         [] {
             g_firmadialog = new gui::register_::TFirmadialog;
             return g_firmadialog;
         }},
        {QStringLiteral("TAliasdialog"),
         [] {
             g_aliasDialog = new gui::settings::TAliasdialog;
             gui::settings::InstallAliasDialog(g_aliasDialog);
             return g_aliasDialog;
         }},
        {QStringLiteral("TDataFiler"),
         [] {
             auto* dataFiler = new core::database::TDataFiler;
             g_dataFiler = dataFiler;
             if (g_aliasDialog)
                 g_aliasDialog->setDataModule(dataFiler);
             dataFiler->DataFilerCreate(core::environment::env().arguments);
             if (g_firmadialog)
                 g_firmadialog->setDataModule(dataFiler);
             return dataFiler;
         }},
        {QStringLiteral("TReMainForm"), [] { return gui::documents::CreateRichEditor(); }},
        {QStringLiteral("TGiroForm"), {}},
        {QStringLiteral("TTaskForm"), [] { return gui::time::CreateTaskForm(g_dataFiler); }},
        {QStringLiteral("TSyncForm"), {}},
        {QStringLiteral("TPrintForm"), [] { return gui::printing::CreatePrintForm(); }},
        {QStringLiteral("TLetForm"), {}},
        {QStringLiteral("TKalkulatorForm"), {}},
        {QStringLiteral("TFirmaSQLForm"), {}},
    };
    return windows;
}

void RegisterMainWindowActions([[maybe_unused]] gui::foundation::ActionRegistry& registry) {
    // One line per gui subsystem that adds actions, each from its own folder's
    // "<subsystem>/<subsystem>actions.h", e.g. gui::printing::RegisterActions(registry);
    gui::printing::RegisterActions(registry);
    gui::comms::RegisterActions(registry);
    gui::settings::RegisterActions(registry);
    gui::exchange::RegisterActions(registry);
    gui::sync::RegisterActions(registry);
    gui::tools::RegisterActions(registry);
    gui::documents::RegisterActions(registry);
    gui::time::RegisterActions(registry);
}

std::vector<std::unique_ptr<QObject>> CreateStartupWindows() {
    // The main window reads the registry when it is made, so it is filled first.
    gui::foundation::MainWindowActions().clear();
    RegisterMainWindowActions(gui::foundation::MainWindowActions());
    std::vector<std::unique_ptr<QObject>> made;
    for (const auto& w : StartupWindows())
        if (w.create)
            made.emplace_back(w.create());
    return made;
}

} // namespace orvika::app
