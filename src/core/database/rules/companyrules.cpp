/*
 * Hooks the numbering, defaults and delete questions of the company tables onto table events.
 * install() registers the handlers, and from then on the tables drive the code. A numbered insert
 * runs in two steps: the beforeInsert handler reserves a number and keeps it in a member, then the
 * onNewRecord handler writes it to the fresh record. Mileage and documents instead pass values
 * from one record to the next through m_ctx.last(), filled in beforePost and read in onNewRecord.
 * The handlers capture this, so the object must live as long as they can fire.
 */
#include "companyrules.h"

#include "database/tableops/controlsoff.h"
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
// Each is both the lowest number the search looks at and the number given when the search finds
// nothing.
constexpr qint64 kFirstCustomer = 12001;
constexpr qint64 kFirstSupplier = 20001;
const QString kCompanySeries = QStringLiteral("Lever.Nr");
const QString kComplaintSeries = QStringLiteral("reklamasjon.id");
} // namespace

// ---- Companies ----

qint64 CompanyRules::CompanyNumber(Table& companies, bool customer) {
    const qint64 start = customer ? kFirstCustomer : kFirstSupplier;
    // Numbers below the start are left out, so a customer 500 does not count. With customers 12001
    // and 12040 the next is 12041; the gap is not filled. The supplier search has no filter on
    // kind, so a customer 20050 makes the next supplier 20051.
    std::vector<storage::FilterComparison> extra{atLeast(QStringLiteral("Nr"), start)};
    if (customer)
        extra.push_back(isTrue(QStringLiteral("Kunde")));
    const auto top = highest(companies, QStringLiteral("Nr"), true, extra);
    return top ? qint64(*top) + 1 : start;
}

// Settles the kind first, since the number depends on it, then leaves the number in m_nextCompany
// for companyNewRecord.
void CompanyRules::companyBeforeInsert(Table& t) {
    if (m_askKind) {
        const f::CompanyKindChoice choice = ce::ChooseCompanyKind();
        m_insertCancelled = choice.cancelled;
        // The kind stays as it was when the window is cancelled: the imports use it.
        if (!choice.cancelled)
            m_customer = choice.customer;
        // Thrown before a number is reserved. The flag is already set, so insertCancelled() still
        // tells of the cancel afterwards.
        if (m_insertCancelled)
            throw storage::Abort();
    } else {
        // No question was asked, so nothing was cancelled: a cancel of an earlier question
        // must not swallow every record of an import.
        m_insertCancelled = false;
    }
    const bool customer = m_customer;
    // Set ahead of the reservation, so that after a storage error m_nextCompany holds the first
    // number of the chosen kind and not the number of the previous record.
    m_nextCompany = customer ? kFirstCustomer : kFirstSupplier;
    {
        const ControlsOff off(t);
        try {
            m_nextCompany = m_ctx.reserveFor(t, kCompanySeries,
                                             [&t, customer] { return CompanyNumber(t, customer); });
        } catch (const storage::Error&) {
            ShowError(0, QStringLiteral("Kan ikke gå til start av tabell"), t.tableName());
        }
    }
    // Back on after an insert that gets this far, so a company added by hand after an import is
    // asked about again.
    m_askKind = true;
}

void CompanyRules::companyNewRecord(Table& t) {
    if (m_insertCancelled)
        throw storage::Abort();
    t.field(QStringLiteral("Nr")).setAsInteger(m_nextCompany);
    // The two flags are set as opposites, so a new company starts as one kind and not both.
    // CompanyNumber finds customers by Kunde.
    t.field(QStringLiteral("Kunde")).setAsBoolean(m_customer);
    t.field(QStringLiteral("Leverandor")).setAsBoolean(!m_customer);
    for (const char* name : {"Avtale", "Kreditt", "Fastkunde", "Utstyr"})
        t.field(QString::fromLatin1(name)).setAsBoolean(false);
    t.field(QStringLiteral("Mva")).setAsBoolean(true);
}

// Asks with the company's name, where the other tables use confirmDeleteOrAbort. The exception is
// what stops the delete; a plain return lets it go on.
void CompanyRules::companyBeforeDelete(Table& t) {
    const QString question = QStringLiteral("vil du slette ") +
                             t.field(QStringLiteral("Navn")).asString() + QStringLiteral(" ?");
    if (!tableOpsUi().confirmDelete(question))
        throw storage::Abort();
}

