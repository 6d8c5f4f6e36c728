// The list engine against the recording canvas: the arithmetic of stops, pitch, headers,
// page breaks and page numbers, and the printer choice.

#include "printfixture.h"

#include "printing/pdfcanvas.h"

using namespace orvika::test;
namespace pr = orvika::core::printing;

namespace {

class ListEngineTest : public PrintTest {};

// Stops that are set count from the left margin, while the default stops count from the page edge.
// Each case sets one stop and compares it with a sum worked out from the canvas alone. Kinds
// without a meaning must leave the default in place.
TEST_F(ListEngineTest, TabStopsOfEveryKindCountFromTheLeftMargin) {
    set("Skriver_VenstreMarg", 10);
    struct Case {
        const char* name;
        bool landscape;
        int index, amount, kind;
        bool stored;
    };
    const Case cases[] = {
        {"pixels", false, 3, 17, 0, true},
        {"millimetres", false, 4, 25, 1, true},
        {"letter M", false, 5, 12, 3, true},
        {"quarter page", false, 6, 3, 4, true},
        {"landscape twelfths", true, 6, 5, 4, true},
        {"kind 2 stores nothing", false, 7, 9, 2, false},
        {"unknown kind", false, 8, 9, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("Skriver_Orientering", c.landscape ? 1 : 0);
        // The orientation is written before PrinterSetup, which applies it to the canvas. Page
        // width and print unit are therefore read only after this call.
        ASSERT_TRUE(engine().PrinterSetup());
        ASSERT_TRUE(engine().BeginListJob(QStringLiteral("Firma"), QStringLiteral("Liste")));
        const int w = m_canvas.pageWidth();
        // The unit is a whole number of pixels: 4960 pixels across in portrait give 4960 / 200 =
        // 24, and the margin of 10 units is then 240 pixels.
        const int unit = w / (c.landscape ? 300 : 200);
        const int left = 10 * unit;
        EXPECT_EQ(engine().PrintUnit(), unit);
        EXPECT_EQ(engine().leftMargin(), left);
        // The default stops are counted from the page edge.
        for (int i = 1; i <= 20; ++i)
            ASSERT_EQ(engine().tabStop(i), i * unit * 10) << i;
        // Kind 3 is measured in character widths, so the body font must be current both for
        // charWidth() here and for the SetTabStops call.
        engine().UseBodyFont();
        // Kind 4 counts eighths of the width in portrait and twelfths in landscape, with the
        // division made first. At 4960 pixels, 3 eighths are 3 × 620 = 1860 pixels from the
        // margin.
        const int added = c.kind == 0   ? c.amount
                          : c.kind == 1 ? c.amount * unit
                          : c.kind == 3 ? c.amount * m_canvas.charWidth()
                                        : c.amount * (w / (c.landscape ? 12 : 8));
        engine().SetTabStops(c.index, c.amount, c.kind);
        EXPECT_EQ(engine().tabStop(c.index), c.stored ? left + added : c.index * unit * 10);
        engine().EndListJob();
    }
}

TEST_F(ListEngineTest, IndexZeroMakesEqualColumnsFromTheMargin) {
    set("Skriver_VenstreMarg", 7);
    ASSERT_TRUE(engine().PrinterSetup());
    ASSERT_TRUE(engine().BeginListJob(QString(), QString()));
    const int unit = engine().PrintUnit();
    // Index 0 sets the whole row of stops instead of one. With a margin of 7 units and a step of
    // 15, stop 0 stands at 7 units, stop 1 at 22 and stop 2 at 37.
    engine().SetTabStops(0, 15, 1);
    EXPECT_EQ(engine().tabStop(0), 7 * unit);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(engine().tabStop(i), 7 * unit + i * 15 * unit) << i;
    engine().EndListJob();
}

// The line position is the lower edge of the latest line, and text is drawn one font height above
// it. The test keeps its own y, moves it through the header step by step and compares it with the
// engine at the end.
TEST_F(ListEngineTest, HeaderThenLinesHangAboveTheLinePosition) {
    set("Skriver_VenstreMarg", 5);
    set("Skriver_ToppMarg", 8);
    set("Skriver_HoyreMarg", 6);
    set("Firma_PostNr", QStringLiteral("0150"));
    set("Firma_PostSted", QStringLiteral("Oslo"));
    set("Firma_Epost", QStringLiteral("post@firma.no"));
    set("Firma_KontoNr", QStringLiteral("1234.56.78903"));
    ASSERT_TRUE(engine().PrinterSetup());
    ASSERT_TRUE(engine().BeginListJob(QStringLiteral("Firma AS"), QStringLiteral("Telefonliste")));
    engine().PrintPageHeader();
    const int unit = engine().PrintUnit();
    const int left = 5 * unit, top = 8 * unit, rightEdge = m_canvas.pageWidth() - 6 * unit;

    const DrawOp* header = m_canvas.findText(QStringLiteral("Firma AS"));
    const DrawOp* title = m_canvas.findText(QStringLiteral("Telefonliste"));
    ASSERT_TRUE(header && title);
    EXPECT_EQ(header->font.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(header->font.size, 20);
    EXPECT_EQ(QPoint(header->x1, header->y1), QPoint(left, top));
    EXPECT_EQ(title->x2, rightEdge); // right-aligned to the right margin
    EXPECT_EQ(title->y1, top);

    // The rule lies directly below the 20-point company name, one font height under the top margin
    // and without the extra twelfth of a full pitch.
    int y = px(20) + top;
    const auto rule = std::find_if(m_canvas.ops.begin(), m_canvas.ops.end(),
                                   [](const DrawOp& op) { return op.kind == DrawOp::Line; });
    ASSERT_NE(rule, m_canvas.ops.end());
    EXPECT_EQ(QRect(QPoint(rule->x1, rule->y1), QPoint(rule->x2, rule->y2)),
              QRect(QPoint(left, y), QPoint(rightEdge, y)));

    // Facts without a setting keep their label and leave the value blank, so the telephone, fax,
    // mobile and organisation number labels still appear in the text.
    const QString company =
        QStringLiteral("0150 Oslo   e-post: post@firma.no   telefon:    telefax:    mobiltlf.: "
                       "   org.nr.:    kontonr.: 1234.56.78903");
    const DrawOp* line = m_canvas.findText(company);
    ASSERT_TRUE(line);
    // The company line takes one 6-point pitch, and its text starts one 6-point height above the
    // new position.
    y += pitch(6);
    EXPECT_EQ(line->font.size, 6);
    EXPECT_EQ(QPoint(line->x1, line->y1), QPoint(left, y - px(6)));
    // Two 12-point pitches separate the header from the list. The first list line hangs below this
    // position by its own 8-point pitch.
    y += 2 * pitch(12);
    EXPECT_EQ(engine().linePosition(), y);
    EXPECT_EQ(m_canvas.font().name, QStringLiteral("Courier New"));
    EXPECT_EQ(m_canvas.font().size, 8);

    engine().SetTabStops(0, 15, 1);
    ASSERT_TRUE(engine().PrintLine(QStringLiteral("a\tb\tc")));
    ASSERT_TRUE(engine().PrintLine(QStringLiteral("d")));
    const QList<DrawOp> t = m_canvas.texts();
    ASSERT_GE(t.size(), 4);
    // The last four texts are the cells a, b and c of the first line and then d. The tabs split
    // one line into three drawn texts with the same y.
    const DrawOp* a = &t[t.size() - 4];
    const int first = y + pitch(8);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i].text, QString(QChar('a' + i)));
        // Column i starts i × 15 units from the margin of 5 units, so c stands at 35 units.
        EXPECT_EQ(QPoint(a[i].x1, a[i].y1), QPoint(left + i * 15 * unit, first - px(8))) << i;
    }
    EXPECT_EQ(QPoint(a[3].x1, a[3].y1), QPoint(left, first + pitch(8) - px(8)));
    engine().EndListJob();
    EXPECT_FALSE(m_canvas.drawnOutsideDocument);
}

