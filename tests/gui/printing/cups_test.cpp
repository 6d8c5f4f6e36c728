// Printing for real: the program's printer canvas through the CUPS queue into a PDF,
// read back with poppler's tools.

#include "core/register/registerfixture.h"
#include "cupsqueue.h"
#include "printing/giro.h"
#include "printing/labels.h"
#include "printing/printercanvas.h"
#include "printing/prnproc.h"
#include "settings/settings.h"
#include "support/pdftext.h"
#include "support/scriptedui.h"
#include "support/servers.h"
#include "support/tempprofile.h"

#include <QPrinterInfo>

using namespace orvika::test;
namespace cp = orvika::core::printing;
namespace gp = orvika::gui::printing;
namespace st = orvika::core::settings;

namespace {

// Prints through a real queue. Each test notes the files already in the output folder, runs a job
// and waits for a new PDF whose name holds the job title.
class CupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORVIKA_REQUIRE_SERVER(
            m_cups.available(),
            "no CUPS queue (ORVIKA_TEST_CUPS_QUEUE, ORVIKA_TEST_CUPS_OUT, CUPS_SERVER)");
        // The setting stores the printer's place in this list, not its name; indexOf gives -1 when
        // the queue is not there.
        const int index = int(gp::AvailablePrinters().indexOf(m_cups.queue));
        ASSERT_GE(index, 0) << m_cups.queue.toStdString() << " is not among "
                            << gp::AvailablePrinters().join(QLatin1Char(',')).toStdString();
        st::WriteInteger(QStringLiteral("Skriver_Index"), index);
        st::WriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
        m_canvas = std::make_unique<gp::PrinterCanvas>();
        // The printing code gets a plain pointer while the fixture keeps ownership, so TearDown
        // must take it back before the canvas is destroyed.
        cp::SetPrinter(m_canvas.get());
    }
    void TearDown() override { cp::SetPrinter(nullptr); }

    TempProfile m_profile;
    ScriptedUi m_ui;
    CupsQueue m_cups;
    std::unique_ptr<gp::PrinterCanvas> m_canvas;
};

TEST_F(CupsTest, AListOfTwoPagesComesOutNumbered) {
    // Turns on the page numbers; the "-2-" looked for below depends on it.
    st::WriteInteger(QStringLiteral("Skriver_Sidenummer"), 1);
    // Taken before the job starts, so that PDFs from earlier jobs are not mistaken for this one.
    const auto before = m_cups.files();
    cp::Prnproc& e = cp::ListEngine();
    ASSERT_TRUE(e.PrinterSetup());
    EXPECT_EQ(m_canvas->printer().printerName(), m_cups.queue);
    ASSERT_TRUE(e.BeginListJob(QStringLiteral("Firma AS"), QStringLiteral("Telefonliste")));
    e.PrintPageHeader();
    int breaks = 0;
    // Rows are printed until the first page is full and then up to the next multiple of ten. A
    // break at row 57, for instance, ends the loop at 60. At most nine more rows follow the break,
    // so there is no third page whatever number of rows a page holds.
    for (int i = 0; breaks == 0 || i % 10; ++i)
        if (!e.PrintLine(QStringLiteral("rad%1").arg(i))) {
            // A false from PrintLine asks for a new page, which the caller has to start.
            ++breaks;
            e.NewListPage();
        }
    e.EndListJob();

    const QString pdf = m_cups.waitForPdf(before, QStringLiteral("Telefonliste"));
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    EXPECT_EQ(PdfPageCount(pdf), 2);
    const QList<PdfWord> words = PdfWords(pdf);
    const auto it =
        std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "-2-"; });
    ASSERT_NE(it, words.end());
    EXPECT_EQ(it->page, 2);
    // It is the left edge of the number that stands at the middle of the page, not its centre.
    EXPECT_NEAR(it->xMin, it->pageWidth / 2, 1.0);
    EXPECT_NEAR(it->pageWidth, 595.3, 1.0); // A4
    EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                            [](const PdfWord& w) { return w.text == "Telefonliste"; }));
}

