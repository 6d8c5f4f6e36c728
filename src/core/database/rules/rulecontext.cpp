#include "rulecontext.h"

#include "database/tableops/tableops.h"

namespace orvika::core::database {

RuleContext::RuleContext(DataModule& dm) : m_dm(dm), m_holds(dm.database()) {
    m_last.date = dm.workingDate().isValid() ? dm.workingDate() : QDate::currentDate();
}

RuleContext::~RuleContext() {
    dropHooks();
}

Table* RuleContext::table(const char* component) const {
    return m_dm.table(QString::fromLatin1(component));
}

Table* RuleContext::company() const {
    return table("FirmaTable");
}

void RuleContext::on(Table::Hooks& event, Table::Hook rule) {
    m_hooks.push_back(event.add(std::move(rule)));
}

void RuleContext::keep(storage::HookToken token) {
    m_hooks.push_back(std::move(token));
}

void RuleContext::dropHooks() {
    m_hooks.clear();
}

qint64 RuleContext::reserveFor(Table& t, const QString& series,
                               const std::function<qint64()>& candidate) {
    releaseHold(t); // a hold left by an insert that never reached post or cancel
    const qint64 n = m_holds.reserve(t.databaseName(), series, candidate);
    m_pending.insert(&t, {series, n});
    return n;
}

void RuleContext::releaseHold(Table& t) {
    const auto it = m_pending.find(&t);
    if (it == m_pending.end())
        return;
    const Hold h = *it;
    m_pending.erase(it);
    m_holds.release(t.databaseName(), h.series, h.number);
}

void RuleContext::attachHolds(Table& t) {
    // Saved: the row now shows the number. Abandoned or dropped: it is free again.
    on(t.afterPost, [this](Table& tt) { releaseHold(tt); });
    on(t.afterCancel, [this](Table& tt) { releaseHold(tt); });
    on(t.beforeClose, [this](Table& tt) { releaseHold(tt); });
}

void RuleContext::saveAtOnceIfAsked(Table& t, bool always) {
    if (!always && !ReserveNumber())
        return;
    t.post();
    t.edit();
}

} // namespace orvika::core::database
