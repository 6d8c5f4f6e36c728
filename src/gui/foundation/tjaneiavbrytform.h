#pragma once
// The yes/no/cancel question ("Bekreft").

#include "foundation/ui.h"

#include <QDialog>

class QLabel;

namespace orvika::gui::foundation {

class TJaNeiAvbrytForm : public QDialog {
    Q_OBJECT
public:
    explicit TJaNeiAvbrytForm(const QString& question, QWidget* parent = nullptr);

    // Shows the window modally. Closing it without a button counts as "&Avbryt".
    core::foundation::DialogResult execute();

private:
    QLabel* m_label1;
    core::foundation::DialogResult m_result = core::foundation::DialogResult::Cancel;
};

} // namespace orvika::gui::foundation
