#pragma once
// The shared dialog helpers: general message window, yes/no/cancel, the kind of a new
// company, the about box. The windows themselves come through the Ui service; the helpers
// add what needs the settings and the log (the category names, the error line).

#include "foundation/ui.h"

namespace orvika::core::environment {

struct MessageAnswer {
    bool ok = false; // the window closed with "Ja" or "Ok"
    QString text;    // what was typed (input kind only), at most 255 characters
};

// Kind 3 also logs a "FEILMELDING (" line.
MessageAnswer ShowMessageDialog(const QString& first, const QString& second, const QString& third,
                                foundation::MessageKind kind);
foundation::DialogResult AskYesNoCancel(const QString& question);
// The new-company window with the two category names of the settings. The kind chosen last
// is the caller's to keep: a cancelled window says nothing about it.
foundation::CompanyKindChoice ChooseCompanyKind();
void ShowAbout();

} // namespace orvika::core::environment
