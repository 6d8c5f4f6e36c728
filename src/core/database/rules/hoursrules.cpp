// The rules of the hours table "TIMER" and the hours operations of the data module.

#include "hoursrules.h"

#include "database/tableops/tableops.h"
#include "foundation/log.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "hoursplit.h"
#include "ruletools.h"
#include "storage/error.h"

namespace orvika::core::database {

using namespace rules_detail;

namespace {
storage::Field fld(Table& t, const char* name) {
    return t.field(QString::fromLatin1(name));
}
} // namespace

// Built on the first call and kept for the rest of the run, so callers may hold on to the
// reference.
const QStringList& HoursRules::ProjectViewHiddenFields() {
    static const QStringList names{QStringLiteral("UTSTYRNR"),   QStringLiteral("UTSTYRDEL"),
                                   QStringLiteral("JOBB"),       QStringLiteral("UTFORT"),
                                   QStringLiteral("PRIORITERT"), QStringLiteral("RUTINE")};
    return names;
}

const QStringList& HoursRules::ProjectViewShownFields() {
    static const QStringList names{QStringLiteral("PROSJEKTNR"), QStringLiteral("SYSTEMNR"),
                                   QStringLiteral("TIMETYPE2")};
    return names;
}

// Works in a fixed order: tidies the clock texts, remembers the record's values for
// hoursNewRecord, then splits the hours. Remembering comes before the early returns, so a record
// whose hours are typed in or cannot be split still sets the defaults of the next one.
void HoursRules::hoursBeforePost(Table& t) {
    LastValues& last = m_ctx.last();
    // A text that is no clock time is kept as it was typed, and never read as one.
    const QString typedFrom = fld(t, "FRA").asString();
    const QString typedTo = fld(t, "TIL").asString();
    QString from = foundation::NormaliseTime(typedFrom);
    QString to = foundation::NormaliseTime(typedTo);
    const bool clocks = foundation::IsClockTime(from) && foundation::IsClockTime(to);
    if (!foundation::IsClockTime(from))
        from = typedFrom;
    if (!foundation::IsClockTime(to))
        to = typedTo;
    fld(t, "FRA").setAsString(from);
    fld(t, "TIL").setAsString(to);

    const QDate day = fld(t, "DATO").asDateTime().date();
    // A record without a valid date leaves the remembered one as it is.
    if (day.isValid())
        last.date = day;
    last.setInitials(fld(t, "INITIALER").asString());
    last.project = fld(t, "PROSJEKTNR").asFloat();
    last.system = fld(t, "SYSTEMNR").asFloat();
    last.equipment = fld(t, "UTSTYRNR").asFloat();
    last.equipmentPart = fld(t, "UTSTYRDEL").asFloat();
    last.read = fld(t, "AVLEST").asBoolean();
    last.routine = fld(t, "RUTINE").asBoolean();
    last.type = int(fld(t, "TYPE").asInteger());
    last.department = int(fld(t, "TIMETYPE2").asInteger());
    last.from = from;
    last.to = to;
    last.done = fld(t, "UTFORT").asBoolean();
    last.priority = fld(t, "PRIORITERT").asBoolean();
    last.external = fld(t, "EKSTERN").asBoolean();
    last.calendarOnly = fld(t, "KunKalender").asBoolean();

    // Hours typed in, or set by a rule, stay as they are.
    if (fld(t, "TIMER").asFloat() != 0 || fld(t, "OVERTID_50").asFloat() != 0 ||
        fld(t, "OVERTID_10").asFloat() != 0)
        return;
    // Date and initials, so that a warning in the log can be traced to its record.
    const QString when = day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" ") +
                         fld(t, "INITIALER").asString();
    if (!clocks) {
        foundation::WriteLog(QStringLiteral("ADVARSEL: timene er ikke fordelt, \"") + from +
                             QStringLiteral("\"-\"") + to +
                             QStringLiteral("\" er ikke klokkeslett (") + when +
                             QStringLiteral(")"));
        return;
    }
    // Both are clock texts here, so text order is time order: 22:00 to 06:00 stops here, equal
    // times go on.
    if (to < from) {
        // Past midnight: the split would give negative hours.
        foundation::WriteLog(QStringLiteral("ADVARSEL: timene er ikke fordelt, til ") + to +
                             QStringLiteral(" er før fra ") + from + QStringLiteral(" (") + when +
                             QStringLiteral(")"));
        return;
    }
    const WorkTimeValues& work = m_ctx.dataModule().workTime();
    // Weekend days are left out because SplitHours does not look at endOfDay for them. On a
    // weekday an empty text sorts before any clock time, so the whole period counts as after the
    // end of the day.
    if (work.endOfDay.isEmpty() && day.dayOfWeek() != Qt::Saturday &&
        day.dayOfWeek() != Qt::Sunday && !m_toldNoEndOfDay) {
        // As the rule says, every weekday hour is then overtime; said once a run.
        m_toldNoEndOfDay = true;
        foundation::WriteLog(QStringLiteral("ADVARSEL: Arbeid_ArbeidstidSlutt er tom, alle timer "
                                            "på hverdager regnes som overtid"));
        foundation::ui().messageBox(
            QStringLiteral("Advarsel"),
            QStringLiteral("Slutten på arbeidsdagen (Arbeid_ArbeidstidSlutt) er ikke satt i "
                           "oppsettet. Alle timer på hverdager regnes derfor som overtid."));
    }
    // With the day ending 16:00 and no pauses, 07:00 to 18:00 writes 8, 3 and 0. A later change of
    // FRA or TIL does not alter these, since the check above then finds hours; all three must be
    // set to 0 for a new split.
    const HourSplit split = SplitHours(from, to, day, work);
    fld(t, "TIMER").setAsFloat(split.ordinary);
    fld(t, "OVERTID_50").setAsFloat(split.at50);
    fld(t, "OVERTID_10").setAsFloat(split.at100);
}

