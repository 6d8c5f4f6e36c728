/*
 * Checks the message window on two levels: the pure geometry from LayoutMsgForm, and the real
 * window opened through ShowMessageDialog. The geometry tests pass in line widths and compare
 * numbers, with no window involved. The window tests install a QtUi as the shared user interface
 * and queue a callback with WhenModal or ClickInModal before they call ShowMessageDialog, because
 * that call returns only when the window has closed. The callback reads the window while it is
 * open and then presses a button or closes it, which decides the answer.
 */
#include "environment/dialogs.h"
#include "foundation/qtui.h"
#include "foundation/tmsgform.h"
#include "support/gui/modalhelper.h"
#include "support/tempprofile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace cf = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace gf = orvika::gui::foundation;
using orvika::test::ClickInModal;
using orvika::test::WhenModal;

namespace {

// Pixel widths of the three text lines for one kind of message, and the window width they should
// give.
struct WidthCase {
    int kind, first, second, third;
    int width;
};

class MsgFormWidth : public ::testing::TestWithParam<WidthCase> {};

// The base width is 202 and holds lines of up to 182. Above that the window is the widest line
// plus 30: 183 gives 213. For kind 2 the third line needs 80 instead, so 300 gives 380, but a
// first or second line of 400 wins with 430.
TEST_P(MsgFormWidth, WidensToTheWidestLine) {
    const WidthCase c = GetParam();
    EXPECT_EQ(gf::LayoutMsgForm(c.kind, c.first, c.second, c.third, 75).width, c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MsgFormWidth,
    ::testing::Values(WidthCase{3, 600, 10, 10, 630},   // a long error line
                      WidthCase{0, 100, 100, 100, 202}, // short lines keep the base width
                      WidthCase{1, 182, 0, 0, 202},     // exactly fits the base width
                      WidthCase{1, 0, 183, 0, 213},     // one pixel too wide
                      WidthCase{0, 10, 10, 300, 330},   // the third line counts too
                      WidthCase{2, 10, 10, 300, 380},   // the input line needs 80 more
                      WidthCase{2, 10, 400, 100, 430}), // input room already there
    [](const ::testing::TestParamInfo<WidthCase>& info) {
        // Test names may hold only letters, digits and underscores, so the numbers are joined with
        // underscores: "kind3_600_10_10".
        const WidthCase& c = info.param;
        return "kind" + std::to_string(c.kind) + "_" + std::to_string(c.first) + "_" +
               std::to_string(c.second) + "_" + std::to_string(c.third);
    });

TEST(MsgFormLayout, CentresLabelsAndButtonsOnTheWidth) {
    const gf::MsgFormGeometry g = gf::LayoutMsgForm(0, 100, 41, 0, 75);
    EXPECT_EQ(g.width, 202);
    // (202 - 100) / 2 = 51.
    EXPECT_EQ(g.feilMsgLeft, 51);
    // (202 - 41) / 2 is 80.5, and the half pixel is dropped.
    EXPECT_EQ(g.msg1Left, 80);
    EXPECT_EQ(g.okLeft, 64);
    EXPECT_EQ(g.jaLeft, 11);
    EXPECT_EQ(g.neiLeft, 116);
    // The field is 21 narrower than the window: 202 - 21 = 181 here, and 380 - 21 = 359 for the
    // wide input window below.
    EXPECT_EQ(g.fieldWidth, 181);
    EXPECT_EQ(g.fieldTop, 24);
    // For the input kind the field sits lower, at 50 instead of 24.
    EXPECT_EQ(gf::LayoutMsgForm(2, 10, 10, 300, 75).fieldTop, 50);
    EXPECT_EQ(gf::LayoutMsgForm(2, 10, 10, 300, 75).fieldWidth, 359);
}

class MsgFormWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are written before start(), so they are in place when the profile starts.
        // The log tests need both: logging to file turned on, and the user name that appears in
        // the logged line.
        profile.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\nBrukernavn=ola"));
        profile.start();
        cf::setUi(&qtUi);
    }
    // The shared pointer must not outlive qtUi, which is destroyed with the fixture.
    void TearDown() override { cf::setUi(nullptr); }

    orvika::test::TempProfile profile{{}, false};
    gf::QtUi qtUi;
};

// Finds a control by object name and type. A missing one is reported by name, and with EXPECT
// because ASSERT cannot be used in a function that returns a value.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST_F(MsgFormWindow, LongErrorLineWidensWindowAndLogsOnce) {
    // Ninety wide letters, enough to pass the 182 pixels the base width holds.
    const QString longLine = QString(90, QLatin1Char('W'));
    int width = 0, labelWidth = 0;
    QString caption;
    bool tool = false;
    QPoint centre;
    WhenModal([&](QWidget* w) {
        // Qt::Tool consists of several bits, some shared with ordinary dialogs, so the masked
        // value is compared with the whole flag and not just with zero.
        tool = (w->windowFlags() & Qt::Tool) == Qt::Tool;
        // Taken from the frame, title bar included, since the frame is what should lie in the
        // middle of the screen.
        centre = w->frameGeometry().center();
        width = w->width();
        labelWidth = child<QLabel>(w, "FeilMsg")->width();
        caption = w->windowTitle();
        child<QPushButton>(w, "OkKnapp")->click();
    });
    EXPECT_TRUE(ce::ShowMessageDialog(longLine, QStringLiteral("b"), QStringLiteral("c"),
                                      cf::MessageKind::Error)
                    .ok);

    EXPECT_EQ(caption, QStringLiteral("Feilmelding..."));
    // This has to hold first: the plus 30 rule on the next line applies only to text wider than
    // 182.
    ASSERT_GT(labelWidth, 182);
    EXPECT_EQ(width, labelWidth + 30);
    EXPECT_TRUE(tool);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The distances across and down are added, and two pixels are allowed for rounding when sizes
    // are halved.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2)
        << centre.x() << "," << centre.y() << " vs " << screenCentre.x() << "," << screenCentre.y();
    const QStringList lines = profile.logLines().filter(QStringLiteral("FEILMELDING ("));
    // One message gives one log line, with the three texts joined by spaces after the user name.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("FEILMELDING (ola): ") + longLine + " b c");
}

