/*
 * Prints document lists of three lengths on a recording canvas and counts what was drawn. The
 * fixture builds a database in a temporary folder, and addDocuments fills it with numbered rows
 * that can be recognised by their "Dok " and "/d/" prefixes. The test then goes through the
 * recorded texts in drawing order, so its running row count can tell which rows should be shaded.
 */
#include "../printing/printfixture.h"
#include "documentfixture.h"
#include "documents/documentlist.h"
#include "printing/canvas.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace cd = orvika::core::documents;
namespace pr = orvika::core::printing;
using namespace orvika::test;

namespace {
class DocumentListPrint : public PrintTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<DocumentDataModule>(m_dir.path());
        m_dm->openAll();
    }
    // Drops the module while its folder still exists; m_dir is removed later, with the fixture.
    void TearDown() override { m_dm.reset(); }
    void addDocuments(int n) {
        auto& t = m_dm->documents();
        t.disableControls();
        // The dates repeat after 300 rows: row 1 gets 2 January 2026, row 300 gets 1 January and
        // row 301 gets 2 January again. The number is padded to four digits, as in "Dok 0001".
        for (int i = 1; i <= n; ++i)
            AddRecord(t, {{"DATO", QDateTime(QDate(2026, 1, 1).addDays(i % 300), QTime(0, 0))},
                          {"INITIALER", QStringLiteral("KN")},
                          {"TEKST", QStringLiteral("Dok %1").arg(i, 4, 10, QLatin1Char('0'))},
                          {"DOKUMENT", QStringLiteral("/d/%1.rtf").arg(i)},
                          {"NR", 12001.0}});
        t.enableControls();
    }
    QTemporaryDir m_dir;
    std::unique_ptr<DocumentDataModule> m_dm;
};
} // namespace

TEST_F(DocumentListPrint, EveryDocumentWithBandsBehindEveryThirdLine) {
    set("Firma_Navn", QStringLiteral("Fjellvind AS"));
    for (int n : {255, 256, 601}) {
        // The canvas is used for all three rounds, so the last round's records must go or the
        // counts would add up.
        m_canvas.ops.clear();
        m_canvas.jobTitles.clear();
        m_dm->documents().emptyTable();
        addDocuments(n);
        ASSERT_TRUE(cd::PrintDocumentList(m_dm->documents()));
        EXPECT_EQ(m_canvas.jobTitles, QStringList{QStringLiteral("Dokumentliste")});
        int rows = 0, striped = 0, headings = 0;
        int dokStop = -1, tekstStop = -1;
        for (const DrawOp& op : m_canvas.texts()) {
            if (op.text == QLatin1String("Dokument") && op.font.bold)
                ++headings;
            if (op.text.startsWith(QStringLiteral("Dok "))) {
                ++rows;
                tekstStop = op.x1;
                // The count runs on across page breaks, so the shading must not start afresh on a
                // new page.
                if (op.brush.color == pr::colours::kYellow) {
                    ++striped;
                    EXPECT_EQ(rows % 3, 0) << op.text.toStdString();
                }
                EXPECT_EQ(op.font.size, 8);
                EXPECT_EQ(op.font.name, QStringLiteral("Arial"));
            }
            if (op.text.startsWith(QStringLiteral("/d/")))
                dokStop = op.x1;
        }
        EXPECT_EQ(rows, n);
        // Whole-number division: 255 and 256 rows both give 85 shaded rows, and 601 give 200.
        EXPECT_EQ(striped, n / 3);
        EXPECT_EQ(headings, m_canvas.pages) << "the heading on every page";
        // The path column begins three tab steps to the right of the text column, measured by the
        // first step.
        EXPECT_EQ(dokStop - tekstStop, 3 * (engine().tabStop(1) - engine().tabStop(0)));
        EXPECT_FALSE(m_dm->documents().controlsDisabled());
        EXPECT_EQ(m_canvas.ended, m_canvas.documents);
    }
    // The date of row 1, printed as day, month and year; the canvas still holds the round of 601
    // rows.
    const DrawOp* one = m_canvas.findTextStarting(QStringLiteral("02.01.2026"));
    ASSERT_TRUE(one);
}
