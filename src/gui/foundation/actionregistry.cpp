/*
 * Keeps the contributions in the order they were registered and finds the one for a menu item or a
 * button. Both lookups search from the newest to the oldest, so a later registration hides an
 * earlier one without removing it.
 */
#include "actionregistry.h"

namespace orvika::gui::foundation {

void ActionRegistry::add(ActionContribution contribution) {
    m_contributions.push_back(std::move(contribution));
}

// The pointer goes into the vector, so it holds only until the next add or clear.
const ActionContribution* ActionRegistry::forMenuItem(const QString& objectName,
                                                      const QString& captionPath) const {
    // The last one registered wins, so a program can replace what a subsystem gave.
    for (auto it = m_contributions.rbegin(); it != m_contributions.rend(); ++it) {
        if (it->menuItem.isEmpty())
            continue;
        if ((!objectName.isEmpty() && it->menuItem == objectName) || it->menuItem == captionPath)
            return &*it;
    }
    return nullptr;
}

const ActionContribution* ActionRegistry::forButton(const QString& objectName) const {
    if (objectName.isEmpty())
        return nullptr;
    for (auto it = m_contributions.rbegin(); it != m_contributions.rend(); ++it)
        if (it->button == objectName)
            return &*it;
    return nullptr;
}

ActionRegistry& MainWindowActions() {
    static ActionRegistry registry;
    return registry;
}

// A doubled mark becomes one and a single one is dropped: "Lagre && &lukk" gives "Lagre & lukk".
QString CaptionPathElement(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&')) {
            out += caption.at(i);
            continue;
        }
        if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            out += QLatin1Char('&');
            ++i;
        }
    }
    return out;
}

// Without a trigger there is nothing to run, so the answer is false whatever the enabled function
// would say.
bool IsActionEnabled(const ActionContribution& c, const ActionContext& context) {
    if (!c.trigger)
        return false;
    return !c.enabled || c.enabled(context);
}

} // namespace orvika::gui::foundation
