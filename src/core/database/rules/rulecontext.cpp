#include "rulecontext.h"

#include "database/tableops/tableops.h"
#include "storage/error.h"

#include <QLocale>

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
    m_hooks.push_back(event.add([this, rule = std::move(rule)](Table& t) {
        // Taking back a record this program saved on its own is no delete of the user's:
        // no question, no refusal, no last values.
        if (!m_takingBack)
            rule(t);
    }));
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
    on(t.afterPost, [this](Table& tt) {
        m_savedAtOnce.remove(&tt);
        releaseHold(tt);
    });
    on(t.afterCancel, [this](Table& tt) {
        releaseHold(tt);
        takeBack(tt);
    });
    on(t.afterDelete, [this](Table& tt) { m_savedAtOnce.remove(&tt); });
    on(t.beforeClose, [this](Table& tt) {
        // A close drops what is being edited; a record that was only saved to hold its
        // number goes with it.
        if (editingSavedAtOnce(tt)) {
            try {
                tt.cancel();
            } catch (const storage::Error&) {
                // Still there; a record of defaults left in the table is the lesser harm
                // than a close that fails.
            }
        }
        m_savedAtOnce.remove(&tt);
        releaseHold(tt);
    });
}

void RuleContext::saveAtOnceIfAsked(Table& t, bool always) {
    if (!always && (m_bulk || !ReserveNumber()))
        return;
    t.post();
    const qint64 row = t.lastPosted().rowid;
    t.edit();
    m_savedAtOnce.insert(&t, row);
}

bool RuleContext::editingSavedAtOnce(const Table& t) const {
    const auto it = m_savedAtOnce.constFind(&t);
    return it != m_savedAtOnce.constEnd() && t.state() == Table::State::Edit &&
           t.bookmark().rowid == *it;
}

void RuleContext::takeBack(Table& t) {
    const auto it = m_savedAtOnce.find(&t);
    if (it == m_savedAtOnce.end())
        return;
    const qint64 row = *it;
    m_savedAtOnce.erase(it);
    if (t.state() != Table::State::Browse || t.bookmark().rowid != row || referredTo(t))
        return;
    m_takingBack = true;
    try {
        t.remove();
    } catch (...) {
        m_takingBack = false;
        throw;
    }
    m_takingBack = false;
}

bool RuleContext::referredTo(Table& t) {
    for (Table* d : t.details()) {
        // Something being written under it, or saved there already, keeps it.
        if (d->state() == Table::State::Insert || d->state() == Table::State::Edit)
            return true;
        const storage::Field key = t.field(d->masterField());
        if (key.isNull())
            continue;
        storage::FilterComparison same;
        same.field = d->detailField();
        if (key.type() == storage::FieldType::String || key.type() == storage::FieldType::Memo) {
            same.kind = storage::FilterComparison::Kind::Text;
            same.literal = key.asString();
        } else {
            same.literal = QString::number(key.asFloat(), 'f', QLocale::FloatingPointShortest);
        }
        const QVariant found =
            d->aggregate(storage::Aggregate::Max, d->detailField(), storage::Rows::All, {same});
        if (found.isValid() && !found.isNull())
            return true;
    }
    return false;
}

} // namespace orvika::core::database
