/*
 * Turns the rows of an hours table into a statement, a landscape time list and an overview by
 * month. For the two lists, a text function walks the rows once and gathers lines and sums, and a
 * print function then sends them to the shared list engine, so the table is not read while the job
 * is open. The overview comes from grouped sums, kept in twelve month slots and a thirteenth for
 * the year, and is drawn as boxes at scaled coordinates.
 */
#include "hoursreports.h"

#include "database/tableops/tableops.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "hoursviews.h"
#include "printing/prnproc.h"
#include "settings/settings.h"

#include <QDateTime>
#include <algorithm>
#include <functional>

namespace orvika::core::time {

namespace cp = orvika::core::printing;
namespace st = orvika::core::settings;
using foundation::NumberText;
using foundation::PadRight;

namespace {

double num(Table& t, const char* name) {
    return t.field(QString::fromLatin1(name)).asFloat();
}
QString text(Table& t, const char* name) {
    return t.field(QString::fromLatin1(name)).asString();
}
// Printed dates: from the date value, two-digit year.
QString printedDate(Table& t) {
    const QDate d = t.field(QStringLiteral("DATO")).asDateTime().date();
    // Eight blanks, the width of "dd.MM.yy", stand in for an invalid date so that the columns
    // after it keep their place.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yy")) : QString(8, QLatin1Char(' '));
}

// Walks the rows shown from the first with the controls held still.
void eachRecord(Table& t, const std::function<void()>& fn) {
    t.disableControls();
    try {
        for (t.first(); !t.eof(); t.next())
            fn();
    } catch (...) {
        // An exception from a row must not leave the controls disabled; it goes on to the caller
        // once they are enabled again.
        t.enableControls();
        throw;
    }
    t.enableControls();
}

// Heading block: the caption in bold Arial 12, the column heading, a rule under it.
void printHeading(const QString& caption, const QString& columns, bool emptyLineFirst) {
    cp::Prnproc& e = cp::ListEngine();
    cp::Canvas* c = e.canvas();
    e.SetBold(true);
    e.UseArialFont(12);
    e.PrintLine(caption);
    // The two orders differ in the font of the empty line: body font here, Arial 12 in the other
    // branch. Either way the column heading comes out in the bold body font.
    if (emptyLineFirst) {
        e.UseBodyFont();
        e.PrintLine(QString());
    } else {
        e.PrintLine(QString());
        e.UseBodyFont();
    }
    e.PrintLine(columns);
    e.SetBold(false);
    c->line(e.leftMargin(), e.linePosition() + 3, c->pageWidth() - e.leftMargin(),
            e.linePosition() + 3);
}

void rule() {
    cp::Prnproc& e = cp::ListEngine();
    cp::Canvas* c = e.canvas();
    c->line(e.leftMargin(), e.linePosition() + 3, c->pageWidth() - e.leftMargin(),
            e.linePosition() + 3);
}

const QString kSpecOvertime =
    QStringLiteral("Dato             ord.     50%    100%     sum  tekst");
const QString kSpecPlain = QStringLiteral("Dato            timer  tekst");
// Spaced by hand to the widths in TimeListText: date 8, gap 2, initials 4 and hours 8 make 22,
// where "timer" ends. A changed width there needs the same change here.
const QString kListColumns = QStringLiteral("Dato      Navn   timer     50%    100%   borte  "
                                            "prosjekt     ordre    utstyr utstyrdel tekst");

} // namespace

ReportText HoursStatementText(Table& hours, bool overtime) {
    ReportText r;
    r.heading = overtime ? kSpecOvertime : kSpecPlain;
    QString previous;
    eachRecord(hours, [&] {
        const QString day = printedDate(hours);
        // The date is blanked when the row before had the same one: rows of 03.05, 03.05 and 04.05
        // show the first and the third. Only neighbours are compared, so the row order decides,
        // and a day that comes back later is printed again.
        QString d = day == previous ? QString(8, QLatin1Char(' ')) : day;
        previous = day;
        const double o = num(hours, "TIMER"), f = num(hours, "OVERTID_50"),
                     h = num(hours, "OVERTID_10");
        QString numbers;
        if (overtime)
            numbers = NumberText(o, 8, 2) + NumberText(f, 8, 2) + NumberText(h, 8, 2);
        // Overtime is in this sum in both layouts. Without the overtime columns, 6 ordinary hours
        // and 1.5 at 50% still give 7.50.
        numbers += NumberText(o + f + h, 8, 2);
        r.lines << d + QStringLiteral("  ") + text(hours, "INITIALER") + numbers +
                       QStringLiteral("  ") + text(hours, "TEKST");
        r.totals.ordinary += o;
        r.totals.at50 += f;
        r.totals.at100 += h;
    });
    const HoursTotals& s = r.totals;
    r.closing << QString();
    if (overtime)
        r.closing << QStringLiteral(" ---- totalt ") + NumberText(s.ordinary, 16, 2) +
                         NumberText(s.at50, 8, 2) + NumberText(s.at100, 8, 2) +
                         NumberText(s.total(), 8, 2) + QStringLiteral(" ----");
    else
        r.closing << QStringLiteral(" ---- totalt ") + NumberText(s.total(), 16, 2) +
                         QStringLiteral(" ----");
    return r;
}

bool PrintHoursStatement(Table& hours, const QString& caption, bool overtime) {
    cp::Prnproc& e = cp::ListEngine();
    ReportText r;
    // The text is complete before the job is begun, so a failed read returns from here with no job
    // opened.
    if (!database::GuardedCall(hours, [&] { r = HoursStatementText(hours, overtime); }))
        return false;
    if (!e.BeginListJob(st::ReadString(QStringLiteral("Firma_Navn")),
                        QStringLiteral("Timespesifikasjon")))
        return false;
    // Every page says when the list was printed instead of the firm's contact line.
    e.setCompanyLine(QStringLiteral("Utskrift: ") +
                     QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    e.PrintPageHeader();
    printHeading(caption, r.heading, true);
    // A false from PrintLine starts a new page with caption and column heading repeated. The line
    // itself is not sent again.
    for (const QString& line : r.lines)
        if (!e.PrintLine(line)) {
            e.NewListPage();
            printHeading(caption, r.heading, true);
        }
    e.SetBold(true);
    for (const QString& line : r.closing)
        e.PrintLine(line);
    e.SetBold(false);
    e.EndListJob();
    return true;
}

// Handles the printer set-up and the overtime question, then leaves the work to
// PrintHoursStatement. When the set-up returns false, nothing is asked or printed.
bool HoursStatement(Table& hours, const QString& caption) {
    if (!cp::ListEngine().PrinterSetup())
        return false;
    const bool overtime = database::AskYesNo(QStringLiteral("Ta med overtid på utskrift?"), false);
    foundation::ui().setBusy(true);
    const bool ok = PrintHoursStatement(hours, caption, overtime);
    foundation::ui().setBusy(false);
    return ok;
}

ReportText TimeListText(Table& hours) {
    ReportText r;
    r.heading = kListColumns;
    eachRecord(hours, [&] {
        const double o = num(hours, "TIMER"), f = num(hours, "OVERTID_50"),
                     h = num(hours, "OVERTID_10");
        // Repeats hours that are already in the three columns before it: an EKSTERN row with 7.5
        // ordinary and 1 at 50% shows 8.5 here, other rows 0.
        const double away = hours.field(QStringLiteral("EKSTERN")).asBoolean() ? o + f + h : 0;
        r.lines << printedDate(hours) + QStringLiteral("  ") +
                       PadRight(text(hours, "INITIALER"), 4) + NumberText(o, 8, 1) +
                       NumberText(f, 8, 1) + NumberText(h, 8, 1) + NumberText(away, 8, 1) +
                       NumberText(num(hours, "PROSJEKTNR"), 10, 0) +
                       NumberText(num(hours, "SYSTEMNR"), 10, 0) +
                       NumberText(num(hours, "UTSTYRNR"), 10, 0) +
                       NumberText(num(hours, "UTSTYRDEL"), 10, 0) + QStringLiteral(" ") +
                       text(hours, "TEKST");
        r.totals.ordinary += o;
        r.totals.at50 += f;
        r.totals.at100 += h;
        r.totals.away += away;
    });
    const HoursTotals& s = r.totals;
    // The width of 22 puts the ordinary sum under the column that ends there in the rows, and the
    // next three widths match theirs. PrintTimeList picks these two closing lines by position, so
    // their order matters.
    r.closing << NumberText(s.ordinary, 22, 1) + NumberText(s.at50, 8, 1) +
                     NumberText(s.at100, 8, 1) + NumberText(s.away, 8, 1)
              << NumberText(s.total(), 22, 1) + QStringLiteral(" timer totalt");
    return r;
}

bool PrintTimeList(Table& hours, const QString& caption) {
    cp::Prnproc& e = cp::ListEngine();
    if (!e.PrinterSetup())
        return false;
    e.canvas()->setLandscape(true);
    ReportText r;
    if (!database::GuardedCall(hours, [&] { r = TimeListText(hours); }))
        return false;
    if (!e.BeginListJob(st::ReadString(QStringLiteral("Firma_Navn")), QStringLiteral("TIMELISTE")))
        return false;
    e.PrintPageHeader();
    printHeading(caption, r.heading, false);
    int n = 0;
    for (const QString& line : r.lines) {
        if (!e.PrintLine(line)) {
            e.NewListPage();
            printHeading(caption, r.heading, false);
        }
        // A rule follows each third row: with 7 rows, after the 3rd and the 6th. The count runs on
        // over a page change.
        if (++n % 3 == 0)
            rule();
    }
    rule();
    e.SetBold(true);
    e.PrintLine(r.closing.value(0));
    rule();
    e.PrintLine(r.closing.value(1));
    e.SetBold(false);
    e.EndListJob();
    return true;
}

// Index 0 is January, so callers pass the month less one. The names are fixed and do not follow
// the system's language.
const QStringList& MonthNames() {
    static const QStringList names{
        QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("Mars"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Desember")};
    return names;
}

HoursOverview Scantabell(Table& hours, int year) {
    using storage::FilterComparison;
    HoursOverview o;
    // The two bounds make a half-open range: for 2024, from 01.01.2024 up to but not including
    // 01.01.2025. A value late on 31 December, with a time of day, is therefore still inside.
    auto bound = [](FilterComparison::Op op, int y) {
        FilterComparison c;
        c.field = QStringLiteral("DATO");
        c.op = op;
        c.kind = FilterComparison::Kind::Text;
        c.literal = QDate(y, 1, 1).toString(QStringLiteral("dd.MM.yyyy"));
        return c;
    };
    // Summed by day, department and away flag in one pass; the months are made of the days.
    const auto groups = hours.groupedSums(
        {QStringLiteral("DATO"), QStringLiteral("TIMETYPE2"), QStringLiteral("EKSTERN")},
        {QStringLiteral("TIMER"), QStringLiteral("OVERTID_50"), QStringLiteral("OVERTID_10")},
        storage::Rows::Shown,
        {bound(FilterComparison::Op::Ge, year), bound(FilterComparison::Op::Lt, year + 1)});
    for (const auto& g : groups) {
        // keys and sums follow the order of the field lists passed above, so a change to those
        // lists needs the same change to the indexes here.
        const QDate day = g.keys[0].toDateTime().date();
        // An invalid day has no month slot to go into, and the year is checked once more on the
        // value itself.
        if (!day.isValid() || day.year() != year)
            continue;
        const size_t m = size_t(day.month() - 1);
        const double t = g.sums[0], f = g.sums[1], h = g.sums[2];
        // Absence goes to the sick column alone. Only the TIMER sum is taken, and the continue
        // keeps the group out of the ordinary, overtime and away figures.
        if (g.keys[1].toInt() == kAbsence) {
            o.sick[m] += t;
            continue;
        }
        // Added rather than set, because a month has many days and one day can give several
        // groups, one for each TIMETYPE2 and EKSTERN it contains.
        o.ordinary[m] += t;
        o.at50[m] += f;
        o.at100[m] += h;
        if (g.keys[2].toBool())
            o.away[m] += t + f + h;
    }
    // Slot 12 gets the sum of slots 0 to 11, so this has to run after the last group is added.
    // PrintOverview reads it as its bottom row.
    for (auto* column : {&o.ordinary, &o.at50, &o.at100, &o.away, &o.sick}) {
        double sum = 0;
        for (size_t m = 0; m < 12; ++m)
            sum += (*column)[m];
        (*column)[12] = sum;
    }
    return o;
}

bool PrintOverview(const HoursOverview& o, const QString& caption) {
    cp::Prnproc& e = cp::ListEngine();
    if (!e.PrinterSetup())
        return false;
    if (!e.BeginListJob(st::ReadString(QStringLiteral("Firma_Navn")), caption))
        return false;
    e.PrintPageHeader();
    e.SetBold(true);
    e.UseArialFont(12);
    e.PrintLine(caption);
    e.SetBold(false);
    e.UseBodyFont();
    e.LineFeed(1);
    cp::Canvas* c = e.canvas();
    // The window's table, its pixels scaled so the 420 pixels fill about two thirds of the page.
    const int scale = std::max(1, (c->pageWidth() - 2 * e.leftMargin()) * 2 / 3 / 420);
    // Origin of the table: X and Y turn its pixels into page units from here. With 4500 units
    // between the margins the scale is 4500 * 2 / 3 / 420 = 7, and X(100) lies 700 units right of
    // the margin.
    const int x0 = e.leftMargin();
    const int y0 = e.linePosition();
    auto X = [&](int x) { return x0 + x * scale; };
    auto Y = [&](int y) { return y0 + y * scale; };
    cp::CanvasFont font = c->font();
    font.name = QStringLiteral("Arial");
    // Whole-number arithmetic: scale 7 gives 13 * 7 * 72 / 600 = 10, while scale 1 would give 1,
    // which the lower limit raises to 6.
    font.size = std::max(6, 13 * scale * 72 / 600);
    font.bold = false;
    c->setFont(font);
    const struct {
        const char* text;
        int x;
    } heads[] = {{"timer", 117}, {"50%", 170},   {"100%", 212},
                 {"total", 262}, {"borte", 317}, {"sykelønn", 360}};
    for (const auto& h : heads)
        c->textOut(X(h.x), Y(2), QString::fromUtf8(h.text));
    const struct {
        int left, right, textX;
    } cells[] = {{100, 160, 102}, {150, 210, 152}, {200, 260, 202},
                 {250, 300, 252}, {310, 360, 312}, {370, 420, 372}};
    // Rows 1 to 12 are the months and row 13 is the year. With m one less than i, the last row
    // reads slot 12; it gets no name box, since MonthNames ends at index 11.
    for (int i = 1; i <= 13; ++i) {
        const int y = 20 * i;
        const size_t m = size_t(i - 1);
        if (i <= 12) {
            c->rectangle(X(10), Y(y - 1), X(110), Y(y + 17));
            c->textOut(X(15), Y(y), MonthNames()[int(m)]);
        }
        // In the order of heads and cells, which are matched to these values by position only.
        const double values[] = {o.ordinary[m],   o.at50[m], o.at100[m],
                                 o.total(int(m)), o.away[m], o.sick[m]};
        for (int k = 0; k < 6; ++k) {
            c->rectangle(X(cells[k].left), Y(y - 1), X(cells[k].right), Y(y + 17));
            c->textOut(X(cells[k].textX), Y(y), NumberText(values[k], 7, 1));
        }
    }
    // The table was drawn at its own coordinates, so the engine's line position is moved below it
    // by hand. The last row starts at 260 and its boxes end at 277, just above 280.
    e.setLinePosition(Y(280));
    e.EndListJob();
    return true;
}

} // namespace orvika::core::time
