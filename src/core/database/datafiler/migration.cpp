/*
 * Copies the register between databases and repoints the connection settings, as two separate
 * operations that do not call each other. The list of settings groups feeds both: it yields the
 * aliases a caller can hand to the copy, and the keys the switch rewrites. The copy narrows the
 * aliases to those the source has, tests the target for all of them, and only then writes.
 * Refusals leave as storage::Error, so the switch belongs after a copy that has returned.
 */
#include "migration.h"

#include "database/catalogue/catalogue.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"

namespace orvika::core::database {

namespace {

// Reading and writing both build the key here, so they cannot drift apart: "Vareregister" gives
// "Database_Vareregister_Mappe".
QString groupAliasKey(const QString& group) {
    return QStringLiteral("Database_") + group + QStringLiteral("_Mappe");
}

// The groups with a database setting of their own: the ten of the catalogue and the goods
// register's.
QStringList aliasGroups() {
    QStringList groups;
    for (const SettingsGroup& g : SettingsGroups())
        groups << g.name;
    groups << QStringLiteral("Vareregister");
    return groups;
}

// The embedded file of an alias: the default one where the program makes it, others in a
// folder of their own.
QString embeddedFolder(const QString& alias) {
    // The default alias and "Vindral" match in any case and share the ff2 folder; another alias
    // such as "Lager2" gets data\lager2.
    if (alias.compare(settings::DefaultAlias(), Qt::CaseInsensitive) == 0 ||
        alias.compare(QStringLiteral("Vindral"), Qt::CaseInsensitive) == 0)
        return environment::brattolipath(QStringLiteral("data\\ff2"));
    return environment::brattolipath(QStringLiteral("data\\") + alias.toLower());
}

// Compares without regard to case and keeps the first spelling: "VINDRAL" after "Vindral" is
// dropped. Empty names, as from a group with no alias set, are skipped.
void addOnce(QStringList& list, const QString& alias) {
    if (alias.isEmpty())
        return;
    for (const QString& a : list)
        if (a.compare(alias, Qt::CaseInsensitive) == 0)
            return;
    list << alias;
}

void writeConnection(const QString& server, const QStringList& groups) {
    using namespace settings;
    WriteString(QStringLiteral("Net_Protokoll"),
                server.isEmpty() ? QStringLiteral("Single User") : QStringLiteral("TCP/IP"));
    // Going back to the embedded database leaves the stored server name as it was; only the
    // protocol changes.
    if (!server.isEmpty())
        WriteString(QStringLiteral("Net_Servernavn"), server);
    for (const QString& g : groups) {
        const QString key = groupAliasKey(g);
        const QString alias = ReadString(key);
        // A group with an alias of its own keeps it; only an empty one is filled with the default.
        WriteString(key, alias.isEmpty() ? DefaultAlias() : alias);
    }
}

} // namespace

QStringList RegisterAliases() {
    QStringList aliases;
    addOnce(aliases, settings::DefaultAlias());
    addOnce(aliases, QStringLiteral("Vindral"));
    for (const QString& g : aliasGroups())
        addOnce(aliases, settings::ReadString(groupAliasKey(g)));
    return aliases;
}

MigrationReport MigrateRegister(storage::Database& source, storage::Database& target,
                                const QStringList& aliases, bool replace,
                                const MigrationProgress& progress,
                                const MigrationProgress& checking) {
    MigrationReport report;
    for (const QString& alias : aliases)
        if (source.aliasExists(alias))
            report.aliases << alias;
    if (report.aliases.isEmpty())
        throw storage::Error(storage::code::DatabaseMissing,
                             QStringLiteral("Det er ingen database å flytte"), aliases.join(u','));
    // Every alias is checked before the first is copied: a refusal changes nothing.
    for (const QString& alias : report.aliases) {
        if (!target.aliasExists(alias)) {
            if (target.dialect() == storage::Dialect::PostgreSQL)
                throw storage::Error(storage::code::DatabaseMissing,
                                     QStringLiteral("Databasen finnes ikke på serveren"),
                                     alias + QStringLiteral(": kjør orvika-cli server init først"));
            // A missing embedded alias has no rows to protect, so the row check is skipped; the
            // copy loop creates it.
            continue;
        }
        if (!replace) {
            const qint64 rows = storage::rowsInAliasTables(target, alias, Catalogue());
            if (rows > 0)
                throw storage::Error(
                    storage::code::General, QStringLiteral("Databasen på målet har allerede data"),
                    QStringLiteral("%1 rader i %2; --replace erstatter dem").arg(rows).arg(alias));
        }
    }
    // An alias still missing here belongs to an embedded target, since the loop above has thrown
    // for PostgreSQL. Nothing in this loop undoes earlier aliases when a later one throws.
    for (const QString& alias : report.aliases) {
        if (!target.aliasExists(alias))
            CreateCatalogueDatabase(target, alias, embeddedFolder(alias));
        storage::TableCopyOptions options;
        options.replace = replace;
        options.progress = progress;
        options.checking = checking;
        for (auto& check : storage::copyAliasTables(source, target, alias, Catalogue(), options))
            report.tables.push_back(std::move(check));
    }
    return report;
}

void SwitchConnectionSettings(const QString& server) {
    const QStringList groups = aliasGroups();
    writeConnection(server, groups);
    settings::FlushSettings();
    // The per-user file overrides the main one where it has the keys.
    environment::OpenUserSettings();
    // The same groups are written again while the user settings are open; otherwise old values
    // there would still win over the main file.
    writeConnection(server, groups);
    environment::CloseUserSettings();
}

} // namespace orvika::core::database