// On preprinted paper the company name, the rule's company line and their height fall away, and
// the title grows to 30 points. The position is therefore one 30-point height, the top margin and
// the two 12-point pitches, with no 6-point step.
TEST_F(ListEngineTest, PreprintedPaperCarriesOnlyTheTitle) {
    set("Skriver_Fortrykt", 1);
    set("Skriver_ToppMarg", 4);
    ASSERT_TRUE(engine().PrinterSetup());
    ASSERT_TRUE(engine().BeginListJob(QStringLiteral("Firma AS"), QStringLiteral("Adresser")));
    engine().PrintPageHeader();
    EXPECT_EQ(m_canvas.textStrings(), QStringList{QStringLiteral("Adresser")});
    EXPECT_EQ(m_canvas.texts().first().font.size, 30);
    EXPECT_EQ(engine().linePosition(), px(30) + 4 * engine().PrintUnit() + 2 * pitch(12));
    engine().EndListJob();
}

// The report pattern over n lines; returns the page of each line.
QList<int> PrintReport(pr::Prnproc& e, RecordingCanvas& canvas, int n,
                       QList<int>* fullAt = nullptr) {
    QList<int> pages;
    EXPECT_TRUE(e.PrinterSetup());
    EXPECT_TRUE(e.BeginListJob(QStringLiteral("Firma"), QStringLiteral("Liste")));
    e.PrintPageHeader();
    for (int i = 0; i < n; ++i) {
        const bool room = e.PrintLine(QStringLiteral("linje %1").arg(i));
        // The page is noted before a possible break, so the line that fills a page counts as
        // belonging to it.
        pages << canvas.pageNumber();
        if (!room) {
            if (fullAt)
                *fullAt << e.linePosition();
            e.NewListPage();
        }
    }
    e.EndListJob();
    return pages;
}

