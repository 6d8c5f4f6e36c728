/*
 * Describes the database as data: an entry for each table with its fields, indexes, master link
 * and settings group, and the orders in which the tables are opened and closed. buildCatalogue
 * makes the list from Fld rows, and Catalogue keeps it as a constant that the lookups, the
 * settings groups and CreateCatalogueDatabase read. Component names tie the parts together: master
 * links, CatalogueOpening and the open and close lists refer to them as text, so a renamed
 * component must change there too. Settings groups follow the list by themselves, while the open
 * and close lists are kept by hand.
 */
#include "database/catalogue/catalogue.h"

#include "storage/database.h"

#include <utility>

namespace orvika::core::database {

// The alias is added first because createTable addresses the new tables through it. The
// definitions come straight from the catalogue, so a change there reaches newly created databases
// without a second list to keep.
void CreateCatalogueDatabase(storage::Database& db, const QString& alias, const QString& path) {
    db.addAlias(alias, path);
    // The catalogue puts a master ahead of its details, for example FirmaTable before KontaktTable
    // and ReiseTable before UtleggTable. A new detail table belongs after its master, so that the
    // master has been created by then.
    for (const storage::TableDef& def : Catalogue())
        db.createTable(alias, def);
}

using storage::FieldDef;
using storage::FieldType;
using storage::TableDef;

// The tables below are designated initialisers that leave out what a table does not have
// (no master, no index); the defaults are meant, so GCC's warning about it is only noise.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// A field row of the tables below: the type and size first, then only what differs from the
// defaults, so that each line reads like its entry in the table definition.
struct Fld : FieldDef {
    // The base members are set in the body because a derived class cannot name them in its
    // initialiser list. The constructor must stay implicit: helpers such as Str and Int return a
    // braced list, which an explicit one would reject.
    Fld(const char* fieldName, FieldType fieldType, int fieldSize = 0) {
        name = QString::fromUtf8(fieldName);
        type = fieldType;
        size = fieldSize;
    }
    // Like the other setters it returns the row itself, so calls chain in any order. The row is
    // usually a temporary: the reference is good until the end of the full expression, by which
    // time the field list has copied the FieldDef part. Fld must not get data members of its own,
    // since that copy would drop them. FieldDef:: is needed because the method hides the member of
    // the same name.
    Fld& label(const char* text) {
        FieldDef::label = QString::fromUtf8(text);
        return *this;
    }
    // Independent of the stored size: TEKST in DOKUMENT holds 80 characters but has a display
    // width of 40.
    Fld& width(int chars) {
        displayWidth = chars;
        return *this;
    }
    // The field still exists in the table and can carry a link: Nr in Kontakt is hidden, yet it
    // ties the contact to its company.
    Fld& hidden() {
        visible = false;
        return *this;
    }
    // Leaves the format alone, so a row may carry both, as Innpris in Varer does with "0.00". The
    // sums of the sales documents have the format without this mark, so code that looks for
    // amounts by the mark does not find them there.
    Fld& money() {
        FieldDef::money = true;
        return *this;
    }
    // The text is stored as given. Float rows use patterns such as "0.00" or "0.000", Boolean rows
    // a pair of words such as "Ja;Nei". The case of the words differs between tables ("ja;nei",
    // "JA;NEI"), so a comparison with the text must allow for that.
    Fld& format(const char* text) {
        displayFormat = QString::fromUtf8(text);
        return *this;
    }
    // In use on four fields of the shop sales: Transnr, Dato, Pris and Antall. The other tables do
    // not set the mark, not even on their key fields.
    Fld& required() {
        FieldDef::required = true;
        return *this;
    }
    // For a value worked out when shown instead of stored, such as KODE in TIMER. Fields that are
    // computed and then saved, such as KMTOTAL in KM and SORTERING in KABEL, do not get the mark.
    Fld& calculated() {
        FieldDef::calculated = true;
        return *this;
    }
    // Kept so the shared layout stays whole for the other programs; never read or written here.
    Fld& unused() {
        // Independent of hidden(), although the two often stand together: Forfalt in Lever is
        // unused but not hidden, and NOTAT in Ansatt is hidden but in use.
        FieldDef::unused = true;
        return *this;
    }
    // Not set on every row; SKATTOVERT and UID in Ansatt have none, so code that shows the meaning
    // must cope without it.
    Fld& means(const char* text) {
        meaning = QString::fromUtf8(text);
        return *this;
    }
};

// The size has no default, so a text field cannot be declared without one. Values of the same kind
// differ in size between tables: a goods number has 20 characters in Varer but 12 in VAREUTAK, a
// company name 30 in Lever and 40 in POSTER. Compare the sizes before copying from one table to
// another.
Fld Str(const char* n, int size) {
    return {n, FieldType::String, size};
}
// Numbers of the same kind are not typed alike throughout: the company number is Integer in Lever
// and Kontakt but Float in KM, POSTER and PROSJEKT. Code that links such tables compares an
// integer with a float.
Fld Int(const char* n) {
    return {n, FieldType::Integer};
}
// Serves codes and counts such as TYPE and PASSASJERE. A signed 16-bit field ends at 32767, which
// leaves little room for company numbers, where suppliers already start at 20001.
Fld Small(const char* n) {
    return {n, FieldType::Smallint};
}
Fld Word(const char* n) {
    return {n, FieldType::Word};
}
// Used for amounts and quantities and, in many tables, for whole numbers that act as keys, such as
// PROSJEKTNR, UTSTYRNR and REGNR. A double holds whole numbers exactly up to 2^53, so such keys
// can be compared for equality as long as no fraction gets in.
Fld Flt(const char* n) {
    return {n, FieldType::Float};
}
Fld Bool(const char* n) {
    return {n, FieldType::Boolean};
}
Fld DateTime(const char* n) {
    return {n, FieldType::DateTime};
}
Fld Memo(const char* n) {
    return {n, FieldType::Memo};
}
Fld Graphic(const char* n) {
    return {n, FieldType::Graphic};
}
// The database gives the number itself. The complaints use it; the sales documents take their next
// number from the last document instead.
Fld AutoInc(const char* n) {
    return {n, FieldType::AutoInc};
}

// The tables are kept one field a line; wrapped chains would hide the columns.
// clang-format off
// Offers, orders, invoices and purchases share one layout, so that a document copied field
// by field from one table to another keeps every value.
std::vector<FieldDef> salesDocumentFields()
{
    // One list serves sales and purchases, which is why it has both Kundenr and Levernr. Leverdato
    // is text of 12 characters and not a date, so it cannot be compared or sorted like Dato. The
    // sums carry the format "0.00" but no money mark. A change here alters four tables at once:
    // t99, o99, f99 and i99.
    return {
        Int("Nummer").means("document number, shown left-aligned"),
        Str("Navn", 30).means("customer's (or supplier's) name"),
        Str("Status", 20).means("status text"),
        Str("Prosjekt", 30).means("project name"),
        Flt("Totalsum").format("0.00").means("total"),
        Int("Avdeling").means("department"),
        Str("Deresref", 25).means("their reference"),
        Str("Vaarref", 25).means("our reference"),
        Str("Leveringsmaate", 25).means("delivery method"),
        Str("Gateadresse", 30).means("street address"),
        Str("Postadresse", 30).means("postal address"),
        Str("Postnr", 6).means("postal code"),
        Str("Poststed", 25).means("postal town"),
        Int("Kundenr").means("customer's company number"),
        Int("Levernr").means("supplier's company number"),
        Str("LeverGateadresse", 30).means("delivery address, first line"),
        Str("LeverPostadresse", 30).means("delivery address, second line"),
        Str("LeverPostnr", 6).means("delivery postal code"),
        Str("LeverPoststed", 25).means("delivery postal town"),
        Str("Leverdato", 12).means("delivery date as text"),
        DateTime("Dato").means("document date"),
        DateTime("Forfalldato").means("due date"),
        Str("Betalingsbetingelse", 25).means("payment terms"),
        DateTime("Ordredato").means("order date"),
        Str("Godsmerk", 25).means("goods marking"),
        Int("Prosjektnr").means("project number"),
        Int("Fakturanr").means("invoice number"),
        Int("Tilbudnr").means("offer number"),
        Flt("Kostpris").format("0.00").means("cost price"),
        Flt("Direktekost").format("0.00").means("direct cost"),
        Flt("Fraktpris").format("0.00").means("freight"),
        Flt("Rabatt").format("0.00").means("discount"),
        Flt("Ordinersum").format("0.00").means("ordinary sum"),
        Flt("Paaslag").format("0.00").means("mark-up"),
        Flt("HeravMva").format("0.00").means("of which VAT"),
        Flt("InklMva").format("0.00").means("including VAT"),
        Flt("Fastpris").format("0.00").means("fixed price"),
        Str("FastprisTekst", 40).means("fixed-price text"),
        Bool("ErFastpris").means("the fixed price applies"),
        Int("Systemnr").means("order or part number"),
        Bool("Purring").means("reminder sent"),
        DateTime("Purredato").means("reminder date"),
        Bool("MVApliktig").means("liable to VAT"),
        Str("Valuta", 10).means("currency"),
        Str("Kontaktperson", 30).means("contact person"),
        Flt("Fortjeneste").format("0.00").means("profit"),
        Bool("Betalt").means("paid"),
        Flt("SumBetalt").format("0.00").means("amount paid"),
        DateTime("DatoBetalt").means("date paid"),
        DateTime("Fakturadato").means("invoice date"),
        Bool("Fakturert").means("invoiced"),
        Bool("Rentenota").means("interest note"),
        Bool("Kreditnota").means("credit note"),
        Memo("Notat").means("note"),
        Str("Datapos", 255).means("data position (file reference)"),
        Flt("Vekt").means("weight"),
        Flt("Volum").means("volume"),
        Str("FaxNr", 15).means("fax number"),
        Str("TypeStr", 15).means("document type text"),
    };
}

// The lines of offers, orders, invoices, purchases and calculations share one layout;
// Nummer ties a line to its document.
std::vector<FieldDef> documentLineFields()
{
    // Some names also occur in the document layout with another sense. Fakturert is a quantity
    // here and a yes/no there, and Kostpris is the cost of one unit, with the cost of the line in
    // TotalKostpris: 4 units at 25 make 100. Copying from a document to a line by field name would
    // mix these up. Five tables take this layout, so a new field reaches all of them.
    return {
        Int("Nummer").means("document number"),
        Str("Varenr", 20).means("goods number"),
        Str("Varetekst", 40).means("goods text"),
        Flt("Pris").means("unit price; a change recomputes the line"),
        Flt("Antall").means("quantity; a change recomputes the line"),
        Flt("Rabatt").means("discount in per cent; a change recomputes the line"),
        Flt("Totalpris").means("line total"),
        Flt("Kostpris").means("unit cost; a change recomputes the line"),
        Flt("TotalKostpris").means("line cost"),
        Flt("Fortjeneste").means("line profit"),
        Small("TypeNr").means("line type number"),
        Str("TypeChar", 1).means("line type letter"),
        Flt("Ibestilling").means("quantity on order"),
        Flt("Mottatt").means("quantity received"),
        Flt("Fakturert").means("quantity invoiced"),
        Str("Deltekst", 20).means("part text"),
        Bool("Levert").means("delivered"),
        Str("Status", 20).means("status"),
        DateTime("Dato").means("date"),
        Str("Enhet", 3).means("unit"),
        Bool("Ok").means("approved"),
        Flt("Vekt").means("weight"),
    };
}

// Runs once, from Catalogue. The order of the entries matters: tables are created in it, the
// components of a settings group are listed in it, and CatalogueTable returns the first match. The
// entries use designated initialisers, which must follow the order in which TableDef declares its
// members or they do not compile. Names must be unique regardless of case, because the lookup
// ignores it.
std::vector<TableDef> buildCatalogue()
{
    // The first entry below, Lever, holds customers as well as suppliers; Kunde, Leverandor and
    // Utstyr are separate marks, so one company may be several of these. Nr is the company's key,
    // which other tables store as NR, REG_NR, Kundenr or Levernr. Nummer is something else: the
    // number under which the supplier knows its customer. Customers from 12001 and suppliers from
    // 20001 leave 8000 customer numbers before the ranges meet.
    std::vector<TableDef> c;

    // ---- Register tables ----

    c.push_back({
        .componentName = "FirmaTable",
        .tableName = "Lever",
        .dataSource = "FirmaSource",
        .settingsGroup = "Firma",
        .activeIndex = "Navn",
        .fields = {
            Str("Navn", 30).means("company name, search field"),
            Str("Gateadresse", 30).means("street address"),
            Str("Postadresse", 30).means("postal address (box or second address line); printed before the street address"),
            Str("Postnr", 6).means("postal code"),
            Str("Poststed", 25).means("postal town"),
            Str("Kontakt", 30).means("main contact person; printed as \"Att: \" line"),
            Str("Telefon", 15).means("telephone"),
            Str("Telefax", 15).means("telefax"),
            Str("Mobil", 15).means("mobile telephone"),
            Int("Nr").means("company number: customers from 12001, suppliers from 20001"),
            Int("Nummer").label("kundenummer").means("the own customer number at this supplier (label \"kundenummer\" on the supplier page)"),
            Bool("Avtale").label("Rammeavtale").means("framework agreement with this supplier"),
            Bool("Kreditt").label("Kredittbegrensning").means("credit limit applies; shown in red in the list"),
            Bool("Mva").label("Momspliktig").means("liable to value added tax"),
            Bool("Fastkunde").label("Fast kunde").means("regular customer; shown in bold in the list"),
            Str("OrgNr", 23).label("Org.nr.").means("organisation number"),
            Memo("Notat").means("free note"),
            Bool("Kunde").means("is a customer"),
            Bool("Leverandor").means("is a supplier"),
            Bool("Utstyr").label("Utstyrsleverandør").means("is an equipment supplier"),
            Str("Bransje", 30).means("industry or category (caption from setting FirmaDef4)"),
            Flt("Kredittsum").money().means("credit limit amount"),
            Str("Privattelefon", 15).label("privat tlf.").means("private telephone"),
            Flt("Omsetning").money().means("turnover, computed from the company's postings"),
            Flt("Saldo").money().means("balance, computed from the company's postings"),
            Bool("Forfalt").unused().means("overdue"),
            Str("E_Mail", 100).means("e-mail address"),
            Str("Bankkonto", 15).label("Bankgironummer").means("bank giro account number"),
            Str("Http", 100).means("home page address"),
            Str("FirmaBane", 255).means("path of the company's own folder on disk"),
            Word("KontoInn").means("default ledger account for incoming postings; filled from the first posting"),
            Word("KontoUt").means("default ledger account for outgoing postings; filled from the first posting"),
        },
        .meaning = "companies: customers, suppliers and equipment suppliers",
    });

    // Many contacts can belong to one company, tied by Nr on both sides; the master is given by
    // its component, FirmaTable, not by its table, Lever. The name E-mail has a hyphen, so SQL
    // needs it quoted, as it would otherwise read as a subtraction. The matching field in Lever is
    // E_Mail and has 100 characters against 50 here. The field may also hold a web address, so its
    // content is not always fit for a mail.
    c.push_back({
        .componentName = "KontaktTable",
        .tableName = "Kontakt",
        .dataSource = "KontaktSource",
        .settingsGroup = "Firma",
        .activeIndex = "NR",
        .fields = {
            Int("Nr").hidden().means("company number (link to Lever.Nr)"),
            Str("Kontakt", 30).means("contact person's name"),
            Str("Telefon", 15).means("telephone"),
            Str("Mobil", 15).means("mobile telephone; double-click starts an SMS"),
            Str("Telefax", 15).means("telefax"),
            Str("E-mail", 50).label("E-post / URL").means("e-mail address or web address; double-click starts an e-mail"),
            Str("Avdeling", 30).means("department"),
            Str("Stilling", 30).means("position"),
            Str("Landkode", 9).means("country code"),
            Str("Privat", 15).means("private telephone"),
            Str("Data", 15).hidden().means("data line number"),
            Str("ISDN", 15).label("ISDN pålogging").means("ISDN log-on number"),
            Str("Teletype", 20).hidden().means("teletype number"),
        },
        .master = {"FirmaTable", "Nr", "Nr"},
        .meaning = "contact persons of a company",
    });

    // INITIALER, not NR, is what other tables store to point at an employee, so changing a
    // person's initials would cut off the hours, trips and travels registered under the old ones.
    // It has 4 characters, the same as INITIALER in TIMER, KM and REISER. CatalogueOpening marks
    // this table as read-only, so code here should not count on writing to it.
    c.push_back({
        .componentName = "PersonTable",
        .tableName = "Ansatt",
        .dataSource = "PersonDataSource",
        .settingsGroup = "Personal",
        .activeIndex = "INITIALER",
        // Lists of employees show only INITIALER, NAVN, EPOST and FIRMTLF.
        .fields = {
            Str("NR", 6).hidden().means("employee number"),
            Str("NAVN", 25).means("name"),
            Str("ADR", 30).hidden().means("address"),
            Str("POSTNR", 4).hidden().means("postal code"),
            Str("POSTSTED", 25).hidden().means("postal town"),
            Str("TELEFON", 12).hidden().means("private telephone"),
            Str("MOBIL", 12).hidden().means("mobile telephone"),
            Str("LINJE", 12).unused().hidden().means("direct line"),
            Str("STILLING", 40).hidden().means("position"),
            Flt("TIMELONN").unused().hidden().means("hourly wage"),
            Flt("SKATTOVERT").unused().hidden(),
            Str("KONTO", 15).unused().hidden().means("bank account"),
            Str("FAMILIE", 30).unused().hidden().means("next of kin"),
            DateTime("START").unused().hidden().means("start of employment"),
            DateTime("SLUTT").unused().hidden().means("end of employment"),
            Memo("NOTAT").hidden().means("note"),
            Str("INITIALER", 4).means("initials; the employee's key in all other tables"),
            Small("KJELEDRESS").unused().hidden().means("coverall size"),
            Small("TERMODRESS").unused().hidden().means("thermal suit size"),
            Small("BUKSE").unused().hidden().means("trousers size"),
            Small("JAKKE").unused().hidden().means("jacket size"),
            Small("SKO").unused().hidden().means("shoe size"),
            Small("STOVLER").unused().hidden().means("boot size"),
            Bool("FASTANSATT").hidden().means("permanently employed; false on a new record"),
            Flt("FASTLONN").unused().hidden().means("fixed salary"),
            Bool("STYREMEDLE").hidden().means("board member; false on a new record"),
            Str("SKATTABELL", 20).unused().hidden().means("tax table"),
            Small("GRADERING").hidden().means("grading; 1 on a new record"),
            Bool("FASTLONNET").hidden().means("on fixed salary; false on a new record"),
            Str("FAMILETLF", 12).unused().hidden().means("next of kin's telephone"),
            Str("EPOST", 71).label("epost").means("e-mail address"),
            Graphic("BILDE").hidden().means("photograph, shown stretched"),
            Int("PERSONNR").hidden().means("person number"),
            Str("BRUKERNAVN", 30).unused().hidden().means("user name"),
            Str("GRUPPE", 30).unused().hidden().means("user group"),
            Str("SERVER", 70).unused().hidden().means("server name"),
            Str("SERVERIP", 15).unused().hidden().means("server address"),
            Str("HJEMMEMAPPE", 70).unused().hidden().means("home folder"),
            Str("PCNAVN", 70).unused().hidden().means("computer name"),
            Str("PCIP", 15).unused().hidden().means("computer address"),
            Str("PCMAC", 17).unused().hidden().means("network adapter address, entered through the mask \"AA-AA-AA-AA-AA-AA\""),
            Str("PASSORD", 20).unused().hidden(),
            Int("UID").unused().hidden(),
            Int("GID").unused().hidden(),
            Str("PASSKRYPT", 80).unused().hidden(),
            Flt("UTSTYRNT").unused().hidden(),
            Str("FIRMTLF", 12).means("telephone at work"),
        },
        .meaning = "employees",
    });

    // Holds worked hours and tasks in one table. FRA and TIL are text with two digits for hours
    // and for minutes, which makes text order equal time order: "08:30" comes before "16:00",
    // while "8:30" would sort after it. OVERTID_10 is the overtime at 100 %, not 10 %. REG_NR is
    // the company number here, whereas REGNR numbers a posting in POSTER and a travel in REISER.
    c.push_back({
        .componentName = "TidTable",
        .tableName = "TIMER",
        .dataSource = "TidSource",
        .settingsGroup = "Timer",
        .activeIndex = "DATO",
        .fields = {
            // Not stored: the first list column, "!" for a prioritised entry.
            Str("KODE", 20).label(" ").width(3).calculated().means("\"!\" when PRIORITERT is true, else empty"),
            DateTime("DATO").label("dato").means("date"),
            Str("FRA", 5).label("fra").means("start time as two-digit hours, colon, two-digit minutes"),
            Str("TIL", 5).label("til").means("end time, same form"),
            Str("TEKST", 40).label("tekst").means("text"),
            Str("INITIALER", 4).means("employee initials (link to Ansatt)"),
            Flt("TIMER").label("timer").means("ordinary hours"),
            Flt("OVERTID_50").label("50%").means("overtime hours at 50 %"),
            Flt("OVERTID_10").label("100%").means("overtime hours at 100 %"),
            Flt("PROSJEKTNR").label("prosjektnr.").means("project number"),
            Flt("SYSTEMNR").label("ordre/del").means("project part or order"),
            Flt("UTSTYRNR").label("utstyrnr.").means("equipment number"),
            Flt("JOBB").label("jobb").means("standard job number"),
            Memo("NOTAT").hidden().means("note"),
            Small("TYPE").means("entry type"),
            Flt("KOSTNAD_AR").hidden().means("cost of work"),
            Flt("KOSTNAD_VA").hidden().means("cost of goods"),
            Flt("REG_NR").label("firmanr").hidden().means("company number (link to Lever.Nr)"),
            Bool("AVLEST").format("Ja;Nei").means("read off (processed)"),
            Flt("UTSTYRDEL").label("utstyrdel").means("equipment part"),
            Small("TIMETYPE2").label("avdeling").means("department"),
            Bool("PRIORITERT").format("Ja;Nei").means("prioritised"),
            Bool("UTFORT").label("utført").format("Ja;nei").means("done"),
            Bool("RUTINE").format("Ja;Nei").means("routine task"),
            Bool("EKSTERN").label("borte").format("Ja;Nei").means("away"),
            Bool("KunKalender").hidden().means("calendar entry only"),
            Int("DokumentNr").hidden().means("document number"),
            Int("Vedlegg").hidden().means("attachment number"),
            Int("Leverandor").hidden().means("supplier number"),
            Str("Initialer2", 4).hidden().means("second employee's initials"),
            Flt("Farge").hidden().means("colour"),
            Int("JournalNr").hidden().means("journal number"),
            Int("rInt").hidden().means("reserve"),
            Bool("rBool").hidden().means("reserve"),
            Flt("rDoubl").hidden().means("reserve"),
            DateTime("RealTime").hidden().means("actual time stamp"),
        },
        .meaning = "hours worked and the task list",
    });

    // KMTOTAL is stored although it follows from two other fields: 12345 at the start and 12420 at
    // the end give 75. Code that changes either reading must bring the total along. NR is 0 when
    // no company is meant, so a lookup in Lever has to leave 0 out. NAVN keeps the company name
    // beside the number, so a list can show it without a join.
    c.push_back({
        .componentName = "KmTable",
        .tableName = "KM",
        .dataSource = "KmDataSource",
        .settingsGroup = "Reise",
        .fields = {
            DateTime("DATO").means("date of the trip"),
            Str("REISEFRA", 50).label("fra").means("from"),
            Str("REISETIL", 50).label("til").means("to"),
            Flt("KMSTART").label("km. start").means("odometer at start"),
            Flt("KMSLUTT").label("km. slutt").means("odometer at end"),
            Flt("KMTOTAL").label("total km").means("distance; always KMSLUTT − KMSTART, set on save"),
            Small("TYPEBIL").label("bil type").means("car type"),
            Small("PASSASJERE").label("passasjerer").means("number of passengers"),
            Bool("HENGER").label("henger").format("Ja;Nei").means("with trailer"),
            Bool("SKOGSVEI").label("skogsvei").format("Ja;Nei").means("on forest road"),
            Flt("PROSJEKTNR").means("project number"),
            Flt("SYSTEMNR").label("ordrenr.").means("order number"),
            Str("INITIALER", 4).means("employee initials"),
            Bool("AVLEST").format("Ja;Nei").means("read off (processed)"),
            Bool("UTSTYRFRAK").label("utstyr frakt").means("equipment transport"),
            Small("TIMETYPE2").label("avdeling").means("department"),
            Bool("BELASTKUND").label("belast kunde").format("Ja;Nei").means("charge to the customer"),
            Flt("NR").label("nr.").means("company number; 0 when none"),
            Str("NAVN", 30).label("navn").means("company name"),
            Memo("NOTAT").hidden().means("note"),
        },
        .meaning = "mileage log",
    });

    // The file itself stays on disk and DOKUMENT holds its path, so moving or renaming the file
    // breaks the entry. A document can be tied to a company, a project, equipment or a job, each
    // through a number of its own. The texts in indexes are field names of this table; a column
    // that is to become sortable needs an entry there. NR is indexed although its column is
    // hidden.
    c.push_back({
        .componentName = "DokumentTable",
        .tableName = "DOKUMENT",
        .dataSource = "DokumentSource",
        .settingsGroup = "Dokument",
        .fields = {
            DateTime("DATO").label("dato").means("date"),
            Flt("NR").label("nr.").hidden().means("company number"),
            Str("INITIALER", 4).means("initials of the employee who registered it"),
            Str("TEKST", 80).label("tekst").width(40).means("description"),
            Str("DOKUMENT", 254).label("dokument").width(40).means("path of the document file"),
            Flt("PROSJEKTNR").means("project number"),
            Flt("SYSTEMNR").label("ordre/del").means("project part or order"),
            Flt("UTSTYRNR").means("equipment number"),
            Flt("UTSTYRDEL").means("equipment part"),
            Flt("JOBB").means("standard job number"),
            Str("EMNE", 128).label("emne").means("subject"),
            Flt("TYPE").hidden().means("document type"),
            Memo("NOTAT").hidden().means("note"),
            Str("NAVN", 40).label("navn").means("company name"),
        },
        // The document register orders by any of these when a column heading is clicked.
        .indexes = {"NR", "NAVN", "DATO", "PROSJEKTNR", "UTSTYRNR", "INITIALER", "TEKST"},
        .meaning = "document register",
    });

    // The picture lies in the row itself, so reading whole rows loads the images as well. Three
    // numbers need care: posteringnr and regnr both name a posting, while nr is the company, also
    // when the picture belongs to a posting. indeks is a plain integer and not an AutoInc field,
    // so the database does not number it.
    c.push_back({
        .componentName = "BildeTable",
        .tableName = "bilder",
        .dataSource = "BildeSource",
        .settingsGroup = "Dokument",
        .fields = {
            Int("indeks").hidden().means("running index"),
            Flt("prosjektnr").means("project number"),
            Flt("systemnr").means("project part or order"),
            Flt("utstyrnr").means("equipment number"),
            Flt("utstyrdel").means("equipment part"),
            Flt("nr").means("company number, or the posting's company number for a posting picture"),
            Flt("jobb").means("standard job number"),
            Str("initialer", 4).means("employee initials"),
            Str("Tekst", 127).label("tekst").width(50).means("caption"),
            Flt("reserve").hidden().means("reserve"),
            Graphic("bilde").means("the picture"),
            Memo("notat").means("note"),
            Bool("strekk").format("ja;nei").means("show the picture stretched"),
            Flt("posteringnr").means("posting number"),
            Flt("regnr").means("posting number (POSTER.REGNR) of a posting picture"),
            Flt("reserve2").hidden().means("reserve"),
        },
        .meaning = "pictures of a company or of a posting",
    });

    // aktiv is a state and not a yes/no: CatalogueOpening lets values below 10 through, so a
    // complaint is put away by raising the value, not by deleting the row. The order number is
    // kept twice, as text in ordrenummer and as a number in ordrenr. The names of customer and
    // supplier have 50 characters against 30 in Lever, so a name copied from there fits, but not
    // always the other way.
    c.push_back({
        .componentName = "ReklamasjonTable",
        .tableName = "reklamasjon",
        .dataSource = "ReklamasjonSource",
        .settingsGroup = "Salg",
        .fields = {
            AutoInc("id").means("complaint number"),
            Small("aktiv").means("state; 1 on a new record; 10 or more hides the record"),
            Str("selger", 6).means("seller's initials"),
            Str("saksbehandler", 6).means("case handler's initials"),
            Str("saksbehnavn", 50).means("case handler's name"),
            Str("selgernavn", 50).means("seller's name"),
            DateTime("varseldato").means("date of notice; today on a new record"),
            Flt("kundenr").means("customer's company number"),
            Str("kunde", 50).means("customer's name"),
            Flt("leverandornr").means("supplier's company number"),
            Str("leverandor", 50).means("supplier's name"),
            Str("ordrenummer", 30).means("order number as text"),
            Flt("ordrenr").means("order number"),
            Str("fakturanr", 30).means("invoice number"),
            Str("pakkemerker", 30).means("package marks"),
            Str("partinummer", 30).means("batch number"),
            Str("refbilag", 50).means("reference voucher"),
            DateTime("pakkedato").means("packing date"),
            Memo("beskrivelse").means("description"),
            Memo("dokumentasjon").means("documentation"),
            Memo("avtale").means("agreement"),
            Memo("lverandreklamasjon").means("complaint to the supplier"),
            Memo("tiltak").means("measures taken"),
            Str("kreditnotanr", 30).means("credit note number"),
            Str("innkreditnr", 30).means("incoming credit note number"),
        },
        .indexes = {"id"}, // finds the next complaint number
        .meaning = "complaints",
    });

    // ---- Projects and equipment ----

    c.push_back({
        .componentName = "ProsjektTable",
        .tableName = "PROSJEKT",
        .dataSource = "ProsjektSource",
        .settingsGroup = "Prosjekt",
        .activeIndex = "PROSJEKTNR",
        .fields = {
            Flt("PROSJEKTNR").label("prosjektnr.").means("project number"),
            Str("PROSNAVN", 40).label("prosjekt navn").means("project name"),
            Flt("NR").label("nr.").means("customer's company number"),
            Str("NAVN", 30).label("navn").means("customer's name"),
            Memo("NOTAT").hidden().means("note"),
            Str("ADRESSE", 30).label("adresse").means("address"),
            Str("POSTNR", 6).label("postnr.").means("postal code"),
            Str("POSTADR", 25).label("post sted").means("postal town"),
            Str("TELEFON", 11).label("telefon").means("telephone"),
            Str("TELEFAX", 11).label("telefax").means("telefax"),
            Str("MOBIL", 11).label("mobiltlf.").means("mobile"),
            Flt("KONTONR").label("kontonr.").means("ledger account"),
            Flt("SUMVARER").label("sum vare").means("sum of goods"),
            Flt("SUMARBEID").label("sum arbeid").means("sum of work"),
            Flt("SUMTIMER").label("sum timer").means("sum of hours"),
            Flt("TIMEPRIS").label("timepris").means("hourly price"),
            Flt("SUMFAKTURA").label("sum faktura").means("sum invoiced in"),
            Flt("SUMDIVERSE").label("sum diverse").means("sum of other costs"),
            Flt("FORTJENEST").label("fortjeneste").means("profit"),
            Flt("KOSTPRIS").label("kostpris").means("cost price"),
            Flt("UTFAKTURER").label("utfakturert").means("invoiced out"),
            Flt("INNBETALT").label("innbetalt").means("paid in"),
            Flt("CALTIMER").label("kalk. timer").means("estimated hours"),
            Flt("CALVARER").label("kalk. vare").means("estimated goods"),
            Flt("CALTIMEPRI").label("kalk. timepris").means("estimated hourly price"),
            Flt("CALFAKTURA").label("kalk. faktura").means("estimated invoicing"),
            Flt("CALFORTJEN").means("estimated profit"),
            Flt("CALARBEID").means("estimated work"),
            Flt("REST").means("remainder"),
            DateTime("DATOSTART").means("start date"),
            DateTime("DATOSLUTT").means("end date"),
            Str("ANSVARLIG", 30).means("person responsible"),
            Str("INITIALER", 6).means("initials of the person responsible"),
            Str("TEGNEFIL", 79).means("drawing file"),
            Str("RORFIL", 79).means("piping file"),
            Small("TYPE").means("project type"),
            Small("TYPE2").means("second type"),
            Str("TEKSTTYPE", 40).means("type text"),
        },
        .meaning = "projects",
    });

    // No master is declared; the project rules set the filter, so an opening without them shows
    // the parts of all projects. Estimates and actual figures stand in pairs, such as CALVARER and
    // VARER. CALARBEID counts hours in this table, while PROSJEKT uses that name for the estimated
    // work and CALTIMER for the hours, so the two cannot be compared directly.
    c.push_back({
        .componentName = "SystemTable",
        .tableName = "SYSTEMER",
        .dataSource = "SystemSource",
        .settingsGroup = "Prosjekt",
        .activeIndex = "PROSJEKTNR", // filtered to the current project by the project rules
        .fields = {
            Flt("SYSTEMNR").label("del").means("part number"),
            Str("TEKST", 40).label("tekst").means("text"),
            DateTime("STARTDATO").label("startdato").means("start"),
            DateTime("SLUTTDATO").label("sluttdato").means("end"),
            Str("TEKST2", 40).hidden().means("second text"),
            Flt("CALARBEID").label("beregnet timer").means("estimated hours"),
            Flt("ARBEID").label("timer").means("hours"),
            Flt("CALVARER").label("beregnet varer").means("estimated goods"),
            Flt("VARER").label("varer").means("goods"),
            Str("ANSVARLIG", 4).label("ansvarlig").means("initials of the person responsible"),
            Small("TIMETYPE2").hidden().means("department"),
            Bool("EKSTERN").hidden().means("external"),
            Small("TYPE").hidden().means("type"),
            Flt("RESERVENR").hidden().means("reserve"),
            Memo("MEMO").hidden().means("note"),
            Flt("CALINNFAKT").label("beregnet faktura inn").means("estimated invoices in"),
            Flt("INNFAKT").label("faktura inn").means("invoices in"),
            Flt("CALDIVERSE").label("beregnet diverse").means("estimated other costs"),
            Flt("DIVERSE").label("diverse").means("other costs"),
            Flt("CALUTFAKT").label("beregnet utfakturert").means("estimated invoicing"),
            Flt("UTFAKT").label("utfakturert").means("invoiced"),
            Flt("PROSJEKTNR").means("project number (link to PROSJEKT)"),
        },
        .meaning = "parts (sub-orders) of a project",
    });

    // An item may belong to another through LINKUTSTYR, which holds a UTSTYRNR of the same table;
    // nothing in the definition rules out a circle, so code that walks up the chain needs a stop.
    // NR and NAVN are the supplier, and the item's own name is KOMPONENT. Priority exists as the
    // number PRIORITET and as three Booleans, and a change of one does not by itself change the
    // other. The component is spelled with a small t, which the open and close lists repeat.
    c.push_back({
        .componentName = "Utstyrtable",
        .tableName = "Utstyr",
        .dataSource = "UtstyrSource",
        .settingsGroup = "Utstyr",
        .activeIndex = "UTSTYRNR",
        .fields = {
            Flt("UTSTYRNR").label("utstyrnr.").means("equipment number, shown left-aligned"),
            Flt("LINKUTSTYR").label("tilhører").means("equipment it belongs to"),
            Flt("LINKDEL").label("del").hidden().means("part"),
            Str("KOMPONENT", 40).label("navn").means("name"),
            Str("PLASSERING", 40).label("plassering").means("location"),
            Str("PRODUSENT", 40).label("produsent").means("manufacturer"),
            Flt("NR").label("lev. nr.").means("supplier's company number"),
            Str("NAVN", 30).label("leverandør").means("supplier's name"),
            DateTime("DATOKJOPT").label("innkjøpt").means("bought"),
            DateTime("DATOINST").label("installert").means("installed"),
            DateTime("DATORATE").label("dato").means("date of the running-hours reading"),
            Flt("TIMERATE").label("timerate").means("running hours"),
            Flt("PRIS").label("pris").money().means("price"),
            Str("RESERVEDEL", 60).hidden().means("spare part"),
            Small("PRIORITET").hidden().means("priority"),
            Flt("KONTONR").hidden().means("ledger account"),
            Bool("ARB_MEK").hidden().means("mechanical work"),
            Bool("ARB_ELEK").hidden().means("electrical work"),
            Bool("ARB_AUTOM").hidden().means("automation work"),
            Bool("ARB_ELTROC").hidden().means("electronics work"),
            Bool("UTENDORS").hidden().means("outdoors"),
            Bool("SERVICEAVT").hidden().means("service agreement"),
            Memo("NOTAT").hidden().means("note"),
            Bool("PRI_MAX").hidden().means("high priority"),
            Bool("PRI_MED").hidden().means("medium priority"),
            Bool("PRI_MIN").hidden().means("low priority"),
            Bool("ARB_ROR").means("piping work"),
            Bool("ARB_HYDRAU").means("hydraulics work"),
            Small("UTSTYRTYPE").means("equipment type"),
            Small("UTSTYRVARI").means("equipment variant"),
            Flt("STARTRATE").means("running hours at start"),
            Str("TYPENR", 40).means("type number"),
            Str("SERIENR", 40).means("serial number"),
            Str("VARENR", 15).means("goods number"),
            Flt("WATT").means("power"),
            Flt("FORBRUK").means("consumption"),
            Flt("SUMARBEID").means("sum of work"),
            Flt("SUMVARER").means("sum of goods"),
            Flt("SUMFAKTURA").means("sum of invoices"),
            Flt("SUMTIMER").means("sum of hours"),
            Flt("TIMEPRIS").means("hourly price"),
        },
        .meaning = "equipment",
    });

    // Its field names all occur in TIMER too, but REG_NR differs in meaning: a repeat interval
    // here, the company number there. A copy by field name would turn an interval of 30 into
    // company 30. As with SYSTEMER, the limit to the current item is a filter set by the rules and
    // not a master link.
    c.push_back({
        .componentName = "JobbTable",
        .tableName = "STDJOBB",
        .dataSource = "JobbSource",
        .settingsGroup = "Utstyr", // filtered to the current equipment by the equipment rules
        .fields = {
            Flt("UTSTYRNR").hidden().means("equipment number"),
            Flt("JOBB").label("jobb").means("job number"),
            DateTime("DATO").label("dato").means("date"),
            Str("FRA", 5).label("fra").means("from time"),
            Str("TIL", 5).label("til").means("to time"),
            Str("TEKST", 40).label("tekst").means("text"),
            Str("INITIALER", 4).label("initialer").means("initials"),
            Flt("TIMER").label("timer").means("hours"),
            Flt("OVERTID_50").hidden().means("overtime hours at 50 %"),
            Flt("OVERTID_10").hidden().means("overtime hours at 100 %"),
            Flt("PROSJEKTNR").hidden().means("project number"),
            Flt("SYSTEMNR").hidden().means("project part"),
            Memo("NOTAT").hidden().means("note"),
            Small("TYPE").hidden().means("type"),
            Flt("KOSTNAD_AR").hidden().means("cost of work"),
            Flt("KOSTNAD_VA").hidden().means("cost of goods"),
            Flt("REG_NR").label("intervall").means("repeat interval"),
            Bool("AVLEST").hidden().means("read off"),
            Flt("UTSTYRDEL").hidden().means("equipment part"),
            Small("TIMETYPE2").hidden().means("department"),
            Bool("PRIORITERT").format("Ja;Nei").means("prioritised"),
            Bool("UTFORT").label("utført").means("done"),
            Bool("RUTINE").format("Ja;Nei").means("routine"),
            Bool("EKSTERN").label("ekstern").means("external"),
        },
        .meaning = "recurring jobs of an equipment item",
    });

    // A conductor has two ends: SKAPNR, KOMPNR and KLEMME give one, and the same names with TIL in
    // front give the other. Rows with "#" in KOMPNR are headings, so counting conductors means
    // leaving them out. KLEMMTYPE with 16 characters and KLEMTYPE with 20 are separate fields that
    // differ by one letter. Numbers such as SKAPNR are text, in which "10" sorts before "2";
    // SORTERING holds a separate key for ordering.
    c.push_back({
        .componentName = "KabelTable",
        .tableName = "KABEL",
        .dataSource = "KabelDataSource",
        .settingsGroup = "Utstyr",
        .fields = {
            Str("SKAPNR", 8).means("cabinet number"),
            Str("KOMPNR", 8).means("component number; \"#\" marks a cabinet heading row"),
            Str("KLEMME", 8).means("terminal"),
            Str("KLEMMTYPE", 16).means("terminal type"),
            Str("TEKST", 40).means("text"),
            Str("FARGE", 20).means("colour"),
            Str("KABELNR", 8).means("cable number"),
            Str("KOMPTYPE", 40).means("component type"),
            Str("TILSKAPNR", 8).means("destination cabinet"),
            Str("TILKOMPNR", 8).means("destination component"),
            Str("TILKLEMME", 8).means("destination terminal"),
            Str("TILKLEMTYP", 16).means("destination terminal type"),
            Str("SPENNING", 8).means("voltage"),
            Str("STROM", 8).means("current"),
            Str("STROMTYPE", 6).means("current type"),
            Str("POLARITET", 2).means("polarity"),
            Str("BANDNR", 4).means("band number"),
            Str("PARNR", 4).means("pair number"),
            Str("LEDERNR", 8).means("conductor number"),
            Str("TVERRSNITT", 8).means("cross-section"),
            Str("KABELTYPE", 30).means("cable type"),
            Str("PLSNR", 8).means("controller number"),
            Str("IR_NR", 20).means("IR number"),
            Str("PLSUTGANG", 8).means("controller output"),
            Str("SORTERING", 20).means("sort key, computed on save"),
            Flt("TYPENR").means("type number"),
            Flt("SORTERNR").means("sort number"),
            Str("KLEMTYPE", 20).means("terminal type"),
            Flt("UTSTYRNR").means("equipment number"),
            Flt("UTSTYRDEL").means("equipment part"),
        },
        .meaning = "conductor connections of an equipment item",
    });

    // ---- Ledger ----

    c.push_back({
        .componentName = "KontoTable",
        .tableName = "KONTOER",
        .dataSource = "KontoSource",
        .settingsGroup = "Regnskap",
        .activeIndex = "KONTONR",
        .fields = {
            Flt("KONTONR").label("kontonr").means("account number"),
            Str("KONTONAVN", 30).label("konto navn").means("account name"),
            Flt("KONTOSUM").label("sum").money().means("balance"),
            Flt("KONTOBUDSJ").label("budsjett").money().means("budget"),
            Small("KONTOMVA").hidden().means("VAT code"),
            Flt("KONTOKRED").hidden().means("credit"),
            Small("KONTOTYPE").label("type").hidden().means("account type"),
            Str("KONTOBANK", 13).hidden().means("bank account number"),
            Flt("KREDITRENT").hidden().means("credit interest"),
            Flt("DEBETRENTE").hidden().means("debit interest"),
            Bool("KONTOLIKVI").hidden().means("liquidity account (bank or cash)"),
            Str("GRUPPE1", 30).label("ligning. nr.").width(10).means("tax-return line"),
            Flt("FORDELING1").money().means("amount for distribution group 1"),
            Flt("FORDELING2").money().means("amount for distribution group 2"),
            Flt("FORDELING3").money().means("amount for distribution group 3"),
            Flt("FORDELING4").money().means("amount for distribution group 4"),
            Flt("FORDELING5").money().means("amount for distribution group 5"),
            Flt("FORDELING6").money().means("amount for distribution group 6"),
            Flt("FORDELING7").money().means("amount for distribution group 7"),
            Flt("FORDELING8").money().means("amount for distribution group 8"),
            Str("GRUPPE2", 30).hidden().means("name of group 2"),
            Str("GRUPPE3", 30).hidden().means("name of group 3"),
            Str("GRUPPE4", 30).hidden().means("name of group 4"),
            Str("GRUPPE5", 30).hidden().means("name of group 5"),
            Str("GRUPPE6", 30).hidden().means("name of group 6"),
            Str("GRUPPE7", 30).means("group name 7"),
            Str("GRUPPE8", 30).hidden().means("group name 8"),
        },
        .meaning = "chart of ledger accounts",
    });

    // POSTTYPE decides the sign in the company's balance. A posting of type 0 for 1000 takes the
    // balance down by 1000, and its payment of type 5 for 1000 brings it up again, so the two sum
    // to 0. The type is a Float, so it has to be made an integer before odd and even can be
    // tested. The eight FORDELING fields have the same names as those in KONTOER. No master is
    // declared, so a company's postings are found by filtering on NR.
    c.push_back({
        .componentName = "PosteringTable",
        .tableName = "POSTER",
        .dataSource = "PosteringSource",
        .settingsGroup = "Regnskap",
        .activeIndex = "REGNR",
        .fields = {
            Flt("REGNR").label("posteringsnr.").means("posting number"),
            DateTime("DATO").label("dato").means("date"),
            Flt("NR").label("nr.").width(6).means("company number"),
            Str("NAVN", 40).label("navn").width(30).means("company name"),
            Flt("POSTSUM").label("sum").money().width(12).means("amount"),
            Flt("KONTOINN").label("konto inn").width(6).means("account in"),
            Flt("KONTOUT").label("konto ut").width(6).means("account out"),
            Flt("PROSJEKTNR").label("prosjektnr.").means("project"),
            Flt("SYSTEMNR").label("ordrenr.").means("order"),
            Flt("UTSTYRNR").label("utstyrnr.").width(8).means("equipment"),
            Flt("JOBB").label("jobb").width(4).means("job"),
            Flt("UTSTYRDEL").label("utstyrdel").width(4).means("equipment part"),
            Flt("FAKTURANR").label("faktura nr.").means("invoice number"),
            Str("POSTTEKST", 40).label("tekst").width(30).means("text"),
            Flt("MVAPROSENT").label("mva %").format("0.00%").hidden().means("VAT percentage"),
            Flt("INVPROSENT").label("inv. avg. %").format("0.00%").hidden().means("a second percentage"),
            Flt("FORDELING1").means("amount for distribution group 1"),
            Flt("FORDELING2").means("amount for distribution group 2"),
            Flt("FORDELING3").means("amount for distribution group 3"),
            Flt("FORDELING4").means("amount for distribution group 4"),
            Flt("FORDELING5").means("amount for distribution group 5"),
            Flt("FORDELING6").means("amount for distribution group 6"),
            Flt("FORDELING7").hidden().means("amount for distribution group 7"),
            Flt("FORDELING8").means("amount for distribution group 8"),
            Flt("POSTTYPE").means("posting type: 0 on a new posting, 5 for a payment registered against a type-0 posting; an odd type raises the company's balance and an even type lowers it"),
        },
        .meaning = "ledger postings; a company's are those with its number in NR",
    });

    // ---- Goods ----

    c.push_back({
        .componentName = "VareRegister",
        .tableName = "Varer",
        .dataSource = "VareRegisterSource",
        .settingsGroup = "Varer",
        .activeIndex = "Varenr",
        .fields = {
            Str("Varenr", 20).label("varenr.").width(12).means("goods number"),
            Str("LeverVarenr", 20).label("lev. varenr.").hidden().means("supplier's goods number"),
            Str("Tekst", 40).label("tekst").means("text"),
            Str("Spesifikasjon", 20).hidden().means("itemised details of the line"),
            Int("Levernr").hidden().means("supplier's company number"),
            Str("LeverNavn", 30).label("lev. navn").hidden().means("supplier's name"),
            Flt("Innpris").label("innpris").money().hidden().format("0.00").means("purchase price"),
            Flt("Rabatt").label("rabatt").hidden().means("discount"),
            Flt("Fraktpris").label("frakt").money().hidden().format("0.00").means("freight"),
            Flt("Direktekost").label("dir. kost.").money().hidden().format("0.00").means("direct cost"),
            Flt("Kostpris").label("kostpris").money().format("0.00").means("cost price"),
            Flt("PaaLager").label("på lager").means("in stock"),
            Str("Enhet", 3).means("unit"),
            Flt("Utpris").label("utpris").money().format("0.00").means("sales price"),
            Flt("Paaslag").label("påslag").means("mark-up, edited as \"####.##\""),
            Bool("PaaslagProsent").label("påslag %").hidden().means("the mark-up is a percentage"),
            Flt("MvaSum").money().hidden().format("0.00").means("VAT amount"),
            Flt("InklMva").hidden().format("0.00").means("price including VAT"),
            Flt("Minimum").hidden().means("minimum stock"),
            Flt("Iordre").hidden().means("on order"),
            Str("Posisjon", 8).hidden().means("store position"),
            Str("Gruppe", 8).hidden().means("goods group"),
            DateTime("SistInn").hidden().means("last received"),
            DateTime("SistUt").hidden().means("last issued"),
            DateTime("SistBestillt").hidden().means("last ordered"),
            Flt("LeverInnpris").hidden().format("0.00").means("the supplier's purchase price"),
            Flt("LeverKostpris").hidden().format("0.00").means("the supplier's cost price"),
            Flt("LeverUtpris").hidden().format("0.00").means("the supplier's sales price"),
            Flt("LeverPaalager").hidden().means("the supplier's stock"),
            Str("LeverEnhet", 3).hidden().means("the supplier's unit"),
            Flt("Variabel").format("0.000").hidden().means("variable"),
            Memo("Notat").hidden().means("note"),
            Bool("Arbeid").hidden().means("the item is work, not goods"),
            Bool("Egenproduksjon").hidden().means("own production"),
            Small("Avdeling").hidden().means("department"),
            Bool("ToEnheter").hidden().means("two units"),
            Bool("IBestilling").hidden().means("being ordered"),
            Flt("Bestillt").hidden().means("quantity ordered"),
            Int("Flagg").hidden().means("flags"),
            Str("Interntekst", 40).label("merknad").means("internal remark"),
        },
        .meaning = "goods register",
    });

    // Extends the goods register through the shared Varenr, so a goods number changed in Varer has
    // to change here too. CatalogueOpening gives both tables the same folder group, which keeps
    // master and detail together. Høyde is a field name outside ASCII; it comes through because
    // Fld reads its texts as UTF-8, so this source has to stay in that encoding.
    c.push_back({
        .componentName = "VareTable2",
        .tableName = "Varer2",
        .dataSource = "VareSource2",
        .settingsGroup = "Varer",
        .activeIndex = "Varenr",
        .fields = {
            Str("Varenr", 20).means("goods number (link to Varer)"),
            Flt("Vekt").format("0.00").means("weight"),
            Flt("Volum").means("volume"),
            Flt("Lengde").means("length"),
            Flt("Bredde").means("width"),
            Flt("Høyde").means("height"),
            Graphic("Bilde").means("picture"),
            Str("Tegningsfil", 255).means("drawing file"),
            Str("Mappe", 255).means("folder"),
            Int("VendorID").means("supplier identifier of an outside catalogue"),
            Int("VendorNR").means("supplier number of an outside catalogue"),
            Int("KomponentID").means("component identifier of an outside catalogue"),
            Int("KomponentNR").means("component number of an outside catalogue"),
            Str("Standard", 50).means("standard"),
        },
        .master = {"VareRegister", "Varenr", "Varenr"},
        .meaning = "physical data per goods number",
    });

    // SUM is the price of one unit and TOTAL the sum of the line, so 4 pieces at 25 have SUM 25
    // and TOTAL 100; in butikk the same two are called Pris and Sum. TEKST1 is the text shown,
    // although it stands last, and TEKST2 is hidden. VARENR takes 12 characters against 20 in
    // Varer, so a longer number does not fit. The component VareTable is not the goods register;
    // that one is VareRegister.
    c.push_back({
        .componentName = "VareTable",
        .tableName = "VAREUTAK",
        .dataSource = "VareSource",
        .settingsGroup = "Varer",
        .fields = {
            DateTime("DATO").label("dato").means("date"),
            Str("VARENR", 12).label("varenr.").means("goods number"),
            Str("TEKST2", 40).hidden().means("second text"),
            Flt("SUM").label("pris").money().means("unit price"),
            Flt("ANTALL").label("antall").width(5).means("quantity"),
            Str("ENHET", 3).label("enhet").means("unit"),
            Flt("TOTAL").label("sum").money().width(12).means("line total"),
            Flt("PROSJEKTNR").label("prosjektnr.").means("project"),
            Flt("SYSTEMNR").label("ordre /del").means("order or part"),
            Flt("UTSTYRNR").label("utstyrnr.").means("equipment"),
            Flt("UTSTYRDEL").label("utstyrdel").means("equipment part"),
            Flt("JOBB").label("jobb").means("job"),
            Bool("TILLEGG").label("tillegg").format("JA;NEI").means("extra"),
            Bool("AVLEST").label("avlest").format("JA;NEI").means("read off; default false"),
            Small("TIMETYPE2").label("avdeling").means("department"),
            Str("TEKST1", 40).label("tekst").means("text"),
        },
        .meaning = "goods taken out for a project, order or equipment item",
    });

    // The row keeps its own text, price and sum, so a later change of price in Varer does not
    // alter a past sale. CatalogueOpening ties the table to a fixed database, although its
    // settings group is Varer like that of the other goods tables. Enhet has 4 characters here,
    // one more than in Varer.
    c.push_back({
        .componentName = "ButikkTable",
        .tableName = "butikk",
        .dataSource = "ButikkSource",
        .settingsGroup = "Varer",
        .fields = {
            Int("Transnr").required().means("transaction number"),
            DateTime("Dato").required().means("date and time of the sale"),
            Str("Varenr", 20).means("goods number"),
            Str("Tekst", 40).means("text"),
            Flt("Pris").required().means("unit price"),
            Flt("Antall").required().means("quantity"),
            Str("Enhet", 4).means("unit"),
            Flt("Sum").means("line sum"),
            Int("BetalType").means("payment type"),
            Int("Avdeling").means("department"),
            Str("INITIALER", 4).means("seller's initials"),
        },
        .meaning = "shop sales",
    });

    // ---- Sales documents ----

    const auto document = [](const char* component, const char* table, const char* source,
                             const char* group, const char* meaning) {
        // salesDocumentFields is called anew for each table, so each TableDef owns its list. No
        // master is set: a document stands on its own, and its lines point to it.
        return TableDef{
            .componentName = component,
            .tableName = table,
            .dataSource = source,
            .settingsGroup = group,
            .activeIndex = "Nummer", // the rules take the last document's number + 1
            .fields = salesDocumentFields(),
            .meaning = meaning,
        };
    };
    const auto lines = [](const char* component, const char* table, const char* source,
                          const char* group, const char* master, const char* meaning) {
        // The parameter master takes the component name of the document table. All parameters are
        // plain texts, so two swapped arguments would still compile.
        return TableDef{
            .componentName = component,
            .tableName = table,
            .dataSource = source,
            .settingsGroup = group,
            .activeIndex = "NUMMER",
            .fields = documentLineFields(),
            .master = {master, "Nummer", "Nummer"},
            .meaning = meaning,
        };
    };

    // A document table is followed at once by its lines, which keeps the master ahead of the
    // detail when the tables are created. Offers, orders and invoices belong to the group Salg,
    // purchases to Varer, so purchases open together with the goods tables. Fakturatable has a
    // small t, and the master argument of the invoice lines repeats that spelling.
    c.push_back(document("TilbudTable", "t99", "TilbudSource", "Salg", "offers"));
    c.push_back(lines("TilbudVareTable", "tv99", "TilbudVareSource", "Salg", "TilbudTable", "offer lines"));
    c.push_back(document("OrdreTable", "o99", "OrdreSource", "Salg", "orders"));
    c.push_back(lines("OrdreVareTable", "ov99", "OrdreVareSource", "Salg", "OrdreTable", "order lines"));
    c.push_back(document("Fakturatable", "f99", "FakturaSource", "Salg", "invoices"));
    c.push_back(lines("FakturaVareTable", "fv99", "FakturaVareSource", "Salg", "Fakturatable", "invoice lines"));
    c.push_back(document("InnkjopTable", "i99", "InnkjopSource", "Varer", "purchases"));
    c.push_back(lines("InnkjopVareTable", "iv99", "InnkjopVareSource", "Varer", "InnkjopTable", "purchase lines"));

    // Six figures come three times: plain for one unit, with Snitt for the average and with Tot
    // for the total, as in Kostpris, SnittKostpris and TotKostpris. One name breaks the pattern:
    // the total for InklMva is TotInkMva, without the l, so code that builds field names from
    // prefix and stem misses it.
    c.push_back({
        .componentName = "KalkulerTable",
        .tableName = "element",
        .dataSource = "KalkulerSource",
        .settingsGroup = "Varer",
        .activeIndex = "Nummer",
        .fields = {
            Int("Nummer").means("calculation number"),
            Str("Varenr", 20).means("goods number of the element"),
            Str("Tekst", 40).means("text"),
            Str("Interntekst", 40).means("internal text"),
            Str("Spesifikasjon", 20).means("itemised details of the line"),
            Str("Enhet", 3).means("unit"),
            Flt("Minimum").means("minimum"),
            Str("Posisjon", 8).means("position"),
            Str("Gruppe", 8).means("group"),
            Flt("Variabel").means("variable"),
            Bool("Arbeid").means("work"),
            Small("Avdeling").means("department"),
            Flt("Antall").means("quantity"),
            Flt("Kostpris").format("0.00").means("cost price per unit"),
            Flt("SnittKostpris").format("0.00").means("average cost price"),
            Flt("TotKostpris").format("0.00").means("total cost price"),
            Flt("Fortjeneste").format("0.00").means("profit per unit"),
            Flt("SnittFortjeneste").format("0.00").means("average profit"),
            Flt("TotFortjeneste").format("0.00").means("total profit"),
            Flt("FortjPros").means("profit percentage per unit"),
            Flt("SnittFortjPros").means("average profit percentage"),
            Flt("TotFortjPros").means("total profit percentage"),
            Flt("Utpris").format("0.00").means("sales price per unit"),
            Flt("SnittUtpris").format("0.00").means("average sales price"),
            Flt("TotUtpris").format("0.00").means("total sales price"),
            Flt("Moms").format("0.00").means("VAT per unit"),
            Flt("SnittMoms").format("0.00").means("average VAT"),
            Flt("TotMoms").format("0.00").means("total VAT"),
            Flt("InklMva").format("0.00").means("price including VAT per unit"),
            Flt("SnittInklMva").format("0.00").means("average price including VAT"),
            Flt("TotInkMva").format("0.00").means("total price including VAT"),
            Flt("Fastpris").format("0.00").means("fixed price"),
            Small("Metode").means("calculation method"),
            Small("Metode2").means("second method"),
            Flt("FaktorVare").means("factor for goods"),
            Flt("FaktorArb").means("factor for work"),
            Str("Varefil", 40).means("goods file"),
            Flt("Vekt").means("weight"),
            Flt("Volum").means("volume"),
            DateTime("SistOppdatert").means("last updated"),
            Str("Varemappe", 255).means("goods folder"),
            Str("Tegningsfil", 255).means("drawing file"),
            Graphic("Bilde").means("picture"),
            Memo("Notat").means("note"),
            Flt("Reserve").means("reserve"),
            Int("MomsType").means("VAT type"),
            Int("Exporttype").means("export type"),
        },
        .meaning = "calculated items built from goods and work",
    });
    // Shares the layout of the document lines, but Nummer is a calculation number here, so a row
    // with Nummer 7 has nothing to do with order 7.
    c.push_back(lines("KalkulerVaretable", "elemvare", "KalkulerVaresource", "Varer", "KalkulerTable",
                      "calculation lines"));

    // ---- Travels ----

    c.push_back({
        .componentName = "ReiseTable",
        .tableName = "REISER",
        .dataSource = "ReiseSource",
        .settingsGroup = "Reise",
        .fields = {
            Flt("REGNR").label("nr.").means("travel number"),
            Str("INITIALER", 4).means("traveller's initials"),
            DateTime("FRADATO").label("fra dato").means("from date"),
            Str("FRATID", 5).label("fra tid").means("from time"),
            DateTime("TILDATO").label("til dato").means("to date"),
            Str("TILTID", 5).label("til tid").means("to time"),
            Str("REISERUTE", 50).label("reiserute").means("route"),
            Flt("NR").label("nr").means("company number"),
            Str("NAVN", 40).label("navn").means("company name"),
            Flt("PROSJEKTNR").means("project"),
            Flt("SYSTEMNR").label("ordre/del").means("order or part"),
            Bool("AVLEST").format("Ja;Nei").means("read off"),
            Str("FORMAAL", 50).label("formål").means("purpose"),
            Small("LANDKODE").label("landkode").means("country code"),
            Small("AVDELING").label("avdeling").means("department"),
            Small("TYPE").label("type").means("type"),
            Flt("SUMUTGIFT").label("sum utgifter").money().means("sum of expenses"),
            Flt("PREBETALT").label("betalt").money().means("prepaid"),
            Flt("FORSKUDD").label("forskudd").money().means("advance"),
            Flt("RETUR").label("retur").money().means("returned"),
            Flt("TILGODE").label("tilgode").money().means("still owed to the traveller"),
            Bool("UTBETALT").label("utbetalt").format("Ja;Nei").means("paid out"),
            Flt("DIVERSESUM").label("diversesum").money().means("other sum"),
            Memo("NOTAT").hidden().means("note"),
        },
        .meaning = "travels",
    });

    // REGNR is the travel number, not a posting number as in POSTER. Several expenses can share
    // it, and no field numbers the expenses themselves, so it does not identify a single row.
    // INITIALER, PROSJEKTNR, NR and NAVN also exist on the travel; the copies here are hidden.
    c.push_back({
        .componentName = "UtleggTable",
        .tableName = "UTLEGG",
        .dataSource = "UtleggSource",
        .settingsGroup = "Reise",
        .activeIndex = "REGNR",
        .fields = {
            Flt("REGNR").means("travel number (link to REISER)"),
            Str("INITIALER", 4).hidden().means("initials"),
            Small("TYPEUTLEGG").label("type utlegg").means("kind of expense"),
            Flt("SUM").label("sum").money().means("amount"),
            Flt("PROSJEKTNR").hidden().means("project number"),
            Flt("SYSTEMNR").hidden().means("order number"),
            Bool("UTBETALT").hidden().means("paid out"),
            Str("TEKST", 80).label("tekst").width(60).means("text"),
            Bool("AVLEST").hidden().means("read off"),
            Flt("NR").hidden().means("company number"),
            Str("NAVN", 40).hidden().means("company name"),
            
        },
        .master = {"ReiseTable", "REGNR", "REGNR"},
        .meaning = "expenses of a travel",
    });

    return c;
}
// clang-format on

} // namespace

