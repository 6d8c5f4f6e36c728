// The rules of the sales, ledger, project, equipment, goods and travel tables.

#include "salesrules.h"

#include "database/tableops/tableops.h"
#include "environment/dialogs.h"
#include "environment/environment.h"
#include "ruletools.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace orvika::core::database {

using namespace rules_detail;
namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace s = orvika::core::settings;

namespace {

// The kind picks the numbering scope, the starting status and how errors are reported. It comes
// from the table's name, not from the component the hooks were attached to.
enum class SalesKind { Offer, Order, Invoice, Purchase, Calculation };

SalesKind salesKind(const Table& t) {
    const QString n = t.tableName().toLower();
    if (n == QLatin1String("t99"))
        return SalesKind::Offer;
    if (n == QLatin1String("o99"))
        return SalesKind::Order;
    if (n == QLatin1String("f99"))
        return SalesKind::Invoice;
    if (n == QLatin1String("i99"))
        return SalesKind::Purchase;
    return SalesKind::Calculation;
}

void errorMessage(const QString& text) {
    ce::ShowMessageDialog(text, QString(), QString(), f::MessageKind::Error);
}

// Discount on the price for offers, orders and invoices; on the cost for purchases and
// calculations. Unrounded: the display rounds.
void recomputeLine(Table& line, bool discountOnCost) {
    const double price = line.field(QStringLiteral("Pris")).asFloat();
    const double count = line.field(QStringLiteral("Antall")).asFloat();
    const double discount = line.field(QStringLiteral("Rabatt")).asFloat();
    const double cost = line.field(QStringLiteral("Kostpris")).asFloat();
    double totalCost = cost * count;
    double total = price * count;
    if (discountOnCost)
        totalCost -= cost * count * discount / 100;
    else
        total -= price * count * discount / 100;
    // With Pris 200, Antall 3, Rabatt 10 and Kostpris 120, a sales line gets Totalpris 540,
    // TotalKostpris 360 and Fortjeneste 180; a purchase line gets 600, 324 and 276.
    line.field(QStringLiteral("TotalKostpris")).setAsFloat(totalCost);
    line.field(QStringLiteral("Totalpris")).setAsFloat(total);
    line.field(QStringLiteral("Fortjeneste")).setAsFloat(total - totalCost);
}

// The texts are matched exactly, letter case included. Unknown or empty terms give -1, which
// DueDate reads as "no term"; the shortest term still counts as one day.
int termDays(const QString& terms) {
    static const QHash<QString, int> days{
        {QStringLiteral("Omgående"), 1},  {QStringLiteral("7 dager"), 7},
        {QStringLiteral("10 dager"), 10}, {QStringLiteral("14 dager"), 14},
        {QStringLiteral("30 dager"), 30}, {QStringLiteral("60 dager"), 60},
        {QStringLiteral("90 dager"), 90}};
    return days.value(terms, -1);
}

} // namespace

// Empty terms fall back to the setting. With "14 dager" and a `now` of 3 March 15:20 the result is
// 17 March 00:00; for terms that termDays doesn't know, `now` comes back unchanged, time of day
// included.
QDateTime SalesRules::DueDate(const QString& terms, const QDateTime& now) {
    const QString t = terms.isEmpty() ? s::ReadString(QStringLiteral("FakturaDager")) : terms;
    const int days = termDays(t);
    if (days < 0)
        return now;
    return QDateTime(now.date().addDays(days), QTime(0, 0));
}

// Rebuilds the text key from its parts, before each post of a cable, so that the key follows edits
// of them. SKAPNR "A1", KOMPNR "K2" and a SORTERNR that reads "7" give "A1.K2.007".
void SalesRules::CableSortKey(Table& cable) {
    auto field = [&cable](const char* n) { return cable.field(QString::fromLatin1(n)); };
    // A KOMPNR of "#" leaves the component out of the key. Blanks take the place of the point, and
    // a blank has the lower character code, so in character-code order this row comes before those
    // of the same SKAPNR that have a component.
    if (field("KOMPNR").asString() == QLatin1String("#")) {
        field("SORTERING").setAsString(field("SKAPNR").asString() + QStringLiteral("   "));
        field("SORTERNR").setAsFloat(-1);
        return;
    }
    const QString head =
        (field("SKAPNR").asString() + QLatin1Char('.') + field("KOMPNR").asString()).left(20);
    if (field("SORTERNR").isNull())
        field("SORTERNR").setAsFloat(0);
    QString tail = field("SORTERNR").asString().left(20);
    if (tail == QLatin1String("#"))
        tail = QStringLiteral("   ");
    // Zero padding makes text order agree with number order up to 999: "007" stands before "012",
    // where "7" would stand after "12". The three blanks set for "#" are long enough already and
    // get no zeros.
    while (tail.size() < 3)
        tail.prepend(QLatin1Char('0'));
    field("SORTERING").setAsString(head + QLatin1Char('.') + tail);
}

