#pragma once
// How a field's value reads on screen: the display format of the catalogue ("0.00",
// "0.00%", "Ja;Nei"), currency amounts, dates as dd.mm.yyyy. Lists and edits share it so a
// value looks the same wherever it is shown.

#include "storage/schema.h"

#include <QString>
#include <QVariant>

namespace orvika::core::database {

// A number laid out by a picture of the classic kind: "0" a digit always shown, "#" a digit
// shown when significant, "." the decimal comma, "," anywhere among the digits groups
// thousands, up to three sections "positive;negative;zero", other characters (and text in
// quotes) as they stand. Norwegian separators: decimal comma, a no-break space for thousands.
QString FormatFloat(const QString& pattern, double value);

// A currency amount: "kr 1 234,50".
QString FormatMoney(double value);

// The text a list shows for the value of field `f`; empty for an unwritten value.
QString DisplayText(const storage::FieldDef& f, const QVariant& value);

// The text an edit box shows for typing: no currency sign or grouping, so what the user sees
// is what the field takes back.
QString EditText(const storage::FieldDef& f, const QVariant& value);

} // namespace orvika::core::database
