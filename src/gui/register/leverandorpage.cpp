/*
 * Builds the supplier page as one bounded grid of flags, supplier number, organisation number,
 * bank account and a further number. The edits carry their field names from the start and get the
 * company table as source when TFirmadialog binds its controls. That window also connects the
 * button for the next free number.
 */
#include "leverandorpage.h"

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

LeverandorPage::LeverandorPage(QWidget* parent) : QWidget(parent) {
    QWidget* page = this;
    page->setObjectName(QStringLiteral("LeverandorPage"));
    auto* g = boundedGrid(page);
    m_leverandor = checkBox(page, QStringLiteral("Leverandor"), QStringLiteral("Leverandør"));
    m_utstyr = checkBox(page, QStringLiteral("Utstyr"), QStringLiteral("Utstyrsleverandør"));
    m_avtale = checkBox(page, QStringLiteral("Avtale"), QStringLiteral("Rammeavtale"));
    m_leverandorNr = lineEdit(page, QStringLiteral("Nr"));
    // The customer page also edits "Nr", and both pages live in the same window. Only the object
    // name changes here; the data field remains "Nr".
    m_leverandorNr->setObjectName(QStringLiteral("LeverandorNr"));
    auto* next = new QToolButton(page);
    next->setObjectName(QStringLiteral("NesteLeverandorNr"));
    next->setText(QStringLiteral("neste ledige nr."));
    m_nextNumber = next;
    m_orgNr = lineEdit(page, QStringLiteral("OrgNr"));
    m_leverandorBank = lineEdit(page, QStringLiteral("Bankkonto"));
    m_leverandorBank->setObjectName(QStringLiteral("LeverandorBankkonto"));
    m_nummer = lineEdit(page, QStringLiteral("Nummer"));
    // r grows at the last widget of a row: flags 0 to 2, number 3, organisation number 4, bank 5,
    // "kundenummer" 6. The stretch then goes to the empty row 7 and keeps the fields at the top.
    int r = 0;
    g->addWidget(m_leverandor, r++, 0, 1, 3);
    g->addWidget(m_utstyr, r++, 0, 1, 3);
    g->addWidget(m_avtale, r++, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Nr."), page), r, 0);
    g->addWidget(m_leverandorNr, r, 1);
    g->addWidget(next, r++, 2);
    g->addWidget(new QLabel(QStringLiteral("Org.nr."), page), r, 0);
    g->addWidget(m_orgNr, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Bankgironummer"), page), r, 0);
    g->addWidget(m_leverandorBank, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("kundenummer"), page), r, 0);
    g->addWidget(m_nummer, r++, 1);
    g->setRowStretch(r, 1);
    // Column 3 holds no widget, so its stretch pushes columns 0 to 2 to the left.
    g->setColumnStretch(3, 1);
}

} // namespace orvika::gui::register_