void HoursRules::hoursNewRecord(Table& t) {
    LastValues& last = m_ctx.last();
    // The remembered date itself moves, so with the flag on each new record goes one day further:
    // after a post on the 3rd comes the 4th, then the 5th.
    if (last.nextDay)
        last.date = last.date.addDays(1);
    fld(t, "DATO").setAsDateTime(QDateTime(last.date, QTime(0, 0)));
    fld(t, "INITIALER").setAsString(last.initials);
    fld(t, "PROSJEKTNR").setAsFloat(last.project);
    fld(t, "SYSTEMNR").setAsFloat(last.system);
    fld(t, "UTSTYRNR").setAsFloat(last.equipment);
    fld(t, "UTSTYRDEL").setAsFloat(last.equipmentPart);
    fld(t, "AVLEST").setAsBoolean(last.read);
    fld(t, "RUTINE").setAsBoolean(last.routine);
    fld(t, "TYPE").setAsInteger(last.type);
    fld(t, "KunKalender").setAsBoolean(last.calendarOnly);
    fld(t, "TIMETYPE2").setAsInteger(last.department);
    fld(t, "FRA").setAsString(last.from);
    fld(t, "TIL").setAsString(last.to);
    fld(t, "UTFORT").setAsBoolean(last.done);
    fld(t, "PRIORITERT").setAsBoolean(last.priority);
    fld(t, "EKSTERN").setAsBoolean(last.external);
    // The job number is not carried over; SetNesteJObb fills it in after its insert.
    fld(t, "JOBB").setAsFloat(0);
    if (last.companyLink) {
        if (Table* c = m_ctx.company(); c && c->active())
            fld(t, "REG_NR").setAsFloat(c->field(QStringLiteral("Nr")).asFloat());
    }
}

// Marks the current line done. SetNesteJObb makes a follow-up only when this returns true, so a
// failed edit or post must come back as false.
bool HoursRules::SetTidUtfort() {
    Table* t = m_ctx.table("TidTable");
    if (!t || !EditRecord(*t))
        return false;
    fld(*t, "UTFORT").setAsBoolean(true);
    return PostRecord(*t);
}

