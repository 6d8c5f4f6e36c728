#pragma once
// The long-lived objects, created in a fixed order after the environment is up: the windows
// and, among them, the data module. The order is kept here, in one place; one that is not
// part of the program yet has no factory and is skipped.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace orvika::gui::foundation {
class ActionRegistry;
}

namespace orvika::app {

struct LongLivedWindow {
    QString name;                     // "TFirmadialog", "TAliasdialog", "TDataFiler", ...
    std::function<QObject*()> create; // empty until it exists
};

// In creation order. The first is the main window.
std::vector<LongLivedWindow>& StartupWindows();

// The main window's actions that other windows contribute: each gui subsystem with such
// actions has its registration function called here, before the main window is made.
void RegisterMainWindowActions(gui::foundation::ActionRegistry& registry);

// Creates them in order; the created objects are owned by the caller's list (destroyed in
// reverse). Creating the data module logs in and connects, which may end the program.
std::vector<std::unique_ptr<QObject>> CreateStartupWindows();

} // namespace orvika::app
