#pragma once
// The search of the company list: a text found anywhere in a company's name, industry,
// telephone, number or contact person, over the companies the list shows, in its order.

#include <QString>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::register_ {

// The upper-case search text in one of the searched values; an empty text matches nothing.
bool CompanyMatches(const QString& upperText, const QString& navn, const QString& bransje,
                    const QString& telefon, const QString& nr, const QString& kontakt);
bool CurrentCompanyMatches(storage::Table& companies, const QString& upperText);

enum class SearchStart { Here, Next, First };

// Walks from the start given to the first match with the list's refreshing held back. When
// none is found, "Finner ikke noe likt" (caption "Let") is shown and the list goes to its
// first company. True when the company current at the end matches.
bool FindCompany(storage::Table& companies, const QString& upperText, SearchStart start);

} // namespace orvika::core::register_
