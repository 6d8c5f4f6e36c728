#pragma once
// Every key the program keeps in its settings files, as one table: where it lives, how its
// value is encoded, what an absent value reads as, which page of the settings dialog edits
// it and who reads it. The settings dialog and the readers take their spelling from here so
// that a key is written the same way everywhere.

#include <QString>
#include <QStringList>

#include <vector>

namespace orvika::core::settings {

enum class KeyKind {
    String,
    Integer,
    Boolean,     // "1"/"0"; any integer other than 0 reads as true
    Real,        // text as typed, decimal comma
    FlagText,    // "Ja"/"Nei" and the like, compared exactly; see the rules below
    Secret,      // kept in the keyring, the file holds only a reference
    Time,        // "hh:mm" text; readers use the first 5 characters
    IntegerFlag, // "1"/"0" written, on only when the integer is exactly 1
};

// Which settings file holds the key.
enum class KeyFile {
    Main, // the main settings file (BRATTOLI.INI or the per-database file)
    User, // the per-user file (<user>.INI)
    Both, // remembered per user and copied into the main file
};

struct KeyDef {
    const char* section; // "STANDARD" unless the key has its own section
    QString key;         // exact spelling
    KeyKind kind;
    QString defaultText; // what a read gives when the key is absent ("" or "0")
    QString page;        // settings dialog page ("Firma", "Arbeid", ...); empty = file only
    QString meaning;
    QStringList users; // subsystems that read the key besides the settings dialog
    KeyFile file = KeyFile::Main;
    // What the readers make of an empty or absent value, where the key states it (flag
    // texts, "Net_Alias" -> "Vindral", ...). Empty when the plain default is all there is.
    QString emptyMeans;
    // The section is a prefix: "VINDU-" + window name.
    bool sectionPrefix = false;
};

const std::vector<KeyDef>& KeyCatalogue();

// Case-insensitive on both section and key, as the settings files are. A section such as
// "VINDU-ORVIKA" finds the window-state keys of the "VINDU-" prefix.
const KeyDef* FindKey(const QString& section, const QString& key);

// "Net_Passord", "ConfigPassord" and "password" of "SERVER-SETTING-FTP".
bool IsSecretKey(const QString& section, const QString& key);

// The reading rules of the flag texts. Comparisons are exact: "ja" is neither "Ja" nor "JA".
bool ConfirmDeleteInRules(const QString& value);   // "Bekreft_Slett": asks unless "Nei"
bool ConfirmDeleteCurrent(const QString& value);   // "Bekreft_Slett": asks only for "Ja"
bool ReserveNewRecordNumber(const QString& value); // "LagreNyPost": on unless "Nei"
bool MailAtFaxOn(const QString& value);            // "MailAtFax": only "Ja"
bool IniAliasOn(const QString& value);             // "INI_ALIAS": only "1"
bool BorteProsent(const QString& value);           // "Arbeid_BorteProsent": only "JA"

// The table groups in the order the settings dialog loads and saves them.
inline const QStringList& TableGroups() {
    static const QStringList groups{QStringLiteral("Dokument"), QStringLiteral("Personal"),
                                    QStringLiteral("Prosjekt"), QStringLiteral("Utstyr"),
                                    QStringLiteral("Salg"),     QStringLiteral("Varer"),
                                    QStringLiteral("Firma"),    QStringLiteral("Timer"),
                                    QStringLiteral("Reise"),    QStringLiteral("Regnskap")};
    return groups;
}

// The group without a read-only switch.
inline bool TableGroupHasReadOnly(const QString& group) {
    return group.compare(QLatin1String("Personal"), Qt::CaseInsensitive) != 0;
}

} // namespace orvika::core::settings
