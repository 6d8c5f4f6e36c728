#pragma once
// The table catalogue: every table the data module owns, described once. The schema of a
// new database is made from it, and the rest of the program finds tables, fields, labels
// and display widths here. Names, types and sizes are shared with the other programs of the
// suite and must not change.

#include "storage/schema.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace orvika::core::storage {
class Database;
}

namespace orvika::core::database {

// All tables: the register tables first, then the project, equipment, ledger, goods, sales
// and travel tables.
const std::vector<storage::TableDef>& Catalogue();

// Makes the alias (`path` as for `Database::addAlias`) and every table of the catalogue in
// it: what a new database gets, in the program and in the command-line tool alike.
void CreateCatalogueDatabase(storage::Database& db, const QString& alias, const QString& path);

// The table with this component name ("FirmaTable") or table name ("Lever"), without regard
// to case; nullptr when there is none.
const storage::TableDef* CatalogueTable(const QString& componentOrTableName);

// A settings group names the "Database_<name>_Mappe", "_Åpnes", "_Eksklusiv" and
// "_Skrivebeskyttet" settings of its tables.
struct SettingsGroup {
    QString name;           // "Firma"
    QStringList components; // its tables' component names, in catalogue order
};

// The ten groups in the order the settings store reads and writes them.
const std::vector<SettingsGroup>& SettingsGroups();
const SettingsGroup* FindSettingsGroup(const QString& name);

// What decides a table's database and how it is opened, beyond its settings group.
struct TableOpening {
    QString folderGroup;   // group whose "Database_<g>_Mappe" names the database
    QString fixedDatabase; // a database no setting changes; empty = from folderGroup
    bool alwaysReadOnly = false;
    int requestTimeoutMs = 0; // 0 = the database client's default
    QString openFilter;       // filter expression switched on when the table is opened
};
TableOpening CatalogueOpening(const QString& componentOrTableName);

// One step of opening all tables: the tables of one group, opened in this order when the
// group's "_Åpnes" is 1. The cable table has a step of its own after the company tables,
// so Utstyr occurs twice. A group's first step gives the databases of all its tables.
struct OpenStep {
    // How the group's "_Skrivebeskyttet" and "_Eksklusiv" reach its tables when it opens:
    // not at all, set as the settings say, or only switched on (once on, a flag stays on
    // for as long as the program runs).
    enum class Flags { None, Follow, Raise };

    QString group{};
    QStringList components{};
    Flags flags = Flags::None;
    QStringList withoutFlags{};   // tables of the step that take no flags
    QStringList databaseOnOpen{}; // given the group's database only when the group opens
    QStringList withoutText{};    // opened without their name in the progress window
    // Progress positions (none when negative): before the first table and after each one
    // when the group opens; at the end of the step whether it opens or not.
    int before = -1;
    std::vector<int> after{};
    int end = -1;
};
const std::vector<OpenStep>& OpenAllFilesOrder();
QStringList OpenAllFilesComponents(); // the steps above, flattened

// The order in which closing all tables closes them.
const QStringList& CloseAllFilesOrder();

} // namespace orvika::core::database
