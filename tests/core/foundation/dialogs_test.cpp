/*
 * Checks the shared dialog functions against a scripted user interface, where answers are queued
 * before each call and the boxes shown are read back as text with bars between the parts.
 */
#include "foundation/dialogs.h"
#include "foundation/environment.h"
#include "settings/settings.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <gtest/gtest.h>

using namespace orvika::core::foundation;
namespace s = orvika::core::settings;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

TEST(Dialogs, ErrorKindLogsItsLineAndInputKindFillsTheSharedAnswer) {
    TempProfile p({}, false);
    // The user name in the settings ends up in the log line, in brackets after the fixed word.
    p.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\nBrukernavn=KN\n"));
    p.start();
    ScriptedUi ui;
    EXPECT_TRUE(ShowMessageDialog(QStringLiteral("Kan ikke"), QStringLiteral("lagre"), QStringLiteral("nå"), 3));
    EXPECT_EQ(p.logLines().last(), QStringLiteral("FEILMELDING (KN): Kan ikke lagre nå"));

    ui.answerText(QStringLiteral("Svar"));
    ui.answerYes();
    EXPECT_TRUE(ShowMessageDialog(QStringLiteral("Angi"), QStringLiteral("tall"), QStringLiteral("start"), 2));
    EXPECT_EQ(SharedAnswerText(), QStringLiteral("Svar"));
    // The kind, which is the last argument, comes first in the recorded text.
    EXPECT_EQ(ui.shown.last(), QStringLiteral("2|Angi|tall|start"));
}

TEST(Dialogs, CompanyKindUsesTheTwoSettingsAndKeepsFlags) {
    TempProfile p({}, false);
    p.writeMainSettings(QStringLiteral("[STANDARD]\nFirmaDef2=Leverandør\n"));
    p.start();
    ScriptedUi ui;
    ui.answerCompanyKind(true);
    ChooseCompanyKind();
    EXPECT_TRUE(CompanyKindCustomerChosen());
    EXPECT_FALSE(CompanyKindCancelled());
    // Only the second name is in the settings, so the place of the first stays empty between the
    // bars.
    EXPECT_EQ(ui.shown.last(), QStringLiteral("Registrer nytt firma||Leverandør"));
    ui.answerCompanyKind(false, true);
    ChooseCompanyKind();
    EXPECT_TRUE(CompanyKindCancelled());
    EXPECT_TRUE(CompanyKindCustomerChosen()); // kept from the last choice
}
