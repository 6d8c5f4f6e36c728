#pragma once
// How the time windows are reached: the time-entry window (made on first use, shown
// non-modally), the time list and the overview (modal, each borrowing the hours table's
// filter for as long as it is open), the task list and the reminder note.

#include "time/hoursviews.h"

class QSize;
class QWidget;

namespace orvika::core::database {
class DataModule;
}

namespace orvika::gui::time {

class TTimeDataForm;

// The time-entry window on the current hours record. Null (after the message) when it
// cannot be made.
TTimeDataForm* ShowTimeData(core::database::DataModule& dm, QWidget* parent = nullptr);
TTimeDataForm* TimeDataForm(); // the open one, if any

// The time list and the overview of a source; they give the previous filter back when
// they close.
void OpenTimeList(core::database::DataModule& dm, core::time::HoursSource source,
                  const QString& value, const QString& name, QWidget* parent);
void OpenOverview(core::database::DataModule& dm, core::time::HoursSource source,
                  const QString& value, const QString& name, QWidget* parent);

// Puts a window where it was saved under `name` at the size saved (or `size` when none
// was), in the middle of the screen when it was never saved.
void PlaceSaved(QWidget* window, const QString& name, const QSize& size);

} // namespace orvika::gui::time
