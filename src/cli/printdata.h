/*
 * Builds tables on demand over one owned database and serves them through the DataModule
 * interface. add() looks a name up in the catalogue and returns an unopened table, which the
 * caller opens; table() later finds it by component name.
 */
#pragma once
// The tables a printout of orvika-cli needs, over the current database: a data module of
// its own that holds only the tables asked for.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "filedb/export/tableexport.h"
#include "storage/database.h"
#include "storage/table.h"

#include <QDate>
#include <memory>
#include <vector>

namespace orvika::cli {

class PrintData : public core::database::DataModule {
public:
    explicit PrintData(std::unique_ptr<core::storage::Database> db) : m_db(std::move(db)) {}
    ~PrintData() override {
        // Tables close in reverse order of adding, while the database still exists. The rules are
        // removed even if none were installed.
        for (auto it = m_tables.rbegin(); it != m_tables.rend(); ++it)
            (*it)->close();
        core::database::RemoveRecordRules();
    }
    // Returns null for an unknown name. The pointer stays valid as more tables are added, because
    // the vector moves only the unique_ptrs.
    core::storage::Table* add(const QString& componentOrTable) {
        const core::storage::TableDef* def = core::database::CatalogueTable(componentOrTable);
        if (!def)
            return nullptr;
        auto t = std::make_unique<core::storage::Table>(*m_db, *def);
        t->setDatabaseName(core::filedb::kCurrentAlias);
        m_tables.push_back(std::move(t));
        return m_tables.back().get();
    }
    core::storage::Table* table(const QString& componentName) override {
        for (auto& t : m_tables)
            if (t->componentName().compare(componentName, Qt::CaseInsensitive) == 0)
                return t.get();
        return nullptr;
    }
    core::storage::Database& database() override { return *m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const core::database::WorkTimeValues& workTime() const override { return m_work; }

private:
    // Must stay above m_tables: members are destroyed in reverse order, and the tables were built
    // on this database.
    std::unique_ptr<core::storage::Database> m_db;
    std::vector<std::unique_ptr<core::storage::Table>> m_tables;
    core::database::WorkTimeValues m_work;
};

} // namespace orvika::cli
