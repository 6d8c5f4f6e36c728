// The preview window on the offscreen platform: the drawing box follows zoom and rotation,
// clicks reach the drawing as frame offsets, the items keep their captions and settings.

#include "foundation/windowplacement.h"
#include "printing/tprintform.h"
#include "printing/utskrift.h"
#include "settings/settings.h"
#include "support/recordingcanvas.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvika::test;
namespace cp = orvika::core::printing;
namespace gp = orvika::gui::printing;
namespace gf = orvika::gui::foundation;
namespace st = orvika::core::settings;

namespace {

// Gives each test its own settings, scripted dialogs and print engine; a test sets up the engine's
// callbacks and then builds a preview window on it. Settings are written before the window is
// built, since it takes zoom and rotation from them. The profile is declared first, so it exists
// before the engine and is destroyed after it.
class PrintFormTest : public ::testing::Test {
protected:
    TempProfile m_profile;
    ScriptedUi m_ui;
    cp::Utskrift m_engine;
};

// Flattens a menu into one list, with submenu entries indented by two blanks: "Zoom" is followed
// by "  Zoom in". It goes one level down and no deeper.
QStringList Captions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) {
        out << a->text();
        if (a->menu())
            for (const QAction* s : a->menu()->actions())
                out << QStringLiteral("  ") + s->text();
    }
    return out;
}

TEST_F(PrintFormTest, BoxFollowsZoomAndRotationAndBothAreStored) {
    st::WriteInteger(QStringLiteral("PreViewZoom"), 3);
    int paints = 0;
    m_engine.PrintCallback = [&](cp::Utskrift& u) {
        ++paints;
        u.Text(10, 10, QStringLiteral("tegning"));
    };
    {
        // The surrounding block destroys this window before the stored values are read and a
        // second one is built.
        gp::TPrintForm form(m_engine);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Forhåndsvisning"));
        EXPECT_EQ(Captions(form.popupMenu()),
                  (QStringList{QStringLiteral("Oppdater"), QStringLiteral("Utskrift"),
                               QStringLiteral("Zoom"), QStringLiteral("  Zoom in"),
                               QStringLiteral("  Zoom ut"), QStringLiteral("  Hele siden"),
                               QStringLiteral("  Sidebredde"), QStringLiteral("Roter")}));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // One zoom step is one pixel per millimetre of an A4 page: 3 * 210 by 3 * 297 gives 630 by
        // 891.
        EXPECT_EQ(form.surface()->size(), QSize(3 * 210, 3 * 297));
        EXPECT_EQ(form.surface()->cursor().shape(), Qt::CrossCursor);
        // Painting comes from the event loop, so the count is polled.
        QTRY_VERIFY(paints > 0);

        form.Roter();
        EXPECT_EQ(form.surface()->size(), QSize(3 * 297, 3 * 210));
        EXPECT_TRUE(st::ReadBool(QStringLiteral("RotatedView")));
        // Two steps go from 3 to 1; the other two must stop at that lower limit.
        for (int i = 0; i < 4; ++i)
            form.ZoomUt();
        EXPECT_EQ(m_engine.zoom(), 1);
        EXPECT_EQ(form.surface()->size(), QSize(297, 210));
        // Ends on 2, which is neither the starting zoom nor the limit, so the stored value must
        // come from this step.
        form.ZoomIn();
        form.close();
    }
    EXPECT_EQ(st::ReadInteger(QStringLiteral("PreViewZoom")), 2);
    // A new window takes both back.
    cp::Utskrift again;
    gp::TPrintForm form(again);
    EXPECT_EQ(again.zoom(), 2);
    EXPECT_TRUE(again.rotated());
}

TEST_F(PrintFormTest, OpensWithinTheScreenItWasNotDesignedFor) {
    gp::TPrintForm form(m_engine);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The frame includes title bar and borders, which are known once the window is on the screen.
    EXPECT_TRUE(gf::AvailableArea(&form).contains(form.frameGeometry()));
}

TEST_F(PrintFormTest, LeftClicksReachTheDrawingAsFrameOffsets) {
    st::WriteInteger(QStringLiteral("PreViewZoom"), 4);
    st::WriteInteger(QStringLiteral("Skriver_VenstreMarg"), 10);
    st::WriteInteger(QStringLiteral("Skriver_ToppMarg"), 20);
    QList<QPoint> clicks;
    m_engine.ClickCallback = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        clicks << QPoint(x, y);
    };
    gp::TPrintForm form(m_engine);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Counted after the first exposure, so a higher number later means a new paint.
    const int before = form.surface()->paints();
    QTest::mouseClick(form.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 300));
    QTest::mouseClick(form.surface(), Qt::RightButton, Qt::NoModifier, QPoint(200, 300));
    // Margins are millimetres and are scaled by the zoom: 200 - 40 and 300 - 80 give (160, 220).
    // One entry also shows that the right click was not passed on.
    EXPECT_EQ(clicks, QList<QPoint>{QPoint(200 - 10 * 4, 300 - 20 * 4)});
    QTRY_VERIFY(form.surface()->paints() > before); // repainted after the click
}

TEST_F(PrintFormTest, PrintItemPrintsTheDrawingAndReturnsToThePreview) {
    RecordingCanvas printer;
    InstalledPrinter installed(printer);
    m_engine.PrintCallback = [](cp::Utskrift& u) { u.Text(10, 10, QStringLiteral("på papir")); };
    gp::TPrintForm form(m_engine);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Utskrift();
    EXPECT_EQ(printer.ended, 1);
    const DrawOp* t = printer.findText(QStringLiteral("på papir"));
    ASSERT_TRUE(t);
    // Device units per millimetre across the 210 mm page: a canvas 2100 wide would give 10 and put
    // the text at 100.
    const int scale = printer.pageWidth() / 210;
    EXPECT_EQ(t->x1, 10 * scale);
    // The engine must let go of the printer, or later preview painting would still be aimed at it.
    EXPECT_FALSE(m_engine.printing());
    EXPECT_EQ(m_engine.surface(), nullptr);
}

} // namespace
