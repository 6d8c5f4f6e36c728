/*
 * Opens an embedded database in a folder the test supplies and serves it as the data module the
 * code under test expects. The constructor does the setting up in order: database, alias, tables,
 * then the record rules; a test calls openAll before it reads or writes rows. Lookups by name go
 * through a map of plain pointers, while a separate vector owns the tables, so a pointer stays
 * good for as long as the module lives.
 */
#pragma once
// The document tests' data module: the catalogue's company, document and picture tables in
// one alias of a real embedded database, with the record rules on.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/printto.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QHash>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

namespace orvika::test {

class DocumentDataModule : public core::database::DataModule {
public:
    explicit DocumentDataModule(const QString& folder) {
        const QString alias = QStringLiteral("Firmadata");
        m_db = core::storage::Database::openEmbedded(folder + QStringLiteral("/etc"));
        m_db->addAlias(alias, folder + QStringLiteral("/firmadata"));
        for (const char* c : {"FirmaTable", "DokumentTable", "BildeTable", "PersonTable",
                              "ProsjektTable", "SystemTable", "Utstyrtable", "JobbTable"}) {
            const core::storage::TableDef* def =
                core::database::CatalogueTable(QString::fromLatin1(c));
            // A name the catalogue does not know gets no table, and table() then returns null for
            // it.
            if (!def)
                continue;
            m_db->createTable(alias, *def);
            auto t = std::make_unique<core::storage::Table>(*m_db, *def);
            t->setDatabaseName(alias);
            // Lower-cased here and again in table(), so "DokumentTable" and "dokumenttable" find
            // the same entry.
            m_tables.insert(QString::fromLatin1(c).toLower(), t.get());
            m_owned.push_back(std::move(t));
        }
        // Comes after the loop because the rules are handed this module, whose tables must already
        // be in the map.
        core::database::InstallRecordRules(*this);
    }
    ~DocumentDataModule() override {
        // Closes the tables in the reverse of their creation order while the database is still
        // open.
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
            (*it)->close();
    }
    void openAll() {
        for (auto& t : m_owned)
            if (!t->active())
                t->open();
    }
    core::storage::Table* table(const QString& componentName) override {
        return m_tables.value(componentName.toLower());
    }
    core::storage::Database& database() override { return *m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const core::database::WorkTimeValues& workTime() const override { return m_work; }
    core::storage::Table& documents() { return *table(QStringLiteral("DokumentTable")); }
    core::storage::Table& pictures() { return *table(QStringLiteral("BildeTable")); }
    core::storage::Table& companies() { return *table(QStringLiteral("FirmaTable")); }

private:
    // Declared before the tables so that it is destroyed after them; each table was built on a
    // reference to it.
    std::unique_ptr<core::storage::Database> m_db;
    QHash<QString, core::storage::Table*> m_tables;
    std::vector<std::unique_ptr<core::storage::Table>> m_owned;
    core::database::WorkTimeValues m_work;
};

// A record with the given field values, saved.
inline void AddRecord(core::storage::Table& t, const QVariantMap& values) {
    t.append();
    // A QVariantMap runs in key order, so the fields are set alphabetically (DATO, DOKUMENT,
    // INITIALER) and not in the order the caller wrote them.
    for (auto it = values.begin(); it != values.end(); ++it)
        t.field(it.key()).setValue(it.value());
    t.post();
}

} // namespace orvika::test
