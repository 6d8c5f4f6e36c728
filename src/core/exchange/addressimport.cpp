/*
 * Brings companies and contact persons from an address file into the register, and can take the
 * latest import out again. StartImport has the file parsed into entries, PlanImport compares these
 * with the register and with earlier entries and gives each a match and a choice, and RunImport
 * carries the plan out. Every record added gets a row in the import log with its position and a
 * fingerprint taken just before the post. UndoImport reads those rows back and removes the records
 * whose fingerprint is still the same. Merges into existing companies are not logged, so undo
 * leaves them as they are.
 */
#include "addressimport.h"

#include "addressbook.h"
#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/textfile.h"
#include "foundation/ui.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/field.h"
#include "storage/table.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <map>

namespace orvika::core::exchange {

namespace st = orvika::core::storage;
namespace db = orvika::core::database;
namespace fnd = orvika::core::foundation;
using database::ControlsOff;

namespace {

// These two names are stored in the log's Tabell field, compared again by LastImport and
// UndoImport, and used to look up the table definitions. Changing one would make existing log rows
// count as the wrong kind.
const QString kLever = QStringLiteral("Lever");
const QString kKontakt = QStringLiteral("Kontakt");

// Builds the condition "field = n" for an aggregate. The number travels as text, and Kind::Number
// marks it as one.
st::FilterComparison equalsNumber(const QString& field, qint64 n) {
    st::FilterComparison c;
    c.field = field;
    c.kind = st::FilterComparison::Kind::Number;
    c.literal = QString::number(n);
    return c;
}

// What a record holds, as one short text: an unchanged record gives the same text again.
QString fingerprint(st::Table& t) {
    // The text is a SHA-1 over the fields in definition order. It must be worked out in the same
    // way at import and at undo: a change in which fields take part, or in their order, makes
    // records of earlier imports look edited, and undo then keeps them.
    QCryptographicHash h(QCryptographicHash::Sha1);
    const auto& fields = t.definition().fields;
    for (int i = 0; i < int(fields.size()); ++i) {
        const st::FieldDef& f = fields[size_t(i)];
        if (f.calculated || f.unused || f.type == st::FieldType::Graphic ||
            f.type == st::FieldType::Blob)
            continue;
        // An empty field still adds its separator, so a value that moves from one field to the
        // next changes the result: "ab" then "c" and "a" then "bc" would otherwise hash alike.
        h.addData(t.field(i).asString().toUtf8());
        h.addData(QByteArrayView("\x1f", 1));
    }
    // SHA-1 gives 20 bytes, so this is 40 hex characters, exactly the size of the log's Merke
    // field.
    return QString::fromLatin1(h.result().toHex());
}

// Makes a table object with its own position, index and filter, so that work on it does not move
// the data module's table. It is returned closed; the caller opens it.
std::unique_ptr<st::Table> ownTable(st::Database& database, const st::TableDef& def,
                                    const QString& alias) {
    auto t = std::make_unique<st::Table>(database, def);
    t->setDatabaseName(alias);
    return t;
}

// The log of what imports added, one row per record.
class ImportLog {
public:
    // The log table is created by the first import that needs it, so LastImport and UndoImport
    // must cope with a database that has none.
    ImportLog(st::Database& database, const QString& alias) {
        if (!database.tableExists(alias, ImportLogDefinition().tableName))
            database.createTable(alias, ImportLogDefinition());
        m_table = ownTable(database, ImportLogDefinition(), alias);
        m_table->open();
    }
    ~ImportLog() { m_table->close(); }
    qint64 nextId() {
        // An empty log has no maximum and starts at 1. Since undo deletes the rows of its import,
        // the highest number becomes free again: after import 7 is undone, with 6 as the highest
        // left, the next import is 7.
        const QVariant top =
            m_table->aggregate(st::Aggregate::Max, QStringLiteral("Import"), st::Rows::All);
        return top.isNull() ? 1 : top.toLongLong() + 1;
    }
    // Call it straight after the post it describes: `row` is the position of the posted record and
    // `print` the fingerprint taken just before that post.
    void add(qint64 id, const QString& table, st::Bookmark row, qint64 nr, const QString& print,
             const QString& file, const QString& format, const QDateTime& when) {
        st::Table& t = *m_table;
        t.append();
        t.field(QStringLiteral("Import")).setAsInteger(id);
        t.field(QStringLiteral("Tabell")).setAsString(table);
        // The position is kept as a floating-point number, which is exact for whole numbers up to
        // 2^53. UndoImport turns it back into an integer to find the record.
        t.field(QStringLiteral("Rad")).setAsFloat(double(row.rowid));
        t.field(QStringLiteral("Nr")).setAsInteger(nr);
        t.field(QStringLiteral("Merke")).setAsString(print);
        t.field(QStringLiteral("Tid")).setAsDateTime(when);
        t.field(QStringLiteral("Bruker")).setAsString(environment::CurrentUserName());
        t.field(QStringLiteral("Fil")).setAsString(file);
        t.field(QStringLiteral("Format")).setAsString(format);
        t.post();
    }
    st::Table& table() { return *m_table; }

private:
    // Owned here and closed by the destructor, so resetting the log object also ends its use of
    // the table.
    std::unique_ptr<st::Table> m_table;
};

// The progress window closes however the run ends.
class Progress {
public:
    // Needs a scope of its own in the caller: the window stays up until this object is destroyed,
    // also when the block is left early.
    explicit Progress(const QString& title) { db::ShowProgress(title); }
    ~Progress() { db::HideProgress(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
};

// With onlyEmpty, a field that already holds something keeps it, and a field of blanks alone
// counts as empty. Without it, every value given replaces what the new record holds. Values for
// fields the table does not have are passed over.
void setValues(st::Table& t, const ImportValues& values, bool onlyEmpty) {
    for (const auto& [name, value] : values.items()) {
        if (!t.hasField(name))
            continue;
        st::Field f = t.field(name);
        if (onlyEmpty && !f.asString().trimmed().isEmpty())
            continue;
        f.setAsString(value);
    }
}

} // namespace

// ---- formats -----------------------------------------------------------------------------

const std::vector<ImportFormatInfo>& ImportFormats() {
    using F = ImportFormat;
    // The last value of an entry tells whether the format brings contacts for one chosen company.
    // It decides whether PlanImport looks for duplicates and whether RunImport needs
    // options.contactCompany.
    static const std::vector<ImportFormatInfo> formats = {
        {F::OutlookCsv, QStringLiteral("outlook-csv"),
         QStringLiteral("Fil/Importer/Outlook CSV-format"), QStringLiteral("ADRESSE.CSV"),
         QStringLiteral("Importerer i fra Outlook Express CSV-format"), false},
        {F::VCard, QStringLiteral("vcard"), QStringLiteral("Fil/Importer/V-Card (.vcf)"),
         QStringLiteral("Whole Phonebook.vcf"), QStringLiteral("Importerer i fra LDIF/VCARD"),
         false},
        {F::Ldif, QStringLiteral("ldif"), QStringLiteral("Fil/Importer/LDIF (.ldif)"),
         QStringLiteral("adresser.ldif"), QStringLiteral("Importerer i fra LDIF/VCARD"), false},
        {F::LotusCompanies, QStringLiteral("lotus-firmaer"),
         QStringLiteral("Fil/Importer/Lotus Notes CSV (til Firmalisten)"),
         QStringLiteral("ADRESSER.CSV"),
         QStringLiteral("Importerer firmaer i fra Lotus Notes CSV-format"), false},
        {F::LotusContacts, QStringLiteral("lotus-kontakter"),
         QStringLiteral("Fil/Importer/Lotus Notes CSV ( til kontakter )"),
         QStringLiteral("ADRESSER.CSV"),
         QStringLiteral("Importerer kontakter i fra Lotus Notes CSV-format"), true},
    };
    return formats;
}

// A format missing from the table gets the first entry instead of an error, so a new ImportFormat
// must be added to the table as well.
const ImportFormatInfo& ImportInfo(ImportFormat f) {
    for (const auto& i : ImportFormats())
        if (i.format == f)
            return i;
    return ImportFormats().front();
}

// The name must match exactly, upper and lower case included; an unknown one gives an empty
// result.
std::optional<ImportFormat> ImportFormatByCliName(const QString& name) {
    for (const auto& i : ImportFormats())
        if (i.cliName == name)
            return i.format;
    return std::nullopt;
}

QString OfferedImportFile(ImportFormat f) {
    return environment::brattolipath(QStringLiteral("import")) + ImportInfo(f).offeredFile;
}

// The two Lotus formats share one parser, and the flag chooses contacts or companies. A value
// outside the enumeration falls through to an empty result.
ParseResult ParseImport(ImportFormat f, QIODevice& in) {
    switch (f) {
    case ImportFormat::OutlookCsv:
        return ParseOutlookCsv(in);
    case ImportFormat::VCard:
        return ParseVCards(in);
    case ImportFormat::Ldif:
        return ParseLdif(in);
    case ImportFormat::LotusCompanies:
        return ParseLotus(in, false);
    case ImportFormat::LotusContacts:
        return ParseLotus(in, true);
    }
    return {};
}

// ---- the plan ----------------------------------------------------------------------------

int ImportPlan::count(ImportMatch m) const {
    int n = 0;
    for (const auto& r : rows)
        n += r.match == m;
    return n;
}

// Rows without any data are left out here although their choice is Skip. The `skipped` count of
// RunImport does include them, so the two numbers can differ: with 2 empty rows and 3 skipped
// duplicates this gives 3 and the run reports 5.
int ImportPlan::count(ImportChoice c) const {
    int n = 0;
    for (const auto& r : rows)
        n += r.match != ImportMatch::Empty && r.choice == c;
    return n;
}

ImportPlan PlanImport(ImportFormat f, ParseResult parsed, st::Table& companies) {
    // Every entry gets exactly one row, in file order, also when it is empty or a duplicate. No
    // record is changed here; the only thing that may be written is the indexes for the lookups.
    ImportPlan plan;
    plan.format = f;
    plan.parsed = std::move(parsed);
    const bool contacts = ImportInfo(f).contacts;
    st::Database& database = companies.database();
    // Contact formats make no lookups and need no indexes.
    if (!contacts && database.mayCreateIndexes()) {
        // The lookups below each go through an index.
        for (const char* field : {"OrgNr", "E_Mail", "Navn"})
            database.createIndex(companies.databaseName(), companies.definition(),
                                 QString::fromLatin1(field));
    }
    // One table per key, ordered by it: a lookup is a seek in its index and a look at the
    // few rows with the same key, whatever the size of the register.
    std::map<QString, std::unique_ptr<st::Table>> byKey;
    // Gives the number and name of the first company that fits, or 0 for none. The table for a key
    // is opened at its first use and then kept for the remaining entries.
    auto find = [&](const QString& field, const QString& value,
                    const QString& postnr) -> std::pair<qint64, QString> {
        std::unique_ptr<st::Table>& t = byKey[field];
        if (!t) {
            t = ownTable(database, companies.definition(), companies.databaseName());
            t->open();
            t->setIndex(field);
        }
        if (!t->findKey(value))
            return {0, QString()};
        const st::Field key = t->field(field);
        const st::Field post = t->field(QStringLiteral("Postnr"));
        // Several companies can share a key, so the walk goes on until the postnr. fits too. With
        // two rows named "Fjord AS" at 0150 and 5003, a search with 5003 passes the first and
        // returns the second; with an empty postnr. the first is taken. The walk ends when the key
        // changes, which relies on the index order set above.
        for (; !t->eof() && key.asString().trimmed().compare(value, Qt::CaseInsensitive) == 0;
             t->next())
            if (postnr.isEmpty() || post.asString().trimmed() == postnr)
                return {t->field(QStringLiteral("Nr")).asInteger(),
                        t->field(QStringLiteral("Navn")).asString()};
        return {0, QString()};
    };
    // Each key starts with a letter for its kind, so an org.nr. can never be taken for an e-mail
    // address with the same text.
    QHash<QString, size_t> seen; // key of a company earlier in the file -> its entry
    for (size_t i = 0; i < plan.parsed.entries.size(); ++i) {
        const ImportEntry& e = plan.parsed.entries[i];
        ImportRow row;
        row.entry = i;
        // An entry without contacts passes the all_of test as well, so it is empty as soon as its
        // company part is.
        const bool empty =
            e.company.isEmpty() && std::all_of(e.contacts.begin(), e.contacts.end(),
                                               [](const ImportValues& v) { return v.isEmpty(); });
        if (empty) {
            row.match = ImportMatch::Empty;
            row.choice = ImportChoice::Skip;
            row.reason = QStringLiteral("tom");
            plan.rows.push_back(row);
            continue;
        }
        // Contacts all go to one chosen company, so there is no company to compare: the row keeps
        // its starting values.
        if (contacts) {
            plan.rows.push_back(row);
            continue;
        }
        const QString orgnr = e.company.value(QStringLiteral("OrgNr")).trimmed();
        const QString name = e.company.value(QStringLiteral("Navn")).trimmed();
        const QString postnr = e.company.value(QStringLiteral("Postnr")).trimmed();
        const QString mail = e.company.value(QStringLiteral("E_Mail")).trimmed();
        struct Check {
            QString key;
            QString reason;
            QString field, value, postnr;
        };
        // The order is the order of preference: the first check that finds something decides the
        // reason shown and the company pointed to. For an ordinary entry that is org.nr., then
        // name with postnr., then e-mail. The name alone is enough just for an entry that holds
        // contacts. Navn "Fjord AS" with Postnr 5003 gives the key "n:fjord as|5003". Empty values
        // make no check, so two entries without an org.nr. do not match each other on it.
        std::vector<Check> checks;
        if (e.holdsContacts && !name.isEmpty())
            checks.push_back({QStringLiteral("c:") + name.toLower(), QStringLiteral("samme navn"),
                              QStringLiteral("Navn"), name, QString()});
        if (!orgnr.isEmpty())
            checks.push_back({QStringLiteral("o:") + orgnr, QStringLiteral("samme org.nr."),
                              QStringLiteral("OrgNr"), orgnr, QString()});
        if (!name.isEmpty() && !postnr.isEmpty())
            checks.push_back({QStringLiteral("n:") + name.toLower() + QLatin1Char('|') + postnr,
                              QStringLiteral("samme navn og postnr."), QStringLiteral("Navn"), name,
                              postnr});
        if (!mail.isEmpty())
            checks.push_back({QStringLiteral("e:") + mail.toLower(), QStringLiteral("samme e-post"),
                              QStringLiteral("E_Mail"), mail, QString()});
        // The register goes before the file: all checks are tried against it first, and only an
        // entry still New is compared with earlier entries. A match here gives a company number
        // that a merge can use directly.
        for (const Check& c : checks) {
            if (const auto [found, foundName] = find(c.field, c.value, c.postnr); found) {
                row.match = ImportMatch::Duplicate;
                row.reason = c.reason;
                row.existingNr = found;
                row.existingName = foundName;
                break;
            }
        }
        if (row.match == ImportMatch::New) {
            for (const Check& c : checks) {
                const auto it = seen.constFind(c.key);
                if (it != seen.constEnd()) {
                    row.match = ImportMatch::Duplicate;
                    // The earlier company has no number yet, as nothing has been added. The
                    // entry's index is kept instead, and RunImport turns it into a number when it
                    // gets there. The line number is for the user.
                    row.sameAsEntry = *it;
                    row.sameAsLine = plan.parsed.entries[*it].line;
                    row.reason = QStringLiteral("samme som linje %1 i filen").arg(row.sameAsLine);
                    break;
                }
            }
        }
        // A company named only to hold contacts joins the one of that name.
        if (e.holdsContacts && row.match == ImportMatch::Duplicate)
            row.choice = ImportChoice::Merge;
        // The first entry with a key keeps it. If entries 0, 1 and 2 have the same org.nr., both 1
        // and 2 point to 0. This must come after the comparison above, or an entry would find
        // itself.
        for (const Check& c : checks)
            if (!seen.contains(c.key))
                seen.insert(c.key, i);
        plan.rows.push_back(row);
    }
    for (auto& [field, t] : byKey)
        t->close();
    return plan;
}

// Sets one choice for all duplicates, including those PlanImport had set to Merge because they
// hold contacts. New and empty rows are not touched.
void ChooseForDuplicates(ImportPlan& plan, ImportChoice choice) {
    for (auto& r : plan.rows)
        if (r.match == ImportMatch::Duplicate)
            r.choice = choice;
}

// ---- the run -----------------------------------------------------------------------------

ImportOutcome RunImport(const ImportPlan& plan, db::DataModule& dm, const ImportOptions& options) {
    // Until the guarded call below, each refusal returns with an error text and with nothing
    // added. Later failures stop the run but still go through the common ending, which closes the
    // tables, gives the counts and writes the program log.
    ImportOutcome out;
    const ImportFormatInfo& info = ImportInfo(plan.format);
    st::Table* lever = dm.table(QStringLiteral("FirmaTable"));
    st::Table* kontakt = dm.table(QStringLiteral("KontaktTable"));
    if (!lever || !kontakt) {
        out.error = QStringLiteral("Firma- og kontakttabellen er ikke tilgjengelige.");
        return out;
    }
    if ((!lever->active() && !db::OpenTable(*lever)) ||
        (!kontakt->active() && !db::OpenTable(*kontakt))) {
        out.error = QStringLiteral("Firma- og kontakttabellen kan ikke åpnes.");
        return out;
    }
    // 0 stands for no company chosen; without this test the contacts would be stored with no
    // company to belong to.
    if (info.contacts && options.contactCompany == 0) {
        out.error = QStringLiteral("Velg først firmaet kontaktene skal legges til.");
        return out;
    }
    st::Database& database = dm.database();
    const QString alias = lever->databaseName();
    // There may be no rules at all, so each use of the pointer is tested.
    db::RecordRules* rules = db::CurrentRecordRules();
    // Every new company is filled and posted at once below: the rules need not save it
    // before it is filled.
    struct Bulk {
        // Turns bulk insert off again at every way out of the function, also an early one.
        db::RecordRules* rules;
        explicit Bulk(db::RecordRules* r) : rules(r) {
            if (rules)
                rules->setBulkInsert(true);
        }
        ~Bulk() {
            if (rules)
                rules->setBulkInsert(false);
        }
        Bulk(const Bulk&) = delete;
        Bulk& operator=(const Bulk&) = delete;
    } bulk(rules);

    // Declared outside the guarded call, since both must still be there for the closing steps
    // after it. They are filled inside it, so that an error while opening them is caught too.
    std::optional<ImportLog> log;
    std::unique_ptr<st::Table> merging;
    qint64 id = 0;
    const QDateTime when = QDateTime::currentDateTime();
    const QString file = QFileInfo(plan.fileName).fileName();
    // What the rules leave in a record is what the log remembers of it.
    QString print;
    // Both tables write the same `print`. That holds because each post is followed at once by its
    // log row, before another record is posted.
    const st::HookToken leverPrint =
        lever->beforePost.add([&](st::Table& t) { print = fingerprint(t); });
    const st::HookToken kontaktPrint =
        kontakt->beforePost.add([&](st::Table& t) { print = fingerprint(t); });

    // The company number each entry got in this run, by entry index; 0 means that the entry added
    // no company.
    std::vector<qint64> addedNr(plan.parsed.entries.size(), 0);
    int stopLine = 0;
    QString failure;
    // Only notes the reason. The caller must leave the row loop itself, so each call in the loop
    // is followed by a break.
    auto stop = [&](int line, const QString& why) {
        stopLine = line;
        failure = why;
    };
    {
        // The window and the switched-off controls last for this block alone, so both are back to
        // normal before the closing steps and the message to the user.
        Progress progress(info.progressTitle);
        ControlsOff offLever(*lever);
        ControlsOff offKontakt(*kontakt);
        // The guarded call gives false when it caught an error. Failures the loop sees itself go
        // through stop() and end the call normally.
        const bool caught = !db::GuardedCall([&] {
            log.emplace(database, alias);
            id = log->nextId();
            // A batch size of 0 or less is raised to 1.
            st::Batch batch(database, std::max(1, options.batchSize));
            // Adds the contacts of one entry to a company that already has its number. It gives
            // false at the first one that cannot be inserted or posted; those before it stay, are
            // logged and are counted.
            auto addContacts = [&](const ImportEntry& e, qint64 companyNr) {
                for (const ImportValues& c : e.contacts) {
                    if (c.isEmpty())
                        continue;
                    if (!db::InsertRecord(*kontakt))
                        return false;
                    // The company number ties the contact to its company. It is also logged as the
                    // row's Nr.
                    kontakt->field(QStringLiteral("Nr")).setAsInteger(companyNr);
                    setValues(*kontakt, c, false);
                    if (!db::PostRecord(*kontakt)) {
                        // The unfinished record is dropped, so the table is not left in the middle
                        // of an insert.
                        db::CancelEdits(*kontakt);
                        return false;
                    }
                    log->add(id, kKontakt, kontakt->lastPosted(), companyNr, print, file,
                             info.cliName, when);
                    ++out.contactsAdded;
                    db::ProgressText(c.value(QStringLiteral("Kontakt")));
                }
                return true;
            };
            int done = 0;
            const int total = int(plan.rows.size());
            for (const ImportRow& row : plan.rows) {
                ++done;
                // Cancel is looked at between entries, so a company is not left with half its
                // contacts. The line given is that of the first entry not handled.
                if (db::ProgressCancelRequested()) {
                    stop(plan.parsed.entries[row.entry].line,
                         QStringLiteral("Importen ble avbrutt."));
                    break;
                }
                const ImportEntry& e = plan.parsed.entries[row.entry];
                if (row.match == ImportMatch::Empty || row.choice == ImportChoice::Skip) {
                    ++out.skipped;
                    continue;
                }
                qint64 companyNr = 0;
                if (info.contacts) {
                    companyNr = options.contactCompany;
                } else {
                    qint64 into = row.existingNr;
                    // A duplicate within the file has no existingNr and takes the number its
                    // earlier entry got in this run. Had that entry been skipped, the number is 0,
                    // and the row goes on to add a new company even when its choice is Merge.
                    if (!into && row.match == ImportMatch::Duplicate)
                        into = addedNr[row.sameAsEntry];
                    if (row.choice == ImportChoice::Merge && into) {
                        // Merging uses a table of its own, ordered by Nr and opened at the first
                        // merge, so the company table used for inserts keeps its index and
                        // position.
                        if (!merging) {
                            merging = ownTable(database, lever->definition(), alias);
                            merging->open();
                            merging->setIndex(QStringLiteral("Nr"));
                        }
                        if (!merging->findKey(into) || !db::EditRecord(*merging)) {
                            stop(e.line, QStringLiteral("Firma nr. %1 kan ikke endres.").arg(into));
                            break;
                        }
                        // A merge only fills gaps: what the register already holds wins over the
                        // file.
                        setValues(*merging, e.company, true);
                        if (!db::PostRecord(*merging)) {
                            db::CancelEdits(*merging);
                            stop(e.line, QStringLiteral("Firma nr. %1 kan ikke lagres.").arg(into));
                            break;
                        }
                        // No log row is written for the company here. The contacts added to it
                        // below are logged, so undo can remove them and leave the company.
                        ++out.merged;
                        companyNr = into;
                    } else {
                        // Must come before InsertRecord, so the rules do not ask about the kind of
                        // company for each new one. The kind is set only when the options give it.
                        if (rules) {
                            rules->setAskCompanyKind(false);
                            if (options.customer)
                                rules->setCompanyIsCustomer(*options.customer);
                        }
                        if (!db::InsertRecord(*lever)) {
                            stop(e.line, QStringLiteral("Et nytt firma kan ikke lages."));
                            break;
                        }
                        setValues(*lever, e.company, false);
                        // Read after the insert and before the post, while the new record is the
                        // current one. The number goes into the log, to the contacts and to
                        // addedNr.
                        companyNr = lever->field(QStringLiteral("Nr")).asInteger();
                        const QString name = lever->field(QStringLiteral("Navn")).asString();
                        if (!db::PostRecord(*lever)) {
                            // A company the rules had saved at once goes again with the cancel.
                            db::CancelEdits(*lever);
                            stop(e.line, QStringLiteral("Firmaet kan ikke lagres."));
                            break;
                        }
                        // Has to come before addContacts, since the next post overwrites `print`.
                        log->add(id, kLever, lever->lastPosted(), companyNr, print, file,
                                 info.cliName, when);
                        // From here on later duplicates of this entry can be merged into the new
                        // company.
                        addedNr[row.entry] = companyNr;
                        ++out.companiesAdded;
                        db::ProgressText(name);
                    }
                }
                // Reached for new, merged and chosen companies alike, so contacts are handled in
                // one place.
                if (!addContacts(e, companyNr)) {
                    stop(e.line, QStringLiteral("En kontaktperson kan ikke lagres."));
                    break;
                }
                // Skipped rows count in `done` but do not move the bar themselves; it catches up
                // at the next row handled. After 3 of 8 rows the exact value is 37.5, shown as 38.
                db::ProgressPosition(ProgressStep(done, total));
            }
            // A stop in the loop leads here as well, so what was added before a cancel or a failed
            // record is kept, and the log rows belonging to it with it.
            batch.commit();
        });
        // A more exact reason noted by stop() is kept.
        if (caught && failure.isEmpty())
            failure = QStringLiteral("Importen stoppet på grunn av en feil i databasen.");
    }
    if (merging)
        merging->close();
    // The switch was turned off for the run only; an ordinary new company should be asked about
    // again.
    if (rules)
        rules->setAskCompanyKind(true);
    // Closes the log table now instead of at the end of the function.
    log.reset();
    // 0 tells the caller that there is nothing to undo, as after a run of merges without contacts.
    out.importId = out.companiesAdded + out.contactsAdded > 0 ? id : 0;
    out.stoppedAtLine = stopLine;
    out.ok = failure.isEmpty();
    if (!out.ok)
        out.error =
            (stopLine > 0
                 ? QStringLiteral("Importen stoppet ved linje %1: %2").arg(stopLine).arg(failure)
                 : failure) +
            QStringLiteral(" %1 firmaer og %2 kontakter ble lagt inn.")
                .arg(out.companiesAdded)
                .arg(out.contactsAdded);
    fnd::WriteLog(QStringLiteral("IMPORT: %1 %2: %3 firmaer, %4 kontakter, %5 flettet, %6 "
                                 "hoppet over")
                      .arg(info.cliName, file)
                      .arg(out.companiesAdded)
                      .arg(out.contactsAdded)
                      .arg(out.merged)
                      .arg(out.skipped));
    return out;
}

// Leaving early gives ok = false. An empty error text there means that the user cancelled or has
// already been told by a message.
ImportOutcome StartImport(ImportFormat f, db::DataModule& dm, const ImportPreview& preview) {
    ImportOutcome out;
    const ImportFormatInfo& info = ImportInfo(f);
    st::Table* lever = dm.table(QStringLiteral("FirmaTable"));
    if (!lever)
        return out;
    ImportOptions options;
    // A company still being inserted is refused as well: it is not stored yet, and the contacts
    // need a stored one to belong to.
    if (info.contacts) {
        // The contacts go to the company that is current now, and only to one.
        if (!lever->active() || lever->isEmpty() || lever->state() == st::Table::State::Insert) {
            fnd::ui().messageBox(QStringLiteral("FEIL"),
                                 QStringLiteral("Velg først firmaet kontaktene skal legges til."));
            out.error = QStringLiteral("Ingen firma er valgt.");
            return out;
        }
        options.contactCompany = lever->field(QStringLiteral("Nr")).asInteger();
    }
    const QString fileName = fnd::ui().chooseOpenFile(QString(), OfferedImportFile(f), QString());
    if (fileName.isEmpty())
        return out;
    {
        // Opened and closed again just for the check and its message; the parser reads through the
        // QFile below.
        fnd::TextFileHandle h;
        if (fnd::OpenForRead(h, fileName) != 0)
            return out; // its message has been shown
        fnd::CloseFile(h);
    }
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        fnd::ui().messageBox(QStringLiteral("FEIL"),
                             QStringLiteral("Feil under åpning av %1").arg(fileName));
        return out;
    }
    ParseResult parsed = ParseImport(f, in);
    in.close();
    // A file that cannot be parsed is refused as a whole, before any plan is made, so the message
    // can say that nothing was added.
    if (!parsed.ok()) {
        out.error = parsed.error;
        fnd::ui().messageBox(
            QStringLiteral("FEIL"),
            QStringLiteral("Filen %1 kan ikke importeres.\n%2\nIngenting er lagt inn.")
                .arg(fileName, parsed.error));
        return out;
    }
    ImportPlan plan = PlanImport(f, std::move(parsed), *lever);
    // PlanImport gets just the parsed entries, so the name is set here. RunImport needs it for the
    // log, where it is stored without its folder.
    plan.fileName = fileName;
    // Without a preview the run starts at once with the choices from PlanImport. A preview that
    // answers false ends it with no records added.
    if (preview && !preview(plan))
        return out;
    out = RunImport(plan, dm, options);
    if (!out.ok)
        fnd::ui().messageBox(QStringLiteral("FEIL"), out.error);
    return out;
}

// ---- the log and undo --------------------------------------------------------------------

const st::TableDef& ImportLogDefinition() {
    // Built once, at the first call, and shared by all users of the log. The field names are
    // repeated as text in ImportLog::add, LastImport and UndoImport and must be kept in step with
    // them.
    static const st::TableDef def = [] {
        st::TableDef d;
        d.componentName = QStringLiteral("ImportloggTable");
        d.tableName = QStringLiteral("Importlogg");
        d.meaning = QStringLiteral("the records the address imports added");
        auto field = [&](const char* name, st::FieldType type, int size) {
            st::FieldDef f;
            f.name = QString::fromLatin1(name);
            f.type = type;
            f.size = size;
            d.fields.push_back(f);
        };
        // Shared by all rows of one run; both the summary and undo filter on it.
        field("Import", st::FieldType::Integer, 0);
        field("Tabell", st::FieldType::String, 10);
        field("Rad", st::FieldType::Float, 0);
        field("Nr", st::FieldType::Integer, 0);
        field("Merke", st::FieldType::String, 40);
        field("Tid", st::FieldType::DateTime, 0);
        field("Bruker", st::FieldType::String, 30);
        field("Fil", st::FieldType::String, 255);
        field("Format", st::FieldType::String, 20);
        d.indexes << QStringLiteral("Import");
        return d;
    }();
    return def;
}

// Gives nothing both when the log table does not exist and when it has no rows, as after
// everything has been undone.
std::optional<ImportSummary> LastImport(st::Database& database, const QString& alias) {
    if (!database.tableExists(alias, ImportLogDefinition().tableName))
        return std::nullopt;
    auto t = ownTable(database, ImportLogDefinition(), alias);
    t->setReadOnly(true);
    t->open();
    const QVariant top = t->aggregate(st::Aggregate::Max, QStringLiteral("Import"), st::Rows::All);
    if (top.isNull())
        return std::nullopt;
    ImportSummary s;
    s.id = top.toLongLong();
    t->setFilterText(QStringLiteral("Import=%1").arg(s.id));
    t->setFiltered(true);
    // File, format and time are the same in all rows of an import, so it does no harm that each
    // row sets them again. A row that is not for a company counts as a contact.
    for (t->first(); !t->eof(); t->next()) {
        if (t->field(QStringLiteral("Tabell")).asString() == kLever)
            ++s.companies;
        else
            ++s.contacts;
        s.fileName = t->field(QStringLiteral("Fil")).asString();
        s.format = t->field(QStringLiteral("Format")).asString();
        s.time = t->field(QStringLiteral("Tid")).asDateTime();
    }
    t->close();
    return s;
}

UndoOutcome UndoImport(st::Database& database, const QString& alias, qint64 id) {
    UndoOutcome out;
    // Without a log there is nothing to remove, which counts as success.
    if (!database.tableExists(alias, ImportLogDefinition().tableName)) {
        out.ok = true;
        return out;
    }
    const st::TableDef* leverDef = db::CatalogueTable(kLever);
    const st::TableDef* kontaktDef = db::CatalogueTable(kKontakt);
    auto log = ownTable(database, ImportLogDefinition(), alias);
    auto lever = ownTable(database, *leverDef, alias);
    auto kontakt = ownTable(database, *kontaktDef, alias);
    log->open();
    lever->open();
    kontakt->open();
    log->setFilterText(QStringLiteral("Import=%1").arg(id));
    log->setFiltered(true);
    struct Logged {
        bool company;
        st::Bookmark row;
        qint64 nr;
        QString print;
    };
    // The rows are read into memory first, because they are gone through twice and the log is
    // emptied at the end.
    std::vector<Logged> rows;
    for (log->first(); !log->eof(); log->next())
        rows.push_back({log->field(QStringLiteral("Tabell")).asString() == kLever,
                        st::Bookmark{qint64(log->field(QStringLiteral("Rad")).asFloat())},
                        log->field(QStringLiteral("Nr")).asInteger(),
                        log->field(QStringLiteral("Merke")).asString()});
    // The removals and the emptying of the log are one transaction: either both happen or neither.
    database.beginWork();
    try {
        // Contacts first: a company goes only when none of its contacts stay.
        for (int pass = 0; pass < 2; ++pass) {
            // An example: the import added company 41 with two contacts, and one contact has been
            // edited since. The first pass removes the other contact and keeps the edited one. The
            // second pass finds company 41 unchanged but still with a contact, and keeps it. The
            // outcome is 1 contact removed and 2 records kept.
            const bool companies = pass == 1;
            st::Table& t = companies ? *lever : *kontakt;
            for (const Logged& r : rows) {
                if (r.company != companies)
                    continue;
                // The record has been deleted since the import; it is counted apart from those
                // kept.
                if (!t.gotoBookmark(r.row)) {
                    ++out.gone;
                    continue;
                }
                bool unchanged = fingerprint(t) == r.print;
                // The smallest Nr among contacts of this company is null only when it has none.
                // Contacts added after the import count too, so a company in use is not removed
                // from under them.
                if (unchanged && companies)
                    unchanged =
                        kontakt
                            ->aggregate(st::Aggregate::Min, QStringLiteral("Nr"), st::Rows::All,
                                        {equalsNumber(QStringLiteral("Nr"), r.nr)})
                            .isNull();
                if (!unchanged) {
                    ++out.kept;
                    continue;
                }
                t.remove();
                ++(companies ? out.companiesRemoved : out.contactsRemoved);
            }
        }
        // The filter still limits the log to this import. Rows of kept records go as well, so the
        // import cannot be undone a second time, and the next undo offers the one before it. There
        // is no next() in the loop: it relies on remove() moving on to the following row.
        log->first();
        while (!log->eof())
            log->remove();
        database.commitWork();
    } catch (const st::Error& e) {
        database.rollbackWork();
        // The counts so far describe removals that have just been rolled back, so they are cleared
        // before the error is set.
        out = UndoOutcome{};
        out.error = e.message();
    }
    log->close();
    kontakt->close();
    lever->close();
    out.ok = out.error.isEmpty();
    return out;
}

UndoOutcome StartUndoLastImport(db::DataModule& dm) {
    UndoOutcome out;
    st::Table* lever = dm.table(QStringLiteral("FirmaTable"));
    st::Table* kontakt = dm.table(QStringLiteral("KontaktTable"));
    if (!lever)
        return out;
    const QString alias = lever->databaseName();
    std::optional<ImportSummary> last;
    // GuardedCall gives false when it caught an error; the default outcome, ok = false, is then
    // returned.
    if (!db::GuardedCall(*lever, [&] { last = LastImport(dm.database(), alias); }))
        return out;
    // Nothing to undo is not a failure, and neither is answering no to the question below.
    if (!last) {
        fnd::ui().messageBox(QStringLiteral("Angre siste import"),
                             QStringLiteral("Ingen import å angre."));
        out.ok = true;
        return out;
    }
    const QString question =
        QStringLiteral("Importen av %1 %2 la inn %3 firmaer og %4 kontakter.\n"
                       "Vil du fjerne dem som ikke er endret siden?")
            .arg(last->fileName, last->time.toString(QStringLiteral("dd.MM.yyyy hh:mm")))
            .arg(last->companies)
            .arg(last->contacts);
    if (!fnd::ui().askYesNo(QStringLiteral("Angre siste import"), question)) {
        out.ok = true;
        return out;
    }
    if (!db::GuardedCall(*lever, [&] { out = UndoImport(dm.database(), alias, last->id); }))
        return out;
    // The removal went through tables of its own, so the data module's tables must be read again
    // to stop showing records that are gone. The contact table may be absent or closed.
    for (st::Table* t : {lever, kontakt})
        if (t && t->active())
            db::GuardedCall(*t, [t] { t->refresh(); });
    QString text = QStringLiteral("%1 firmaer og %2 kontakter er fjernet.")
                       .arg(out.companiesRemoved)
                       .arg(out.contactsRemoved);
    if (out.kept > 0)
        text += QStringLiteral(" %1 er endret siden importen og ble beholdt.").arg(out.kept);
    // Replaces the whole text, since nothing was removed when undo failed.
    if (!out.ok)
        text = QStringLiteral("Importen kunne ikke angres: ") + out.error;
    fnd::ui().messageBox(QStringLiteral("Angre siste import"), text);
    fnd::WriteLog(QStringLiteral("IMPORT: angret import %1: %2 firmaer, %3 kontakter fjernet, %4 "
                                 "beholdt")
                      .arg(last->id)
                      .arg(out.companiesRemoved)
                      .arg(out.contactsRemoved)
                      .arg(out.kept));
    return out;
}

} // namespace orvika::core::exchange
