/*
 * Builds the note page: a memo across the full width, a folder path with a choose button, and a
 * home page address. The fields are named here and bound to the company table by TFirmadialog,
 * which also connects the button to ChooseFolder.
 */
#include "notatpage.h"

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

NotatPage::NotatPage(QWidget* parent) : QWidget(parent) {
    QWidget* page = this;
    page->setObjectName(QStringLiteral("NotatPage"));
    // The memo gets twice the normal form width, 1440 pixels, before boundedGrid stops it from
    // growing.
    auto* g = boundedGrid(page, 2 * kFormMaxWidth);
    m_notat = new widgets::DataMemo(page);
    m_notat->setObjectName(QStringLiteral("Notat"));
    m_notat->setDataField(QStringLiteral("Notat"));
    m_firmaBane = lineEdit(page, QStringLiteral("FirmaBane"));
    auto* choose = new QToolButton(page);
    choose->setObjectName(QStringLiteral("VelgMappe"));
    choose->setText(QStringLiteral("..."));
    m_chooseFolder = choose;
    m_http = lineEdit(page, QStringLiteral("Http"));
    g->addWidget(m_notat, 0, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Mappe:"), page), 1, 0);
    g->addWidget(m_firmaBane, 1, 1);
    g->addWidget(choose, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("internett"), page), 2, 0);
    g->addWidget(m_http, 2, 1, 1, 2);
    // The memo's row takes the spare height, so the two edits stay at the bottom.
    g->setRowStretch(0, 1);
}

} // namespace orvika::gui::register_
