#pragma once
// The split of a period of work into ordinary hours and 50 % and 100 % overtime, from the
// clock texts of the period, its weekday and the working-time settings of the day.

#include "database/datamodule/datamodule.h"

#include <QDate>
#include <QString>

namespace orvika::core::database {

struct HourSplit {
    double ordinary = 0; // TIMER
    double at50 = 0;     // OVERTID_50
    double at100 = 0;    // OVERTID_10
    bool operator==(const HourSplit&) const = default;
};

// `from` and `to` are normalised "hh:mm" texts; they are compared as text, as the clock
// settings are. A period past midnight is not split across it and gives negative hours.
HourSplit SplitHours(const QString& from, const QString& to, const QDate& date,
                     const WorkTimeValues& work);

// Hours of an "hh:mm" text as a real number; a part that is not a number counts as 0.
double ClockHours(const QString& clock);

} // namespace orvika::core::database