// ---- Complaints and pictures ----

void CompanyRules::complaintBeforeInsert(Table& t) {
    // The highest id of all complaints, hidden ones included, whatever filter and index
    // the window has on.
    m_nextComplaint = m_ctx.reserveFor(t, kComplaintSeries, [&t] {
        // A table without complaints has no highest id, so the first becomes 1; after 57 comes 58.
        const auto top = highest(t, QStringLiteral("id"), false);
        return top ? qint64(*top) + 1 : 1;
    });
}

// Links a new picture to what the window shows, judged by the text of its filter. The search is
// case-sensitive and the filter must be switched on; otherwise nr and regnr are left alone.
void CompanyRules::pictureNewRecord(Table& t) {
    const QString filter = t.filterText();
    if (t.filtered() && filter.contains(QLatin1String("NR="))) {
        if (Table* c = m_ctx.company(); c && c->active())
            t.field(QStringLiteral("nr")).setAsFloat(c->field(QStringLiteral("Nr")).asFloat());
        // "REGNR=" itself contains "NR=", so a filter such as REGNR=15 passes the outer test as
        // well. The company number set above is then replaced by the NR of the current posting, if
        // PosteringTable is open.
        if (filter.contains(QLatin1String("REGNR="))) {
            if (Table* p = m_ctx.table("PosteringTable"); p && p->active()) {
                t.field(QStringLiteral("regnr"))
                    .setAsFloat(p->field(QStringLiteral("REGNR")).asFloat());
                t.field(QStringLiteral("nr")).setAsFloat(p->field(QStringLiteral("NR")).asFloat());
            }
        }
    }
    t.field(QStringLiteral("strekk")).setAsBoolean(false);
}

// Takes effect at the next new document, whose onNewRecord handler copies both into NR and NAVN.
// Posting a document replaces them with that document's own values.
void CompanyRules::SetDocumentCompany(double number, const QString& name) {
    m_ctx.last().documentCompany = number;
    m_ctx.last().setDocumentCompanyName(name);
}

