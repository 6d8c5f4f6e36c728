// Real PDF output through the QPdfWriter canvas, read back with poppler's tools.

#include "printfixture.h"

#include "printing/pdfcanvas.h"
#include "printing/utskrift.h"
#include "support/pdftext.h"

#include <QTemporaryDir>

using namespace orvika::test;
namespace pr = orvika::core::printing;

namespace {

class PdfTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    static void set(const char* key, int value) {
        orvika::core::settings::WriteInteger(QString::fromLatin1(key), value);
    }
    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    LoggingProfile m_profile;
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
};

TEST_F(PdfTest, ListPagesAndPageNumbersLandWhereTheArithmeticPutsThem) {
    pr::PdfCanvas pdf(file("liste.pdf"));
    pr::SetPrinter(&pdf);
    set("Skriver_Sidenummer", 1);
    set("Skriver_VenstreMarg", 10);
    pr::Prnproc& e = pr::ListEngine();
    ASSERT_TRUE(e.PrinterSetup());
    ASSERT_TRUE(e.BeginListJob(QStringLiteral("Firma AS"), QStringLiteral("Telefonliste")));
    e.PrintPageHeader();
    // Lines are printed until five have followed the first page break. A line that returns false
    // is already on its page, so its position is read before NewListPage starts the next one.
    int pageBreaks = 0;
    int lastY = 0;
    QString lastText;
    // A full first page and five lines on the second.
    for (int i = 0, after = 0; after < 5; ++i) {
        lastText = QStringLiteral("rad%1").arg(i);
        const bool room = e.PrintLine(lastText);
        lastY = e.linePosition();
        if (pageBreaks)
            ++after;
        if (!room) {
            ++pageBreaks;
            e.NewListPage();
        }
    }
    const int limit = e.bottomLimit();
    // The body font is selected before measuring, because a text height depends on the current
    // font. The row height below relies on the same selection.
    const int textH = [&] {
        e.UseBodyFont();
        return pdf.textHeight(QStringLiteral("ABCJabcj"));
    }();
    const int rowHeight = e.textHeight();
    // The job is ended first so that the file is complete when it is read back. The printer is
    // then cleared because it points to the local pdf object.
    e.EndListJob();
    pr::SetPrinter(nullptr);

    EXPECT_EQ(PdfPageCount(file("liste.pdf")), 2);
    const QList<PdfWord> words = PdfWords(file("liste.pdf"));
    // Turns canvas pixels into PDF points: kPrintDpi pixels are one inch, and an inch has 72
    // points.
    const double pt = 72.0 / pr::kPrintDpi;
    auto find = [&](const QString& t) {
        const auto it =
            std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == t; });
        return it == words.end() ? nullptr : &*it;
    };
    for (int p : {1, 2}) {
        const PdfWord* number = find(QStringLiteral("-%1-").arg(p));
        ASSERT_TRUE(number) << p;
        EXPECT_EQ(number->page, p);
        EXPECT_NEAR(number->xMin, pdf.pageWidth() / 2 * pt, 0.5);
        // Its cell starts at the bottom limit plus five text heights.
        EXPECT_NEAR(number->yMin, (limit + 5 * textH) * pt, 0.3 * textH * pt);
    }
    const PdfWord* first = find(QStringLiteral("rad0"));
    ASSERT_TRUE(first);
    // The division comes first and drops the fraction, as in the engine's print unit. A width of
    // 4960 pixels gives a unit of 24, so a margin of 10 units is 240 pixels, not 248.
    EXPECT_NEAR(first->xMin, 10 * (pdf.pageWidth() / 200) * pt, 0.5);
    const PdfWord* last = find(lastText);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->page, 2);
    // linePosition marks the lower edge of a line, so the foot of the last word may differ from it
    // by one row at most.
    EXPECT_NEAR(last->yMax, lastY * pt, rowHeight * pt);
    const PdfWord* title = find(QStringLiteral("Telefonliste"));
    ASSERT_TRUE(title);
    EXPECT_NEAR(title->xMax, pdf.pageWidth() * pt, 2.0);
}

TEST_F(PdfTest, TheTestPageDrawsItsTexts) {
    pr::PdfCanvas pdf(file("test.pdf"));
    pr::SetPrinter(&pdf);
    // Answers the print dialog with OK without showing anything. The callback is set outside the
    // fixture's members, so the test takes it back itself below.
    pr::SetPrintDialog([](pr::Canvas&) { return true; });
    orvika::core::settings::WriteString(QStringLiteral("Firma_Navn"), QStringLiteral("Prøvefirma"));
    pr::Utskrift u;
    u.PrintDrawing();
    pr::SetPrinter(nullptr);
    pr::SetPrintDialog({});
    EXPECT_EQ(PdfPageCount(file("test.pdf")), 1);
    const QString text = PdfText(file("test.pdf"));
    for (const char* t :
         {"Test utskrift", "Prøvefirma", "TESTING", "Samme vertikale linje", "ÆØÅ",
          "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678"
          "9012"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(text.contains(QStringLiteral("tegningskilde: TEST")));
}

} // namespace
