#pragma once
// The filter grammar of the tables: comparisons joined by AND,
//   field op value      op: = < > <= >= <>
//   value: a number, TRUE/FALSE (any case), 'text', 'dd.mm.yyyy' on a date field, or NULL
//   (only with = and <>: the field has no value / has one).
//   field IN (number, number, ...)   the field equals one of the numbers.
// A quoted text runs to the quote that ends the comparison (followed by AND or the end), so
// quotes inside it are ordinary characters. The parsed tree is checked against the table's
// fields and becomes SQL in which every value is a bound parameter.

#include "schema.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace orvika::core::storage {

struct FilterComparison {
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, In };
    enum class Kind { Number, Boolean, Text, Null };
    QString field; // as written
    Op op = Op::Eq;
    Kind kind = Kind::Number;
    QString literal; // number as written, or the text between the quotes
    bool boolean = false;
    std::vector<QString> list = {}; // the numbers of IN, as written
};

struct FilterExpression {
    std::vector<FilterComparison> terms; // all must hold
};

struct SqlParam {
    QVariant value;
    FieldType type = FieldType::String;
};

struct CompiledFilter {
    QString sql; // empty when the expression is empty
    std::vector<SqlParam> params;
};

// Throws Error (code 0, "Ugyldig filter") on text the grammar does not take.
FilterExpression parseFilter(const QString& text);

// Checks fields and value kinds against `def` and builds the condition. `placeholder(n)`
// gives the backend's text for parameter n; numbering starts at `firstParam`.
CompiledFilter compileFilter(const FilterExpression& expr, const TableDef& def,
                             const std::function<QString(int)>& placeholder, int firstParam = 1);

} // namespace orvika::core::storage
