// Printing for real: the program's printer canvas through the CUPS queue into a PDF,
// read back with poppler's tools.

#include "cupsqueue.h"
#include "printing/printercanvas.h"
#include "printing/prnproc.h"
#include "settings/settings.h"
#include "support/pdftext.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QPrinterInfo>

using namespace orvika::test;
namespace cp = orvika::core::printing;
namespace gp = orvika::gui::printing;
namespace st = orvika::core::settings;

namespace {

class CupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_CUPS(m_cups);
        const int index = int(gp::AvailablePrinters().indexOf(m_cups.queue));
        ASSERT_GE(index, 0) << m_cups.queue.toStdString() << " is not among "
                            << gp::AvailablePrinters().join(QLatin1Char(',')).toStdString();
        st::WriteInteger(QStringLiteral("Skriver_Index"), index);
        st::WriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
        m_canvas = std::make_unique<gp::PrinterCanvas>();
        cp::SetPrinter(m_canvas.get());
    }
    void TearDown() override { cp::SetPrinter(nullptr); }

    TempProfile m_profile;
    ScriptedUi m_ui;
    CupsQueue m_cups;
    std::unique_ptr<gp::PrinterCanvas> m_canvas;
};

TEST_F(CupsTest, AListOfTwoPagesComesOutNumbered) {
    st::WriteInteger(QStringLiteral("Skriver_Sidenummer"), 1);
    const auto before = m_cups.files();
    cp::Prnproc& e = cp::ListEngine();
    ASSERT_TRUE(e.PrinterSetup());
    EXPECT_EQ(m_canvas->printer().printerName(), m_cups.queue);
    ASSERT_TRUE(e.BeginListJob(QStringLiteral("Firma AS"), QStringLiteral("Telefonliste")));
    e.PrintPageHeader();
    int breaks = 0;
    for (int i = 0; breaks == 0 || i % 10; ++i)
        if (!e.PrintLine(QStringLiteral("rad%1").arg(i))) {
            ++breaks;
            e.NewListPage();
        }
    e.EndListJob();

    const QString pdf = m_cups.waitForPdf(before);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    EXPECT_EQ(PdfPageCount(pdf), 2);
    const QList<PdfWord> words = PdfWords(pdf);
    const auto it =
        std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "-2-"; });
    ASSERT_NE(it, words.end());
    EXPECT_EQ(it->page, 2);
    EXPECT_NEAR(it->xMin, it->pageWidth / 2, 1.0);
    EXPECT_NEAR(it->pageWidth, 595.3, 1.0); // A4
    EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                            [](const PdfWord& w) { return w.text == "Telefonliste"; }));
}

} // namespace
