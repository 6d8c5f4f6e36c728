#pragma once
// A data module of our own for the register: the company, contact and posting tables of
// the catalogue in one alias of a real embedded database, with the contact list following
// the company, and a scripted Ui that answers and records what the user would have seen.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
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

class RegisterDataModule : public core::database::DataModule {
public:
    RegisterDataModule(const QString& folder, const QString& alias) {
        m_db = core::storage::Database::openEmbedded(folder + QStringLiteral("/etc"));
        m_db->addAlias(alias, folder + QStringLiteral("/firmadata"));
        for (const char* c : {"FirmaTable", "KontaktTable", "PosteringTable"}) {
            const core::storage::TableDef* def =
                core::database::CatalogueTable(QString::fromLatin1(c));
            m_db->createTable(alias, *def);
            auto t = std::make_unique<core::storage::Table>(*m_db, *def);
            t->setDatabaseName(alias);
            m_tables.insert(QString::fromLatin1(c).toLower(), t.get());
            m_owned.push_back(std::move(t));
        }
        table(QStringLiteral("KontaktTable"))
            ->setMaster(table(QStringLiteral("FirmaTable")), QStringLiteral("Nr"),
                        QStringLiteral("Nr"));
    }
    ~RegisterDataModule() override { closeAll(); }

    void openAll() {
        for (auto& t : m_owned)
            if (!t->active())
                t->open();
    }
    void closeAll() {
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
            (*it)->close();
    }

    core::storage::Table* table(const QString& componentName) override {
        return m_tables.value(componentName.toLower());
    }
    core::storage::Database& database() override { return *m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const core::database::WorkTimeValues& workTime() const override { return m_work; }

    core::storage::Table& firma() { return *table(QStringLiteral("FirmaTable")); }
    core::storage::Table& kontakt() { return *table(QStringLiteral("KontaktTable")); }
    core::storage::Table& poster() { return *table(QStringLiteral("PosteringTable")); }

private:
    std::unique_ptr<core::storage::Database> m_db;
    QHash<QString, core::storage::Table*> m_tables;
    std::vector<std::unique_ptr<core::storage::Table>> m_owned;
    core::database::WorkTimeValues m_work;
};

class RegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<RegisterDataModule>(m_dir.path(), QStringLiteral("Firmadata"));
        m_dm->openAll();
    }
    void TearDown() override { m_dm.reset(); }

    // A record with the given field values, saved.
    static void add(core::storage::Table& t, const QVariantMap& values) {
        t.append();
        for (auto it = values.begin(); it != values.end(); ++it)
            t.field(it.key()).setValue(it.value());
        t.post();
    }
    void addCompany(const QVariantMap& values) { add(firma(), values); }
    void addPosting(double nr, double type, double sum) {
        add(poster(), {{"NR", nr},
                       {"POSTTYPE", type},
                       {"POSTSUM", sum},
                       {"KONTOINN", 1920.0},
                       {"FAKTURANR", 77.0},
                       {"NAVN", QStringLiteral("Firma")}});
    }
    // Moves the company table to the company with this name.
    void gotoCompany(const QString& name) {
        ASSERT_TRUE(firma().findKey(name)) << name.toStdString();
    }
    QString current(const char* field) {
        return firma().field(QString::fromLatin1(field)).asString();
    }

    core::storage::Table& firma() { return m_dm->firma(); }
    core::storage::Table& kontakt() { return m_dm->kontakt(); }
    core::storage::Table& poster() { return m_dm->poster(); }

    TempProfile m_profile;
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    std::unique_ptr<RegisterDataModule> m_dm;
};

} // namespace orvika::test
