// The database dialog's rules, and ReconnectTable moving a real table between two embedded
// databases.

#include "database/catalogue/catalogue.h"
#include "database/login/aliaschoice.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/recordinglink.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvika::core::database;
namespace s = orvika::core::storage;
namespace st = orvika::core::settings;
using orvika::test::RecordingDataModule;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

namespace {

// Gives each test its own settings profile and a data module that only writes down the calls it
// gets. The tests can then tell a changed setting from tables that were really closed and opened.
class AliasChoiceTest : public ::testing::Test {
protected:
    TempProfile m_profile;
    ScriptedUi m_ui;
    RecordingDataModule m_dataModule;
};

TEST_F(AliasChoiceTest, StartsOnTheDefaultDatabase) {
    AliasChoice choice(&m_dataModule);
    EXPECT_EQ(choice.aliasNames(),
              (QStringList{QStringLiteral("Vindral"), QStringLiteral("Lager")}));
    // Without a stored Net_Alias the text falls back to "Vindral"; once the key is written, its
    // value is used.
    EXPECT_EQ(AliasChoice::StartText(), QStringLiteral("Vindral"));
    st::WriteString(QStringLiteral("Net_Alias"), QStringLiteral("Lager"));
    EXPECT_EQ(AliasChoice::StartText(), QStringLiteral("Lager"));
}

TEST_F(AliasChoiceTest, SelectedTableOnlyChangesTheDefault) {
    AliasChoice choice(&m_dataModule);
    choice.changeSelectedTable(QStringLiteral("Lager"));
    EXPECT_EQ(st::DefaultAlias(), QStringLiteral("Lager"));
    // An empty call list shows that the data module was not asked to close or open anything.
    EXPECT_TRUE(m_dataModule.calls.isEmpty());
}

TEST_F(AliasChoiceTest, AllTablesReopenOnTheNewDefault) {
    AliasChoice choice(&m_dataModule);
    choice.changeAllTables(QStringLiteral("Lager"));
    // The order matters: the tables are closed before they are opened under the new name.
    EXPECT_EQ(m_dataModule.calls,
              (QStringList{QStringLiteral("close"), QStringLiteral("open:Lager")}));
}

TEST_F(AliasChoiceTest, CancelGoesBackAndCloseRemembersTheText) {
    // Two different keys are at work: the cancel text is read from Net_Alias, while Closed stores
    // its text in Database_SistBrukt.
    st::WriteString(QStringLiteral("Net_Alias"), QStringLiteral("Hoved"));
    EXPECT_EQ(AliasChoice::CancelText(), QStringLiteral("Hoved"));
    AliasChoice::Closed(QStringLiteral("Lager"));
    EXPECT_EQ(st::ReadString(QStringLiteral("Database_SistBrukt")), QStringLiteral("Lager"));
}

// Builds two embedded databases with the same table and one record in each, and opens m_table on
// the first. The record's name holds the alias, so reading it shows which database the table is
// really connected to. The table is declared after the database it refers to and is therefore
// destroyed before it.
class ReconnectTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = s::Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
        for (const QString& alias : {QStringLiteral("Gammel"), QStringLiteral("Ny")}) {
            m_db->addAlias(alias, m_dir.filePath(alias));
            m_db->createTable(alias, lever());
            s::Table t(*m_db, lever());
            t.setDatabaseName(alias);
            t.open();
            t.append();
            t.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Firma i ") + alias);
            t.post();
            t.close();
        }
        m_table = std::make_unique<s::Table>(*m_db, lever());
        m_table->setDatabaseName(QStringLiteral("Gammel"));
        // The index is set so that the tests can see whether a reconnect resets it or leaves it
        // alone.
        m_table->setIndex(QStringLiteral("Navn"));
        ASSERT_TRUE(OpenTable(*m_table));
    }
    // The dialog is installed through a free function and outlives the fixture, so it is removed
    // to keep one test's answer from reaching the next.
    void TearDown() override { SetAliasDialog({}); }

    static const s::TableDef& lever() { return *CatalogueTable(QStringLiteral("Lever")); }
    // Moves to the first record before reading, so the answer does not depend on where the table
    // stood.
    QString firstName() {
        m_table->first();
        return m_table->field(QStringLiteral("Navn")).asString();
    }

    TempProfile m_profile;
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    std::unique_ptr<s::Database> m_db;
    std::unique_ptr<s::Table> m_table;
};

TEST_F(ReconnectTableTest, OkMovesTheTableToTheDatabaseChosenLast) {
    // Plays the user's part: the choice is handed over only through Closed, and the return value
    // says just OK or cancel. ReconnectTable therefore has to pick up the remembered name itself.
    SetAliasDialog([] {
        AliasChoice::Closed(QStringLiteral("Ny"));
        return true;
    });
    EXPECT_TRUE(ReconnectTable(*m_table));
    EXPECT_TRUE(m_table->active());
    EXPECT_EQ(m_table->databaseName(), QStringLiteral("Ny"));
    // The index chosen under the old database is not carried over to the new one.
    EXPECT_EQ(m_table->indexName(), QString());
    EXPECT_EQ(firstName(), QStringLiteral("Firma i Ny"));
}

TEST_F(ReconnectTableTest, CancelLeavesTheTableAsItWas) {
    SetAliasDialog([] {
        AliasChoice::Closed(QStringLiteral("Gammel"));
        return false;
    });
    // The table must still be open with its index in place, which a close and reopen on the same
    // database could have lost.
    EXPECT_FALSE(ReconnectTable(*m_table));
    EXPECT_TRUE(m_table->active());
    EXPECT_EQ(m_table->databaseName(), QStringLiteral("Gammel"));
    EXPECT_EQ(m_table->indexName(), QStringLiteral("Navn"));
}

TEST_F(ReconnectTableTest, WithoutADialogNothingIsReconnected) {
    // An empty function means no dialog is installed, and that counts as a refusal.
    SetAliasDialog({});
    EXPECT_FALSE(ReconnectTable(*m_table));
    EXPECT_EQ(m_table->databaseName(), QStringLiteral("Gammel"));
}

TEST_F(ReconnectTableTest, UnknownDatabaseShowsTheOpenError) {
    SetAliasDialog([] {
        AliasChoice::Closed(QStringLiteral("Borte"));
        return true;
    });
    // True here means that the dialog was accepted, not that the table is open. "Borte" was never
    // added as an alias, so the opening fails, one error is shown and the table stays closed.
    EXPECT_TRUE(ReconnectTable(*m_table));
    EXPECT_FALSE(m_table->active());
    EXPECT_EQ(m_ui.errors.size(), 1);
}

} // namespace