// A sheet holds 3 labels across and 8 down, so the 25th company is the first one on page two.
TEST_F(CupsTest, TwentyFiveCompaniesOnATwentyFourLabelSheetTakeTwoPages) {
    QTemporaryDir dir;
    RegisterDataModule dm(dir.path(), QStringLiteral("Firmadata"));
    dm.openAll();
    for (int i = 0; i < 25; ++i) {
        dm.firma().append();
        dm.firma().field(QStringLiteral("Nr")).setAsInteger(12001 + i);
        // Two digits, Kunde01 to Kunde25, without a space, so that each name is read back as one
        // word.
        dm.firma()
            .field(QStringLiteral("Navn"))
            .setAsString(QStringLiteral("Kunde%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        dm.firma().field(QStringLiteral("Postnr")).setAsString(QStringLiteral("0150"));
        dm.firma().field(QStringLiteral("Poststed")).setAsString(QStringLiteral("Oslo"));
        dm.firma().field(QStringLiteral("Kunde")).setAsBoolean(true);
        dm.firma().post();
    }
    cp::LabelRun run;
    run.sheet = cp::ReadLabelSheet();
    run.wholeTable = true;
    const auto before = m_cups.files();
    ASSERT_EQ(cp::PrintLabels(dm.firma(), run), 25);
    const QString pdf = m_cups.waitForPdf(before, QStringLiteral("Adresselapper"));
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    EXPECT_EQ(PdfPageCount(pdf), 2);
    const QList<PdfWord> words = PdfWords(pdf);
    // The pointers go into words, which must stay alive and unchanged while they are used.
    QList<const PdfWord*> names;
    for (const PdfWord& w : words)
        if (w.text.startsWith(QStringLiteral("Kunde")))
            names << &w;
    ASSERT_EQ(names.size(), 25);
    EXPECT_EQ(names.last()->page, 2);
    // Label 2 sits one horizontal pitch (67 nominal mm) right of label 1, label 4 one
    // vertical pitch (37) below it; a nominal millimetre is page width div 200 printer dots.
    const int dots = qRound(names[0]->pageWidth / 72.0 * cp::kPrintDpi);
    const double mm = (dots / 200) * 72.0 / cp::kPrintDpi;
    EXPECT_NEAR(names[1]->xMin - names[0]->xMin, 67 * mm, 1.0);
    EXPECT_NEAR(names[3]->yMin - names[0]->yMin, 37 * mm, 1.0);
}

TEST_F(CupsTest, GiroSlipColumnsLandWhereTheirCharactersAre) {
    QTemporaryDir dir;
    RegisterDataModule dm(dir.path(), QStringLiteral("Firmadata"));
    dm.openAll();
    dm.firma().append();
    dm.firma().field(QStringLiteral("Nr")).setAsInteger(12001);
    dm.firma().field(QStringLiteral("Navn")).setAsString(QStringLiteral("Betaler"));
    dm.firma().post();
    // Puts the table on the company just added before the printer is given the table.
    dm.firma().first();
    cp::GiroInput in = cp::DefaultGiroInput();
    in.mode = 2;
    in.kroner = QStringLiteral("1234");
    in.ore = QStringLiteral("50");
    in.account = QStringLiteral("12345678903");
    const auto before = m_cups.files();
    cp::GiroPrinter giro(dm.firma(), nullptr);
    // The order is fixed: set up the printer, begin the job, print, end the job. The title given
    // to the job is also what waitForPdf looks for in the file name.
    ASSERT_TRUE(cp::ListEngine().PrinterSetup());
    ASSERT_TRUE(cp::ListEngine().BeginListJob(QStringLiteral("Eget"), QStringLiteral("Giroslipp")));
    giro.PrintGiro(in);
    cp::ListEngine().EndListJob();
    const QString pdf = m_cups.waitForPdf(before, QStringLiteral("Giroslipp"));
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    const QList<PdfWord> words = PdfWords(pdf);
    // Row 13, the last row: kroner in columns 35-38, the øre in 43-44, the account from 55.
    const PdfWord* kroner = nullptr;
    const PdfWord* ore = nullptr;
    const PdfWord* account = nullptr;
    // The loop has no early exit: if the same figures also occur earlier, the later match replaces
    // the first.
    for (const PdfWord& w : words) {
        if (w.text == QLatin1String("1234"))
            kroner = &w;
        if (w.text == QLatin1String("50"))
            ore = &w;
        if (w.text == QLatin1String("12345678903"))
            account = &w; // the last one met is row 13's
    }
    // All three must be found before their positions are compared, since the pointers start as
    // null.
    ASSERT_TRUE(kroner && ore && account);
    const double column = 0.6 * 10; // Courier New 10: 6 points a character
    // Column 43 minus column 35 is 8 characters, or 48 points. Comparing distances keeps the left
    // margin of the page out of the test.
    EXPECT_NEAR(ore->xMin - kroner->xMin, 8 * column, 1.0);
    // Column 55 minus column 35 is 20 characters, or 120 points.
    EXPECT_NEAR(account->xMin - kroner->xMin, 20 * column, 1.0);
    EXPECT_NEAR(ore->yMin, kroner->yMin, 0.5); // one row
}

} // namespace
