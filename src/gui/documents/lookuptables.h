#pragma once
// The lookup lists of a window read tables of their own (employees, projects, equipment,
// jobs). Those not open yet are opened for the window and closed again when it goes, as
// the window does with its own table; without them the lists would be empty. A table opened
// this way is shared by every window whose lookups read it, and closed with the last of them,
// so a window closing does not empty the lists of one opened after it.

#include <QPointer>
#include <QStringList>
#include <vector>

namespace orvika::core::database {
class DataModule;
}
namespace orvika::core::storage {
class Table;
}

namespace orvika::gui::documents {

class LookupTables {
public:
    LookupTables() = default;
    LookupTables(const LookupTables&) = delete;
    LookupTables& operator=(const LookupTables&) = delete;
    ~LookupTables() { close(); }

    // Opens those of the data module's `components` that are closed, and shares those that
    // another window's lookups opened.
    void open(core::database::DataModule& dm, const QStringList& components);
    // Lets go of the tables held; one no other window holds any more is closed.
    void close();

private:
    struct Held {
        QPointer<core::storage::Table> table;
        const core::storage::Table* key;
    };
    std::vector<Held> m_held;
};

} // namespace orvika::gui::documents
