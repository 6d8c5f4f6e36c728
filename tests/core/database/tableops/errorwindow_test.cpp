// The common error window: what it shows for each code family, its two log lines and its
// menu's way out of the program.

#include "database/tableops/errorcodes.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "support/casename.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orvika::core::database;
namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

namespace {

// Checks how an error code and the caller's two texts become an error window, log lines and,
// through the window's menu, an end to the program. The content tests call MakeErrorContent
// directly and need no profile, while the ShowError tests run against a temporary profile with
// file logging on and a scripted Ui that records what it is handed. The exit handler and the flag
// for opening all tables outlive a single test, so the fixture sets the first afresh and clears
// both afterwards.
struct ContentCase {
    int code;
    QString message, detail;
    QString mainText, detailText, source, explanation;
};

class ErrorContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ErrorContentTest, ShowsTheCodeTablesText) {
    const ContentCase& c = GetParam();
    const ErrorContent e = MakeErrorContent(c.code, c.message, c.detail);
    EXPECT_EQ(e.mainText, c.mainText);
    EXPECT_EQ(e.detailText, c.detailText);
    EXPECT_EQ(e.source, c.source);
    EXPECT_EQ(e.codeText(), QString::number(c.code));
    EXPECT_EQ(e.explanation, c.explanation);
}

const QString M = QStringLiteral("melding");
const QString D = QStringLiteral("detalj");

// The rows sit at the edges of the families: 216 still has the source WIN/DOS and 217 has none,
// 4101 is FlashFiler and 4102 is not, 9728 has no source and 9729 is BDE. Codes 120 and 199 belong
// to WIN/DOS but have no text, so the source stays while the explanation is empty.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorContentTest,
    ::testing::Values(
        ContentCase{2, M, D, M, D, "WIN/DOS", "Filen fins ikke"},
        ContentCase{1, M, D, M, D, "WIN/DOS", "Feil funksjonsnummer"},
        ContentCase{150, M, D, M, D, "WIN/DOS", "DISKETTEN ER SKRIVEBESKYTTET"},
        ContentCase{120, M, D, M, D, "WIN/DOS", ""}, ContentCase{199, M, D, M, D, "WIN/DOS", ""},
        ContentCase{211, M, D, M, D, "WIN/DOS",
                    "FORSØK PÅ Å KALLE OPP EN ABSTRAKT VIRITUELL METODE"},
        ContentCase{216, M, D, M, D, "WIN/DOS", "GENERELL BESKYTTELSE FEIL"},
        // The client's own text leads; the caller's message becomes the detail and the
        // detail goes to the status bar.
        ContentCase{4100, "Lever", "Alias:Firmadata", "Kan ikke åpne tabell", "Lever", "FlashFiler",
                    "Alias:Firmadata"},
        ContentCase{4097, "ff_server", "Single User", "Server kan ikke lukkes", "ff_server",
                    "FlashFiler", "Single User"},
        ContentCase{4101, "Nowhere", "", "Databasen finnes ikke", "Nowhere", "FlashFiler", ""},
        ContentCase{9729, M, D, M, D, "BDE", "Key violation"},
        ContentCase{9740, M, D, M, D, "BDE", "Field is blank"}, ContentCase{0, M, D, M, D, "", ""},
        ContentCase{217, M, D, M, D, "", ""}, ContentCase{4102, M, D, M, D, "", ""},
        ContentCase{9728, M, D, M, D, "", ""}, ContentCase{-1, M, D, M, D, "", ""}),
    orvika::test::CaseName([](const ContentCase& c) {
        return QStringLiteral("Code") + QString::number(c.code);
    }));

TEST(ErrorCodeTables, SystemTextsAreShortAndMissingExactlyWhereTheTableHasNone) {
    for (int code = kFirstSystemCode; code <= kLastSystemCode; ++code) {
        // Both ranges include their ends: 107 and 149 have no text, 106 and 150 do. The comparison
        // with isEmpty() works both ways, so a text added inside a gap fails as surely as one lost
        // outside it.
        const bool gap = (code >= 107 && code <= 149) || (code >= 163 && code <= 199);
        EXPECT_EQ(SystemErrorText(code).isEmpty(), gap) << code;
        EXPECT_LE(SystemErrorText(code).size(), 50) << code;
    }
}

class ShowErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Logging is switched on in the settings before start(), because the tests read their
        // results from the log.
        m_profile.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\n"));
        m_profile.start();
        // Takes the place of a real exit, so AbortProgram only adds its code to m_exitCodes. The
        // handler holds this, and TearDown must remove it before the fixture is gone.
        SetExitHandler([this](int code) { m_exitCodes << code; });
    }
    void TearDown() override {
        SetExitHandler({});
        // Left on, the flag would silence ShowError in the tests that follow.
        SetOpeningAllFiles(false);
    }
    QStringList errorLines() const {
        return m_profile.logLines().filter(QRegularExpression(QStringLiteral("^FEIL NR\\.")));
    }

    TempProfile m_profile{{}, false};
    ScriptedUi m_ui;
    QList<int> m_exitCodes;
};

