/*
 * Offers two alternatives as radio buttons and reports which was picked, or that the window was
 * cancelled. The constructor builds the whole window once; execute() runs the modal loop and turns
 * the exit code and the state of the first button into a CompanyKindChoice. The first text must
 * therefore be the customer alternative, whatever its wording.
 */
#include "tvelgfirmavindu.h"

#include "windowplacement.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvika::gui::foundation {

TVelgFirmaVindu::TVelgFirmaVindu(const QString& first, const QString& second, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("VelgFirmaVindu"));
    setWindowTitle(QStringLiteral("Registrer nytt firma"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_velg = new QGroupBox(QStringLiteral("Velg:"), this);
    m_velg->setObjectName(QStringLiteral("Velg"));
    m_first = new QRadioButton(first, m_velg);
    m_first->setObjectName(QStringLiteral("Valg1"));
    m_second = new QRadioButton(second, m_velg);
    m_second->setObjectName(QStringLiteral("Valg2"));
    // Radio buttons with the same parent exclude each other, so checking one at the start ensures
    // that Ok always finds a choice.
    m_first->setChecked(true);
    auto* choices = new QVBoxLayout(m_velg);
    choices->addWidget(m_first);
    choices->addWidget(m_second);

    auto* ok = new QPushButton(QStringLiteral("O&k"), this);
    ok->setObjectName(QStringLiteral("OkKnapp"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    cancel->setObjectName(QStringLiteral("AvbrytKnapp"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    // The layout must be filled before the size is fixed, as sizeHint() is computed from it. A
    // hint of 180 by 130 with a caption width of 210 gives 240 by 130; the 0 leaves the height
    // alone.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_velg);
    layout->addLayout(buttons);
    // A two-way choice has nothing to gain from resizing; wide enough for its caption.
    setFixedSize(sizeHint().expandedTo(QSize(std::max(240, CaptionWidth(this)), 0)));
}

core::foundation::CompanyKindChoice TVelgFirmaVindu::execute() {
    core::foundation::CompanyKindChoice choice;
    if (exec() == QDialog::Accepted) {
        choice.customer = m_first->isChecked();
        choice.cancelled = false;
    } else {
        // The second alternative also gives customer = false, so callers must look at cancelled
        // first. Escape ends up here too.
        choice.customer = false;
        choice.cancelled = true;
    }
    return choice;
}

} // namespace orvika::gui::foundation
