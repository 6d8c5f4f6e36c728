/*
 * Passes dialog requests on to the Ui service and reads the settings for what the windows and the
 * log need: the two category names of a new company and the user name in the log line of an error.
 */
#include "dialogs.h"

#include "foundation/log.h"
#include "settings/settings.h"

namespace orvika::core::environment {

using namespace orvika::core::foundation;

MessageAnswer ShowMessageDialog(const QString& first, const QString& second, const QString& third,
                                MessageKind kind) {
    MessageAnswer result;
    // Starts as the third text, so an input window that leaves it untouched gives that text back.
    QString answer = third;
    result.ok = ui().showMessageDialog(first, second, third, kind, &answer);
    if (kind == MessageKind::Input)
        result.text = answer.left(255);
    if (kind == MessageKind::Error)
        WriteLog(QStringLiteral("FEILMELDING (") +
                 settings::ReadString(QStringLiteral("Brukernavn")) + QStringLiteral("): ") +
                 first + QLatin1Char(' ') + second + QLatin1Char(' ') + third);
    return result;
}

DialogResult AskYesNoCancel(const QString& question) {
    return ui().askYesNoCancel(question);
}

CompanyKindChoice ChooseCompanyKind() {
    return ui().chooseCompanyKind(settings::ReadString(QStringLiteral("FirmaDef1")),
                                  settings::ReadString(QStringLiteral("FirmaDef2")));
}

void ShowAbout() {
    ui().showAbout(false);
}

} // namespace orvika::core::environment
