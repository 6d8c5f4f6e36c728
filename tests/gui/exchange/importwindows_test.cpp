// The import items as the main window runs them: the preview lists what the file holds with
// the likely duplicates marked, the user's choice for all of them is what gets written, and
// "Angre siste import" takes the import back.

#include "database/rules/recordrules.h"
#include "exchange/addressimport.h"
#include "exchange/exchangeactions.h"
#include "exchange/importpreviewdialog.h"
#include "foundation/actionregistry.h"
#include "registerfixture.h"
#include "support/gui/modalhelper.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace ex = orvika::core::exchange;
namespace gf = orvika::gui::foundation;
namespace cd = orvika::core::database;
using orvika::test::RegisterTest;
using orvika::test::WhenModal;

namespace {

// The register starts with one company, which the imported cards are compared with and which must
// still be there after an import, an undo or a cancel.
class ImportWindowsTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        // The e-mail address is what later makes a card a likely duplicate, and the number 20001
        // appears in the status text of the preview. The row is posted before the record rules are
        // installed.
        addCompany({{"Navn", QStringLiteral("Fjord AS")},
                    {"E_Mail", QStringLiteral("post@fjord.no")},
                    {"Nr", 20001},
                    {"Leverandor", true}});
        cd::InstallRecordRules(*m_dm);
        orvika::gui::exchange::RegisterActions(m_registry);
        firma().first();
    }
    // The rules are installed with a reference to the data module and removed by a free function,
    // so they are not owned by the fixture. They go first, while the data module still exists.
    void TearDown() override {
        cd::RemoveRecordRules();
        RegisterTest::TearDown();
    }
    gf::ActionContext context() {
        gf::ActionContext c;
        c.company = &firma();
        c.dataModule = m_dm.get();
        return c;
    }
    const gf::ActionContribution* item(const char* path) {
        return m_registry.forMenuItem(QString(), QString::fromUtf8(path));
    }
    // The bytes are written without text conversion, so the CRLF line ends stay as given. QFile
    // closes when the function returns, so the content is in the file before an import opens it.
    // The name is fixed, and a second call in one test would overwrite the first file.
    QString file(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("inn.vcf"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Walks the whole table in its current order and leaves the cursor past the last row.
    QStringList names() {
        QStringList out;
        for (firma().first(); !firma().eof(); firma().next())
            out << firma().field(QStringLiteral("Navn")).asString();
        return out;
    }
    gf::ActionRegistry m_registry;
};

TEST_F(ImportWindowsTest, ItemsAreWiredAndTmXmlStaysWithout) {
    for (const char* path :
         {"Fil/Importer/Outlook CSV-format", "Fil/Importer/V-Card (.vcf)",
          "Fil/Importer/LDIF (.ldif)", "Fil/Importer/Lotus Notes CSV (til Firmalisten)",
          "Fil/Importer/Lotus Notes CSV ( til kontakter )"}) {
        const gf::ActionContribution* c = item(path);
        ASSERT_NE(c, nullptr) << path;
        EXPECT_TRUE(gf::IsActionEnabled(*c, context())) << path;
    }
    // The export menu has an item for this format, but the import menu must have no action for it,
    // so the lookup gives null.
    EXPECT_EQ(item("Fil/Importer/TM-Master Office to Vessel *.axv (TmXML)"), nullptr);
    // Nothing imported yet: nothing to take back.
    EXPECT_FALSE(gf::IsActionEnabled(*item("Fil/Importer/Angre siste import"), context()));
}

TEST_F(ImportWindowsTest, ThePreviewsChoiceForAllDuplicatesIsWhatIsWrittenAndUndoTakesItBack) {
    // One card for each outcome: the first shares its e-mail address with Fjord AS, the second is
    // new, and the third has no content at all.
    m_ui.answerFile(file("BEGIN:VCARD\r\nORG:Fjord AS\r\nEMAIL:post@fjord.no\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nORG:Ny AS\r\nN:Li;Per\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nEND:VCARD\r\n"));
    QStringList statuses, choices;
    QString summary;
    // Runs inside trigger() while the preview is open. It copies the texts out, because the window
    // is finished by the time the checks below are made.
    WhenModal([&](QWidget* w) {
        auto* grid = w->findChild<QTableView*>(QStringLiteral("ImportGrid"));
        ASSERT_NE(grid, nullptr);
        QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            statuses << m->index(r, 5).data().toString();
        // The statuses are read before this click and the choices after it. The button changes
        // what happens to the duplicate but must leave the new company at "Legg til".
        w->findChild<QPushButton*>(QStringLiteral("AlleHoppOver"))->click();
        for (int r = 0; r < m->rowCount(); ++r)
            choices << m->index(r, 6).data().toString();
        // Read before the import button is clicked, since that click ends the preview.
        summary = w->findChild<QLabel*>(QStringLiteral("Oppsummering"))->text();
        w->findChild<QPushButton*>(QStringLiteral("ImporterKnapp"))->click();
    });
    item("Fil/Importer/V-Card (.vcf)")->trigger(context());
    EXPECT_EQ(statuses,
              (QStringList{QStringLiteral("Mulig duplikat av 20001 Fjord AS (samme e-post)"),
                           QStringLiteral("Ny"), QStringLiteral("Tom, tas ikke med")}));
    EXPECT_EQ(choices, (QStringList{QStringLiteral("Hopp over"), QStringLiteral("Legg til"),
                                    QStringLiteral("Hopp over")}));
    // The counts add up to the cards in the file: 1 added, 0 merged, and 2 skipped, which are the
    // duplicate and the empty card.
    EXPECT_TRUE(summary.startsWith(QStringLiteral("3 firmaer i filen: 1 legges til, 0 flettes inn "
                                                  "i firmaer som finnes, 2 hoppes over.")))
        << summary.toStdString();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Fjord AS"), QStringLiteral("Ny AS")}));

    // The same action is asked three times with a fresh context: enabled after the import, then
    // triggered, then disabled again because nothing is left to take back.
    const gf::ActionContribution* undo = item("Fil/Importer/Angre siste import");
    ASSERT_TRUE(gf::IsActionEnabled(*undo, context()));
    m_ui.answerYes();
    undo->trigger(context());
    EXPECT_EQ(names(), QStringList{QStringLiteral("Fjord AS")});
    // The new card also held a person's name, yet no contact is counted. Only the company record
    // was created, so only that is removed.
    EXPECT_TRUE(m_ui.shown.last().contains(QStringLiteral("1 firmaer og 0 kontakter er fjernet")))
        << m_ui.shown.last().toStdString();
    EXPECT_FALSE(gf::IsActionEnabled(*undo, context()));
}

TEST_F(ImportWindowsTest, CancelInThePreviewWritesNothing) {
    m_ui.answerFile(file("BEGIN:VCARD\r\nORG:Ny AS\r\nEND:VCARD\r\n"));
    // Queued before the trigger, because the preview blocks until a button is clicked.
    orvika::test::ClickInModal(QStringLiteral("AvbrytKnapp"));
    item("Fil/Importer/V-Card (.vcf)")->trigger(context());
    EXPECT_EQ(names(), QStringList{QStringLiteral("Fjord AS")});
    // A cancelled preview must not be recorded as an import either, or the undo item would offer
    // to take back something that was never written.
    EXPECT_FALSE(ex::LastImport(m_dm->database(), firma().databaseName()));
}

} // namespace
