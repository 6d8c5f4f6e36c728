#include "recordrules.h"

#include "database/tableops/tableops.h"
#include "environment/dialogs.h"
#include "ruletools.h"
#include "storage/database.h"
#include "storage/error.h"

#include <cmath>

namespace orvika::core::database {

using namespace rules_detail;
namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;

namespace {
constexpr qint64 kFirstCustomer = 12001;
constexpr qint64 kFirstSupplier = 20001;
const QString kCompanySeries = QStringLiteral("Lever.Nr");
const QString kComplaintSeries = QStringLiteral("reklamasjon.id");

std::unique_ptr<RecordRules> g_rules;
} // namespace

RecordRules::RecordRules(DataModule& dm) : m_dm(dm), m_holds(dm.database()) {
    m_last.date = dm.workingDate().isValid() ? dm.workingDate() : QDate::currentDate();
}

RecordRules::~RecordRules() {
    m_hooks.clear();
}

void RecordRules::on(Table::Hooks& event, Table::Hook rule) {
    m_hooks.push_back(event.add(std::move(rule)));
}

Table* RecordRules::table(const char* component) const {
    return m_dm.table(QString::fromLatin1(component));
}

Table* RecordRules::company() const {
    return table("FirmaTable");
}

void RecordRules::install() {
    installRegister();
    installSales();
    installHours();
}

// ---- Holds on numbers ----

qint64 RecordRules::reserveFor(Table& t, const QString& series,
                               const std::function<qint64()>& candidate) {
    releaseHold(t); // a hold left by an insert that never reached post or cancel
    const qint64 n = m_holds.reserve(t.databaseName(), series, candidate);
    m_pending.insert(&t, {series, n});
    return n;
}

void RecordRules::releaseHold(Table& t) {
    const auto it = m_pending.find(&t);
    if (it == m_pending.end())
        return;
    const Hold h = *it;
    m_pending.erase(it);
    m_holds.release(t.databaseName(), h.series, h.number);
}

void RecordRules::attachHolds(Table& t) {
    // Saved: the row now shows the number. Abandoned or dropped: it is free again.
    on(t.afterPost, [this](Table& tt) { releaseHold(tt); });
    on(t.afterCancel, [this](Table& tt) { releaseHold(tt); });
    on(t.beforeClose, [this](Table& tt) { releaseHold(tt); });
}

void RecordRules::saveAtOnceIfAsked(Table& t, bool always) {
    if (!always && !ReserveNumber())
        return;
    t.post();
    t.edit();
}

// ---- Companies ----

qint64 RecordRules::CompanyNumber(Table& companies, bool customer) {
    const qint64 start = customer ? kFirstCustomer : kFirstSupplier;
    std::vector<storage::FilterComparison> extra{atLeast(QStringLiteral("Nr"), start)};
    if (customer)
        extra.push_back(isTrue(QStringLiteral("Kunde")));
    const auto top = highest(companies, QStringLiteral("Nr"), true, extra);
    return top ? qint64(*top) + 1 : start;
}

void RecordRules::companyBeforeInsert(Table& t) {
    if (m_askKind) {
        const f::CompanyKindChoice choice = ce::ChooseCompanyKind();
        m_insertCancelled = choice.cancelled;
        // The kind stays as it was when the window is cancelled: the imports use it.
        if (!choice.cancelled)
            m_customer = choice.customer;
        if (m_insertCancelled)
            throw storage::Abort();
    } else {
        // No question was asked, so nothing was cancelled: a cancel of an earlier question
        // must not swallow every record of an import.
        m_insertCancelled = false;
    }
    const bool customer = m_customer;
    m_nextCompany = customer ? kFirstCustomer : kFirstSupplier;
    t.disableControls();
    try {
        m_nextCompany =
            reserveFor(t, kCompanySeries, [&t, customer] { return CompanyNumber(t, customer); });
    } catch (const storage::Error&) {
        ShowError(0, QStringLiteral("Kan ikke gå til start av tabell"), t.tableName());
    }
    t.enableControls();
    m_askKind = true;
}

void RecordRules::companyNewRecord(Table& t) {
    if (m_insertCancelled)
        throw storage::Abort();
    t.field(QStringLiteral("Nr")).setAsInteger(m_nextCompany);
    t.field(QStringLiteral("Kunde")).setAsBoolean(m_customer);
    t.field(QStringLiteral("Leverandor")).setAsBoolean(!m_customer);
    for (const char* name : {"Avtale", "Kreditt", "Fastkunde", "Utstyr"})
        t.field(QString::fromLatin1(name)).setAsBoolean(false);
    t.field(QStringLiteral("Mva")).setAsBoolean(true);
}

void RecordRules::companyBeforeDelete(Table& t) {
    const QString question = QStringLiteral("vil du slette ") +
                             t.field(QStringLiteral("Navn")).asString() + QStringLiteral(" ?");
    if (!tableOpsUi().confirmDelete(question))
        throw storage::Abort();
}

// ---- Complaints and pictures ----

void RecordRules::complaintBeforeInsert(Table& t) {
    // The highest id of all complaints, hidden ones included, whatever filter and index
    // the window has on.
    m_nextComplaint = reserveFor(t, kComplaintSeries, [&t] {
        const auto top = highest(t, QStringLiteral("id"), false);
        return top ? qint64(*top) + 1 : 1;
    });
}

void RecordRules::pictureNewRecord(Table& t) {
    const QString filter = t.filterText();
    if (t.filtered() && filter.contains(QLatin1String("NR="))) {
        if (Table* c = company(); c && c->active())
            t.field(QStringLiteral("nr")).setAsFloat(c->field(QStringLiteral("Nr")).asFloat());
        if (filter.contains(QLatin1String("REGNR="))) {
            if (Table* p = table("PosteringTable"); p && p->active()) {
                t.field(QStringLiteral("regnr"))
                    .setAsFloat(p->field(QStringLiteral("REGNR")).asFloat());
                t.field(QStringLiteral("nr")).setAsFloat(p->field(QStringLiteral("NR")).asFloat());
            }
        }
    }
    t.field(QStringLiteral("strekk")).setAsBoolean(false);
}

void RecordRules::SetDocumentCompany(double number, const QString& name) {
    m_last.documentCompany = number;
    m_last.setDocumentCompanyName(name);
}

void RecordRules::installRegister() {
    if (Table* t = company()) {
        on(t->afterOpen, [](Table& tt) {
            // The numbering query runs on these; creating them is a no-op once they exist,
            // and a table that may not create them is numbered all the same, more slowly.
            // On a server they are made with the alias, never by an employee.
            try {
                auto& db = tt.database();
                if (!db.mayCreateIndexes())
                    return;
                db.createIndex(tt.databaseName(), tt.definition(), QStringLiteral("Nr"));
                db.createIndex(tt.databaseName(), tt.definition(),
                               QStringList{QStringLiteral("Kunde"), QStringLiteral("Nr")});
            } catch (const storage::Error&) {
            }
        });
        on(t->beforeInsert, [this](Table& tt) { companyBeforeInsert(tt); });
        on(t->onNewRecord, [this](Table& tt) { companyNewRecord(tt); });
        on(t->afterInsert, [this](Table& tt) { saveAtOnceIfAsked(tt); });
        on(t->beforeDelete, [this](Table& tt) { companyBeforeDelete(tt); });
        attachHolds(*t);
    }
    for (const char* name : {"KontaktTable", "PersonTable", "KmTable", "DokumentTable",
                             "BildeTable", "ReklamasjonTable"})
        if (Table* t = table(name))
            on(t->beforeDelete, confirmDeleteOrAbort);

    if (Table* t = table("PersonTable")) {
        on(t->onNewRecord, [](Table& tt) {
            for (const char* name : {"FASTLONNET", "FASTANSATT", "STYREMEDLE"})
                tt.field(QString::fromLatin1(name)).setAsBoolean(false);
            tt.field(QStringLiteral("GRADERING")).setAsInteger(1);
        });
    }
    if (Table* t = table("KmTable")) {
        on(t->onNewRecord, [this](Table& tt) {
            for (const char* name : {"UTSTYRFRAK", "HENGER", "SKOGSVEI", "BELASTKUND", "AVLEST"})
                tt.field(QString::fromLatin1(name)).setAsBoolean(false);
            tt.field(QStringLiteral("TYPEBIL")).setAsInteger(0);
            tt.field(QStringLiteral("DATO")).setAsDateTime(today());
            tt.field(QStringLiteral("PASSASJERE")).setAsInteger(0);
            tt.field(QStringLiteral("PROSJEKTNR")).setAsFloat(m_last.project);
            tt.field(QStringLiteral("TIMETYPE2")).setAsInteger(m_last.department);
            tt.field(QStringLiteral("NR")).setAsFloat(0);
        });
        on(t->beforePost, [this](Table& tt) {
            tt.field(QStringLiteral("KMTOTAL"))
                .setAsFloat(tt.field(QStringLiteral("KMSLUTT")).asFloat() -
                            tt.field(QStringLiteral("KMSTART")).asFloat());
            m_last.project = std::trunc(tt.field(QStringLiteral("PROSJEKTNR")).asFloat());
            m_last.department = int(tt.field(QStringLiteral("TIMETYPE2")).asInteger());
            m_last.system = std::trunc(tt.field(QStringLiteral("SYSTEMNR")).asFloat());
        });
    }
    if (Table* t = table("DokumentTable")) {
        on(t->onNewRecord, [this](Table& tt) {
            tt.field(QStringLiteral("PROSJEKTNR")).setAsFloat(m_last.project);
            tt.field(QStringLiteral("UTSTYRNR")).setAsFloat(m_last.equipment);
            tt.field(QStringLiteral("UTSTYRDEL")).setAsFloat(m_last.equipmentPart);
            tt.field(QStringLiteral("NR")).setAsFloat(m_last.documentCompany);
            tt.field(QStringLiteral("NAVN")).setAsString(m_last.documentCompanyName);
            tt.field(QStringLiteral("DATO")).setAsDateTime(today());
            tt.field(QStringLiteral("INITIALER")).setAsString(m_last.initials);
        });
        on(t->beforePost, [this](Table& tt) {
            m_last.project = tt.field(QStringLiteral("PROSJEKTNR")).asFloat();
            m_last.equipment = tt.field(QStringLiteral("UTSTYRNR")).asFloat();
            m_last.documentCompany = tt.field(QStringLiteral("NR")).asFloat();
            m_last.setDocumentCompanyName(tt.field(QStringLiteral("NAVN")).asString());
            m_last.setInitials(tt.field(QStringLiteral("INITIALER")).asString());
        });
    }
    if (Table* t = table("BildeTable"))
        on(t->onNewRecord, [this](Table& tt) { pictureNewRecord(tt); });
    if (Table* t = table("ReklamasjonTable")) {
        on(t->beforeInsert, [this](Table& tt) { complaintBeforeInsert(tt); });
        on(t->onNewRecord, [this](Table& tt) {
            tt.field(QStringLiteral("aktiv")).setAsInteger(1);
            tt.field(QStringLiteral("varseldato")).setAsDateTime(today());
            tt.field(QStringLiteral("id")).setAsInteger(m_nextComplaint);
        });
        on(t->afterInsert, [this](Table& tt) { saveAtOnceIfAsked(tt); });
        on(t->afterOpen, [](Table& tt) { tt.last(); });
        attachHolds(*t);
    }
}

// ---- The one set of the data module ----

void InstallRecordRules(DataModule& dm) {
    g_rules.reset();
    g_rules = std::make_unique<RecordRules>(dm);
    g_rules->install();
}

RecordRules* CurrentRecordRules() {
    return g_rules.get();
}

void RemoveRecordRules() {
    g_rules.reset();
}

} // namespace orvika::core::database
