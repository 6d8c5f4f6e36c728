/*
 * Builds captions and filter texts for selecting hours records, and applies filters to the table.
 * TimeListView and OverviewView only compose strings; PeriodFilter can add a date range to such a
 * filter before ApplyFilter puts it on the table. KeptFilter reads the table's filter state when
 * constructed, so it has to exist before a new filter is applied, and its destructor puts the old
 * state back. Table operations report failure as false instead of throwing to the caller.
 */
#include "hoursviews.h"

#include "database/tableops/tableops.h"
#include "settings/settings.h"
#include "storage/error.h"

namespace orvika::core::time {

namespace st = orvika::core::settings;

namespace {
// Indexed by the department value, which counts from zero, while the settings keys count from one:
// value 0 is "Egne timer" and "Avdeling1".
const char* const kDesignDepartments[] = {"Egne timer", "Produksjon", "Anlegg", "Annet",
                                          "5",          "6",          "7",      "8"};
} // namespace

// Up to 15 significant digits without trailing zeros, and with a decimal point whatever the
// locale. From 1e15 upwards the 'g' format switches to an exponent.
QString NumberLiteral(double value) {
    return QString::number(value, 'g', 15);
}

QString DepartmentName(int value) {
    // Absence is 16, outside the range 0 to 7, so it must be tested before the range check or it
    // would come back empty.
    if (value == kAbsence)
        return QStringLiteral("Fravær");
    if (value < 0 || value > 7)
        return {};
    // Value 2 reads "Avdeling3" and falls back to "Anlegg" when that setting is empty.
    const QString set = st::ReadString(QStringLiteral("Avdeling%1").arg(value + 1));
    return set.isEmpty() ? QString::fromUtf8(kDesignDepartments[value]) : set;
}

// Only the initials are compared as quoted text. The other values go into the filter as they come,
// so they must already be numbers in text form: "12001" for a customer gives REG_NR=12001.
HoursView TimeListView(HoursSource source, const QString& value, const QString& name) {
    switch (source) {
    case HoursSource::Person:
        return {QStringLiteral("timer til ") + value + QStringLiteral(", ") + name,
                QStringLiteral("INITIALER='") + value + QStringLiteral("'")};
    case HoursSource::Department:
        return {QStringLiteral("Timeforbruk ") + DepartmentName(value.toInt()),
                QStringLiteral("TIMETYPE2=") + value};
    case HoursSource::Equipment:
        return {QStringLiteral("Utstyr ") + value, QStringLiteral("UTSTYRNR=") + value};
    case HoursSource::Project:
        return {QStringLiteral("Prosjekt ") + value, QStringLiteral("PROSJEKTNR=") + value};
    case HoursSource::Order:
        return {QStringLiteral("Ordre nr. ") + value, QStringLiteral("SYSTEMNR=") + value};
    case HoursSource::Customer:
        return {name, QStringLiteral("REG_NR=") + value};
    // Ends in the empty view. Its empty filter, handed to ApplyFilter, would switch filtering off
    // and show all hours.
    case HoursSource::ProjectExtra:
        break;
    }
    return {};
}

HoursView OverviewView(HoursSource source, const QString& value, const QString& name) {
    switch (source) {
    case HoursSource::Person:
        return {QStringLiteral("timer for ") + value,
                QStringLiteral("INITIALER='") + value + QStringLiteral("'")};
    case HoursSource::Department: {
        // The caption names the department by its setting; absence has no setting of its own.
        const int v = value.toInt();
        // Value "3" reads "Avdeling4". Unlike DepartmentName there is no design name to fall back
        // on, so an empty setting leaves the caption at "Timeforbruk ".
        QString caption =
            v == kAbsence
                ? DepartmentName(v)
                : st::ReadString(QStringLiteral("Avdeling%1").arg(value.left(1).toInt() + 1));
        return {QStringLiteral("Timeforbruk ") + caption, QStringLiteral("TIMETYPE2=") + value};
    }
    case HoursSource::Equipment:
        return {QStringLiteral("Timer på utstyr nr. ") + value,
                QStringLiteral("UTSTYRNR=") + value};
    case HoursSource::Project:
        return {QStringLiteral("timer til prosjekt ") + value,
                QStringLiteral("PROSJEKTNR=") + value};
    case HoursSource::Order:
        return {QStringLiteral("Timer på ordre nr. ") + value, QStringLiteral("SYSTEMNR=") + value};
    case HoursSource::Customer:
        // A number compared with a quoted text is no filter at all: written as a number.
        return {QStringLiteral("timer for ") + name, QStringLiteral("REG_NR=") + value};
    case HoursSource::ProjectExtra:
        return {QStringLiteral("Tilleggs-timer til prosjekt ") + value,
                QStringLiteral("PROSJEKTNR=") + value + QStringLiteral(" AND TYPE=2")};
    }
    return {};
}

bool ApplyFilter(Table& table, const QString& filter) {
    if (filter.isEmpty())
        return database::GuardedCall(table, [&] { table.setFiltered(false); });
    // The table must be open before it can be asked whether it is empty.
    if (!table.active() && !database::OpenTable(table))
        return false;
    bool empty = false;
    // Only an unfiltered table without rows counts as empty; with a filter on, the lack of rows
    // may just mean that the filter hides them.
    if (!database::GuardedCall(table, [&] { empty = table.isEmpty() && !table.filtered(); }))
        return false;
    if (!empty)
        return database::SetFilter(table, filter);
    return database::GuardedCall(table, QStringLiteral("Ingenting å filtrere"),
                                 [&] { table.setFilter(filter); });
}

// Both the switch and the text are remembered, since a table can hold a filter text while
// filtering is off. The table is held by reference and must outlive this object.
KeptFilter::KeptFilter(Table& table)
    : m_table(table), m_filtered(table.filtered()), m_text(table.filterText()) {}

KeptFilter::~KeptFilter() {
    restore();
}

void KeptFilter::restore() {
    if (m_restored)
        return;
    // Set before the attempt, so the destructor does nothing after an early restore, even one that
    // failed. A filter applied after that early restore therefore stays.
    m_restored = true;
    if (!m_table.active())
        return;
    database::GuardedCall(m_table, [&] {
        // An active filter comes back in one call. Otherwise filtering is switched off first and
        // the text put back without being switched on.
        if (m_filtered) {
            m_table.setFilter(m_text);
        } else {
            m_table.setFiltered(false);
            m_table.setFilterText(m_text);
        }
    });
}

std::optional<QDate> TypedDate(const QString& text) {
    const QString t = text.trimmed();
    // The first format that yields a valid date wins. The year needs four digits, so "1.2.24" is
    // no date.
    for (const char* format : {"d.M.yyyy", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

std::optional<QString> PeriodFilter(const QString& openerFilter, const QString& from,
                                    const QString& to) {
    const auto f = TypedDate(from);
    const auto t = TypedDate(to);
    // Equal dates pass and give a period of one day.
    if (!f || !t || *t < *f)
        return std::nullopt;
    // Up to the start of the day after, so hours with a time of day on the last day count.
    QString part = QStringLiteral(" AND DATO>='") + f->toString(QStringLiteral("dd.MM.yyyy")) +
                   QStringLiteral("' AND DATO<'") +
                   t->addDays(1).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("'");
    // Drops the leading " AND ", five characters, when there is no opener filter to join. The
    // period 1.3.2024 to 31.3.2024 alone then gives DATO>='01.03.2024' AND DATO<'01.04.2024'.
    if (openerFilter.isEmpty())
        part.remove(0, 5);
    return openerFilter + part;
}

} // namespace orvika::core::time
