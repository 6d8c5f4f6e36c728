#pragma once
// The choice of a new company's kind: the first entry means customer, the second supplier.

#include "foundation/ui.h"

#include <QDialog>

class QGroupBox;
class QRadioButton;

namespace orvika::gui::foundation {

class TVelgFirmaVindu : public QDialog {
    Q_OBJECT
public:
    // The two entries are the user's own words for customer and supplier; either may be empty.
    TVelgFirmaVindu(const QString& first, const QString& second, QWidget* parent = nullptr);

    // Shows the window modally. Closing it without "O&k" is a cancel, so no company is
    // registered with a kind the user never confirmed.
    core::foundation::CompanyKindChoice execute();

private:
    QGroupBox* m_velg;
    QRadioButton* m_first;
    QRadioButton* m_second;
};

} // namespace orvika::gui::foundation
