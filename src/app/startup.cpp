#include "startup.h"

#include "register/tfirmadialog.h"

namespace orvika::app {

std::vector<LongLivedWindow>& StartupWindows() {
    static std::vector<LongLivedWindow> windows = {
        {QStringLiteral("TFirmadialog"), [] { return new gui::register_::TFirmadialog; }},
        {QStringLiteral("TAliasdialog"), {}},
        {QStringLiteral("TDataFiler"), {}},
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

std::vector<std::unique_ptr<QWidget>> CreateStartupWindows() {
    std::vector<std::unique_ptr<QWidget>> made;
    for (const auto& w : StartupWindows())
        if (w.create)
            made.emplace_back(w.create());
    return made;
}

} // namespace orvika::app
