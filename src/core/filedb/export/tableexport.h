#pragma once
// Copies the register's tables into the suite's file database, where the other programs of
// the suite browse them: one definitions node per exported table, built from its field
// list, and a list node whose children are the table's records. Companies carry their
// contact persons as children of their records.

#include "filedb/export/serversettings.h"
#include "filedb/fielddescriptor.h"
#include "filedb/openoptions.h"
#include "storage/schema.h"

#include <QString>
#include <memory>
#include <vector>

namespace orvika::core::storage {
class Database;
class Table;
} // namespace orvika::core::storage

namespace orvika::core::filedb {

class InOutError;

// The file every export writes: "vindral.pdb256" in the working folder "export".
QString ExportFileName();

// The descriptor a field gets in the definitions; type 0 (and size 0) for a field whose
// type has no place in the file (Memo, Word, AutoInc, Graphic, Blob), which is left out.
FieldDescriptor ExportDescriptor(const storage::FieldDef& field);

// One table of "Alle tabeller" after the companies and their contacts.
struct ExportStep {
    QString table;           // table name in the catalogue
    QString definitionsName; // its node under "Definitions"
    QString listName;        // its node under "Data"
};
const std::vector<ExportStep>& ExportSteps();

// Each opens the file with `options`, works and closes it again. A file that cannot be
// written to ends the export with InOutError.
//
// A list node that exists from an earlier export keeps its records; the new ones are
// appended after its last record.
qint32 ExportDefinitions(storage::Table& table, const QString& name,
                         const QString& fileName = ExportFileName(),
                         const OpenOptions& options = ServerSettings());
void ExportRecords(const QString& listName, storage::Table& table, qint32 definitions,
                   const QString& fileName = ExportFileName(),
                   const OpenOptions& options = ServerSettings());
void ExportCompanies(const QString& listName, storage::Table& companies, qint32 companyDefinitions,
                     qint32 contactDefinitions, storage::Table& contacts,
                     const QString& fileName = ExportFileName(),
                     const OpenOptions& options = ServerSettings());

// The two menu actions on the tables of one database alias. They open the tables they
// need read-only and close them again; false when one could not be opened (reported in
// the error window by the table operations).
bool ExportRavnholtDatabase(storage::Database& db, const QString& alias,
                            const QString& fileName = ExportFileName(),
                            const OpenOptions& options = ServerSettings());
bool ExportAllTables(storage::Database& db, const QString& alias,
                     const QString& fileName = ExportFileName(),
                     const OpenOptions& options = ServerSettings());

// "Ravnholt Database" › "Orvika" (or with `allTables` "Alle tabeller") from the current
// database into the usual file: what the main window's menu and orvika-cli both run.
struct ExportOutcome {
    bool done = false;
    QString file;          // the file written to
    QString message;       // why the export stopped; empty when done
    bool reported = false; // the error window has shown the reason already
};
ExportOutcome RunExport(bool allTables);

// The message for an export ended by the input/output error: the error's text, and when
// the file could not be opened, why.
QString InOutErrorText(const InOutError& error);

// The embedded database of the register, "Vindral" in the working folder "data\ff2", as
// the data module opens it; made with every table of the catalogue when the folder holds
// none yet (a fresh profile). nullptr when it cannot be made; `missing` then gets the
// message to show.
inline const QString kCurrentAlias = QStringLiteral("Vindral");
std::unique_ptr<storage::Database> OpenCurrentDatabase(QString* missing);

// The tree of a file, one line per node indented by two spaces per level: the node's
// description, and for a data record also the record's values. The file is only read
// (read-only, nothing created, no backup). `error` says why the tree is missing or
// incomplete: a file that is not there, in use, not a database, unreadable or damaged.
struct DumpResult {
    QStringList lines;
    QString error;
};
DumpResult DumpTree(const QString& fileName);

} // namespace orvika::core::filedb
