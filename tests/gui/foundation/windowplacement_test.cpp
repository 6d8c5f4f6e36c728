// Windows kept on the screen: the frame of a window designed or saved for a larger screen
// is made smaller and moved back inside the screen's available area.

#include "foundation/windowplacement.h"

#include <QDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace gf = orvika::gui::foundation;

namespace {

// The rectangles are whole window frames in screen coordinates, given as left, top, width and
// height.
struct FitCase {
    const char* name;
    QRect frame, area, expected;
};

class FitFrameTest : public ::testing::TestWithParam<FitCase> {};

// FitFrame first limits the size to the area and then moves the frame no further than needed; a
// frame already inside comes back unchanged.
TEST_P(FitFrameTest, LiesWithinTheArea) {
    const FitCase& c = GetParam();
    EXPECT_EQ(gf::FitFrame(c.frame, c.area), c.expected);
}

// An area with a panel of 30 above and 40 on the left, as a desktop has.
const QRect kArea(40, 30, 1240, 870);

// The area ends at 40 + 1240 = 1280 across and 30 + 870 = 900 down. PastTheBottom would reach 1282
// and 920, so it moves to 1280 - 1002 = 278 and 900 - 665 = 235. TallerThanIt is cut from 925 to
// 870 and starts at 30, but keeps its left edge, since 100 + 1122 = 1222 fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitFrameTest,
    ::testing::Values(
        FitCase{"Inside", QRect(100, 100, 400, 300), kArea, QRect(100, 100, 400, 300)},
        FitCase{"PastTheBottom", QRect(280, 255, 1002, 665), kArea, QRect(278, 235, 1002, 665)},
        FitCase{"PastTheRight", QRect(1000, 100, 400, 300), kArea, QRect(880, 100, 400, 300)},
        FitCase{"AboveAndLeftOfIt", QRect(-50, -20, 400, 300), kArea, QRect(40, 30, 400, 300)},
        FitCase{"TallerThanIt", QRect(100, 0, 1122, 925), kArea, QRect(100, 30, 1122, 870)},
        FitCase{"LargerBothWays", QRect(0, 0, 2000, 1000), kArea, kArea},
        FitCase{"ExactlyIt", kArea, kArea, kArea}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the frame with title bar and borders; the client area alone could fit while the title bar
// lies outside.
bool within(const QWidget& w) {
    return gf::AvailableArea(&w).contains(w.frameGeometry());
}

TEST(FitToScreenTest, ALargeWindowWithoutPositionIsMadeSmallerAndCentred) {
    QWidget w;
    const QRect area = gf::AvailableArea(&w);
    w.resize(area.width() + 200, area.height() + 300);
    gf::FitToScreen(&w);
    w.show();
    // The frame is measured only after the window is exposed, since its borders may not be known
    // earlier.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(within(w)) << w.frameGeometry().width() << "x" << w.frameGeometry().height();
    // Too large both ways, so the frame, not the client area, ends up exactly as large as the
    // screen area.
    EXPECT_EQ(w.frameGeometry().size(), area.size());
}

TEST(FitToScreenTest, ASmallWindowIsCentredAndKeepsItsSize) {
    QWidget w;
    const QRect area = gf::AvailableArea(&w);
    w.resize(300, 200);
    gf::FitToScreen(&w);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), QSize(300, 200));
    // Centred as far as the frame was known before the window was shown.
    const QSize frameExtra = w.frameGeometry().size() - w.size();
    EXPECT_LE((w.frameGeometry().center() - area.center()).manhattanLength(),
              frameExtra.width() + frameExtra.height());
}

TEST(FitToScreenTest, AWindowMovedPastTheCornerComesBackInside) {
    QWidget w;
    const QRect area = gf::AvailableArea(&w);
    w.resize(300, 200);
    // An explicit position changes the rule: the window is not centred but moved just far enough
    // to fit, so its bottom right corner meets that of the area.
    w.move(area.right() - 100, area.bottom() - 50);
    gf::FitToScreen(&w);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(within(w));
    EXPECT_EQ(w.size(), QSize(300, 200));
    EXPECT_EQ(w.frameGeometry().bottomRight(), area.bottomRight());
}

TEST(FitToScreenTest, ADialogLargerThanTheScreenFitsAndIsPlacedByQt) {
    QDialog d;
    const QRect area = gf::AvailableArea(&d);
    // Only the width is too large, so the height of 200 must come through unchanged.
    d.resize(area.width() + 100, 200);
    gf::FitToScreen(&d);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(within(d));
    EXPECT_EQ(d.height(), 200);
}

TEST(PlaceFrameTest, ASavedPositionBelowTheScreenIsPulledBackOntoIt) {
    QWidget w;
    const QRect area = gf::AvailableArea(&w);
    w.resize(400, 300);
    // The point is the top left corner of the frame. A window 300 high placed 100 above the bottom
    // sticks out by about 200 and must move up by that much, while its left edge stays.
    gf::PlaceFrame(&w, QPoint(area.left() + 20, area.bottom() - 100));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(within(w));
    EXPECT_EQ(w.frameGeometry().left(), area.left() + 20);
    EXPECT_EQ(w.frameGeometry().bottom(), area.bottom());
}

} // namespace