// ---- Postings ----

namespace {

// The company number of a filter "NR=<number>" on the table, else 0.
double FilteredCompanyNumber(const Table& t) {
    if (!t.filtered())
        return 0;
    // The anchors allow nothing beside the one comparison: "nr = 1042" gives 1042, while "NR=1042
    // AND POSTTYPE=1" doesn't match and gives 0.
    static const QRegularExpression kCompanyFilter(QStringLiteral("^\\s*NR\\s*=\\s*(\\d+)\\s*$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kCompanyFilter.match(t.filterText());
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

} // namespace

// Counts on from the last row in REGNR order, so the index must be set before last(): a last row
// of 57 makes the next number 58, an empty table 1. This is only a starting point;
// postingNewRecord checks it against the whole table.
void SalesRules::postingAfterOpen(Table& t) {
    SetIndex(t, QStringLiteral("REGNR"));
    t.last();
    m_nextPosting = t.isEmpty() ? 1 : qint64(t.field(QStringLiteral("REGNR")).asFloat()) + 1;
}

void SalesRules::postingNewRecord(Table& t) {
    t.field(QStringLiteral("DATO")).setAsDateTime(today());
    t.field(QStringLiteral("MVAPROSENT")).setAsFloat(s::ReadFloat(QStringLiteral("Satser_MVA")));
    // The number counted since the table opened, unless another program has saved or is
    // saving postings beyond it meanwhile.
    const qint64 counted = m_nextPosting;
    // With a count of 41 and a highest stored REGNR of 44 the candidate is 45; with a highest of
    // 30 it stays 41. The reservation may still hand out another number when the candidate is held
    // elsewhere, so the row and the counter go by n, not by the count.
    const qint64 n = m_ctx.reserveFor(t, QStringLiteral("POSTER.REGNR"), [&t, counted] {
        const auto top = highest(t, QStringLiteral("REGNR"), false);
        return std::max(counted, top ? qint64(*top) + 1 : 1);
    });
    t.field(QStringLiteral("REGNR")).setAsFloat(double(n));
    t.field(QStringLiteral("KONTOINN")).setAsFloat(s::LastAccountIn());
    t.field(QStringLiteral("PROSJEKTNR")).setAsFloat(m_ctx.last().project);
    t.field(QStringLiteral("UTSTYRNR")).setAsFloat(m_ctx.last().equipment);
    // Entered in a company's ledger (the table filtered on its number), the posting is that
    // company's: with 0 it would leave the list it was typed into as soon as it is saved.
    t.field(QStringLiteral("NR")).setAsFloat(FilteredCompanyNumber(t));
    t.field(QStringLiteral("POSTTYPE")).setAsFloat(0);
    m_nextPosting = n + 1;
}

// Gives the company its default accounts from the posting: an account that is still 0 takes the
// posting's, one already set is left alone. The record changed is the company table's current one.
void SalesRules::postingBeforePost(Table& t) {
    Table* c = m_ctx.company();
    if (!c || !c->active() || c->isEmpty())
        return;
    c->edit();
    if (c->field(QStringLiteral("KontoInn")).asInteger() == 0)
        c->field(QStringLiteral("KontoInn"))
            .setAsInteger(qint64(t.field(QStringLiteral("KONTOINN")).asFloat()));
    if (c->field(QStringLiteral("KontoUt")).asInteger() == 0)
        c->field(QStringLiteral("KontoUt"))
            .setAsInteger(qint64(t.field(QStringLiteral("KONTOUT")).asFloat()));
    c->post();
}

// Makes this posting the source of defaults for the next. Project and equipment go into the shared
// last values, so a new VareTable entry starts from them too, while the accounts are kept by the
// settings.
void SalesRules::postingAfterPost(Table& t) {
    LastValues& last = m_ctx.last();
    s::SetLastAccountOut(int(t.field(QStringLiteral("KONTOUT")).asFloat()));
    s::SetLastAccountIn(int(t.field(QStringLiteral("KONTOINN")).asFloat()));
    last.project = t.field(QStringLiteral("PROSJEKTNR")).asFloat();
    last.equipment = t.field(QStringLiteral("UTSTYRNR")).asFloat();
    last.type = int(t.field(QStringLiteral("POSTTYPE")).asFloat());
}

// ---- Projects and equipment ----

void SalesRules::filterParts(Table& project) {
    Table* parts = m_ctx.table("SystemTable");
    if (!parts || (project.state() == Table::State::Browse && project.isEmpty()))
        return;
    try {
        parts->setFiltered(false);
        parts->setFilterText(project.field(QStringLiteral("PROSJEKTNR")).filterTerm());
        parts->setFiltered(true);
    } catch (const storage::Error&) {
        // Only a failure while browsing is shown; during an insert or edit it passes silently. If
        // the filter text was refused, the parts are left unfiltered, as filtering was switched
        // off first.
        if (project.state() == Table::State::Browse)
            ShowError(0, QStringLiteral("Kan ikke lage filter på dette prosjekt"),
                      parts->tableName());
    }
}

void SalesRules::filterJobs(Table& equipment) {
    if (equipment.state() == Table::State::Browse && equipment.isEmpty())
        return;
    if (Table* jobs = m_ctx.table("JobbTable"))
        SetFilter(*jobs, equipment.field(QStringLiteral("UTSTYRNR")).filterTerm());
}

// ---- Sales documents ----

void SalesRules::salesBeforeInsert(Table& t) {
    const SalesKind kind = salesKind(t);
    auto step = [&] {
        // With the filter gone it can't hide the new document, whose number follows the highest of
        // the whole table. Calculations keep their filter, and their numbers run on within the
        // rows it shows.
        if (kind != SalesKind::Calculation) {
            t.setFiltered(false);
            t.setFilterText(QString());
        }
        const bool shown = kind == SalesKind::Calculation;
        qint64 start = 1;
        try {
            // The question comes up only while no row in scope has a number. An answer of " 5000 "
            // starts the series at 5000; text that isn't a whole number is thrown to the handler
            // just below, which reports it and starts at 1.
            if (!highest(t, QStringLiteral("Nummer"), shown)) {
                const ce::MessageAnswer answer =
                    ce::ShowMessageDialog(QStringLiteral("Angi nummeret du vil starte på:"),
                                          QString(), QString(), f::MessageKind::Input);
                bool ok = false;
                start = answer.text.trimmed().toLongLong(&ok);
                if (!ok)
                    throw storage::Error(storage::code::General, QStringLiteral("Ikke et heltall"),
                                         answer.text);
            }
        } catch (const storage::Error&) {
            errorMessage(QStringLiteral("Feil ved oppretting av nytt nummer!"));
            start = 1;
        }
        m_nextSales = m_ctx.reserveFor(
            t, t.tableName().toLower() + QStringLiteral(".Nummer"), [&t, shown, start] {
                // The highest is read again at reservation time: if another program saved 5000
                // while the question stood open, the candidate is 5001 and the typed start is
                // dropped.
                const auto top = highest(t, QStringLiteral("Nummer"), shown);
                return top ? qint64(*top) + 1 : start;
            });
    };
    if (kind != SalesKind::Order) {
        step();
        return;
    }
    try {
        step();
    } catch (const storage::Error&) {
        errorMessage(QStringLiteral("Feil 992"));
    }
}

void SalesRules::salesNewRecord(Table& t) {
    const SalesKind kind = salesKind(t);
    auto fill = [&] {
        auto field = [&t](const char* n) { return t.field(QString::fromLatin1(n)); };
        field("Dato").setAsDateTime(today());
        field("Nummer").setAsInteger(m_nextSales);
        field("Systemnr").setAsInteger(m_nextSales);
        field("Valuta").setAsString(QStringLiteral("NOK"));
        for (const char* n :
             {"Purring", "Kreditnota", "Rentenota", "Betalt", "Fakturert", "ErFastpris"})
            field(n).setAsBoolean(false);
        field("MVApliktig").setAsBoolean(true);
        for (const char* n : {"Fakturadato", "Purredato", "DatoBetalt"})
            field(n).clear();
        field("Betalingsbetingelse").setAsString(s::ReadString(QStringLiteral("FakturaDager")));
        switch (kind) {
        case SalesKind::Offer:
            field("Status").setAsString(QString());
            break;
        case SalesKind::Order:
            field("Status").setAsString(QStringLiteral("Ikke startet"));
            break;
        case SalesKind::Invoice:
            field("Status").setAsString(QStringLiteral("Ufakturert"));
            // The due date reads the terms field back, so the terms must be set first. Counted
            // from today, "30 dager" gives midnight 30 days on; unknown terms give the present
            // moment.
            field("Forfalldato").setAsDateTime(DueDate(field("Betalingsbetingelse").asString()));
            break;
        case SalesKind::Purchase:
            field("Status").setAsString(QStringLiteral("Ikke bestilt"));
            field("LeverGateadresse").setAsString(s::ReadString(QStringLiteral("Firma_Navn")));
            field("LeverPostadresse")
                .setAsString(s::ReadString(QStringLiteral("Firma_GateAdresse")) + QLatin1Char(' ') +
                             s::ReadString(QStringLiteral("Firma_PostAdresse")));
            field("LeverPostnr").setAsString(s::ReadString(QStringLiteral("Firma_PostNr")));
            field("LeverPoststed").setAsString(s::ReadString(QStringLiteral("Firma_PostSted")));
            break;
        case SalesKind::Calculation:
            break;
        }
    };
    try {
        fill();
    } catch (const storage::Error&) {
        // What was set before the failure stays; only an order says so.
        if (kind == SalesKind::Order)
            errorMessage(QStringLiteral("Feil 991"));
    }
}

void SalesRules::calculationNewRecord(Table& t) {
    t.field(QStringLiteral("Nummer")).setAsInteger(m_nextSales);
    t.field(QStringLiteral("Metode")).setAsInteger(1);
    t.field(QStringLiteral("Antall")).setAsFloat(1);
    t.field(QStringLiteral("Exporttype")).setAsInteger(0);
    t.field(QStringLiteral("MomsType")).setAsInteger(0);
}

// ---- Travels ----

void SalesRules::travelBeforeInsert(Table& t) {
    // Counts on from the last shown row in stored order, not from the highest number: a last REGNR
    // of 57 gives 58, no rows give 1.
    m_nextTravel = m_ctx.reserveFor(t, QStringLiteral("REISER.REGNR"), [&t] {
        const auto last = lastStored(t, QStringLiteral("REGNR"));
        return qint64(last.value_or(0)) + 1;
    });
}

void SalesRules::travelBeforePost(Table& t) {
    Table* expenses = m_ctx.table("UtleggTable");
    if (!expenses)
        return;
    storage::FilterComparison mine;
    mine.field = QStringLiteral("REGNR");
    mine.kind = storage::FilterComparison::Kind::Number;
    // Fixed notation with the shortest exact digits keeps the number whole: the default format
    // would turn 1234567 into 1.23457e+06, which is a different number.
    mine.literal = QString::number(t.field(QStringLiteral("REGNR")).asFloat(), 'f',
                                   QLocale::FloatingPointShortest);
    const QVariant sum = expenses->aggregate(storage::Aggregate::Sum, QStringLiteral("SUM"),
                                             storage::Rows::All, {mine});
    const double total = sum.isValid() && !sum.isNull() ? sum.toDouble() : 0;
    // With no expenses, or expenses that add up to 0, amounts already in the record stay as they
    // are. Otherwise expenses of 1500, with PREBETALT 400 and FORSKUDD 600, leave 500 in TILGODE.
    if (total == 0)
        return;
    t.field(QStringLiteral("SUMUTGIFT")).setAsFloat(total);
    t.field(QStringLiteral("TILGODE"))
        .setAsFloat(total - t.field(QStringLiteral("PREBETALT")).asFloat() -
                    t.field(QStringLiteral("FORSKUDD")).asFloat());
}

// Hooks on one event run in the order they are added here. In the sales tables a new record's
// number takes one route: reserved before the insert, written by the new-record rule, and released
// once the row is posted or cancelled or the table closes.
void SalesRules::install() {
    // Fakturatable isn't in this list: its deletes are refused outright further down, so there is
    // nothing to confirm. Components the data module lacks are skipped.
    for (const char* name :
         {"PosteringTable", "KontoTable",       "ProsjektTable",    "SystemTable",
          "Utstyrtable",    "JobbTable",        "KabelTable",       "VareTable",
          "VareRegister",   "VareTable2",       "ButikkTable",      "TilbudTable",
          "OrdreTable",     "InnkjopTable",     "KalkulerTable",    "TilbudVareTable",
          "OrdreVareTable", "FakturaVareTable", "InnkjopVareTable", "KalkulerVaretable",
          "ReiseTable",     "UtleggTable"})
        if (Table* t = m_ctx.table(name))
            m_ctx.on(t->beforeDelete, confirmDeleteOrAbort);

    if (Table* t = m_ctx.table("PosteringTable")) {
        m_ctx.on(t->afterOpen, [this](Table& tt) { postingAfterOpen(tt); });
        m_ctx.on(t->onNewRecord, [this](Table& tt) { postingNewRecord(tt); });
        m_ctx.on(t->afterInsert, [this](Table& tt) { m_ctx.saveAtOnceIfAsked(tt); });
        // The state has to be noted before the cancel, since afterwards the table no longer tells
        // whether the record was new. A record saved at once is in edit, not insert, yet counts as
        // new. After 45 is given and abandoned, the counter goes from 46 back to 45.
        m_ctx.on(t->beforeCancel, [this](Table& tt) {
            m_cancellingInsert = tt.state() == Table::State::Insert || m_ctx.editingSavedAtOnce(tt);
        });
        m_ctx.on(t->afterCancel, [this](Table&) {
            // The number of an abandoned new posting goes back.
            if (m_cancellingInsert)
                --m_nextPosting;
            m_cancellingInsert = false;
        });
        m_ctx.on(t->beforePost, [this](Table& tt) { postingBeforePost(tt); });
        m_ctx.on(t->afterPost, [this](Table& tt) { postingAfterPost(tt); });
        m_ctx.attachHolds(*t);
    }
    if (Table* t = m_ctx.table("KontoTable"))
        m_ctx.on(t->onNewRecord,
                 [](Table& tt) { tt.field(QStringLiteral("KONTOLIKVI")).setAsBoolean(false); });
    if (Table* t = m_ctx.table("ProsjektTable")) {
        m_ctx.on(t->afterOpen, [](Table& tt) { tt.last(); });
        // A project not yet saved has no parts of its own, so those of the project shown before go
        // out of view. The afterPost rule below filters again by the number that was saved.
        m_ctx.on(t->afterInsert, [this](Table&) {
            if (Table* parts = m_ctx.table("SystemTable"))
                SetFilter(*parts, QStringLiteral("PROSJEKTNR=0"));
        });
        m_ctx.on(t->afterScroll, [this](Table& tt) { filterParts(tt); });
        m_ctx.on(t->afterPost, [this](Table& tt) { filterParts(tt); });
    }
    if (Table* t = m_ctx.table("SystemTable")) {
        m_ctx.on(t->onNewRecord, [this](Table& tt) {
            if (Table* p = m_ctx.table("ProsjektTable"); p && p->active())
                tt.field(QStringLiteral("PROSJEKTNR"))
                    .setAsFloat(p->field(QStringLiteral("PROSJEKTNR")).asFloat());
        });
    }
    if (Table* t = m_ctx.table("Utstyrtable")) {
        m_ctx.on(t->afterScroll, [this](Table& tt) { filterJobs(tt); });
        m_ctx.on(t->afterDelete, [this](Table& tt) { filterJobs(tt); });
        m_ctx.on(t->afterInsert, [](Table& tt) {
            for (const char* n : {"ARB_ELTROC", "ARB_AUTOM", "ARB_HYDRAU", "ARB_MEK", "ARB_ROR",
                                  "ARB_ELEK", "UTENDORS", "SERVICEAVT"})
                tt.field(QString::fromLatin1(n)).setAsBoolean(false);
            for (const char* n : {"DATOINST", "DATOKJOPT", "DATORATE"})
                tt.field(QString::fromLatin1(n)).setAsDateTime(today());
            tt.field(QStringLiteral("UTSTYRNR")).setAsFloat(0);
        });
    }
    if (Table* t = m_ctx.table("JobbTable")) {
        m_ctx.on(t->onNewRecord, [this](Table& tt) {
            if (Table* e = m_ctx.table("Utstyrtable"); e && e->active())
                tt.field(QStringLiteral("UTSTYRNR"))
                    .setAsFloat(e->field(QStringLiteral("UTSTYRNR")).asFloat());
        });
    }
    if (Table* t = m_ctx.table("KabelTable"))
        m_ctx.on(t->beforePost, CableSortKey);
    if (Table* t = m_ctx.table("VareTable")) {
        m_ctx.on(t->onNewRecord, [this](Table& tt) {
            tt.field(QStringLiteral("DATO")).setAsDateTime(today());
            tt.field(QStringLiteral("PROSJEKTNR")).setAsFloat(m_ctx.last().project);
            tt.field(QStringLiteral("SYSTEMNR")).setAsFloat(m_ctx.last().system);
            tt.field(QStringLiteral("UTSTYRNR")).setAsFloat(m_ctx.last().equipment);
            tt.field(QStringLiteral("UTSTYRDEL")).setAsFloat(m_ctx.last().equipmentPart);
            tt.field(QStringLiteral("AVLEST")).setAsBoolean(false);
            tt.field(QStringLiteral("TILLEGG")).setAsBoolean(false);
            tt.field(QStringLiteral("TIMETYPE2")).setAsInteger(m_ctx.last().department);
        });
        m_ctx.on(t->beforePost, [this](Table& tt) {
            // SUM is the price of one unit here: ANTALL 4 and SUM 25 give TOTAL 100. The last
            // values below are taken before the save, so they change even if the save then fails.
            tt.field(QStringLiteral("TOTAL"))
                .setAsFloat(tt.field(QStringLiteral("ANTALL")).asFloat() *
                            tt.field(QStringLiteral("SUM")).asFloat());
            m_ctx.last().project = std::trunc(tt.field(QStringLiteral("PROSJEKTNR")).asFloat());
            m_ctx.last().system = std::trunc(tt.field(QStringLiteral("SYSTEMNR")).asFloat());
            m_ctx.last().equipment = tt.field(QStringLiteral("UTSTYRNR")).asFloat();
            m_ctx.last().department = int(tt.field(QStringLiteral("TIMETYPE2")).asInteger());
        });
    }
    if (Table* t = m_ctx.table("VareRegister")) {
        m_ctx.on(t->onNewRecord, [](Table& tt) {
            for (const char* n : {"Arbeid", "IBestilling", "ToEnheter", "Egenproduksjon"})
                tt.field(QString::fromLatin1(n)).setAsBoolean(false);
            tt.field(QStringLiteral("Variabel")).setAsFloat(0);
            tt.field(QStringLiteral("Flagg")).setAsInteger(0);
            tt.field(QStringLiteral("PaaslagProsent")).setAsBoolean(true);
        });
    }
    if (Table* t = m_ctx.table("ButikkTable")) {
        m_ctx.on(t->onNewRecord, [this](Table& tt) {
            tt.field(QStringLiteral("Transnr")).setAsInteger(m_shopTransaction);
            tt.field(QStringLiteral("Dato")).setAsDateTime(QDateTime::currentDateTime());
            tt.field(QStringLiteral("Antall")).setAsFloat(1);
            tt.field(QStringLiteral("INITIALER")).setAsString(ce::CurrentUserName());
            tt.field(QStringLiteral("Avdeling")).setAsInteger(0);
        });
        m_ctx.on(t->beforePost, [](Table& tt) {
            tt.field(QStringLiteral("Sum"))
                .setAsFloat(tt.field(QStringLiteral("Antall")).asFloat() *
                            tt.field(QStringLiteral("Pris")).asFloat());
        });
    }

    for (const char* name : {"TilbudTable", "OrdreTable", "Fakturatable", "InnkjopTable"}) {
        if (Table* t = m_ctx.table(name)) {
            m_ctx.on(t->beforeInsert, [this](Table& tt) { salesBeforeInsert(tt); });
            m_ctx.on(t->onNewRecord, [this](Table& tt) { salesNewRecord(tt); });
            m_ctx.on(t->afterInsert, [this](Table& tt) { m_ctx.saveAtOnceIfAsked(tt); });
            m_ctx.on(t->afterOpen, [](Table& tt) { tt.last(); });
            m_ctx.attachHolds(*t);
        }
    }
    if (Table* t = m_ctx.table("Fakturatable")) {
        // Refuses the delete without asking; Abort ends it with no further message. Since m_ctx.on
        // silences its rules during a take-back, a new invoice that was saved at once and then
        // cancelled can still be removed.
        m_ctx.on(t->beforeDelete, [](Table&) {
            ce::ShowMessageDialog(
                QStringLiteral("Kan ikke slette faktura"),
                QStringLiteral("Du kan sette faktura som feil-faktura ved å velge "
                               "\"Mulihgeter|Merke faktura som feil\"."),
                QString(), f::MessageKind::Information);
            throw storage::Abort();
        });
    }
    if (Table* t = m_ctx.table("KalkulerTable")) {
        m_ctx.on(t->beforeInsert, [this](Table& tt) { salesBeforeInsert(tt); });
        m_ctx.on(t->onNewRecord, [this](Table& tt) { calculationNewRecord(tt); });
        // Calculations are posted at once even during a bulk insert or with the setting off, so
        // each has a stored row by the time it is left in edit.
        m_ctx.on(t->afterInsert, [this](Table& tt) { m_ctx.saveAtOnceIfAsked(tt, true); });
        m_ctx.attachHolds(*t);
    }
    for (const char* name :
         {"TilbudVareTable", "OrdreVareTable", "FakturaVareTable", "InnkjopVareTable"}) {
        if (Table* t = m_ctx.table(name)) {
            const bool order = QLatin1String(name) == QLatin1String("OrdreVareTable");
            m_ctx.on(t->onNewRecord, [order](Table& tt) {
                try {
                    tt.field(QStringLiteral("Dato")).setAsDateTime(today());
                } catch (const storage::Error&) {
                    // Order lines show the failure and go on without the date; the other three
                    // kinds pass the error up to whoever asked for the insert.
                    if (!order)
                        throw;
                    errorMessage(QStringLiteral("Feil 993"));
                }
            });
        }
    }
    if (Table* t = m_ctx.table("KalkulerVaretable"))
        m_ctx.on(t->onNewRecord,
                 [](Table& tt) { tt.field(QStringLiteral("Levert")).setAsBoolean(false); });
    for (const char* name : {"TilbudVareTable", "OrdreVareTable", "FakturaVareTable",
                             "InnkjopVareTable", "KalkulerVaretable"}) {
        if (Table* t = m_ctx.table(name)) {
            const QString n = QString::fromLatin1(name);
            const bool onCost =
                n == QLatin1String("InnkjopVareTable") || n == QLatin1String("KalkulerVaretable");
            // Only the four inputs are watched. recomputeLine writes three other fields, so its
            // own writes don't start it again.
            for (const char* changed : {"Pris", "Antall", "Rabatt", "Kostpris"}) {
                Table* line = t;
                // The token goes to keep, not through on, so this rule isn't silenced during a
                // take-back; dropping the hooks removes it like the rest. A field that can't be
                // read or written leaves the remaining totals as they were instead of stopping the
                // entry.
                m_ctx.keep(t->addOnFieldChange(QString::fromLatin1(changed),
                                               [line, onCost](storage::Field) {
                                                   try {
                                                       recomputeLine(*line, onCost);
                                                   } catch (const storage::Error&) {
                                                   }
                                               }));
            }
        }
    }

    if (Table* t = m_ctx.table("ReiseTable")) {
        // Travels aren't saved at once, so until the post the number is guarded by the reservation
        // alone. It must be taken here because the new-record rule below only copies m_nextTravel.
        m_ctx.on(t->beforeInsert, [this](Table& tt) { travelBeforeInsert(tt); });
        m_ctx.on(t->onNewRecord, [this](Table& tt) {
            tt.field(QStringLiteral("REGNR")).setAsFloat(double(m_nextTravel));
            tt.field(QStringLiteral("UTBETALT")).setAsBoolean(false);
        });
        m_ctx.on(t->beforePost, [this](Table& tt) { travelBeforePost(tt); });
        m_ctx.attachHolds(*t);
    }
}

} // namespace orvika::core::database
