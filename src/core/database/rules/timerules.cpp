// The rules of the hours table "TIMER" and the hours operations of the data module.

#include "recordrules.h"

#include "database/tableops/tableops.h"
#include "foundation/textutil.h"
#include "ruletools.h"
#include "storage/error.h"

namespace orvika::core::database {

using namespace rules_detail;

namespace {
// Names go through Latin-1, so field names given here must stay within that character set. The
// returned handle is used directly for both reading and writing the current row.
storage::Field fld(Table& t, const char* name) {
    return t.field(QString::fromLatin1(name));
}
} // namespace

// The list is built on the first call and then shared, so callers get a reference that stays
// valid. The first two names are the equipment fields whose remembered values SetTimeListeProsjekt
// clears.
const QStringList& RecordRules::ProjectViewHiddenFields() {
    static const QStringList names{QStringLiteral("UTSTYRNR"),   QStringLiteral("UTSTYRDEL"),
                                   QStringLiteral("JOBB"),       QStringLiteral("UTFORT"),
                                   QStringLiteral("PRIORITERT"), QStringLiteral("RUTINE")};
    return names;
}

const QStringList& RecordRules::ProjectViewShownFields() {
    static const QStringList names{QStringLiteral("PROSJEKTNR"), QStringLiteral("SYSTEMNR"),
                                   QStringLiteral("TIMETYPE2")};
    return names;
}

// Runs before a line is stored. It normalises the two times, copies the line into m_last, from
// which hoursNewRecord fills the next one, and works out the hours only when all three hour fields
// are zero.
void RecordRules::hoursBeforePost(Table& t) {
    const QString from = foundation::NormaliseTime(fld(t, "FRA").asString());
    const QString to = foundation::NormaliseTime(fld(t, "TIL").asString());
    fld(t, "FRA").setAsString(from);
    fld(t, "TIL").setAsString(to);

    // A line without a valid date leaves the remembered date as it was, so the next new record
    // still gets a usable day.
    const QDate day = fld(t, "DATO").asDateTime().date();
    if (day.isValid())
        m_last.date = day;
    m_last.setInitials(fld(t, "INITIALER").asString());
    m_last.project = fld(t, "PROSJEKTNR").asFloat();
    m_last.system = fld(t, "SYSTEMNR").asFloat();
    m_last.equipment = fld(t, "UTSTYRNR").asFloat();
    m_last.equipmentPart = fld(t, "UTSTYRDEL").asFloat();
    m_last.read = fld(t, "AVLEST").asBoolean();
    m_last.routine = fld(t, "RUTINE").asBoolean();
    m_last.type = int(fld(t, "TYPE").asInteger());
    m_last.department = int(fld(t, "TIMETYPE2").asInteger());
    m_last.from = from;
    m_last.to = to;
    m_last.done = fld(t, "UTFORT").asBoolean();
    m_last.priority = fld(t, "PRIORITERT").asBoolean();
    m_last.external = fld(t, "EKSTERN").asBoolean();
    m_last.calendarOnly = fld(t, "KunKalender").asBoolean();

    // Hours typed in, or set by a rule, stay as they are.
    if (fld(t, "TIMER").asFloat() != 0 || fld(t, "OVERTID_50").asFloat() != 0 ||
        fld(t, "OVERTID_10").asFloat() != 0)
        return;
    // Reached only with all three fields at zero. After a change of FRA or TIL on a line that
    // already has hours, the fields must be zeroed for the split to be made again.
    const HourSplit split = SplitHours(from, to, day, m_dm.workTime());
    fld(t, "TIMER").setAsFloat(split.ordinary);
    fld(t, "OVERTID_50").setAsFloat(split.at50);
    fld(t, "OVERTID_10").setAsFloat(split.at100);
}

// Fills a new line from m_last. With nextDay on, the step is kept in m_last itself: after a line
// on 10 May, two new records with no post between them get 11 May and then 12 May.
void RecordRules::hoursNewRecord(Table& t) {
    if (m_last.nextDay)
        m_last.date = m_last.date.addDays(1);
    fld(t, "DATO").setAsDateTime(QDateTime(m_last.date, QTime(0, 0)));
    fld(t, "INITIALER").setAsString(m_last.initials);
    fld(t, "PROSJEKTNR").setAsFloat(m_last.project);
    fld(t, "SYSTEMNR").setAsFloat(m_last.system);
    fld(t, "UTSTYRNR").setAsFloat(m_last.equipment);
    fld(t, "UTSTYRDEL").setAsFloat(m_last.equipmentPart);
    fld(t, "AVLEST").setAsBoolean(m_last.read);
    fld(t, "RUTINE").setAsBoolean(m_last.routine);
    fld(t, "TYPE").setAsInteger(m_last.type);
    fld(t, "KunKalender").setAsBoolean(m_last.calendarOnly);
    fld(t, "TIMETYPE2").setAsInteger(m_last.department);
    fld(t, "FRA").setAsString(m_last.from);
    fld(t, "TIL").setAsString(m_last.to);
    fld(t, "UTFORT").setAsBoolean(m_last.done);
    fld(t, "PRIORITERT").setAsBoolean(m_last.priority);
    fld(t, "EKSTERN").setAsBoolean(m_last.external);
    // The job number is not carried over from the last line. SetNesteJObb writes it afterwards for
    // a line that does belong to a job.
    fld(t, "JOBB").setAsFloat(0);
    if (m_last.companyLink) {
        if (Table* c = company(); c && c->active())
            fld(t, "REG_NR").setAsFloat(c->field(QStringLiteral("Nr")).asFloat());
    }
}

// EditRecord accepts a line already being edited, so pending changes are stored together with the
// mark. The post also runs hoursBeforePost, which leaves m_last.done true for the next new record.
bool RecordRules::SetTidUtfort() {
    Table* t = table("TidTable");
    if (!t || !EditRecord(*t))
        return false;
    fld(*t, "UTFORT").setAsBoolean(true);
    return PostRecord(*t);
}

// Marks the current hours line as done and, if its job is found among those of the same equipment,
// inserts a new line for the next time the job is due. A line already done is left alone, so
// repeating the call on it adds no second follow-up.
void RecordRules::SetNesteJObb() {
    Table* t = table("TidTable");
    Table* jobs = table("JobbTable");
    if (!t || !jobs || !t->active() || fld(*t, "UTFORT").asBoolean())
        return;
    // An hours line without equipment looks for the jobs of equipment 0.
    SetFilter(*jobs, fld(*t, "UTSTYRNR").isNull() ? QStringLiteral("UTSTYRNR=0")
                                                  : fld(*t, "UTSTYRNR").filterTerm());
    // Read before the insert, because the current row is then the new line, where hoursNewRecord
    // has set JOBB to 0.
    const double job = fld(*t, "JOBB").asFloat();
    SetTidUtfort();

    bool found = false;
    try {
        // The walk stops on the matching row and leaves the job table there; the copying below
        // reads from that position.
        for (jobs->first(); !jobs->eof(); jobs->next())
            if (fld(*jobs, "JOBB").asFloat() == job) {
                found = true;
                break;
            }
    } catch (const storage::Error&) {
        ShowError(0, QStringLiteral("Kan ikke gå til start av tabell"), jobs->tableName());
        return;
    }
    if (!found || !InsertRecord(*t))
        return;
    try {
        for (const char* n :
             {"TEKST", "UTSTYRDEL", "TIL", "FRA", "TIMER", "INITIALER", "PRIORITERT", "JOBB"})
            fld(*t, n).setValue(fld(*jobs, n).value());
        // Needed because the new line started with the done mark that SetTidUtfort had just put
        // into m_last.
        fld(*t, "UTFORT").setAsBoolean(false);
        // The next time the job falls due, kept off the weekend.
        QDate due =
            fld(*t, "DATO").asDateTime().date().addDays(qint64(fld(*jobs, "REG_NR").asFloat()));
        // From a Friday, an interval of 9 days lands on Sunday and moves to Monday, while 8 days
        // lands on Saturday and moves back to Friday. A Sunday moved to Monday cannot meet the
        // second test.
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
        // Drops the half-filled line, so that it cannot be stored by a later post.
        CancelEdits(*t);
        return;
    }
    // hoursBeforePost runs here too: hours copied from the job are kept, while three zeros are
    // replaced by the split of FRA and TIL.
    PostRecord(*t);
}

// Clears the remembered equipment along with the switch, since hoursNewRecord would otherwise put
// the last equipment on lines entered in the project view.
void RecordRules::SetTimeListeProsjekt() {
    m_hoursProjectView = true;
    m_last.equipment = 0;
    m_last.equipmentPart = 0;
}

// Adds the three hour fields of the current line only; it does not walk the table. Without an open
// table the sum is 0.
double RecordRules::TotalTimeSum() {
    Table* t = table("TidTable");
    if (!t || !t->active())
        return 0;
    return fld(*t, "TIMER").asFloat() + fld(*t, "OVERTID_50").asFloat() +
           fld(*t, "OVERTID_10").asFloat();
}

void RecordRules::installHours() {
    Table* t = table("TidTable");
    if (!t)
        return;
    // These two hooks belong together: the first fills m_last and the second reads it.
    on(t->beforePost, [this](Table& tt) { hoursBeforePost(tt); });
    on(t->onNewRecord, [this](Table& tt) { hoursNewRecord(tt); });
    on(t->beforeDelete, confirmDeleteOrAbort);
    // KODE is derived from PRIORITERT each time the calculated fields are worked out, so it is
    // never set by hand.
    on(t->onCalcFields, [](Table& tt) {
        fld(tt, "KODE")
            .setAsString(fld(tt, "PRIORITERT").asBoolean() ? QStringLiteral("!") : QString());
    });
}

} // namespace orvika::core::database
