#pragma once
// What the company, sales and hours rules share: the data module's tables, the hooks they
// install (owned here, so they all go before any rule object does), the one record of last
// values and the holds on numbers being given to new records.

#include "database/datamodule/datamodule.h"
#include "lastvalues.h"
#include "storage/numberreservation.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace orvika::core::database {

using storage::Table;

class RuleContext {
public:
    explicit RuleContext(DataModule& dm);
    ~RuleContext();
    RuleContext(const RuleContext&) = delete;
    RuleContext& operator=(const RuleContext&) = delete;

    DataModule& dataModule() const { return m_dm; }
    // The data module's table of that component; null when it has none.
    Table* table(const char* component) const;
    Table* company() const;

    // Adds `rule` after whatever the event already runs, until the hooks are dropped. The
    // rules added here stay quiet while a record saved at once is taken back.
    void on(Table::Hooks& event, Table::Hook rule);
    void keep(storage::HookToken token);
    // Removes every hook installed through this context; the tables run none of them again.
    void dropHooks();

    LastValues& last() { return m_last; }
    const LastValues& last() const { return m_last; }
    storage::NumberReservation& reservations() { return m_holds; }

    // Holds the number `candidate` gives (or the next free one) for the record `t` is
    // inserting, until it is posted, cancelled or the table closes (attachHolds).
    qint64 reserveFor(Table& t, const QString& series, const std::function<qint64()>& candidate);
    void releaseHold(Table& t);
    // The holds of `t`, and the taking back of its records saved at once (below).
    void attachHolds(Table& t);
    // After an insert: saves the new record at once when the setting asks for it (always
    // with `always`) and leaves it in edit. The row then holds the number for everyone. A
    // record left without being saved (cancelled, dropped untouched by a move, or still new
    // when the table closes) is taken out of the table again, so no empty record stays and
    // its number is free; unless a record of a detail table refers to it by then.
    void saveAtOnceIfAsked(Table& t, bool always = false);
    // A loop that fills every new record and posts it right away (an import): the setting's
    // save at once is left out, as the post follows anyway; the number is held until then.
    bool bulkInsert() const { return m_bulk; }
    void setBulkInsert(bool on) { m_bulk = on; }
    // Whether `t` is still in the edit of a record it saved at once.
    bool editingSavedAtOnce(const Table& t) const;

private:
    struct Hold {
        QString series;
        qint64 number = 0;
    };

    void takeBack(Table& t);
    static bool referredTo(Table& t);

    DataModule& m_dm;
    std::vector<storage::HookToken> m_hooks;
    QHash<const Table*, qint64> m_savedAtOnce; // the row each table is editing since
    bool m_takingBack = false;
    bool m_bulk = false;
    LastValues m_last;
    storage::NumberReservation m_holds;
    QHash<Table*, Hold> m_pending;
};

} // namespace orvika::core::database
