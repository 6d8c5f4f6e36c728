/*
 * Builds the ledger page: a navigator, an editable posting grid, and a bottom row with two
 * read-only sums around a balance button. The grid and navigator are later bound to the posting
 * table, while the two sums are bound to the company table. The balance button is left unconnected
 * here; TFirmadialog ties it to BalanceClick.
 */
#include "kontobokpage.h"

#include "pagecontrols.h"

#include "widgets/datacheckbox.h"
#include "widgets/datacombobox.h"
#include "widgets/datagrid.h"
#include "widgets/datalineedit.h"
#include "widgets/datamemo.h"
#include "widgets/datanavigator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvika::gui::register_ {

using widgets::DataNavigator;

KontobokPage::KontobokPage(QWidget* parent) : QWidget(parent) {
    QWidget* page = this;
    page->setObjectName(QStringLiteral("KontobokPage"));
    auto* v = new QVBoxLayout(page);
    m_postingNavigator = new DataNavigator(page);
    m_postingNavigator->setObjectName(QStringLiteral("PosteringNavigator"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_postingNavigator);
    top->addStretch(1);
    v->addLayout(top);
    m_postingGrid = new widgets::DataGrid(page);
    m_postingGrid->setObjectName(QStringLiteral("PosteringGrid"));
    m_postingGrid->setEditable(true);
    m_postingGrid->setAccessibleName(QStringLiteral("Kontobok"));
    v->addWidget(m_postingGrid, 1);
    // After an insert the focus moves to the grid, so the next keys go into the new posting.
    connect(m_postingNavigator, &DataNavigator::clicked, this, [this](DataNavigator::Button b) {
        if (b == DataNavigator::Insert)
            m_postingGrid->setFocus();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Omsetning"), page));
    // TFirmadialog::bindControls gives the company source to the DataLineEdits under its central
    // widget, so this field is read from the company and not from the current posting.
    m_omsetning = lineEdit(page, QStringLiteral("Omsetning"));
    m_omsetning->setDataReadOnly(true);
    m_omsetning->setReadOnly(true);
    bottom->addWidget(m_omsetning);
    auto* saldo = new QToolButton(page);
    saldo->setObjectName(QStringLiteral("SaldoButton"));
    saldo->setText(QStringLiteral("saldo"));
    m_saldoButton = saldo;
    bottom->addWidget(saldo);
    m_saldo = lineEdit(page, QStringLiteral("Saldo"));
    m_saldo->setDataReadOnly(true);
    m_saldo->setReadOnly(true);
    bottom->addWidget(m_saldo);
    bottom->addStretch(1);
    v->addLayout(bottom);
}

} // namespace orvika::gui::register_
