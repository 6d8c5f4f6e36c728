// The drawing engine: view arithmetic in the preview and on the printer, the zoom items,
// the one-shot title, and that a failing drawing leaves the engine in the preview.

#include "printfixture.h"

#include "printing/utskrift.h"

#include <stdexcept>

using namespace orvika::test;
namespace pr = orvika::core::printing;

namespace {

// Preview drawings are recorded on this class's own canvas and printed ones on the fixture's
// m_canvas, so a test can run both with one engine without mixing the recordings.
class DrawingEngineTest : public PrintTest {
protected:
    pr::Utskrift u; // a fresh engine per test
    RecordingCanvas preview{96};
};

struct View {
    int scale, boxW, boxH, frameL, frameT, frameR, frameB, halfW, halfH, rightMm, bottomMm;
};

// Works out the view independently of the engine, in whole pixels. The right and bottom edges are
// the last pixel inside the frame, hence the -1. Portrait at scale 3 with margins 10, 15, 7, 12
// gives a box of 630 x 891, a frame from (30, 45) to (608, 854), half sizes of 96 and 134 mm and
// far edges at 202 and 284 mm.
View Expected(int boxW, int boxH, int scale, int l, int t, int r, int b) {
    View v{};
    v.scale = scale;
    v.boxW = boxW;
    v.boxH = boxH;
    v.frameL = l * scale;
    v.frameT = t * scale;
    v.frameR = boxW - r * scale - 1;
    v.frameB = boxH - b * scale - 1;
    v.halfW = (v.frameR - v.frameL) / 2 / scale;
    v.halfH = (v.frameB - v.frameT) / 2 / scale;
    v.rightMm = v.frameR / scale;
    v.bottomMm = v.frameB / scale;
    return v;
}

// Fills View by position, so this list must keep the order of the struct's members. They are all
// ints, and a swapped pair would still compile.
View Seen(const pr::Utskrift& u) {
    return {u.scale(),      u.boxWidth(),   u.boxHeight(),   u.frameLeft(),
            u.frameTop(),   u.frameRight(), u.frameBottom(), u.halfWidth(),
            u.halfHeight(), u.rightMm(),    u.bottomMm()};
}

// Related numbers are compared as one size, rectangle or point, so a failure shows both
// coordinates together. The QRect is built from two corners, which compares the edges themselves
// and not a width.
void ExpectView(const View& a, const View& b) {
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(QSize(a.boxW, a.boxH), QSize(b.boxW, b.boxH));
    EXPECT_EQ(QRect(QPoint(a.frameL, a.frameT), QPoint(a.frameR, a.frameB)),
              QRect(QPoint(b.frameL, b.frameT), QPoint(b.frameR, b.frameB)));
    EXPECT_EQ(QPoint(a.halfW, a.halfH), QPoint(b.halfW, b.halfH));
    EXPECT_EQ(QPoint(a.rightMm, a.bottomMm), QPoint(b.rightMm, b.bottomMm));
}

TEST_F(DrawingEngineTest, ViewInThePreviewAndOnThePrinter) {
    struct Case {
        const char* name;
        bool rotated;
        int zoom;
        int l, t, r, b;
    };
    const Case cases[] = {
        {"portrait, no margins", false, 5, 0, 0, 0, 0},
        {"portrait with margins", false, 3, 10, 15, 7, 12},
        {"rotated", true, 4, 10, 15, 7, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("Skriver_VenstreMarg", c.l);
        set("Skriver_ToppMarg", c.t);
        set("Skriver_HoyreMarg", c.r);
        set("Skriver_BunnMarg", c.b);
        set("RotatedView", c.rotated ? 1 : 0);
        set("PreViewZoom", c.zoom);
        u.LoadViewSettings();
        View printed{};
        bool sawPrinting = false;
        // The same callback serves the preview and the printer. It copies the view while drawing,
        // because the engine has left printing mode again when PrintDrawing returns.
        u.PrintCallback = [&](pr::Utskrift& e) {
            sawPrinting = e.printing();
            printed = Seen(e);
        };
        u.PaintPreview(preview);
        // The box is an A4 sheet in millimetres times the zoom, with the sides swapped when
        // rotated: 1050 x 1485 for portrait at zoom 5, 1188 x 840 for rotated at zoom 4.
        const int w = c.zoom * (c.rotated ? 297 : 210), h = c.zoom * (c.rotated ? 210 : 297);
        ExpectView(Seen(u), Expected(w, h, c.zoom, c.l, c.t, c.r, c.b));
        EXPECT_EQ(u.originX(), c.l);
        EXPECT_EQ(u.originY(), c.t);
        EXPECT_FALSE(sawPrinting);

        u.PrintDrawing();
        EXPECT_TRUE(sawPrinting);
        EXPECT_EQ(m_canvas.landscape(), c.rotated);
        // The printer scale is whole pixels per millimetre along the short side of the sheet,
        // which is the page height in landscape. The preview zoom plays no part in it.
        const int scale = (c.rotated ? m_canvas.pageHeight() : m_canvas.pageWidth()) / 210;
        ExpectView(printed, Expected(m_canvas.pageWidth(), m_canvas.pageHeight(), scale, c.l, c.t,
                                     c.r, c.b));
        EXPECT_FALSE(u.printing());
        EXPECT_EQ(u.surface(), nullptr);
    }
}

TEST_F(DrawingEngineTest, ZoomItemsAndRotation) {
    struct Case {
        const char* name;
        bool rotated;
        int zoomBefore;
        std::function<void(pr::Utskrift&)> item;
        int zoomAfter;
    };
    // The fitting items divide the given pixels by the page side in millimetres and drop the
    // remainder, so the page does not outgrow the window: 1080 / 297 is 3, and 1920 / 210 is 9, a
    // page 1890 pixels wide.
    const Case cases[] = {
        {"zoom in has no upper limit", false, 40, [](pr::Utskrift& e) { e.ZoomIn(); }, 41},
        {"zoom out", false, 5, [](pr::Utskrift& e) { e.ZoomOut(); }, 4},
        {"zoom out stops at 1", false, 1, [](pr::Utskrift& e) { e.ZoomOut(); }, 1},
        {"whole page", false, 5, [](pr::Utskrift& e) { e.WholePage(1080); }, 1080 / 297},
        {"whole page rotated", true, 5, [](pr::Utskrift& e) { e.WholePage(1080); }, 1080 / 210},
        {"page width", false, 5, [](pr::Utskrift& e) { e.PageWidth(1920); }, 1920 / 210},
        {"page width rotated", true, 5, [](pr::Utskrift& e) { e.PageWidth(1920); }, 1920 / 297},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("RotatedView", c.rotated ? 1 : 0);
        // Loading must come before setZoom, since it also reads the stored zoom and would replace
        // zoomBefore.
        u.LoadViewSettings();
        u.setZoom(c.zoomBefore);
        c.item(u);
        EXPECT_EQ(u.zoom(), c.zoomAfter);
        EXPECT_EQ(u.boxWidth(), c.zoomAfter * (c.rotated ? 297 : 210));
    }
    set("RotatedView", 0);
    u.LoadViewSettings();
    u.setZoom(2);
    // Rotate has to swap the box and write RotatedView by itself, with no store call after it. The
    // zoom of 2 survives the turn, giving 594 x 420.
    u.Rotate();
    EXPECT_TRUE(u.rotated());
    EXPECT_TRUE(orvika::core::settings::ReadBool(QStringLiteral("RotatedView")));
    EXPECT_EQ(QSize(u.boxWidth(), u.boxHeight()), QSize(2 * 297, 2 * 210));
    u.StoreZoom();
    EXPECT_EQ(orvika::core::settings::ReadInteger(QStringLiteral("PreViewZoom")), 2);
}

// The test sets no title, yet the first job is named and the second gets an empty title. The title
// is used up by the first job.
TEST_F(DrawingEngineTest, TheOneShotTitleNamesOnlyTheFirstDrawing) {
    u.PrintCallback = [](pr::Utskrift& e) { e.Text(1, 1, QStringLiteral("side")); };
    u.PrintDrawing();
    u.PrintDrawing();
    EXPECT_EQ(m_canvas.jobTitles, (QStringList{QStringLiteral("utskrift"), QString()}));
    EXPECT_EQ(m_canvas.ended, 2);
}

TEST_F(DrawingEngineTest, AFailingDrawingReturnsToThePreview) {
    u.PaintPreview(preview);
    // Throws after a text has been drawn, so the failure comes in the middle of an open document.
    // PrintDrawing must catch it, log it and still end the document.
    u.PrintCallback = [](pr::Utskrift& e) {
        e.Text(1, 1, QStringLiteral("halv"));
        throw std::runtime_error("tegning feilet");
    };
    u.PrintDrawing();
    EXPECT_FALSE(u.printing());
    EXPECT_EQ(u.surface(), nullptr);
    EXPECT_FALSE(m_canvas.busy()); // the document was ended
    EXPECT_EQ(m_canvas.ended, 1);
    EXPECT_FALSE(
        m_profile.logLines().filter(QStringLiteral("FEIL: utskrift: tegning feilet")).isEmpty());
}

TEST_F(DrawingEngineTest, CancelAndAPrinterThatCannotBeTaken) {
    int calls = 0;
    u.PrintCallback = [&](pr::Utskrift&) { ++calls; };
    // The first attempt is cancelled in the dialog and the second fails when the document begins.
    // Neither may reach the callback, and the single message belongs to the second, so cancelling
    // is silent.
    m_printer.answers = {false};
    u.PrintDrawing();
    EXPECT_EQ(m_canvas.dialogs, 1);
    m_canvas.failBegin = true;
    u.PrintDrawing();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m_ui.shown, QStringList{QStringLiteral("FEIL|Kan ikke opprette nytt printcanvas")});
    EXPECT_FALSE(u.printing());
    EXPECT_FALSE(m_canvas.drawnOutsideDocument);
}

TEST_F(DrawingEngineTest, MillimetresBecomePixelsOfTheSurface) {
    set("Skriver_VenstreMarg", 10);
    set("Skriver_ToppMarg", 20);
    set("PreViewZoom", 4);
    u.LoadViewSettings();
    u.PrintCallback = [](pr::Utskrift& e) {
        e.Font(QStringLiteral("Arial"), 12);
        e.Text(3, 5, QStringLiteral("punkt"));
        e.AdvanceLines(2);
        e.TextFromRight(7, QStringLiteral("høyre"));
        e.PenWidth(2);
        e.Line(1, 2, 30, 0);
    };
    u.PaintPreview(preview);
    const int s = 4;
    // Font size 12 at scale 4 becomes 12 / 3.85 * 4 = 12.47, rounded to 12 pixels.
    const int size = int(std::lround(12 / 3.85 * s));
    const int lineHeight = RecordingCanvas::FontPixels(size, 96) / s + 1;
    const DrawOp* punkt = preview.findText(QStringLiteral("punkt"));
    ASSERT_TRUE(punkt);
    EXPECT_EQ(punkt->font.size, size);
    EXPECT_EQ(QPoint(punkt->x1, punkt->y1), QPoint((3 + 10) * s, (5 + 20) * s));
    // The running line starts at the top margin of 20 mm and moves two line heights. The earlier
    // Text call gave its own y and does not move it.
    const int y = 20 + 2 * lineHeight;
    const DrawOp* right = preview.findText(QStringLiteral("høyre"));
    ASSERT_TRUE(right);
    const int w =
        int(QStringLiteral("høyre").size()) * (RecordingCanvas::FontPixels(size, 96) * 3 / 5);
    // The text ends 7 + 1 mm inside the right edge. This x is relative to the frame, so the left
    // margin of 10 mm is added when it is turned into pixels.
    const int x = (u.frameRight() - u.frameLeft() - w) / s - 7 - 1;
    EXPECT_EQ(QPoint(right->x1, right->y1), QPoint((x + 10) * s, y * s));
    const DrawOp& line = preview.ops.last();
    // s / 3 is an integer division, 1 at scale 4, so the pen is 2 pixels wide. Below scale 3 it
    // would be 0, and the lower bound of 1 keeps the line visible.
    EXPECT_EQ(line.pen.width, std::max(1, 2 * (s / 3)));
    // The last two arguments of Line are lengths, not an end point: x runs from 1 + 10 = 11 mm to
    // 11 + 30 = 41 mm, and the y of 2 counts from the running line.
    EXPECT_EQ(QRect(QPoint(line.x1, line.y1), QPoint(line.x2, line.y2)),
              QRect(QPoint(11 * s, (y + 2) * s), QPoint(41 * s, (y + 2) * s)));
}

TEST_F(DrawingEngineTest, TitleBlockPrintsEveryLabelAndEmptyValues) {
    set("Firma_Navn", QStringLiteral("Firma AS"));
    set("Firma_Telefon", QStringLiteral("22 33 44 55"));
    u.PrintCallback = [](pr::Utskrift& e) { e.TitleBlock(QStringLiteral("Oversikt")); };
    u.PaintPreview(preview);
    const QStringList labels{QStringLiteral("e-post:"), QStringLiteral("telefon:"),
                             QStringLiteral("telefax:"), QStringLiteral("mobiltlf.:"),
                             QStringLiteral("org.nr.:")};
    const QStringList t = preview.textStrings();
    const int at = int(t.indexOf(labels.first()));
    ASSERT_GE(at, 0);
    const QStringList values{QString(), QStringLiteral("22 33 44 55"), QString(), QString(),
                             QString()};
    // All five labels are drawn before the five values, and a missing value is still drawn as an
    // empty text. The positions below rely on that order.
    EXPECT_EQ(t.mid(at, 10), labels + values);
    const QList<DrawOp> ops = preview.texts();
    int widest = 0;
    // Widths are cut to whole millimetres before the widest is chosen. A widest label of 20 mm
    // puts the values at 20 + 62 + 1 = 83 mm.
    for (int i = 0; i < 5; ++i)
        widest = std::max(widest, (ops[at + i].x2 - ops[at + i].x1) / u.scale());
    EXPECT_EQ(ops[at + 5].x1, (widest + 62 + 1) * u.scale()); // text lines start 1 mm in
    EXPECT_GT(ops[at + 6].y1, ops[at + 5].y1);                // auto advance
    EXPECT_TRUE(preview.findText(QStringLiteral("Oversikt")));
    EXPECT_TRUE(preview.findText(QStringLiteral("Firma AS")));
}

TEST_F(DrawingEngineTest, ClicksArriveAsOffsetsFromTheFrame) {
    set("Skriver_VenstreMarg", 10);
    set("Skriver_ToppMarg", 5);
    QList<QPoint> clicks;
    u.ClickCallback = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        clicks << QPoint(x, y);
    };
    u.PaintPreview(preview);
    u.PreviewClick(Qt::LeftButton, Qt::NoModifier, 300, 200);
    u.PreviewClick(Qt::RightButton, Qt::NoModifier, 300, 200);
    // One entry is expected from two clicks, so the right button is not passed on. The offset
    // stays in preview pixels, with the margins subtracted at the current scale.
    EXPECT_EQ(clicks, QList<QPoint>{QPoint(300 - 10 * u.scale(), 200 - 5 * u.scale())});
}

} // namespace