TEST_F(MsgFormWindow, InputStartsWithThirdLineAndReturnsTypedText) {
    bool msg2Hidden = false, fieldShown = false;
    QString initial;
    int fieldTop = 0, fieldWidth = 0, width = 0;
    WhenModal([&](QWidget* w) {
        auto* field = child<QLineEdit>(w, "LetStr");
        // Read before setText below replaces it; the third line of the message is the field's
        // starting text.
        initial = field->text();
        // isHidden() tells that the label itself was hidden, since the field takes over its text.
        msg2Hidden = child<QLabel>(w, "Msg2")->isHidden();
        fieldShown = field->isVisible();
        fieldTop = field->y();
        fieldWidth = field->width();
        width = w->width();
        field->setText(QStringLiteral("Bø i Telemark"));
        child<QPushButton>(w, "JaKnapp")->click();
    });
    const ce::MessageAnswer answer =
        ce::ShowMessageDialog(QStringLiteral("Nytt navn"), QStringLiteral("Skriv:"),
                              QStringLiteral("Gammelt navn"), cf::MessageKind::Input);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(initial, QStringLiteral("Gammelt navn"));
    EXPECT_TRUE(msg2Hidden);
    EXPECT_TRUE(fieldShown);
    EXPECT_EQ(fieldTop, 50);
    EXPECT_EQ(fieldWidth, width - 21);
    EXPECT_EQ(answer.text, QStringLiteral("Bø i Telemark"));
    // A question is not an error, so nothing is logged under that heading even though logging is
    // on.
    EXPECT_TRUE(profile.logLines().filter(QStringLiteral("FEILMELDING (")).isEmpty());
}

// The size of a form that has not yet shown a message; it is narrower than the 202 that
// LayoutMsgForm gives for short lines.
TEST(MsgFormCreation, StartsAt194By116) {
    gf::TMsgForm form;
    EXPECT_EQ(form.size(), QSize(194, 116));
}

// The answer is false although the field holds text, so callers must look at ok before they use
// the text.
TEST_F(MsgFormWindow, NeiOnAnInputQuestionIsFalse) {
    ClickInModal(QStringLiteral("NeiKnapp"));
    EXPECT_FALSE(ce::ShowMessageDialog(QStringLiteral("a"), QStringLiteral("b"),
                                       QStringLiteral("c"), cf::MessageKind::Input)
                     .ok);
}

struct KindCase {
    int kind;
    const char* caption;
    bool yesNo; // Ja and Nei shown; otherwise Ok alone
    bool field;
    const char* button;
};

TEST_F(MsgFormWindow, ButtonsAndFieldPerKindOnTheReusedWindow) {
    // The order is deliberate. Kind 1 follows the input kind, so the field must disappear again,
    // and kind 0 comes back last, so Ja and Nei must return after two messages with Ok alone.
    const KindCase cases[] = {
        {0, "Melding...", true, false, "JaKnapp"},  {2, "Melding...", true, true, "JaKnapp"},
        {1, "Melding...", false, false, "OkKnapp"}, {3, "Feilmelding...", false, false, "OkKnapp"},
        {0, "Melding...", true, false, "JaKnapp"},
    };
    gf::TMsgForm* form = qtUi.messageForm();
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        WhenModal([&](QWidget* w) {
            // The same form object serves each message, so whatever one kind shows or hides must
            // be set again by the next.
            EXPECT_EQ(w, form);
            EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.caption));
            EXPECT_EQ(child<QPushButton>(w, "JaKnapp")->isVisible(), c.yesNo);
            EXPECT_EQ(child<QPushButton>(w, "NeiKnapp")->isVisible(), c.yesNo);
            EXPECT_EQ(child<QPushButton>(w, "OkKnapp")->isVisible(), !c.yesNo);
            EXPECT_EQ(child<QLineEdit>(w, "LetStr")->isVisible(), c.field);
            // The third line has its own label except for the input kind, where it stands in the
            // field.
            EXPECT_EQ(child<QLabel>(w, "Msg2")->isVisible(), c.kind != 2);
            for (const char* hidden : {"LetLabel", "Hurtig", "FraStart"})
                EXPECT_FALSE(child<QWidget>(w, hidden)->isVisible()) << hidden;
            // Only the width follows the text; the height is the same for these kinds.
            EXPECT_EQ(w->height(), gf::TMsgForm::kClientHeight);
            child<QPushButton>(w, c.button)->click();
        });
        EXPECT_TRUE(ce::ShowMessageDialog(QStringLiteral("en"), QStringLiteral("to"),
                                          QStringLiteral("tre"), cf::MessageKind(c.kind))
                        .ok);
    }
}

TEST_F(MsgFormWindow, ClosingTheWindowIsNotOk) {
    // No button is pressed, and that must not pass for a confirmation.
    WhenModal([](QWidget* w) { w->close(); });
    EXPECT_FALSE(ce::ShowMessageDialog(QStringLiteral("a"), QString(), QString(),
                                       cf::MessageKind::Information)
                     .ok);
}

} // namespace
