/*
 * Stores the chosen default database in the settings and moves tables over to another one. A
 * change for all tables goes through the data module, which closes and reopens them. A single
 * table is reconnected here once the installed dialog returns true, on the name in
 * Database_SistBrukt, so Closed must have stored that name before ReconnectTable reads it.
 */
#include "aliaschoice.h"

#include "database/tableops/tableops.h"
#include "settings/settings.h"
#include "storage/table.h"

namespace orvika::core::database {

using namespace orvika::core::settings;

namespace {
AliasDialogRunner g_dialog;
} // namespace

DataModuleLink::~DataModuleLink() = default;

QStringList AliasChoice::aliasNames() const {
    return m_dataModule ? m_dataModule->aliasNames() : QStringList();
}

QString AliasChoice::StartText() {
    return DefaultAlias();
}

void AliasChoice::changeSelectedTable(const QString& alias) {
    WriteString(QStringLiteral("Net_Alias"), alias);
}

void AliasChoice::changeAllTables(const QString& alias) {
    WriteString(QStringLiteral("Net_Alias"), alias);
    // Without a data module only the setting changes.
    if (!m_dataModule)
        return;
    m_dataModule->closeAllFiles();
    m_dataModule->openAllFiles();
}

QString AliasChoice::CancelText() {
    return DefaultAlias();
}

void AliasChoice::Closed(const QString& text) {
    WriteString(QStringLiteral("Database_SistBrukt"), text);
}

void SetAliasDialog(AliasDialogRunner runner) {
    g_dialog = std::move(runner);
}

bool RunAliasDialog() {
    return g_dialog ? g_dialog() : false;
}

bool ReconnectTable(storage::Table& table) {
    if (!RunAliasDialog())
        return false;
    CloseTable(table);
    if (table.active()) // the close failed and was reported
        return false;
    // Index and database name are both replaced between the close and the reopening.
    table.setIndex(QString());
    table.setDatabaseName(ReadString(QStringLiteral("Database_SistBrukt")));
    OpenTable(table);
    return true;
}

} // namespace orvika::core::database