TEST_F(ShowErrorTest, CodeZeroLogsNoSourceAndNoExplanation) {
    ShowError(0, QStringLiteral("Kan ikke lagre denne posten"), QStringLiteral("Lever"));
    // Source and explanation are both empty for 0, yet the spaces around them remain: the first
    // line ends in two spaces.
    EXPECT_EQ(errorLines(),
              (QStringList{QStringLiteral("FEIL NR.0:  "),
                           QStringLiteral("FEIL NR.0: Kan ikke lagre denne posten Lever")}));
}

TEST_F(ShowErrorTest, LogsSourceAndExplanationThenTheCallersTexts) {
    ShowError(4100, QStringLiteral("Lever"), QStringLiteral("Alias:Firmadata"));
    ShowError(2, QStringLiteral("Kan ikke lese"), QStringLiteral("fil.txt"));
    // For 4100 the explanation is the caller's detail, so the alias stands in both lines; the
    // second line keeps the caller's Lever and not the window's own heading. For 2 the explanation
    // comes from the table of system texts.
    EXPECT_EQ(errorLines(), (QStringList{QStringLiteral("FEIL NR.4100: FlashFiler Alias:Firmadata"),
                                         QStringLiteral("FEIL NR.4100: Lever Alias:Firmadata"),
                                         QStringLiteral("FEIL NR.2: WIN/DOS Filen fins ikke"),
                                         QStringLiteral("FEIL NR.2: Kan ikke lese fil.txt")}));
}

TEST_F(ShowErrorTest, HandsTheWindowItsTexts) {
    ShowError(4100, QStringLiteral("Lever"), QStringLiteral("Alias:Firmadata"));
    ASSERT_EQ(m_ui.errors.size(), 1);
    const f::ErrorWindowInfo& info = m_ui.errors.front();
    EXPECT_EQ(info.code, 4100);
    EXPECT_EQ(info.message, QStringLiteral("Kan ikke åpne tabell"));
    EXPECT_EQ(info.details, QStringList{QStringLiteral("Lever")});
    // codeText carries the explanation here, not the number, which travels in code.
    EXPECT_EQ(info.codeText, QStringLiteral("Alias:Firmadata"));
}

TEST_F(ShowErrorTest, WhileAllTablesOpenNothingIsShownOrLogged) {
    SetOpeningAllFiles(true);
    ShowError(4100, QStringLiteral("Lever"), QStringLiteral("Alias:Firmadata"));
    EXPECT_TRUE(m_ui.errors.isEmpty());
    EXPECT_TRUE(errorLines().isEmpty());
}

struct ChoiceCase {
    f::ErrorChoice choice;
    bool stopping;
    int quitRequests;
    QList<int> exitCodes;
};

// ShowErrorTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ErrorMenuTest : public ShowErrorTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ErrorMenuTest, MenuChoiceEndsTheProgramAsItSays) {
    const ChoiceCase& c = GetParam();
    // The answer is queued first because ShowError acts on the choice before it returns.
    m_ui.answerError(c.choice);
    ShowError(0, QStringLiteral("Kan ikke lagre denne posten"), QStringLiteral("Lever"));
    EXPECT_EQ(ce::env().stopping, c.stopping);
    EXPECT_EQ(m_ui.quitRequests, c.quitRequests);
    EXPECT_EQ(m_exitCodes, c.exitCodes);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ErrorMenuTest,
    ::testing::Values(ChoiceCase{f::ErrorChoice::Continue, false, 0, {}},
                      // "Avslutt program": the normal shutdown through the event loop.
                      ChoiceCase{f::ErrorChoice::ExitProgram, true, 1, {}},
                      // "Avbryt program": out at once with exit code 0.
                      ChoiceCase{f::ErrorChoice::AbortProgram, true, 0, {0}}),
    orvika::test::CaseName([](const ChoiceCase& c) {
        switch (c.choice) {
        case f::ErrorChoice::Continue:
            return QStringLiteral("Continue");
        case f::ErrorChoice::ExitProgram:
            return QStringLiteral("ExitProgram");
        case f::ErrorChoice::AbortProgram:
            return QStringLiteral("AbortProgram");
        }
        return QStringLiteral("Other");
    }));

TEST_F(ShowErrorTest, ShowLogFileOpensTheLogFile) {
    ShowLogFile();
    ASSERT_EQ(m_ui.openedUrls.size(), 1);
    EXPECT_EQ(m_ui.openedUrls.front(), QUrl::fromLocalFile(f::LogFilePath()));
}

} // namespace
