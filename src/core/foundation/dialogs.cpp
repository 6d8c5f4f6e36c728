/*
 * Hands each dialog to the object that ui() returns and keeps the results that outlive the window,
 * the typed answer and the company choice, in variables shared by the whole program.
 */
#include "dialogs.h"

#include "log.h"
#include "settings/settings.h"

namespace orvika::core::foundation {

namespace {
QString g_answer;
bool g_customer = false;
bool g_cancelled = false;
} // namespace

QString& SharedAnswerText() { return g_answer; }

bool ShowMessageDialog(const QString& first, const QString& second, const QString& third,
                       int kind) {
    // Kinds outside 0 to 3 are clamped, so 7 acts as 3.
    const auto k = static_cast<MessageKind>(qBound(0, kind, 3));
    QString answer = third;
    const bool ok = ui().showMessageDialog(first, second, third, k, &answer);
    // The answer is stored even when the window was not closed with OK, so callers must look at
    // the return value first.
    if (k == MessageKind::Input)
        g_answer = answer.left(255);
    if (k == MessageKind::Error)
        WriteLog(QStringLiteral("FEILMELDING (") + settings::ReadString(QStringLiteral("Brukernavn")) +
                 QStringLiteral("): ") + first + QLatin1Char(' ') + second + QLatin1Char(' ') + third);
    return ok;
}

DialogResult AskYesNoCancel(const QString& question) { return ui().askYesNoCancel(question); }

void ChooseCompanyKind() {
    const CompanyKindChoice c = ui().chooseCompanyKind(settings::ReadString(QStringLiteral("FirmaDef1")),
                                                       settings::ReadString(QStringLiteral("FirmaDef2")));
    // A cancelled window leaves the earlier customer choice standing, so check
    // CompanyKindCancelled before using it.
    g_cancelled = c.cancelled;
    if (!c.cancelled)
        g_customer = c.customer;
}

bool CompanyKindCustomerChosen() { return g_customer; }
bool CompanyKindCancelled() { return g_cancelled; }

void ShowAbout() { ui().showAbout(false); }

} // namespace orvika::core::foundation
