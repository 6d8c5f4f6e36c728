#pragma once
// The ten selections of the company list ("SortBox" and "&Utvalg"): their texts from the
// user's words for the kinds of company, and the filter each one sets on the company table.

#include <QString>
#include <QStringList>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::register_ {

enum CompanySelection {
    kAlle = 0,
    kKunder = 1,
    kLeverandorer = 2,
    kUtstyr = 3,
    kKunderOgLeverandorer = 4,
    kBransje = 5,
    kKreditt = 6,
    kIkkeKreditt = 7,
    kSaldoNegativ = 8,
    kSaldoIkkeNegativ = 9,
    kSelectionCount = 10,
};

// The box's items from FirmaDef1..FirmaDef4.
QStringList SelectionTexts(const QString& def1, const QString& def2, const QString& def3,
                           const QString& def4);
QStringList SelectionTexts(); // from the settings

// The filter expression of an item; empty for "Alle". `bransje` is the current company's
// industry (item 5).
QString SelectionFilter(int item, const QString& bransje = QString());

// Applies an item to the company table as SetFilter does; "Alle" switches the filter off.
// An industry the filter grammar would read as more than one literal value is refused
// ("Ingenting å filtrere") rather than let it select other companies. True when the filter
// asked for is on (or off, for "Alle").
bool ApplySelection(storage::Table& companies, int item);

} // namespace orvika::core::register_
