#pragma once
// The main window's documents, letter and pictures actions.

namespace orvika::gui::foundation {
class ActionRegistry;
}
namespace orvika::core::storage {
class Table;
}

namespace orvika::gui::documents {

void RegisterActions(foundation::ActionRegistry& r);
// The letter button's hand-over: the current company's address, contact and an empty heading.
void FillLetterBuffer(core::storage::Table* company);

} // namespace orvika::gui::documents
