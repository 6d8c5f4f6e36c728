// The database dialog off screen, and ReconnectTable through it on a real embedded
// database with two aliases.

#include "settings/taliasdialog.h"
#include "support/gui/modalhelper.h"

#include "database/catalogue/catalogue.h"
#include "database/tableops/tableops.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/gui/child.h"
#include "support/recordinglink.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvika::core::database;
using orvika::gui::settings::TAliasdialog;
namespace s = orvika::core::storage;
namespace st = orvika::core::settings;
using orvika::test::RecordingDataModule;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

using orvika::test::child;
namespace {

// Member order matters: the data module is constructed before the dialog that receives its
// address, and destroyed after it.
class TAliasdialogTest : public ::testing::Test {
protected:
    // The dialog member already exists when this runs. The default alias must therefore be picked
    // up after construction for the tests to see "Hoved".
    void SetUp() override { st::WriteString(QStringLiteral("Net_Alias"), QStringLiteral("Hoved")); }
    // Shows the dialog, lets `act` answer it, and returns the result.
    int run(const std::function<void(TAliasdialog&)>& act) {
        // The answer is arranged before exec(), which blocks until the dialog closes. Each act
        // must therefore click a closing button. Capturing act by reference works because run is
        // still waiting while it is called.
        orvika::test::WhenModal([&](QWidget* w) { act(*static_cast<TAliasdialog*>(w)); });
        return m_dialog.exec();
    }
    static QComboBox* list(TAliasdialog& d) { return child<QComboBox>(d, "Aliasnavn"); }

    TempProfile m_profile;
    ScriptedUi m_ui;
    RecordingDataModule m_dataModule;
    TAliasdialog m_dialog{&m_dataModule};
};

// The default "Hoved" is not among the listed aliases, yet it must appear as the current text, so
// the list has to accept text outside its items.
TEST_F(TAliasdialogTest, ShowsTheAliasesAndTheDefault) {
    QStringList items;
    QString text;
    const int result = run([&](TAliasdialog& d) {
        for (int i = 0; i < list(d)->count(); ++i)
            items << list(d)->itemText(i);
        text = list(d)->currentText();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Koble til database:"));
        child<QPushButton>(d, "Avbryt")->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(items, (QStringList{QStringLiteral("Vindral"), QStringLiteral("Lager")}));
    EXPECT_EQ(text, QStringLiteral("Hoved"));
}

TEST_F(TAliasdialogTest, EndreValgtTabellChangesTheDefaultOnly) {
    const int result = run([](TAliasdialog& d) {
        list(d)->setCurrentText(QStringLiteral("Lager"));
        child<QPushButton>(d, "EndreValgt")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(st::ReadString(QStringLiteral("Net_Alias")), QStringLiteral("Lager"));
    EXPECT_EQ(st::ReadString(QStringLiteral("Database_SistBrukt")), QStringLiteral("Lager"));
    // No recorded calls means that the open tables were left alone; only the stored alias names
    // changed.
    EXPECT_TRUE(m_dataModule.calls.isEmpty());
}

TEST_F(TAliasdialogTest, EndreAlleTabellerReopensEverything) {
    const int result = run([](TAliasdialog& d) {
        list(d)->setCurrentText(QStringLiteral("Lager"));
        child<QPushButton>(d, "EndreAlle")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The recorded order is part of the check: everything is closed before the new alias is
    // opened.
    EXPECT_EQ(m_dataModule.calls,
              (QStringList{QStringLiteral("close"), QStringLiteral("open:Lager")}));
    EXPECT_EQ(st::ReadString(QStringLiteral("Database_SistBrukt")), QStringLiteral("Lager"));
}

TEST_F(TAliasdialogTest, AvbrytGoesBackToTheDefault) {
    QString after;
    run([&](TAliasdialog& d) {
        list(d)->setCurrentText(QStringLiteral("Lager"));
        child<QPushButton>(d, "Avbryt")->click();
        // Read after the click but still inside the callback, to show that cancelling itself puts
        // the field back from "Lager" to "Hoved".
        after = list(d)->currentText();
    });
    EXPECT_EQ(after, QStringLiteral("Hoved"));
    EXPECT_EQ(st::ReadString(QStringLiteral("Net_Alias")), QStringLiteral("Hoved"));
    EXPECT_EQ(st::ReadString(QStringLiteral("Database_SistBrukt")), QStringLiteral("Hoved"));
}

TEST_F(TAliasdialogTest, ReconnectTableMovesTheTableToTheChosenDatabase) {
    // Declared before the database and the tables so that it is destroyed last, when nothing uses
    // its files any more.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = s::Database::openEmbedded(dir.filePath(QStringLiteral("etc")));
    const s::TableDef& lever = *CatalogueTable(QStringLiteral("Lever"));
    // Each alias gets its own folder and a table with a single row whose Navn is the alias itself.
    // Reading Navn later tells which database the table is really connected to.
    for (const QString& alias : {QStringLiteral("Hoved"), QStringLiteral("Lager")}) {
        db->addAlias(alias, dir.filePath(alias));
        db->createTable(alias, lever);
        s::Table t(*db, lever);
        t.setDatabaseName(alias);
        t.open();
        t.append();
        t.field(QStringLiteral("Navn")).setAsString(alias);
        t.post();
    }
    s::Table table(*db, lever);
    table.setDatabaseName(QStringLiteral("Hoved"));
    // The table must be open on "Hoved" first; otherwise the later move to "Lager" would prove
    // nothing about reconnecting.
    ASSERT_TRUE(OpenTable(table));

    // The dialog has to be installed and its answer arranged before ReconnectTable, which does not
    // return until the dialog is answered.
    orvika::gui::settings::InstallAliasDialog(&m_dialog);
    orvika::test::WhenModal([](QWidget* w) {
        list(*static_cast<TAliasdialog*>(w))->setCurrentText(QStringLiteral("Lager"));
        child<QPushButton>(*w, "EndreValgt")->click();
    });
    EXPECT_TRUE(ReconnectTable(table));
    EXPECT_EQ(table.databaseName(), QStringLiteral("Lager"));
    table.first();
    // The alias name alone could change without the data following; the row content shows that the
    // table was reopened on the other database.
    EXPECT_EQ(table.field(QStringLiteral("Navn")).asString(), QStringLiteral("Lager"));
    // The installed hook was given the address of m_dialog, which ends with this fixture, so it is
    // cleared before the test returns.
    SetAliasDialog({});
}

} // namespace
