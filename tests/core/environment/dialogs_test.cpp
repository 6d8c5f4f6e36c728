/*
 * Drives the message dialog and the choice of company kind through a scripted user interface,
 * which gives back prepared answers and records what was shown. The settings are written before
 * the profile starts, so that logging, user name and category names are in force when the dialogs
 * open.
 */
#include "environment/dialogs.h"
#include "settings/settings.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <gtest/gtest.h>

using namespace orvika::core::environment;
using orvika::core::foundation::MessageKind;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

TEST(Dialogs, ErrorKindLogsItsLineAndInputKindReturnsTheAnswer) {
    TempProfile p({}, false);
    p.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\nBrukernavn=KN\n"));
    p.start();
    ScriptedUi ui;
    const MessageAnswer error =
        ShowMessageDialog(QStringLiteral("Kan ikke"), QStringLiteral("lagre"), QStringLiteral("nå"),
                          MessageKind::Error);
    EXPECT_TRUE(error.ok);
    // An error message has no answer text, only the confirmation.
    EXPECT_EQ(error.text, QString());
    EXPECT_EQ(p.logLines().last(), QStringLiteral("FEILMELDING (KN): Kan ikke lagre nå"));

    // The answer of 300 characters comes back cut to 255.
    ui.answerText(QString(300, QLatin1Char('x')));
    ui.answerYes();
    const MessageAnswer input = ShowMessageDialog(QStringLiteral("Angi"), QStringLiteral("tall"),
                                                  QStringLiteral("start"), MessageKind::Input);
    EXPECT_TRUE(input.ok);
    EXPECT_EQ(input.text, QString(255, QLatin1Char('x')));
    EXPECT_EQ(ui.shown.last(), QStringLiteral("2|Angi|tall|start"));
    // Only the error kind leaves a log line.
    EXPECT_EQ(p.logLines().filter(QStringLiteral("FEILMELDING")).size(), 1);
}

TEST(Dialogs, CompanyKindShowsTheTwoCategoriesAndReturnsTheChoice) {
    TempProfile p({}, false);
    p.writeMainSettings(QStringLiteral("[STANDARD]\nFirmaDef2=Grossist\n"));
    p.start();
    ScriptedUi ui;
    struct Case {
        bool customer, cancelled;
    } cases[] = {{true, false}, {false, false}, {true, true}};
    // The last case shows that cancelling does not reset the customer choice; a caller must look
    // at both fields. FirmaDef1 is not set, so the first category is empty and the recorded line
    // has two bars in a row.
    for (const Case& c : cases) {
        ui.answerCompanyKind(c.customer, c.cancelled);
        const auto choice = ChooseCompanyKind();
        EXPECT_EQ(choice.customer, c.customer);
        EXPECT_EQ(choice.cancelled, c.cancelled);
        EXPECT_EQ(ui.shown.last(), QStringLiteral("Registrer nytt firma||Grossist"));
    }
}
