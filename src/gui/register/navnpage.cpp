/*
 * Builds the page with name, telephones, address, industry and e-mail in a four-column grid, plus
 * a large telephone label that floats above the grid outside its layout. TFirmadialog copies the
 * pointers, binds the fields, fills in the industry caption and choices, and shows or hides the
 * large label from its event filter. The label and the edits it covers share the form as parent,
 * which that placement depends on.
 */
#include "navnpage.h"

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

NavnPage::NavnPage(QWidget* parent) : QWidget(parent) {
    QWidget* page = this;
    page->setObjectName(QStringLiteral("NavnPage"));
    // This must come before boundedGrid, which copies the setting to the form. Without tracking,
    // Qt sends move events only while a button is held, and the large telephone label would not go
    // away when the pointer leaves the edits.
    page->setMouseTracking(true);
    auto* g = boundedGrid(page);
    // The grid is installed on the inner form, so its parent widget is that form and not the page.
    m_navnForm = g->parentWidget();
    m_navn = lineEdit(page, QStringLiteral("Navn"), true);
    m_kontakt = lineEdit(page, QStringLiteral("Kontakt"));
    m_telefon = lineEdit(page, QStringLiteral("Telefon"), true);
    m_mobil = lineEdit(page, QStringLiteral("Mobil"));
    m_mobil->setToolTip(QStringLiteral("Dobbelklikk for å sende melding"));
    m_privat = lineEdit(page, QStringLiteral("Privattelefon"));
    m_telefax = lineEdit(page, QStringLiteral("Telefax"));
    m_mafButton = new QToolButton(page);
    m_mafButton->setObjectName(QStringLiteral("MafButton"));
    m_mafButton->setText(QStringLiteral("M@F"));
    m_mafButton->setEnabled(false); // the e-mail window comes later
    m_postadresse = lineEdit(page, QStringLiteral("Postadresse"));
    m_gateadresse = lineEdit(page, QStringLiteral("Gateadresse"));
    m_postnr = lineEdit(page, QStringLiteral("Postnr"));
    m_postnr->setMaximumWidth(70);
    m_poststed = lineEdit(page, QStringLiteral("Poststed"));
    // The label starts without text; TFirmadialog::SetupCaptions fills it from the settings.
    m_bransjeLabel = new QLabel(page);
    m_bransjeLabel->setObjectName(QStringLiteral("BransjeLabel"));
    m_bransje = new widgets::DataComboBox(page);
    m_bransje->setObjectName(QStringLiteral("Bransje"));
    m_bransje->setDataField(QStringLiteral("Bransje"));
    m_email = lineEdit(page, QStringLiteral("E_Mail"));

    int r = 0;
    // Each caption names its edit (for screen readers too).
    auto label = [page](const QString& text, QWidget* buddy = nullptr) {
        auto* l = new QLabel(text, page);
        if (buddy)
            l->setBuddy(buddy);
        return l;
    };
    g->addWidget(label(QStringLiteral("Navn"), m_navn), r, 0);
    g->addWidget(m_navn, r++, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Kontakt"), m_kontakt), r, 0);
    g->addWidget(m_kontakt, r++, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Telefon"), m_telefon), r, 0);
    g->addWidget(m_telefon, r, 1);
    g->addWidget(label(QStringLiteral("Mobil"), m_mobil), r, 2);
    g->addWidget(m_mobil, r++, 3);
    g->addWidget(label(QStringLiteral("privat tlf."), m_privat), r, 0);
    g->addWidget(m_privat, r, 1);
    g->addWidget(label(QStringLiteral("Telefaks"), m_telefax), r, 2);
    // The telefax edit and its button share one grid cell through a nested row. When the button is
    // hidden, the edit takes over its width.
    auto* fax = new QHBoxLayout;
    fax->addWidget(m_telefax, 1);
    fax->addWidget(m_mafButton);
    g->addLayout(fax, r++, 3);
    const int addressRow = r;
    g->addWidget(label(QStringLiteral("Adresse"), m_postadresse), r, 0);
    g->addWidget(m_postadresse, r++, 1, 1, 3);
    g->addWidget(m_gateadresse, r++, 1, 1, 3);
    auto* town = new QHBoxLayout;
    town->addWidget(m_postnr);
    town->addWidget(m_poststed, 1);
    g->addLayout(town, r++, 1, 1, 3);
    g->addWidget(m_bransjeLabel, r, 0);
    g->addWidget(m_bransje, r++, 1, 1, 3);
    g->addWidget(label(QStringLiteral("e-post"), m_email), r, 0);
    g->addWidget(m_email, r++, 1, 1, 3);
    // Rows 0 to 8 are filled, so r is 9 here and the empty row below the e-mail takes the spare
    // height.
    g->setRowStretch(r, 1);
    // The two edit columns share the extra width equally; the caption columns keep their natural
    // width.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    Q_UNUSED(addressRow);

    // The label is a child of the form but is in no layout, so nothing moves it except
    // ShowLargePhone, which sets its geometry in the form's coordinates.
    m_largePhone = new QLabel(m_navnForm);
    m_largePhone->setObjectName(QStringLiteral("LargePhone"));
    m_largePhone->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the address edits would
    // show through the number.
    m_largePhone->setAutoFillBackground(true);
    {
        QPalette p = m_largePhone->palette();
        p.setColor(QPalette::Window, QColor(Qt::yellow));
        p.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
        m_largePhone->setPalette(p);
        QFont f = m_largePhone->font();
        f.setBold(true);
        f.setPointSize(28);
        m_largePhone->setFont(f);
    }
    m_largePhone->setFrameShape(QFrame::Box);
    // An explicit hide keeps the label from appearing together with its parent.
    m_largePhone->hide();
}

} // namespace orvika::gui::register_
