/*
 * Builds the contact page: a top row with the navigator and a bold company label, and below it an
 * editable grid that takes the spare height. The constructor makes the widgets and a single local
 * connection, from the navigator to the grid. TFirmadialog copies the public pointers and later
 * attaches the contact table to navigator and grid.
 */
#include "kontaktpage.h"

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

KontaktPage::KontaktPage(QWidget* parent) : QWidget(parent) {
    QWidget* page = this;
    page->setObjectName(QStringLiteral("KontaktPage"));
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    m_contactNavigator = new DataNavigator(page);
    // Action contributions find buttons and controls by object name, so renaming one cuts off
    // those that refer to it.
    m_contactNavigator->setObjectName(QStringLiteral("KontaktNavigator"));
    top->addWidget(m_contactNavigator);
    m_contactCompany = new QLabel(page);
    m_contactCompany->setObjectName(QStringLiteral("KontaktFirma"));
    QFont f = m_contactCompany->font();
    f.setBold(true);
    m_contactCompany->setFont(f);
    // Stretch 1 gives the label the width that the navigator leaves.
    top->addWidget(m_contactCompany, 1);
    v->addLayout(top);
    m_contactGrid = new widgets::DataGrid(page);
    m_contactGrid->setObjectName(QStringLiteral("KontaktGrid"));
    m_contactGrid->setEditable(true);
    m_contactGrid->setAccessibleName(QStringLiteral("Kontaktliste"));
    v->addWidget(m_contactGrid, 1);
    // What is typed after "+" goes into the new contact, not into the quick search.
    connect(m_contactNavigator, &DataNavigator::clicked, this, [this](DataNavigator::Button b) {
        if (b == DataNavigator::Insert)
            m_contactGrid->setFocus();
    });
}

} // namespace orvika::gui::register_