// The page capacity is measured with a long probe run instead of being assumed, so the cases hold
// for whatever size the canvas has. The real report is then made just long enough for the wanted
// number of pages.
TEST_F(ListEngineTest, PageBreaksAndPageNumbers) {
    struct Case {
        const char* name;
        int bottomMm;
        int numbers;
        int pagesWanted; // 1 or 3
    };
    const Case cases[] = {
        {"one page carries no number", 20, 1, 1},
        {"three numbered pages", 20, 1, 3},
        {"no bottom margin: nine tenths", 0, 1, 3},
        {"numbers switched off", 20, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawings from the previous case would otherwise be found by findText, so the record is
        // emptied before the probe and again before the report.
        m_canvas.ops.clear();
        set("Skriver_BunnMarg", c.bottomMm);
        set("Skriver_Sidenummer", c.numbers);
        // Lines per page from a probe run, then the report with the wanted length.
        QList<int> full;
        const QList<int> probe = PrintReport(engine(), m_canvas, 400, &full);
        // Without a bottom margin a tenth of the page is kept free: a height of 7016 pixels gives
        // 7016 − 701 = 6315.
        const int limit = c.bottomMm ? m_canvas.pageHeight() - c.bottomMm * engine().PrintUnit()
                                     : m_canvas.pageHeight() - m_canvas.pageHeight() / 10;
        ASSERT_EQ(engine().bottomLimit(), limit);
        ASSERT_FALSE(full.isEmpty());
        for (int y : full) // the line that reached the limit, still on its page
            EXPECT_GE(y, limit);
        // The index of the first line on page 2 equals the number of lines on page 1, since the
        // index counts from 0.
        const int perPage = int(probe.indexOf(2));
        ASSERT_GT(perPage, 10);
        m_canvas.ops.clear();
        const QList<int> pages =
            PrintReport(engine(), m_canvas, c.pagesWanted == 1 ? perPage - 1 : 2 * perPage + 1);
        EXPECT_EQ(m_canvas.pages, c.pagesWanted);
        EXPECT_EQ(pages.last(), c.pagesWanted);
        const int h = px(8);
        // The loop runs to 3 even for the one-page case, so that a number drawn where none belongs
        // is noticed. Page 1 has its number only when a second page follows.
        for (int p = 1; p <= 3; ++p) {
            const DrawOp* number = m_canvas.findText(QStringLiteral("-%1-").arg(p));
            const bool wanted = c.numbers == 1 && c.pagesWanted > 1 && p <= c.pagesWanted;
            ASSERT_EQ(number != nullptr, wanted) << p;
            if (!wanted)
                continue;
            EXPECT_EQ(number->page, p);
            EXPECT_EQ(number->x1, m_canvas.pageWidth() / 2);
            // The number stands five 8-point text heights below the limit, inside the space the
            // list lines leave free.
            EXPECT_EQ(number->y1, limit + 5 * h);
            EXPECT_EQ(number->font.name, QStringLiteral("Courier New"));
        }
    }
}

// A false result means that the line has been printed and has reached the limit, not that it was
// refused. The caller must break the page afterwards and must not print the same line again.
TEST_F(ListEngineTest, PrintLineReportsTheLineThatReachesTheLimit) {
    ASSERT_TRUE(engine().PrinterSetup());
    ASSERT_TRUE(engine().BeginListJob(QString(), QString()));
    engine().PrintPageHeader();
    const int limit = engine().bottomLimit();
    int lines = 0;
    while (engine().PrintLine(QStringLiteral("x"))) {
        ASSERT_LT(engine().linePosition(), limit);
        ++lines;
    }
    EXPECT_GE(engine().linePosition(), limit);
    // One pitch earlier the position was still above the limit, so the engine stopped at the first
    // line that reached it.
    EXPECT_LT(engine().linePosition() - engine().linePitch(), limit);
    EXPECT_EQ(m_canvas.texts().last().page, 1);
    EXPECT_GT(lines, 10);
    engine().EndListJob();
}

TEST_F(ListEngineTest, PrintUnitFollowsTheOrientation) {
    for (int landscape : {0, 1}) {
        set("Skriver_Orientering", landscape);
        ASSERT_TRUE(engine().PrinterSetup());
        EXPECT_EQ(m_canvas.landscape(), landscape == 1);
        EXPECT_EQ(engine().PrintUnit(), m_canvas.pageWidth() / (landscape ? 300 : 200));
        EXPECT_EQ(m_canvas.pageWidth() > m_canvas.pageHeight(), landscape == 1);
    }
}

TEST_F(ListEngineTest, PrinterChoice) {
    m_canvas.printers = {QStringLiteral("kontor"), QStringLiteral("lager")};
    // One row per way through PrinterSetup. A showDialog of 1 goes straight to the stored printer,
    // and 0 asks through the dialog. An index of -1 selects no printer quietly, while 5 with two
    // printers also ends at -1 but logs a warning; both still return true.
    struct Case {
        const char* name;
        int showDialog; // Skriver_VisDialog
        int index;
        bool dialogOk;
        bool foreignJob;
        bool abortIt;
        bool result;
        int dialogs;
        int selected;
        bool warned;
    };
    const Case cases[] = {
        {"direct, stored printer", 1, 1, true, false, false, true, 0, 1, false},
        {"dialog OK", 0, 0, true, false, false, true, 1, 0, false},
        {"dialog cancelled", 0, 0, false, false, false, false, 1, 0, false},
        {"index out of range", 1, 5, true, false, false, true, 0, -1, true},
        {"busy printer, abort it", 1, -1, true, true, true, true, 0, -1, false},
        {"busy printer, keep it", 1, -1, true, true, false, false, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("Skriver_VisDialog", c.showDialog);
        set("Skriver_Index", c.index);
        // The canvas and the Ui are shared by the cases, so their counters start from zero each
        // time.
        m_canvas.dialogs = 0;
        m_canvas.aborted = 0;
        m_ui.shown.clear();
        m_printer.answers = {c.dialogOk};
        if (c.foreignJob) {
            m_canvas.startForeignJob();
            // The answer is queued before PrinterSetup, which asks the question when it finds the
            // canvas busy.
            c.abortIt ? m_ui.answerYes() : m_ui.answerNo();
        }
        // The log keeps growing through the cases, so warnings are counted before and after and
        // only the difference is compared.
        const int warningsBefore =
            int(m_profile.logLines().filter(QStringLiteral("ADVARSEL: skriver")).size());
        EXPECT_EQ(engine().PrinterSetup(), c.result);
        EXPECT_EQ(m_canvas.dialogs, c.dialogs);
        EXPECT_EQ(m_canvas.printerIndex(), c.selected);
        EXPECT_EQ(int(m_profile.logLines().filter(QStringLiteral("ADVARSEL: skriver")).size()) -
                      warningsBefore,
                  c.warned ? 1 : 0);
        EXPECT_EQ(
            m_ui.shown.filter(QStringLiteral("En utskrift pågår allerede, vil du avbryte denne ?"))
                .size(),
            c.foreignJob ? 1 : 0);
        EXPECT_EQ(m_canvas.aborted, c.abortIt ? 1 : 0);
        EXPECT_EQ(m_canvas.busy(), c.foreignJob && !c.abortIt);
        // A job that was kept would make the canvas busy for the next case as well.
        if (m_canvas.busy())
            m_canvas.abortDoc();
    }
}

TEST_F(ListEngineTest, ColumnsPastTheLastStopStayBlank) {
    ASSERT_TRUE(engine().PrinterSetup());
    ASSERT_TRUE(engine().BeginListJob(QString(), QString()));
    QStringList parts;
    // There are 21 stops, numbered 0 to 20, so of the 24 cells k0 to k20 are drawn and k21 to k23
    // are dropped. No page header is printed, which leaves only cells among the texts.
    for (int i = 0; i < 24; ++i)
        parts << QStringLiteral("k%1").arg(i);
    engine().PrintLine(parts.join(QLatin1Char('\t')));
    QStringList want = parts.mid(0, 21);
    EXPECT_EQ(m_canvas.textStrings(), want);
    EXPECT_EQ(m_canvas.texts().last().x1, engine().tabStop(20));
    engine().EndListJob();
    EXPECT_EQ(m_canvas.ended, 1);
}

TEST_F(ListEngineTest, LargeFontAtHighResolutionKeepsItsPitch) {
    RecordingCanvas fine(1200);
    // Puts the fine canvas in place of the fixture's own printer; it is declared after the canvas
    // it refers to.
    InstalledPrinter installed(fine);
    ASSERT_TRUE(engine().PrinterSetup());
    ASSERT_TRUE(engine().BeginListJob(QString(), QString()));
    engine().UseArialFont(16);
    const int h = RecordingCanvas::FontPixels(16, 1200);
    // Makes sure the case is worth testing: the pitch must be more than 255, the most a single
    // byte can hold, so a pitch cut down to a byte would show up.
    ASSERT_GT(h + h / 12, 255);
    engine().PrintLine(QStringLiteral("en"));
    engine().PrintLine(QStringLiteral("to"));
    EXPECT_EQ(engine().linePitch(), h + h / 12);
    const QList<DrawOp> t = fine.texts();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[1].y1 - t[0].y1, h + h / 12);
    engine().EndListJob();
}

TEST_F(ListEngineTest, BandsBehindLines) {
    set("Skriver_VenstreMarg", 10);
    set("Skriver_HoyreMarg", 10);
    ASSERT_TRUE(engine().PrinterSetup());
    ASSERT_TRUE(engine().BeginListJob(QString(), QString()));
    engine().UseBodyFont();
    engine().PrintHeadingLine(QStringLiteral("Navn"));
    const int headingY = engine().linePosition();
    // StripeRow is a switch that stays on until it is cleared, so it is set for one line only.
    engine().StripeRow = true;
    engine().PrintLine(QStringLiteral("rad"));
    engine().StripeRow = false;
    engine().PrintLine(QStringLiteral("vanlig"));
    engine().EndListJob();

    const int left = 10 * engine().PrintUnit(), right = m_canvas.pageWidth() - left;
    QList<DrawOp> bands;
    for (const DrawOp& op : m_canvas.ops)
        if (op.kind == DrawOp::Rectangle || op.kind == DrawOp::Fill)
            bands << op;
    // Three lines give two bands, one for the heading and one for the striped row; the plain line
    // draws none.
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].kind, DrawOp::Rectangle); // the heading's band is framed
    EXPECT_EQ(bands[1].kind, DrawOp::Fill);
    // The band covers one 8-point pitch up from the heading's position and reaches one pixel
    // further to the left and below.
    EXPECT_EQ(QRect(QPoint(bands[0].x1, bands[0].y1), QPoint(bands[0].x2, bands[0].y2)),
              QRect(QPoint(left - 1, headingY - pitch(8)), QPoint(right, headingY + 1)));
    for (const DrawOp& b : bands)
        EXPECT_EQ(b.brush.color, pr::colours::kYellow);
    const DrawOp* heading = m_canvas.findText(QStringLiteral("Navn"));
    const DrawOp* row = m_canvas.findText(QStringLiteral("rad"));
    const DrawOp* plain = m_canvas.findText(QStringLiteral("vanlig"));
    EXPECT_TRUE(heading->font.bold);
    EXPECT_FALSE(row->font.bold);
    EXPECT_EQ(row->brush.color, pr::colours::kYellow); // text on the band
    EXPECT_EQ(plain->brush.color, pr::colours::kWhite);
}

// Choosing the printer succeeds, and the failure first appears when the job begins. The user gets
// one message, and the engine is left without a running job or an opened document.
TEST_F(ListEngineTest, ACanvasThatCannotBeTakenAbandonsTheJob) {
    m_canvas.failBegin = true;
    ASSERT_TRUE(engine().PrinterSetup());
    EXPECT_FALSE(engine().BeginListJob(QStringLiteral("Firma"), QStringLiteral("Liste")));
    EXPECT_EQ(m_ui.shown, QStringList{QStringLiteral("FEIL|Kan ikke opprette nytt printcanvas")});
    EXPECT_FALSE(engine().jobRunning());
    EXPECT_EQ(m_canvas.documents, 0);
}

} // namespace
