#pragma once
// The database dialog's rules: which database a table or all tables use from now on, and
// the reconnection of one table to the database chosen last.

#include <QString>
#include <QStringList>
#include <functional>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::database {

// What the dialog needs from the data module.
class DataModuleLink {
public:
    virtual ~DataModuleLink();
    virtual QStringList aliasNames() = 0; // the session's alias names
    virtual void closeAllFiles() = 0;
    virtual void openAllFiles() = 0;
};

class AliasChoice {
public:
    explicit AliasChoice(DataModuleLink* dataModule) : m_dataModule(dataModule) {}

    // On show: the list and the text the dialog starts with.
    QStringList aliasNames() const;
    static QString StartText(); // DefaultAlias

    // "Endre valgt tabell": the default database becomes `alias`.
    void changeSelectedTable(const QString& alias);
    // "Endre alle tabeller": the same, then every table is closed and opened again, on its
    // group's database where it has one and on `alias` otherwise.
    void changeAllTables(const QString& alias);
    // "&Avbryt": the text the field goes back to.
    static QString CancelText();
    // Every close: the choice is remembered for ReconnectTable.
    static void Closed(const QString& text);

private:
    DataModuleLink* m_dataModule;
};

// The dialog itself belongs to the windows layer, which installs it at start-up; true for
// OK. Without one installed nothing is reconnected.
using AliasDialogRunner = std::function<bool()>;
void SetAliasDialog(AliasDialogRunner runner);
bool RunAliasDialog();

// The dialog, then on OK: the table closed, its index cleared, its database the one chosen
// last, and opened again. False on cancel or when the table could not be closed.
bool ReconnectTable(storage::Table& table);

} // namespace orvika::core::database
