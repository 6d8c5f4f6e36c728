/*
 * Builds the customer page as one bounded grid of flags, credit sum, customer number and bank
 * account. The controls get their field names here, but their data source comes later from
 * TFirmadialog::bindControls. The button for the next free number is also connected by that
 * window.
 */
#include "kundepage.h"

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

KundePage::KundePage(QWidget* parent) : QWidget(parent) {
    QWidget* page = this;
    page->setObjectName(QStringLiteral("KundePage"));
    // The page must have its object name by now, because boundedGrid derives the form's name from
    // it: "KundePage" gives "KundePageForm".
    auto* g = boundedGrid(page);
    m_kunde = checkBox(page, QStringLiteral("Kunde"), QStringLiteral("Kunde"));
    m_fastkunde = checkBox(page, QStringLiteral("Fastkunde"), QStringLiteral("Fast kunde"));
    m_mva = checkBox(page, QStringLiteral("Mva"), QStringLiteral("Momspliktig"));
    m_kreditt = checkBox(page, QStringLiteral("Kreditt"), QStringLiteral("Kredittbegrensning "));
    m_kredittsum = lineEdit(page, QStringLiteral("Kredittsum"));
    m_kredittsum->setObjectName(QStringLiteral("Kredittsum"));
    m_kundeNr = lineEdit(page, QStringLiteral("Nr"));
    // lineEdit names the edit after its field, and the supplier page has an "Nr" field too. The
    // separate object name keeps the two apart in look-ups, while the data field stays "Nr".
    m_kundeNr->setObjectName(QStringLiteral("KundeNr"));
    auto* next = new QToolButton(page);
    next->setObjectName(QStringLiteral("NesteKundeNr"));
    next->setText(QStringLiteral("neste ledige nr."));
    m_nextNumber = next;
    m_kundeBank = lineEdit(page, QStringLiteral("Bankkonto"));
    m_kundeBank->setObjectName(QStringLiteral("KundeBankkonto"));
    // r moves on with the last widget of a row: flags 0 to 3, credit sum 4, number 5, bank 6. It
    // ends at 7, an empty row that takes the spare height.
    int r = 0;
    g->addWidget(m_kunde, r++, 0, 1, 3);
    g->addWidget(m_fastkunde, r++, 0, 1, 3);
    g->addWidget(m_mva, r++, 0, 1, 3);
    g->addWidget(m_kreditt, r++, 0, 1, 3);
    g->addWidget(m_kredittsum, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Nr."), page), r, 0);
    g->addWidget(m_kundeNr, r, 1);
    g->addWidget(next, r++, 2);
    g->addWidget(new QLabel(QStringLiteral("Bankgironummer"), page), r, 0);
    g->addWidget(m_kundeBank, r++, 1);
    g->setRowStretch(r, 1);
    g->setColumnStretch(3, 1);
}

} // namespace orvika::gui::register_