// Closes the current job line and inserts the next one, dated by the job's interval. A line
// already done is left alone.
void HoursRules::SetNesteJObb() {
    Table* t = m_ctx.table("TidTable");
    Table* jobs = m_ctx.table("JobbTable");
    if (!t || !jobs || !t->active() || fld(*t, "UTFORT").asBoolean())
        return;
    // An hours line without equipment looks for the jobs of equipment 0.
    SetFilter(*jobs, fld(*t, "UTSTYRNR").isNull() ? QStringLiteral("UTSTYRNR=0")
                                                  : fld(*t, "UTSTYRNR").filterTerm());
    // Read now, since after the insert t stands on the new record and no longer on the finished
    // one.
    const double job = fld(*t, "JOBB").asFloat();
    const QDate finished = fld(*t, "DATO").asDateTime().date();
    // A job not marked done gets no next one, so trying again never makes two.
    if (!SetTidUtfort())
        return;

    bool found = false;
    try {
        // The break leaves jobs on the matching row, and the copying below reads from there.
        for (jobs->first(); !jobs->eof(); jobs->next())
            if (fld(*jobs, "JOBB").asFloat() == job) {
                found = true;
                break;
            }
    } catch (const storage::Error&) {
        ShowError(0, QStringLiteral("Kan ikke gå til start av tabell"), jobs->tableName());
        return;
    }
    // Without a matching job the line stays done and gets no follow-up.
    if (!found || !InsertRecord(*t))
        return;
    try {
        // If the job has hours in TIMER, hoursBeforePost keeps them and does not split FRA to TIL.
        for (const char* n :
             {"TEKST", "UTSTYRDEL", "TIL", "FRA", "TIMER", "INITIALER", "PRIORITERT", "JOBB"})
            fld(*t, n).setValue(fld(*jobs, n).value());
        // Needed because the post in SetTidUtfort leaves last.done true, and hoursNewRecord copies
        // that into this record.
        fld(*t, "UTFORT").setAsBoolean(false);
        // The next time the job falls due, kept off the weekend.
        // Counted from the day the job was done, whatever the next-day flag did to the
        // new record's date.
        const QDate from = finished.isValid() ? finished : fld(*t, "DATO").asDateTime().date();
        // REG_NR of the job row serves as the number of days to the next time, decimals dropped.
        // Done on a Monday, 6 days gives Sunday, moved on to Monday; 5 days gives Saturday, moved
        // back to Friday.
        QDate due = from.addDays(qint64(fld(*jobs, "REG_NR").asFloat()));
        if (due.dayOfWeek() == Qt::Sunday)
            due = due.addDays(1);
        if (due.dayOfWeek() == Qt::Saturday)
            due = due.addDays(-1);
        fld(*t, "DATO").setAsDateTime(QDateTime(due, QTime(0, 0)));
        fld(*t, "JOBB").setAsFloat(job);
        for (const char* n : {"FRA", "TIL", "INITIALER", "NOTAT"})
            fld(*t, n).setValue(fld(*jobs, n).value());
        fld(*t, "RUTINE").setAsBoolean(true);
        fld(*t, "PRIORITERT").setAsBoolean(fld(*jobs, "PRIORITERT").asBoolean());
    } catch (const storage::Error&) {
        ShowError(0, QStringLiteral("Kan ikke lagre denne posten"), t->tableName());
        // Drops the half-filled new record; the finished line stays marked done.
        CancelEdits(*t);
        return;
    }
    PostRecord(*t);
}

// ProjectViewHiddenFields lists UTSTYRNR and UTSTYRDEL, so equipment left in the last values would
// go into new lines unseen.
void HoursRules::SetTimeListeProsjekt() {
    m_hoursProjectView = true;
    m_ctx.last().equipment = 0;
    m_ctx.last().equipmentPart = 0;
}

// Adds the three parts of the current record only, not of the whole table. A missing or closed
// table gives 0.
double HoursRules::TotalTimeSum() {
    Table* t = m_ctx.table("TidTable");
    if (!t || !t->active())
        return 0;
    return fld(*t, "TIMER").asFloat() + fld(*t, "OVERTID_50").asFloat() +
           fld(*t, "OVERTID_10").asFloat();
}

void HoursRules::install() {
    Table* t = m_ctx.table("TidTable");
    if (!t)
        return;
    m_ctx.on(t->beforePost, [this](Table& tt) { hoursBeforePost(tt); });
    m_ctx.on(t->onNewRecord, [this](Table& tt) { hoursNewRecord(tt); });
    m_ctx.on(t->beforeDelete, confirmDeleteOrAbort);
    // KODE is worked out from PRIORITERT, so it follows that field and needs no storing in the
    // post rules.
    m_ctx.on(t->onCalcFields, [](Table& tt) {
        fld(tt, "KODE")
            .setAsString(fld(tt, "PRIORITERT").asBoolean() ? QStringLiteral("!") : QString());
    });
}

} // namespace orvika::core::database
