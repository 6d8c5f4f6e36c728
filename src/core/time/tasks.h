#pragma once
// The task list's views of the hours table and the due-task check of the reminder note.
// A task is an hours record not done (UTFORT false), due on its DATO, owned by INITIALER.

#include "storage/table.h"

#include <QDate>
#include <QString>

namespace orvika::core::time {

using storage::Table;

enum class TaskView { All, NotDone, Done, Today };

// The user's initials as the hours records hold them: the field keeps four characters.
QString TaskUser(const QString& userName);
// Dates in filters are always written this way, whatever the regional format.
QString FilterDate(const QDate& date);

// The filter of a view for `user` (initials), or for everyone with `allPersons`; empty
// means no filter.
QString TaskFilter(TaskView view, bool allPersons, const QString& user, const QDate& today);

// Whether the user has an open task due before tomorrow (overdue ones included): one
// question to the database; the table's filter and current record stay as they were.
bool HasDueTasks(Table& hours, const QString& user, const QDate& today);

// Filters the hours table to the user's open tasks in date order and goes to the earliest.
// True when that task is due before tomorrow (overdue ones included).
bool CheckDueTasks(Table& hours, const QString& user, const QDate& today);

// Moves the current task to tomorrow through the table operations (edit, date, post); a
// refused edit or date leaves the record as it was. True when it was saved.
bool PostponeToTomorrow(Table& hours, const QDate& today);

} // namespace orvika::core::time
