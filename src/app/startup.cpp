#include "startup.h"

#include "database/datafiler/tdatafiler.h"
#include "foundation/environment.h"
#include "register/tfirmadialog.h"
#include "settings/taliasdialog.h"

namespace orvika::app {

namespace {
// The main window and the database dialog are made before the data module they serve; they
// learn of it once it is connected.
gui::register_::TFirmadialog* g_firmadialog = nullptr;
gui::settings::TAliasdialog* g_aliasDialog = nullptr;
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
             if (g_aliasDialog)
                 g_aliasDialog->setDataModule(dataFiler);
             dataFiler->DataFilerCreate(core::foundation::env().arguments);
             if (g_firmadialog)
                 g_firmadialog->setDataModule(dataFiler);
             return dataFiler;
         }},
        {QStringLiteral("TReMainForm"), {}},
        {QStringLiteral("TGiroForm"), {}},
        {QStringLiteral("TTaskForm"), {}},
        {QStringLiteral("TSyncForm"), {}},
        {QStringLiteral("TPrintForm"), {}},
        {QStringLiteral("TLetForm"), {}},
        {QStringLiteral("TKalkulatorForm"), {}},
        {QStringLiteral("TFirmaSQLForm"), {}},
    };
    return windows;
}

std::vector<std::unique_ptr<QObject>> CreateStartupWindows() {
    std::vector<std::unique_ptr<QObject>> made;
    for (const auto& w : StartupWindows())
        if (w.create)
            made.emplace_back(w.create());
    return made;
}

} // namespace orvika::app
