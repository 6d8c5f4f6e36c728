#pragma once
// The actions other windows add to the main window. A subsystem's gui library fills the
// registry from a function the app calls at start-up, before the main window is made; the
// main window reads it when it builds its menus and buttons. So a new window joins the main
// window from its own folder, and the main window's library links none of them.

#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace orvika::core::database {
class DataModule;
}
namespace orvika::core::storage {
class Table;
}

namespace orvika::gui::foundation {

// What an action sees of the main window when it runs or is asked whether it may.
struct ActionContext {
    QWidget* parent = nullptr;                        // the main window: parent of dialogs
    core::database::DataModule* dataModule = nullptr; // null until the program is connected
    core::storage::Table* company = nullptr; // FirmaTable; its record is the current company
    QString page;                          // object name of the page showing ("KontobokPage", ...)
    int selection = 0;                     // the filter box item in force
    QString selectionText;                 // and its text
    QWidget* control = nullptr;            // the control a double-click or mouse came from
    std::function<void()> refreshCaptions; // repeats the window's caption set-up
};

enum class ControlEvent { DoubleClick, MouseEnter };

struct ActionContribution {
    // The menu item it drives: the item's object name ("Telefonliste") or its path of
    // captions without the '&' marks ("Fil/Utskrift/Telefonliste").
    QString menuItem;
    // A new item when the window has none: its caption, added at the end of the menu whose
    // object name or caption path is `menu`.
    QString caption;
    QString menu;
    // A button of the button bar or action column it drives (object name), optional.
    QString button;
    // A control whose double-click or mouse entering starts it (object name), optional.
    QString control;
    ControlEvent controlEvent = ControlEvent::DoubleClick;
    // Also run each time the main window opens.
    bool onWindowOpened = false;
    // Replaces the item's shortcut when set.
    QKeySequence shortcut;
    // Asked when the menu opens and when the current company or page changes; empty means
    // always enabled.
    std::function<bool(const ActionContext&)> enabled;
    std::function<void(const ActionContext&)> trigger;
};

class ActionRegistry {
public:
    void add(ActionContribution contribution);
    const std::vector<ActionContribution>& contributions() const { return m_contributions; }
    void clear() { m_contributions.clear(); }

    // The contribution for a menu item, found by its object name or its caption path;
    // nullptr when none registered for it.
    const ActionContribution* forMenuItem(const QString& objectName,
                                          const QString& captionPath) const;
    const ActionContribution* forButton(const QString& objectName) const;

private:
    std::vector<ActionContribution> m_contributions;
};

// The program's one registry, filled by the app at start-up.
ActionRegistry& MainWindowActions();

// A menu caption as a path element: the '&' marks taken out ("&&" stays one '&').
QString CaptionPathElement(const QString& caption);

bool IsActionEnabled(const ActionContribution& c, const ActionContext& context);

} // namespace orvika::gui::foundation
