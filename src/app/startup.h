#pragma once
// The long-lived objects, created in a fixed order after the environment is up: the windows
// and, among them, the data module. The order is kept here, in one place; one that is not
// part of the program yet has no factory and is skipped.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace orvika::app {

struct LongLivedWindow {
    QString name;                     // "TFirmadialog", "TAliasdialog", "TDataFiler", ...
    std::function<QObject*()> create; // empty until it exists
};

// In creation order. The first is the main window.
std::vector<LongLivedWindow>& StartupWindows();

// Creates them in order; the created objects are owned by the caller's list (destroyed in
// reverse). Creating the data module logs in and connects, which may end the program.
std::vector<std::unique_ptr<QObject>> CreateStartupWindows();

} // namespace orvika::app
