/*
 * Turns aggregate results into optional numbers and builds the filter comparisons that narrow such
 * queries, so the rule sets share one reading of "no value": an empty optional, never a zero. The
 * delete guard and the midnight date stand apart and keep no state.
 */
#include "ruletools.h"

#include "database/tableops/tableops.h"
#include "storage/error.h"

namespace orvika::core::database::rules_detail {

using storage::FilterComparison;

QDateTime today() {
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

void confirmDeleteOrAbort(Table&) {
    if (!ConfirmDelete())
        throw storage::Abort();
}

namespace {

std::optional<double> number(const QVariant& v) {
    // Without this check a null would convert to 0, and a table with no rows would look the same
    // as one whose highest number is 0.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

std::optional<double> highest(Table& t, const QString& field, bool withFilter,
                              const std::vector<FilterComparison>& extra) {
    return number(t.aggregate(storage::Aggregate::Max, field,
                              withFilter ? storage::Rows::Shown : storage::Rows::All, extra));
}

std::optional<double> lastStored(Table& t, const QString& field) {
    return number(t.aggregate(storage::Aggregate::Last, field));
}

FilterComparison atLeast(const QString& field, qint64 value) {
    FilterComparison c;
    c.field = field;
    c.op = FilterComparison::Op::Ge;
    c.kind = FilterComparison::Kind::Number;
    c.literal = QString::number(value);
    return c;
}

FilterComparison isTrue(const QString& field) {
    FilterComparison c;
    c.field = field;
    c.op = FilterComparison::Op::Eq;
    c.kind = FilterComparison::Kind::Boolean;
    c.boolean = true;
    return c;
}

} // namespace orvika::core::database::rules_detail
