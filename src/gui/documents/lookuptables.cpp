/*
 * Opens lookup tables for a window and closes them when the last window using them lets go. A
 * count per table, shared by all LookupTables objects, decides who closes; each object remembers
 * in m_held what it counted.
 */
#include "lookuptables.h"

#include "database/datamodule/datamodule.h"
#include "database/tableops/tableops.h"
#include "storage/table.h"

#include <QHash>
#include <algorithm>

namespace orvika::gui::documents {

namespace {

// How many windows hold each table that lookups opened (GUI thread only).
QHash<const core::storage::Table*, int>& Shares() {
    static QHash<const core::storage::Table*, int> shares;
    return shares;
}

} // namespace

void LookupTables::open(core::database::DataModule& dm, const QStringList& components) {
    auto& shares = Shares();
    for (const QString& name : components) {
        core::storage::Table* t = dm.table(name);
        // A table already held is skipped, so calling open at every show counts it once.
        if (!t ||
            std::any_of(m_held.begin(), m_held.end(), [t](const Held& h) { return h.key == t; }))
            continue;
        if (t->active()) {
            // Open already: shared when lookups opened it, else someone else's to close.
            auto it = shares.find(t);
            if (it == shares.end())
                continue;
            ++*it;
        } else {
            if (!core::database::OpenTable(*t))
                continue;
            // A new entry starts at 0 and becomes 1. A second window makes it 2; the first close
            // brings it to 1 and the second to 0, which closes the table.
            ++shares[t];
        }
        m_held.push_back({t, t});
    }
}

void LookupTables::close() {
    auto& shares = Shares();
    for (const Held& h : m_held) {
        auto it = shares.find(h.key);
        if (it == shares.end() || --*it > 0)
            continue;
        shares.erase(it);
        // The QPointer is null if the table has been destroyed; the raw key still finds its count.
        if (h.table && h.table->active())
            core::database::CloseTable(*h.table);
    }
    m_held.clear();
}

} // namespace orvika::gui::documents
