#pragma once
// The long-lived windows, created in a fixed order after the environment is up. The order
// is kept here, in one place; a window that is not part of the program yet has no factory
// and is skipped.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace orvika::app {

struct LongLivedWindow {
    QString name;                                   // "TFirmadialog", "TAliasdialog", ...
    std::function<QWidget*()> create;               // empty until the window exists
};

// In creation order. The first is the main window.
std::vector<LongLivedWindow>& StartupWindows();

// Creates them in order; the created windows are owned by the caller's list (destroyed in
// reverse). Creation of one may end the program (the data module's connection).
std::vector<std::unique_ptr<QWidget>> CreateStartupWindows();

} // namespace orvika::app
