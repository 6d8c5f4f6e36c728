#pragma once
// The hours reports: the hours statement of a customer ("Timespesifikasjon"), the time
// list ("TIMELISTE") and the overview of the year by month ("Timeoversikt"), each over the
// rows the hours table shows. Printed through the list engine; the statement and the
// list also as plain lines for orvika-cli.

#include "storage/table.h"

#include <QString>
#include <QStringList>
#include <array>

namespace orvika::core::time {

using storage::Table;

struct HoursTotals {
    double ordinary = 0, at50 = 0, at100 = 0, away = 0;
    double total() const { return ordinary + at50 + at100; }
};

// A report as lines: the column heading, one line per record, the closing lines.
struct ReportText {
    QString heading;
    QStringList lines;
    QStringList closing;
    HoursTotals totals;
};

// The statement's lines; `overtime` prints the three kinds and their sum, else the sum.
ReportText HoursStatementText(Table& hours, bool overtime);
// Prints it after the printer is set up: the caption above the heading on every page.
bool PrintHoursStatement(Table& hours, const QString& caption, bool overtime);
// "&Utskrift" of the hours-per-customer window: printer, the overtime question, the print.
bool HoursStatement(Table& hours, const QString& caption);

ReportText TimeListText(Table& hours);
// Printer set up, landscape whatever the settings say, then the list.
bool PrintTimeList(Table& hours, const QString& caption);

// The overview: five columns of twelve months and the year's total (index 12).
struct HoursOverview {
    std::array<double, 13> ordinary{}, at50{}, at100{}, away{}, sick{};
    double total(int month) const {
        return ordinary[size_t(month)] + at50[size_t(month)] + at100[size_t(month)];
    }
};
const QStringList& MonthNames(); // "Januar" .. "Desember"
// Hours of `year` among the rows shown, by month of DATO. Absence counts only as sick pay;
// away hours are all three kinds of an away record.
HoursOverview Scantabell(Table& hours, int year);
// The overview's table as the window draws it, on a printed page under the caption.
bool PrintOverview(const HoursOverview& overview, const QString& caption);

} // namespace orvika::core::time
