#pragma once
// The address-book imports: a file of another program read whole, its companies compared
// with the register (likely duplicates found by indexed lookups), and then written through
// the table operations of the data module's company and contact tables, so the record rules
// number them and fill their defaults. What an import added is kept in a table of its own in
// the alias, so the last import can be taken back, also after a restart.

#include "importparsers.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace orvika::core::storage {
class Database;
class Table;
struct TableDef;
} // namespace orvika::core::storage

namespace orvika::core::database {
class DataModule;
}

namespace orvika::core::exchange {

enum class ImportFormat { OutlookCsv, VCard, Ldif, LotusCompanies, LotusContacts };

struct ImportFormatInfo {
    ImportFormat format;
    QString cliName;       // "outlook-csv", "vcard", ...
    QString menuItem;      // caption path of the menu item
    QString offeredFile;   // file offered in the import folder
    QString progressTitle; // the progress window's title
    bool contacts;         // writes contact persons of the current company
};

const std::vector<ImportFormatInfo>& ImportFormats();
const ImportFormatInfo& ImportInfo(ImportFormat f);
std::optional<ImportFormat> ImportFormatByCliName(const QString& name);
QString OfferedImportFile(ImportFormat f); // import folder + offered name

ParseResult ParseImport(ImportFormat f, QIODevice& in);

// What becomes of one company of the file.
enum class ImportChoice { Add, Skip, Merge };
// How it compares with the register: new, a likely duplicate, or empty (never written).
enum class ImportMatch { New, Duplicate, Empty };

struct ImportRow {
    size_t entry = 0; // index into the plan's entries
    ImportMatch match = ImportMatch::New;
    QString reason;        // "samme org.nr.", ...
    qint64 existingNr = 0; // the register's company it looks like
    QString existingName;
    int sameAsLine = 0; // a company earlier in the same file
    size_t sameAsEntry = 0;
    ImportChoice choice = ImportChoice::Add;
};

struct ImportPlan {
    ImportFormat format = ImportFormat::OutlookCsv;
    QString fileName;
    ParseResult parsed;
    std::vector<ImportRow> rows;
    int count(ImportMatch m) const;
    int count(ImportChoice c) const; // empty rows not counted
};

// Every company of the file against the register: same organisation number; or same name
// and postal code; or same e-mail (one indexed lookup each), or the same as an earlier
// company of the file. Each row starts as "add" (a company made only to hold contacts
// merges into an existing company of its name). Empty entries are marked and never written.
ImportPlan PlanImport(ImportFormat f, ParseResult parsed, storage::Table& companies);
// Sets the choice of every likely duplicate.
void ChooseForDuplicates(ImportPlan& plan, ImportChoice choice);

struct ImportOptions {
    std::optional<bool> customer; // the kind of new companies; empty: the kind chosen last
    qint64 contactCompany = 0;    // the contact import: the company that gets the contacts
    int batchSize = 500;          // records per transaction
};

struct ImportOutcome {
    bool ok = false;
    int companiesAdded = 0;
    int contactsAdded = 0;
    int merged = 0;
    int skipped = 0;
    int stoppedAtLine = 0; // where a failed import stopped
    qint64 importId = 0;   // 0: nothing was added
    QString error;
};

// Writes the plan through the data module's FirmaTable and KontaktTable (display updates off,
// progress shown). A record that cannot be saved stops the import; what was saved before
// stays and is kept in the import log.
ImportOutcome RunImport(const ImportPlan& plan, database::DataModule& dm,
                        const ImportOptions& options);

// The menu item's run: the open dialog on the offered file, the file read whole (a broken
// file is refused with its line, nothing written), the plan, `preview` (the window where the
// user chooses per row; false writes nothing), the import, and a message when it stopped.
using ImportPreview = std::function<bool(ImportPlan& plan)>;
ImportOutcome StartImport(ImportFormat f, database::DataModule& dm, const ImportPreview& preview);

// The import log.
struct ImportSummary {
    qint64 id = 0;
    QString fileName;
    QString format;
    QDateTime time;
    int companies = 0;
    int contacts = 0;
};

const storage::TableDef& ImportLogDefinition();
// The import whose records can be taken back; nothing when none is logged.
std::optional<ImportSummary> LastImport(storage::Database& db, const QString& alias);

struct UndoOutcome {
    bool ok = false;
    int companiesRemoved = 0;
    int contactsRemoved = 0;
    int kept = 0; // changed since the import (or a company that got other contacts)
    int gone = 0; // deleted by someone already
    QString error;
};

// Removes the records import `id` added and nobody changed since, in one transaction, and
// drops the import from the log.
UndoOutcome UndoImport(storage::Database& db, const QString& alias, qint64 id);

// "Angre siste import" with its question and message; refreshes the data module's tables.
UndoOutcome StartUndoLastImport(database::DataModule& dm);

} // namespace orvika::core::exchange
