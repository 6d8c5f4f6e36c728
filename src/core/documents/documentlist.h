#pragma once
// "Utskrift av dokumentliste": the documents the table shows, one line each (date,
// initials, text and, three stops on, the file), a yellow band behind every third line.
// Every document is printed, over as many pages as it takes, the heading on each.

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::documents {

// False when the printer was not chosen or could not be taken; nothing is printed then.
bool PrintDocumentList(storage::Table& documents);

} // namespace orvika::core::documents
