#pragma once
// The address-book exports: the companies of the company table (and for some formats their
// contact persons) written in each receiving program's own format. Every run walks the
// company table once from its first record under its current index and filter, shows its
// progress, and writes its file whole and atomically at the end.

#include "settings/inifile.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::exchange {

enum class AddressFormat {
    LdifContacts,
    LdifCompanies,
    VCard,
    SmsSender,
    FaxWorks,
    SmartCenter,
    TelesFax,
    Fax2Send,
    OutlookCsv,
    Csv,
    GnomeCard,
    Squirrelmail,
    Tab,
    TmXml,
    VCard30,
    VCard40,
    CsvExcel,
};

struct AddressFormatInfo {
    AddressFormat format;
    QString cliName;   // "ldif-kontakter", "vcard", ...
    QString caption;   // the progress window's title
    QString folder;    // working folder of the default file ("export", "export\csv"); empty: see
                       // defaultFile
    QString fileName;  // default file in that folder
    bool editsIniFile; // the receiving program's own INI file is changed in place
    bool usesContacts; // walks the contact persons of each company
};

const std::vector<AddressFormatInfo>& AddressFormats();
const AddressFormatInfo& FormatInfo(AddressFormat f);
std::optional<AddressFormat> FormatByCliName(const QString& name);
// The file offered for a format (the SMS sender's phone book, the user's abook, ...).
QString DefaultExportFile(AddressFormat f);

// A person's name in two parts. A: a one-word name is the given part; B: the surname part;
// C: as B with 40 characters per part instead of 30.
enum class NameSplit { A, B, C };
struct NameParts {
    QString given;
    QString surname;
    bool operator==(const NameParts&) const = default;
};
NameParts SplitName(const QString& name, NameSplit split);
QString SquirrelNickname(const NameParts& parts);

// The bar position after `done` of `total` companies: 100 * done / total, halves to even.
int ProgressStep(int done, int total);

// Teles.FAX keys have three digits.
inline constexpr int kTelesFaxMaxEntries = 999;

struct ExportOutcome {
    bool ok = false;
    int companies = 0; // companies visited
    int records = 0;   // records (cards, lines, entries) written
    int leftOut = 0;   // Teles.FAX: companies with telefax beyond the last key
    QString error;     // why the file could not be written
};

// The bytes of a file format for the companies of `companies` (with `contacts`, a detail of
// it on Nr, for the formats that use them). Not for the two INI formats.
QByteArray ExportBytes(AddressFormat f, storage::Table& companies, storage::Table& contacts,
                       ExportOutcome* outcome = nullptr);
// The two INI formats change a document read from the receiving program's file.
ExportOutcome ExportIntoIni(AddressFormat f, storage::Table& companies, storage::Table& contacts,
                            settings::IniFile& ini);

// A whole run into `fileName`: progress window, display updates off, the file written
// atomically (the INI formats load it first; Teles.FAX needs it to exist). Errors are told
// to the user (a box titled "FEIL") and give ok = false.
ExportOutcome RunAddressExport(AddressFormat f, storage::Table& companies, storage::Table& contacts,
                               const QString& fileName);

// The menu item's run: the save or open dialog on the default file (FaxWorks has its own
// window and calls RunAddressExport itself), then RunAddressExport. Cancel writes nothing.
ExportOutcome StartAddressExport(AddressFormat f, storage::Table& companies,
                                 storage::Table& contacts);

// The FaxWorks file remembered between runs.
QString FaxWorksFileSetting();
void SetFaxWorksFileSetting(const QString& fileName);

} // namespace orvika::core::exchange
