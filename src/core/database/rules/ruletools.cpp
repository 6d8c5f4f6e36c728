#include "ruletools.h"

#include "database/tableops/tableops.h"
#include "storage/backend.h"
#include "storage/database.h"
#include "storage/error.h"

namespace orvika::core::database::rules_detail {

using storage::FilterComparison;

void chain(Table::Hook& hook, Table::Hook rule) {
    if (!hook) {
        hook = std::move(rule);
        return;
    }
    hook = [first = std::move(hook), rule = std::move(rule)](Table& t) {
        first(t);
        rule(t);
    };
}

QDateTime today() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }

void confirmDeleteOrAbort(Table&) {
    if (!ConfirmDelete())
        throw storage::Abort();
}

namespace {

// The condition of the rows asked for, with its parameters, in the backend's SQL.
storage::CompiledFilter condition(Table& t, bool withFilter, const std::vector<FilterComparison>& extra) {
    storage::FilterExpression expr;
    if (withFilter && t.filtered() && !t.filterText().trimmed().isEmpty())
        expr = storage::parseFilter(t.filterText());
    for (const auto& c : extra)
        expr.terms.push_back(c);
    auto& be = t.database().backend();
    return storage::compileFilter(expr, t.definition(), [&be](int n) { return be.placeholder(n); });
}

std::optional<double> single(Table& t, const QString& select, const storage::CompiledFilter& where,
                             const QString& tail) {
    auto& be = t.database().backend();
    const QString sql = select + QStringLiteral(" FROM ") + be.tableRef(t.databaseName(), t.tableName()) +
                        (where.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql) + tail;
    auto st = be.prepare(sql);
    int i = 1;
    for (const auto& p : where.params)
        st->bindValue(i++, p.value, p.type);
    st->execute();
    std::optional<double> out;
    if (st->next() && !st->isNull(0))
        out = st->columnDouble(0);
    st->reset();
    return out;
}

} // namespace

std::optional<double> highest(Table& t, const QString& field, bool withFilter,
                              const std::vector<FilterComparison>& extra) {
    const auto* f = t.definition().field(field);
    if (!f)
        throw storage::Error(storage::code::General, QStringLiteral("Feltet finnes ikke"), t.tableName() + QLatin1Char('.') + field);
    return single(t, QStringLiteral("SELECT max(%1)").arg(storage::quoteIdent(f->name)),
                  condition(t, withFilter, extra), QString());
}

std::optional<double> lastStored(Table& t, const QString& field) {
    const auto* f = t.definition().field(field);
    if (!f)
        throw storage::Error(storage::code::General, QStringLiteral("Feltet finnes ikke"), t.tableName() + QLatin1Char('.') + field);
    return single(t, QStringLiteral("SELECT %1").arg(storage::quoteIdent(f->name)), condition(t, true, {}),
                  QStringLiteral(" ORDER BY \"_rowid\" DESC LIMIT 1"));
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