#pragma GCC diagnostic pop

const std::vector<TableDef>& Catalogue() {
    // Built on the first call and kept to the end of the program; the language guards that first
    // call against two threads. As the list never changes afterwards, the pointers the lookups
    // hand out stay valid. buildCatalogue must not call Catalogue, directly or through a lookup,
    // because re-entering the initialisation is undefined.
    static const std::vector<TableDef> catalogue = buildCatalogue();
    return catalogue;
}

// Accepts either name without regard to case, so "lever" and "FIRMATABLE" both find the companies.
// Settings groups are a separate set of names that overlaps with these: "Varer" finds the goods
// register here but a group of eight tables in FindSettingsGroup. The result points into the
// catalogue and must not be deleted; it is null for an unknown name.
const TableDef* CatalogueTable(const QString& componentOrTableName) {
    for (const auto& t : Catalogue()) {
        if (t.componentName.compare(componentOrTableName, Qt::CaseInsensitive) == 0 ||
            t.tableName.compare(componentOrTableName, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// The members are taken from the catalogue, so a new table shows up in its group without a change
// here. A new group does not: its name has to be added to the ten below, or its tables appear in
// no group.
const std::vector<SettingsGroup>& SettingsGroups() {
    static const std::vector<SettingsGroup> groups = [] {
        std::vector<SettingsGroup> g;
        // Fixes the order of the groups. Inside a group the components follow the catalogue, so
        // Utstyr lists Utstyrtable, JobbTable and KabelTable.
        for (const char* name : {"Dokument", "Personal", "Prosjekt", "Utstyr", "Salg", "Varer",
                                 "Firma", "Timer", "Reise", "Regnskap"}) {
            SettingsGroup group{QString::fromUtf8(name), {}};
            // The comparison is exact, unlike the lookups: a table with the group "salg" would be
            // left out of Salg. A group that no table names would still be returned, with an empty
            // list.
            for (const auto& t : Catalogue())
                if (t.settingsGroup == group.name)
                    group.components << t.componentName;
            g.push_back(std::move(group));
        }
        return g;
    }();
    return groups;
}

// Gives a pointer into the static list, or null when the name is none of the ten. "Vareregister",
// the folder group that CatalogueOpening sets for the goods register, is not among them, so a
// caller has to expect null for it.
const SettingsGroup* FindSettingsGroup(const QString& name) {
    for (const auto& g : SettingsGroups())
        if (g.name.compare(name, Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

// Starts from the settings group of the table and then applies the exceptions by component. An
// unknown name gives a default TableOpening and no error, so a misspelt name has to be caught by
// the caller, for instance with CatalogueTable. The branches exclude each other, so a table that
// needs two special rules must get both in one branch.
TableOpening CatalogueOpening(const QString& componentOrTableName) {
    const TableDef* t = CatalogueTable(componentOrTableName);
    if (!t)
        return {};
    TableOpening o;
    o.folderGroup = t->settingsGroup;
    // Taken from the entry and not from the argument, so the exact comparisons below work
    // whichever name and case the caller used: "varer" arrives here as VareRegister.
    const QString& c = t->componentName;
    // The two go together because VareTable2 has VareRegister as its master. The other six tables
    // of the group keep the folder group Varer.
    if (c == u"VareRegister" || c == u"VareTable2") {
        // The goods register may live apart from the other goods tables.
        o.folderGroup = QStringLiteral("Vareregister");
    } else if (c == u"ButikkTable") {
        // Set in addition to the folder group, which stays Varer.
        o.fixedDatabase = QStringLiteral("Vindral");
    } else if (c == u"PersonTable") {
        // The employee register belongs to another program of the suite.
        o.alwaysReadOnly = true;
        o.requestTimeoutMs = 10000;
    } else if (c == u"ReklamasjonTable") {
        // A complaint with aktiv 9 is still shown, one with 10 is not. The rows remain in the
        // table, so a search through this opening can miss a complaint that exists.
        o.openFilter = QStringLiteral("aktiv<10"); // closed complaints stay out of sight
    }
    return o;
}

// Gives the plan for opening the tables as data; nothing is opened here. The eleven steps name
// each of the 31 tables of the catalogue once. A group can occur in more than one step: Utstyr has
// one with JobbTable and Utstyrtable and a later one with KabelTable, so a step cannot be looked
// up by its group alone. A table added to the catalogue has to be added here as well, or the plan
// leaves it out.
const std::vector<OpenStep>& OpenAllFilesOrder() {
    using F = OpenStep::Flags;
    // The numbers in before, after and end rise from 8 in the first step to 100 in the last, so a
    // new step takes values between those of its neighbours. The values in after need not match
    // the components one to one: Varer has eight components and three values. The names in
    // withoutFlags, withoutText and databaseOnOpen repeat components of the same step.
    static const std::vector<OpenStep> steps = {
        {.group = "Personal", .components = {"PersonTable"}, .flags = F::Follow, .end = 8},
        {.group = "Utstyr",
         .components = {"JobbTable", "Utstyrtable"},
         .flags = F::Follow,
         .after = {12, 16}},
        {.group = "Timer", .components = {"TidTable"}, .flags = F::Follow, .after = {20}},
        {.group = "Dokument",
         .components = {"DokumentTable", "BildeTable"},
         .flags = F::Raise,
         .withoutFlags = {"BildeTable"},
         .withoutText = {"BildeTable"},
         .end = 24},
        {.group = "Varer",
         .components = {"VareTable", "VareRegister", "VareTable2", "ButikkTable", "InnkjopTable",
                        "InnkjopVareTable", "KalkulerTable", "KalkulerVaretable"},
         .after = {28, 32, 36}},
        {.group = "Firma",
         .components = {"FirmaTable", "KontaktTable"},
         .flags = F::Raise,
         .after = {40},
         .end = 48},
        {.group = "Utstyr", .components = {"KabelTable"}, .end = 52},
        {.group = "Regnskap",
         .components = {"KontoTable", "PosteringTable"},
         .flags = F::Follow,
         .after = {56},
         .end = 60},
        {.group = "Reise",
         .components = {"KmTable", "ReiseTable", "UtleggTable"},
         .databaseOnOpen = {"ReiseTable", "UtleggTable"},
         .after = {64, 68},
         .end = 72},
        {.group = "Prosjekt",
         .components = {"ProsjektTable", "SystemTable"},
         .flags = F::Raise,
         .after = {76},
         .end = 80},
        {.group = "Salg",
         .components = {"OrdreTable", "OrdreVareTable", "ReklamasjonTable", "Fakturatable",
                        "FakturaVareTable", "TilbudTable", "TilbudVareTable"},
         .flags = F::Raise,
         .before = 84,
         .after = {86, 88, 90, 92, 96, 98},
         .end = 100},
    };
    return steps;
}

// Flattens the steps in their order, so the list starts with PersonTable, JobbTable and
// Utstyrtable and ends with TilbudVareTable. It is built anew on each call and belongs to the
// caller; changing it does not touch the plan.
QStringList OpenAllFilesComponents() {
    QStringList all;
    for (const auto& step : OpenAllFilesOrder())
        all << step.components;
    return all;
}

const QStringList& CloseAllFilesOrder() {
    // Holds the same 31 components as the opening plan, but neither in reverse nor strictly with
    // details before masters: OrdreVareTable comes before OrdreTable, yet ReiseTable comes before
    // UtleggTable. The order therefore cannot be derived from the other lists, and a new table
    // needs an entry here as well as in OpenAllFilesOrder.
    static const QStringList order = {
        "OrdreVareTable", "OrdreTable",      "ReklamasjonTable",  "FakturaVareTable",
        "Fakturatable",   "TilbudVareTable", "TilbudTable",       "VareTable",
        "VareRegister",   "KalkulerTable",   "KalkulerVaretable", "VareTable2",
        "TidTable",       "ReiseTable",      "UtleggTable",       "Utstyrtable",
        "ProsjektTable",  "PersonTable",     "PosteringTable",    "KontaktTable",
        "FirmaTable",     "KmTable",         "DokumentTable",     "BildeTable",
        "KabelTable",     "JobbTable",       "KontoTable",        "SystemTable",
        "ButikkTable",    "InnkjopTable",    "InnkjopVareTable",
    };
    return order;
}

} // namespace orvika::core::database
