#pragma once
// The common error window "FEIL": the message, its detail, the code in the status bar with
// its source and explanation, and a menu to leave the program or look at the log.

#include "foundation/ui.h"

#include <QDialog>

class QLabel;
class QStatusBar;

namespace orvika::gui::database {

class TErrorForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrorForm(const core::foundation::ErrorWindowInfo& info, QWidget* parent = nullptr);

    // Modal; what the menu chose, Continue when closed with "O&k".
    core::foundation::ErrorChoice execute();
    QString panelText(int panel) const;

private:
    void choose(core::foundation::ErrorChoice choice);

    QLabel* m_label1;
    QLabel* m_label2;
    QStatusBar* m_statusBar;
    QLabel* m_panels[3];
    core::foundation::ErrorChoice m_choice = core::foundation::ErrorChoice::Continue;
};

} // namespace orvika::gui::database
