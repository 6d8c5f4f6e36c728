#pragma once
// Small helpers shared by the rule files (not part of the library's interface).

#include "storage/filter.h"
#include "storage/table.h"

#include <QDateTime>
#include <optional>
#include <vector>

namespace orvika::core::database::rules_detail {

using storage::Table;

QDateTime today();

// The standard confirmation; a "no" cancels the delete without a word.
void confirmDeleteOrAbort(Table&);

// The highest value of `field` among the rows the table shows when `withFilter`, else among
// all; `extra` narrows further. Empty when no row qualifies.
std::optional<double> highest(Table& t, const QString& field, bool withFilter,
                              const std::vector<storage::FilterComparison>& extra = {});

// `field` of the last row in stored order among the rows the table shows.
std::optional<double> lastStored(Table& t, const QString& field);

storage::FilterComparison atLeast(const QString& field, qint64 value);
storage::FilterComparison isTrue(const QString& field);

} // namespace orvika::core::database::rules_detail
