#pragma once
// The register tests' data module: the shared catalogue data module with the company,
// contact and posting tables in one alias of a real embedded database (the contact list
// follows the company), and a scripted Ui that answers and records what the user saw.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/cataloguedatamodule.h"
#include "support/printto.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QHash>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>

namespace orvika::test {

class RegisterDataModule : public CatalogueDataModule {
public:
    RegisterDataModule(const QString& folder, const QString& alias)
        : CatalogueDataModule(embedded(folder, alias), alias, true,
                              {QStringLiteral("FirmaTable"), QStringLiteral("KontaktTable"),
                               QStringLiteral("PosteringTable")}) {}
    ~RegisterDataModule() override { closeAll(); }

    core::storage::Table& firma() { return *table(QStringLiteral("FirmaTable")); }
    core::storage::Table& kontakt() { return *table(QStringLiteral("KontaktTable")); }
    core::storage::Table& poster() { return *table(QStringLiteral("PosteringTable")); }

private:
    static std::unique_ptr<core::storage::Database> embedded(const QString& folder,
                                                             const QString& alias) {
        auto db = core::storage::Database::openEmbedded(folder + QStringLiteral("/etc"));
        db->addAlias(alias, folder + QStringLiteral("/firmadata"));
        return db;
    }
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
