// The task views and the due-task check against what plain SQL finds in the same table.

#include "time/tasks.h"
#include "timefixture.h"

using namespace orvika::test;
namespace ct = orvika::core::time;

namespace {

// Runs two kinds of check: the filter text for each view is compared as a plain string, while the
// due-task check works on the fixture's open hours table. For the second, each case empties the
// table, posts its own rows, runs the check and then counts the same rows with SQL through the
// backend. The check also leaves the table standing on a task, so the record position is part of
// the result.
class Tasks : public TimeTest {};

TEST_F(Tasks, ViewFiltersForOnePersonAndForAll) {
    // A fixed date, so the expected text can be written out with its leading zeros: 09.03.2026.
    const QDate today(2026, 3, 9);
    struct {
        ct::TaskView view;
        bool all;
        const char* want;
    } cases[] = {
        {ct::TaskView::All, false, "INITIALER='OLAN'"},
        {ct::TaskView::All, true, ""},
        {ct::TaskView::NotDone, false, "INITIALER='OLAN' AND UTFORT=FALSE"},
        {ct::TaskView::NotDone, true, "UTFORT=FALSE"},
        {ct::TaskView::Done, false, "INITIALER='OLAN' AND UTFORT=TRUE"},
        {ct::TaskView::Done, true, "UTFORT=TRUE"},
        {ct::TaskView::Today, false, "INITIALER='OLAN' AND DATO='09.03.2026'"},
        {ct::TaskView::Today, true, "DATO='09.03.2026'"},
    };
    const QString user = ct::TaskUser(QStringLiteral("OLANORDMANN"));
    EXPECT_EQ(user, QStringLiteral("OLAN"));
    for (const auto& c : cases)
        EXPECT_EQ(ct::TaskFilter(c.view, c.all, user, today), QString::fromLatin1(c.want))
            << c.want;
}

TEST_F(Tasks, TheCheckFindsTheEarliestOpenTaskDueBeforeTomorrow) {
    // Read once, so that the rows, the check and the SQL limit all count from the same day.
    const QDate today = QDate::currentDate();
    struct Row {
        int day; // from today
        const char* who;
        bool done;
    };
    struct {
        const char* name;
        std::vector<Row> rows;
        bool due;
        // Offset from today of the row the table must stand on after the check. In "only tomorrow"
        // nothing is due, yet the open task of tomorrow is the one shown.
        int shownDay;
    } cases[] = {
        {"today", {{0, "OLAN", false}, {3, "OLAN", false}}, true, 0},
        {"only tomorrow", {{1, "OLAN", false}, {-2, "OLAN", true}}, false, 1},
        {"overdue", {{-40, "OLAN", false}, {-3, "OLAN", false}, {5, "OLAN", false}}, true, -40},
        {"someone else's", {{0, "KARI", false}}, false, 0},
        {"none", {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so a filter from the case before is dropped before the rows
        // are.
        tid().setFiltered(false);
        tid().emptyTable();
        for (const Row& r : c.rows) {
            tid().append();
            tid()
                .field(QStringLiteral("DATO"))
                .setAsDateTime(QDateTime(today.addDays(r.day), QTime(0, 0)));
            tid().field(QStringLiteral("INITIALER")).setAsString(QString::fromLatin1(r.who));
            tid().field(QStringLiteral("UTFORT")).setAsBoolean(r.done);
            tid().post();
        }
        const bool due = ct::CheckDueTasks(tid(), QStringLiteral("OLAN"), today);
        // Plain SQL: an open task of the user dated before tomorrow.
        const double found = [&] {
            auto& b = cs::raw::backend(m_dm->database());
            auto st = b.prepare(QStringLiteral("SELECT COUNT(*) FROM ") +
                                b.tableRef(m_place.alias, QStringLiteral("TIMER")) +
                                QStringLiteral(" WHERE \"INITIALER\" = 'OLAN' AND "
                                               "COALESCE(\"UTFORT\", 0) = 0 AND \"DATO\" < ?"));
            // The limit is midnight at the start of tomorrow. In "overdue" the rows at -40 and -3
            // count and the one at 5 does not, so the count is 2.
            st->bindValue(1, QDateTime(today.addDays(1), QTime(0, 0)), cs::FieldType::DateTime);
            st->execute();
            st->next();
            const double n = st->columnDouble(0);
            st->reset();
            return n;
        }();
        EXPECT_EQ(due, found > 0);
        // Without rows there is no date to read, and with nothing due only the case that expects
        // tomorrow's row has a position to compare.
        if (!c.rows.empty() && (due || c.shownDay == 1)) {
            EXPECT_EQ(tid().field(QStringLiteral("DATO")).asDateTime().date(),
                      today.addDays(c.shownDay));
        }
        EXPECT_TRUE(m_ui.errors.isEmpty());
        EXPECT_TRUE(m_ui.shown.isEmpty()); // the check itself says nothing
    }
}

} // namespace
