#pragma once
// The views of the hours table the reports open: which hours (a filter) under which title,
// for a person, department, equipment, project, order or customer; the filter a window
// borrows and gives back; the department names; the typed period of the time list.

#include "storage/table.h"

#include <QDate>
#include <QString>
#include <optional>

namespace orvika::core::time {

using storage::Table;

// Department value of the absence group.
inline constexpr int kAbsence = 16;

enum class HoursSource { Person, Department, Equipment, Project, Order, Customer, ProjectExtra };

struct HoursView {
    QString title;
    QString filter;
};

// `value` is the initials, department, equipment, project, order or company number as
// text; `name` the person's or company's name where the title carries one.
// The time list has no view of a project's extra hours (empty view).
HoursView TimeListView(HoursSource source, const QString& value, const QString& name = {});
HoursView OverviewView(HoursSource source, const QString& value, const QString& name = {});

// "Egne timer", "Produksjon", … from the settings "Avdeling1".."Avdeling8" (the design
// name when a setting is empty); "Fravær" for the absence value; empty for others.
QString DepartmentName(int value);

// A number field's value as the filter grammar writes it ("12001", "2.5").
QString NumberLiteral(double value);

// Sets the filter; an empty one switches filtering off. Unlike SetFilter, an empty table
// takes the filter too, so rows added later are filtered. False (after the error window)
// when the filter cannot be applied; the rows shown stay as they were.
bool ApplyFilter(Table& table, const QString& filter);

// A window's borrowed filter: what the table showed when the window came, put back when
// it goes.
class KeptFilter {
public:
    explicit KeptFilter(Table& table);
    ~KeptFilter();
    KeptFilter(const KeptFilter&) = delete;
    KeptFilter& operator=(const KeptFilter&) = delete;
    void restore();

private:
    Table& m_table;
    bool m_filtered;
    QString m_text;
    bool m_restored = false;
};

// A date typed as d.m.yyyy (or dd.mm.yyyy); empty when it is no date.
std::optional<QDate> TypedDate(const QString& text);

// The time list's date part: DATO from `from` through the whole of `to`, dates written
// dd.mm.yyyy, joined to the opener's filter. Empty when either date is not a date or
// `to` is before `from`.
std::optional<QString> PeriodFilter(const QString& openerFilter, const QString& from,
                                    const QString& to);

} // namespace orvika::core::time
