/*
 * Composes filters that pick tasks out of the hours table, checks for due ones and postpones the
 * current one. Both checks start from the same open-task filter of TaskFilter. HasDueTasks passes
 * it to a query, while CheckDueTasks sets it on the table and leaves the table on the first match,
 * the record PostponeToTomorrow would then edit. The current date is handed in by the caller
 * throughout.
 */
#include "tasks.h"

#include "database/tableops/tableops.h"
#include "hoursviews.h"

namespace orvika::core::time {

QString TaskUser(const QString& userName) {
    return userName.left(4);
}

QString FilterDate(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// NotDone for user "ABCD" gives INITIALER='ABCD' AND UTFORT=FALSE. Only All combined with
// allPersons gives an empty filter.
QString TaskFilter(TaskView view, bool allPersons, const QString& user, const QDate& today) {
    QString part;
    switch (view) {
    case TaskView::All:
        break;
    case TaskView::NotDone:
        part = QStringLiteral("UTFORT=FALSE");
        break;
    case TaskView::Done:
        part = QStringLiteral("UTFORT=TRUE");
        break;
    case TaskView::Today:
        part = QStringLiteral("DATO='") + FilterDate(today) + QStringLiteral("'");
        break;
    }
    if (allPersons)
        return part;
    const QString person = QStringLiteral("INITIALER='") + user + QStringLiteral("'");
    return part.isEmpty() ? person : person + QStringLiteral(" AND ") + part;
}

bool HasDueTasks(Table& hours, const QString& user, const QDate& today) {
    // Opened as any window would (its database named), when the start-up left it closed.
    if (!hours.active() && !database::OpenTable(hours))
        return false;
    bool due = false;
    // A failure inside the call leaves `due` false, so it reads as no due task.
    database::GuardedCall(hours, [&] {
        // The bound is the start of tomorrow: with today 5.3.2024 it is DATO<'06.03.2024', which
        // includes a task at 14:00 today.
        const QString filter = TaskFilter(TaskView::NotDone, false, user, today) +
                               QStringLiteral(" AND DATO<'") + FilterDate(today.addDays(1)) +
                               QStringLiteral("'");
        due = hours.exists(storage::Rows::All, storage::parseFilter(filter).terms);
    });
    return due;
}

bool CheckDueTasks(Table& hours, const QString& user, const QDate& today) {
    if (!ApplyFilter(hours, TaskFilter(TaskView::NotDone, false, user, today)))
        return false;
    bool due = false;
    database::GuardedCall(hours, [&] {
        // The DATO order is what makes first() land on the earliest task. The index stays selected
        // afterwards.
        if (hours.indexName().compare(QStringLiteral("DATO"), Qt::CaseInsensitive) != 0)
            hours.setIndex(QStringLiteral("DATO"));
        hours.first();
        if (hours.eof())
            return;
        const QDate day = hours.field(QStringLiteral("DATO")).asDateTime().date();
        // Only this first record is examined. Comparing dates without their time makes a task at
        // any hour of today count as due.
        due = day.isValid() && day < today.addDays(1) &&
              !hours.field(QStringLiteral("UTFORT")).asBoolean();
    });
    return due;
}

bool PostponeToTomorrow(Table& hours, const QDate& today) {
    if (!database::EditRecord(hours))
        return false;
    if (!database::GuardedCall(hours, [&] {
            // Counted from `today` and not from the task's own date, so a task a week overdue also
            // lands on tomorrow, at midnight.
            hours.field(QStringLiteral("DATO"))
                .setAsDateTime(QDateTime(today.addDays(1), QTime(0, 0)));
        })) {
        // Leaves edit mode, so the half-made change is not posted by a later operation.
        database::CancelEdits(hours);
        return false;
    }
    return database::PostRecord(hours);
}

} // namespace orvika::core::time
