#include "lookuptables.h"

#include "database/datamodule/datamodule.h"
#include "database/tableops/tableops.h"
#include "storage/table.h"

namespace orvika::gui::documents {

void LookupTables::open(core::database::DataModule& dm, const QStringList& components) {
    for (const QString& name : components)
        if (core::storage::Table* t = dm.table(name); t && !t->active())
            if (core::database::OpenTable(*t))
                m_opened.emplace_back(t);
}

void LookupTables::close() {
    for (const QPointer<core::storage::Table>& t : m_opened)
        if (t && t->active())
            core::database::CloseTable(*t);
    m_opened.clear();
}

} // namespace orvika::gui::documents
