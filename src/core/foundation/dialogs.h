#pragma once
// The shared dialog helpers: general message window, yes/no/cancel, the kind of a new
// company, the about box. The windows themselves come through the Ui service.

#include "ui.h"

namespace orvika::core::foundation {

// True when the window closed with OK ("Ja" or "Ok"); for kind 2 the typed text is in
// SharedAnswerText(). Kind 3 also logs a "FEILMELDING (" line.
bool ShowMessageDialog(const QString& first, const QString& second, const QString& third,
                       int kind);
QString& SharedAnswerText();
DialogResult AskYesNoCancel(const QString& question);
// Sets the two flags below from the new-company window.
void ChooseCompanyKind();
bool CompanyKindCustomerChosen();
bool CompanyKindCancelled();
void ShowAbout();

} // namespace orvika::core::foundation
