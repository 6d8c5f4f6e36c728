#pragma once
// A data module of the test's own over real tables of the catalogue: the components asked
// for, in one alias of the database given (embedded or a PostgreSQL schema), with the
// catalogue's master links among them and work-time values the test sets. The one fake data
// module of the tests; fixtures add their own shortcuts on top.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "storage/database.h"
#include "storage/table.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvika::test {

class CatalogueDataModule : public core::database::DataModule {
public:
    // Takes the connection; `create` makes the tables first (the first connection does).
    CatalogueDataModule(std::unique_ptr<core::storage::Database> db, const QString& alias,
                        bool create, const QStringList& components)
        : m_db(std::move(db)) {
        for (const QString& c : components) {
            const core::storage::TableDef* def = core::database::CatalogueTable(c);
            if (create)
                m_db->createTable(alias, *def);
            auto t = std::make_unique<core::storage::Table>(*m_db, *def);
            t->setDatabaseName(alias);
            m_tables.insert(c.toLower(), t.get());
            m_owned.push_back(std::move(t));
        }
        for (auto& t : m_owned) {
            const auto& m = t->definition().master;
            if (!m.masterComponent.isEmpty())
                if (core::storage::Table* master = table(m.masterComponent))
                    t->setMaster(master, m.masterField, m.detailField);
        }
    }
    // Details before their masters, then the connection.
    ~CatalogueDataModule() override {
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
            it->reset();
    }
    CatalogueDataModule(const CatalogueDataModule&) = delete;
    CatalogueDataModule& operator=(const CatalogueDataModule&) = delete;

    void openAll() {
        for (auto& t : m_owned)
            if (!t->active())
                t->open();
    }
    // Record rules of the test go after the tables close and before the connection does.
    void closeAll() {
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
            (*it)->close();
    }

    core::storage::Table* table(const QString& componentName) override {
        return m_tables.value(componentName.toLower());
    }
    core::storage::Table& operator[](const char* component) {
        return *table(QString::fromLatin1(component));
    }
    core::storage::Database& database() override { return *m_db; }
    QDate workingDate() const override { return m_workingDate; }
    const core::database::WorkTimeValues& workTime() const override { return m_work; }

    core::database::WorkTimeValues m_work;
    QDate m_workingDate = QDate::currentDate();

private:
    std::unique_ptr<core::storage::Database> m_db;
    QHash<QString, core::storage::Table*> m_tables;
    std::vector<std::unique_ptr<core::storage::Table>> m_owned;
};

} // namespace orvika::test