// A table the context does not have is skipped, and its rules with it.
void CompanyRules::install() {
    if (Table* t = m_ctx.company()) {
        m_ctx.on(t->afterOpen, [](Table& tt) {
            // The numbering query runs on these; creating them is a no-op once they exist,
            // and a table that may not create them is numbered all the same, more slowly.
            // On a server they are made with the alias, never by an employee.
            try {
                auto& db = tt.database();
                if (!db.mayCreateIndexes())
                    return;
                // The index on Nr alone fits the supplier search in CompanyNumber, the one on
                // Kunde and Nr the customer search.
                db.createIndex(tt.databaseName(), tt.definition(), QStringLiteral("Nr"));
                db.createIndex(tt.databaseName(), tt.definition(),
                               QStringList{QStringLiteral("Kunde"), QStringLiteral("Nr")});
            } catch (const storage::Error&) {
            }
        });
        m_ctx.on(t->beforeInsert, [this](Table& tt) { companyBeforeInsert(tt); });
        m_ctx.on(t->onNewRecord, [this](Table& tt) { companyNewRecord(tt); });
        m_ctx.on(t->afterInsert, [this](Table& tt) { m_ctx.saveAtOnceIfAsked(tt); });
        m_ctx.on(t->beforeDelete, [this](Table& tt) { companyBeforeDelete(tt); });
        m_ctx.attachHolds(*t);
    }
    for (const char* name : {"KontaktTable", "PersonTable", "KmTable", "DokumentTable",
                             "BildeTable", "ReklamasjonTable"})
        if (Table* t = m_ctx.table(name))
            m_ctx.on(t->beforeDelete, confirmDeleteOrAbort);

    if (Table* t = m_ctx.table("PersonTable")) {
        m_ctx.on(t->onNewRecord, [](Table& tt) {
            for (const char* name : {"FASTLONNET", "FASTANSATT", "STYREMEDLE"})
                tt.field(QString::fromLatin1(name)).setAsBoolean(false);
            tt.field(QStringLiteral("GRADERING")).setAsInteger(1);
        });
    }
    if (Table* t = m_ctx.table("KmTable")) {
        m_ctx.on(t->onNewRecord, [this](Table& tt) {
            for (const char* name : {"UTSTYRFRAK", "HENGER", "SKOGSVEI", "BELASTKUND", "AVLEST"})
                tt.field(QString::fromLatin1(name)).setAsBoolean(false);
            tt.field(QStringLiteral("TYPEBIL")).setAsInteger(0);
            tt.field(QStringLiteral("DATO")).setAsDateTime(today());
            tt.field(QStringLiteral("PASSASJERE")).setAsInteger(0);
            tt.field(QStringLiteral("PROSJEKTNR")).setAsFloat(m_ctx.last().project);
            tt.field(QStringLiteral("TIMETYPE2")).setAsInteger(m_ctx.last().department);
            tt.field(QStringLiteral("NR")).setAsFloat(0);
        });
        // KMTOTAL is worked out anew at each post, so a typed total is replaced: 1200 to 1250
        // gives 50.
        m_ctx.on(t->beforePost, [this](Table& tt) {
            tt.field(QStringLiteral("KMTOTAL"))
                .setAsFloat(tt.field(QStringLiteral("KMSLUTT")).asFloat() -
                            tt.field(QStringLiteral("KMSTART")).asFloat());
            // Decimals are dropped before project and system are carried on. New mileage records
            // do not take the system, but the hours rules read it from the last values.
            m_ctx.last().project = std::trunc(tt.field(QStringLiteral("PROSJEKTNR")).asFloat());
            m_ctx.last().department = int(tt.field(QStringLiteral("TIMETYPE2")).asInteger());
            m_ctx.last().system = std::trunc(tt.field(QStringLiteral("SYSTEMNR")).asFloat());
        });
    }
    if (Table* t = m_ctx.table("DokumentTable")) {
        m_ctx.on(t->onNewRecord, [this](Table& tt) {
            tt.field(QStringLiteral("PROSJEKTNR")).setAsFloat(m_ctx.last().project);
            tt.field(QStringLiteral("UTSTYRNR")).setAsFloat(m_ctx.last().equipment);
            tt.field(QStringLiteral("UTSTYRDEL")).setAsFloat(m_ctx.last().equipmentPart);
            tt.field(QStringLiteral("NR")).setAsFloat(m_ctx.last().documentCompany);
            tt.field(QStringLiteral("NAVN")).setAsString(m_ctx.last().documentCompanyName);
            tt.field(QStringLiteral("DATO")).setAsDateTime(today());
            tt.field(QStringLiteral("INITIALER")).setAsString(m_ctx.last().initials);
        });
        // What is saved here becomes the default of the next document.
        m_ctx.on(t->beforePost, [this](Table& tt) {
            m_ctx.last().project = tt.field(QStringLiteral("PROSJEKTNR")).asFloat();
            m_ctx.last().equipment = tt.field(QStringLiteral("UTSTYRNR")).asFloat();
            m_ctx.last().documentCompany = tt.field(QStringLiteral("NR")).asFloat();
            m_ctx.last().setDocumentCompanyName(tt.field(QStringLiteral("NAVN")).asString());
            m_ctx.last().setInitials(tt.field(QStringLiteral("INITIALER")).asString());
        });
    }
    if (Table* t = m_ctx.table("BildeTable"))
        m_ctx.on(t->onNewRecord, [this](Table& tt) { pictureNewRecord(tt); });
    if (Table* t = m_ctx.table("ReklamasjonTable")) {
        m_ctx.on(t->beforeInsert, [this](Table& tt) { complaintBeforeInsert(tt); });
        m_ctx.on(t->onNewRecord, [this](Table& tt) {
            tt.field(QStringLiteral("aktiv")).setAsInteger(1);
            tt.field(QStringLiteral("varseldato")).setAsDateTime(today());
            tt.field(QStringLiteral("id")).setAsInteger(m_nextComplaint);
        });
        m_ctx.on(t->afterInsert, [this](Table& tt) { m_ctx.saveAtOnceIfAsked(tt); });
        m_ctx.on(t->afterOpen, [](Table& tt) { tt.last(); });
        m_ctx.attachHolds(*t);
    }
}

} // namespace orvika::core::database
