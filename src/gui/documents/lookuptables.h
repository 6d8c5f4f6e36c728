#pragma once
// The lookup lists of a window read tables of their own (employees, projects, equipment,
// jobs). Those not open yet are opened for the window and closed again when it goes, as
// the window does with its own table; without them the lists would be empty.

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

    // Opens those of the data module's `components` that are closed.
    void open(core::database::DataModule& dm, const QStringList& components);
    // Closes what open() opened.
    void close();

private:
    std::vector<QPointer<core::storage::Table>> m_opened;
};

} // namespace orvika::gui::documents
