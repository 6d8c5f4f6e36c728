/*
 * Finds the next company whose texts contain the search text, by walking the table row by row.
 * FindCompany moves the current row, CurrentCompanyMatches reads its fields, and CompanyMatches
 * compares them. Callers pass the search text already in upper case, since only the field values
 * are converted here.
 */
#include "companysearch.h"

#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "foundation/ui.h"
#include "storage/error.h"
#include "storage/table.h"

namespace orvika::core::register_ {

using storage::Table;

bool CompanyMatches(const QString& upperText, const QString& navn, const QString& bransje,
                    const QString& telefon, const QString& nr, const QString& kontakt) {
    // Every string contains the empty string, so without this test an empty search would match the
    // first row it met.
    if (upperText.isEmpty())
        return false;
    for (const QString* v : {&navn, &bransje, &telefon, &nr, &kontakt})
        if (v->toUpper().contains(upperText))
            return true;
    return false;
}

bool CurrentCompanyMatches(Table& t, const QString& upperText) {
    if (t.isEmpty())
        return false;
    auto text = [&t](const char* name) { return t.field(QString::fromLatin1(name)).asString(); };
    const storage::Field nr = t.field(QStringLiteral("Nr"));
    // The number is searched as digits, so "200" finds 12001; a null number gives no text to
    // match.
    return CompanyMatches(upperText, text("Navn"), text("Bransje"), text("Telefon"),
                          nr.isNull() ? QString() : QString::number(nr.asInteger()),
                          text("Kontakt"));
}

bool FindCompany(Table& t, const QString& upperText, SearchStart start) {
    if (!t.active())
        return false;
    bool found = false;
    // Declared outside the try block, so it lasts until the function returns, through the message
    // and the move to the first row as well.
    const database::ControlsOff off(t);
    try {
        // Here tests the current row first; Next steps off it, so that repeating a search doesn't
        // stop on the same company.
        if (start == SearchStart::First)
            t.first();
        else if (start == SearchStart::Next)
            t.next();
        while (!t.eof() && !CurrentCompanyMatches(t, upperText))
            t.next();
        // The loop ends on a match or at the end of the table, and this second test tells the two
        // apart.
        found = CurrentCompanyMatches(t, upperText);
        if (!found) {
            foundation::ui().messageBox(QStringLiteral("Let"),
                                        QStringLiteral("Finner ikke noe likt"));
            database::FirstRecord(t);
        }
    } catch (const storage::Error& e) {
        database::ShowError(e.code(), e.message(), e.detail());
    } catch (const storage::Abort&) {
    }
    return found;
}

} // namespace orvika::core::register_
