// The move window without a server: what it refuses before it connects at all.

#include "settings/tmovedatabasedialog.h"

#include "support/casename.h"
#include "support/gui/child.h"
#include "support/tempprofile.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using orvika::gui::settings::TMoveDatabaseDialog;
using orvika::test::child;
using orvika::test::TempProfile;

namespace {

// Each case leaves out one thing the move needs, and the test checks that move() returns false
// with the exact message, puts the focus in the field to correct and leaves the button enabled.
struct Missing {
    const char* label;
    const char* server;
    const char* user;
    const char* message;
    const char* focus; // the field to correct
};
// Not built on the server fixture, so these cases run without a server.
class MoveNotStarted : public ::testing::TestWithParam<Missing> {};

TEST_P(MoveNotStarted, UntilServerAndUserAreGiven) {
    const Missing& c = GetParam();
    TempProfile profile;
    // A password is always given, so it cannot be the reason for the refusal.
    TMoveDatabaseDialog d(QString::fromUtf8(c.server), QString::fromUtf8(c.user),
                          QStringLiteral("x"));
    d.show();
    EXPECT_FALSE(d.move());
    EXPECT_EQ(d.message(), QString::fromUtf8(c.message));
    // focusWidget() on the dialog works even when the window is not active.
    EXPECT_EQ(d.focusWidget(), child<QWidget>(d, c.focus));
    EXPECT_TRUE(child<QPushButton>(d, "Flytt")->isEnabled());
}

// "ff_server" has no @ and so no host; two spaces count as no user name.
INSTANTIATE_TEST_SUITE_P(
    Fields, MoveNotStarted,
    ::testing::Values(Missing{"NoServer", "", "kari", "Skriv inn serveren som navn@vert[:port].",
                              "Server"},
                      Missing{"NoHost", "ff_server", "kari",
                              "Skriv inn serveren som navn@vert[:port].", "Server"},
                      Missing{"NoUser", "orvika@127.0.0.1", "  ",
                              "Skriv inn brukernavnet på serveren.", "Bruker"}),
    orvika::test::CaseName([](const Missing& c) { return QString::fromLatin1(c.label); }));

} // namespace
