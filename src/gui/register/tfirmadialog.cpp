/*
 * Builds the company window and runs it: list and quick search to the left, six tabbed pages to
 * the right, with a button bar and menus above. setDataModule supplies the tables and bindControls
 * ties the widgets to them; from then on changes in the company record come back through
 * CompanyRecordChanged, which refreshes buttons, registered actions and postings. An
 * application-wide event filter handles keys, double clicks and the large telephone label.
 * Registered contributions can take over menu items and buttons. Tables are opened at the first
 * show, or in setDataModule if the window is already open.
 */
#include "tfirmadialog.h"

#include "kontaktpage.h"
#include "kontobokpage.h"
#include "kundepage.h"
#include "leverandorpage.h"
#include "navnpage.h"
#include "notatpage.h"
#include "tletform.h"

#include "foundation/windowplacement.h"

#include "database/datamodule/datamodule.h"
#include "database/login/aliaschoice.h"
#include "database/tableops/tableops.h"
#include "environment/dialogs.h"
#include "environment/environment.h"
#include "filedb/export/tableexport.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "register/companyactions.h"
#include "register/companyfilter.h"
#include "register/companysearch.h"
#include "register/safeopen.h"
#include "settings/keycatalogue.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"
#include "widgets/currenttext.h"
#include "widgets/datacheckbox.h"
#include "widgets/datacombobox.h"
#include "widgets/datagrid.h"
#include "widgets/datalineedit.h"
#include "widgets/datamemo.h"
#include "widgets/datanavigator.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvika::gui::register_ {

namespace cf = core::foundation;
namespace ce = core::environment;
namespace cs = core::settings;
namespace cd = core::database;
namespace cr = core::register_;
using core::storage::Table;
using widgets::DataNavigator;

namespace {

// The maker's pages; this program's own addresses.
constexpr const char* kMakerSite = "https://www.brattoli.no/";
constexpr const char* kMakerUpdates = "https://www.brattoli.no/oppdateringer/";
constexpr const char* kMakerDownload = "https://www.brattoli.no/download/vindral.zip";

// This is the height below the menu bar with the button bar showing. Without the bar,
// ToggleButtonBar uses 435 - 41 = 394.
constexpr int kInnerHeight = 435;
constexpr int kButtonBarHeight = 41;

// Items whose window is not in the program yet are shown disabled, so the menu is complete
// and nothing pretends to work.
QAction* addItem(QMenu* menu, const QString& text, const QKeySequence& key = QKeySequence()) {
    QAction* a = menu->addAction(text);
    if (!key.isEmpty())
        a->setShortcut(key);
    // addWorking goes through here too and switches its item on afterwards. A disabled item's
    // shortcut is passed over in eventFilter as well, since that checks isEnabled.
    a->setEnabled(false);
    return a;
}

// An item that works: enabled, with its action.
template <typename F>
QAction* addWorking(QMenu* menu, const QString& text, F&& f,
                    const QKeySequence& key = QKeySequence()) {
    QAction* a = addItem(menu, text, key);
    a->setEnabled(true);
    // The menu is the context object, so the connection ends with it. ApplyActionRegistry can
    // later cut this connection and put a registered action in its place.
    QObject::connect(a, &QAction::triggered, menu, std::forward<F>(f));
    return a;
}

// "Ravnholt Database" › "Orvika" and "Alle tabeller": the register's database into the
// suite's file database.
void RavnholtExport(bool allTables) {
    const core::filedb::ExportOutcome outcome = core::filedb::RunExport(allTables);
    // The box is shown only for a failure that has not been reported yet; otherwise the user would
    // get the same error twice.
    if (!outcome.done && !outcome.reported)
        cf::ui().messageBox(QStringLiteral("FEIL"), outcome.message);
}

// Makes a flat button that shows either a text or a standard icon; a non-empty text wins and the
// icon is then ignored. The hint also serves as accessible name, because an icon alone gives a
// screen reader nothing to read. The object name is what a contribution uses to find the button.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& hint,
                        QStyle::StandardPixmap icon, const QString& text = QString()) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setAutoRaise(true);
    if (!text.isEmpty()) {
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        b->setIcon(parent->style()->standardIcon(icon));
        b->setIconSize(QSize(20, 20));
    }
    return b;
}

} // namespace

// The order of the steps matters. The pages and menus must exist before ApplyActionRegistry, which
// searches them, and before SetupCaptions, which writes into both. The registry is applied before
// SetupCaptions so that caption paths are matched against the built-in texts and not against those
// from the settings. The event filter comes last because it uses the grid, the pages and the
// telephone label without checking for null.
TFirmadialog::TFirmadialog(QWidget* parent, const foundation::ActionRegistry& actions)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("Firmadialog"));
    setWindowTitle(QStringLiteral("Firmaer"));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("FirmaPanel"));
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    buildButtonBar();
    outer->addWidget(m_knappPanel);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(2, 2, 2, 2);
    body->setSpacing(2);
    buildActionColumn();
    body->addWidget(m_egenPanel);

    m_splitter = new QSplitter(Qt::Horizontal, panel);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_venstrePanel = new QWidget(m_splitter);
    m_venstrePanel->setObjectName(QStringLiteral("VenstrePanel"));
    auto* left = new QVBoxLayout(m_venstrePanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    m_firmaGrid = new widgets::DataGrid(m_venstrePanel);
    m_firmaGrid->setObjectName(QStringLiteral("FirmaGrid"));
    m_firmaGrid->horizontalHeader()->hide();
    m_firmaGrid->verticalHeader()->hide();
    m_firmaGrid->setShowGrid(false);
    m_firmaGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is for choosing a company; its fields are edited on the pages.
    m_firmaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_firmaGrid->setAccessibleName(QStringLiteral("Firmaliste"));
    m_firmaGrid->setPlaceholderText(QStringLiteral("Trykk F4 for å registrere et nytt firma"));
    left->addWidget(m_firmaGrid, 1);
    m_speedEdit = new QLineEdit(m_venstrePanel);
    m_speedEdit->setObjectName(QStringLiteral("SpeedEdit"));
    {
        QFont f = m_speedEdit->font();
        f.setPointSizeF(f.pointSizeF() * 1.25);
        m_speedEdit->setFont(f);
        QPalette p = m_speedEdit->palette();
        p.setColor(QPalette::Base, QColor(0xcc, 0xff, 0xcc));
        m_speedEdit->setPalette(p);
    }
    connect(m_speedEdit, &QLineEdit::textChanged, this, &TFirmadialog::SpeedEditChanged);
    left->addWidget(m_speedEdit);
    m_venstrePanel->setMinimumWidth(120);

    buildPages();
    // The splitter indices follow the order of adding: 0 is the list and 1 the pages. With stretch
    // 0 and 1 the list keeps its width when the window grows, and the pages take the difference.
    m_splitter->addWidget(m_venstrePanel);
    m_splitter->addWidget(m_pages);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({232, 480});
    body->addWidget(m_splitter, 1);
    outer->addLayout(body, 1);
    setCentralWidget(panel);

    buildMenus();
    ApplyActionRegistry(actions);
    SetupCaptions();
    // The menu bar's height is added because the central widget starts below it.
    resize(760, kInnerHeight + menuBar()->sizeHint().height());
    m_speedEdit->setFocus();

    // The window sees every event of its controls first: keys, double-clicks in the list,
    // entering the telefax and town edits, the mouse over the telephone edits.
    qApp->installEventFilter(this);
}

TFirmadialog::~TFirmadialog() {
    // The filter is taken off before the members and child widgets are destroyed, so no event
    // reaches eventFilter while they are going away.
    qApp->removeEventFilter(this);
}

// Fills the fixed-height bar at the top. Buttons wrapped in later() are present but disabled; a
// contribution that names one can connect it and switch it on. The sort box gets its items later,
// from SetupCaptions.
void TFirmadialog::buildButtonBar() {
    m_knappPanel = new QWidget(this);
    m_knappPanel->setObjectName(QStringLiteral("KnappPanel"));
    m_knappPanel->setFixedHeight(kButtonBarHeight);
    // A narrow window cuts the bar off at the right rather than refusing to shrink.
    m_knappPanel->setMinimumWidth(1);
    m_knappPanel->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_knappPanel);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);

    // Buttons of windows not in the program yet: present, disabled.
    auto later = [](QToolButton* b) {
        b->setEnabled(false);
        return b;
    };
    row->addWidget(
        later(toolButton(m_knappPanel, QStringLiteral("TaskButton"),
                         QStringLiteral("Vis oppgaveliste"), QStyle::SP_FileDialogListView)));
    m_navigator = new DataNavigator(m_knappPanel);
    m_navigator->setObjectName(QStringLiteral("FirmaNavigator"));
    row->addWidget(m_navigator);
    m_sortBox = new QComboBox(m_knappPanel);
    m_sortBox->setObjectName(QStringLiteral("SortBox"));
    m_sortBox->setMinimumWidth(150);
    // activated comes from a choice by the user, not from setCurrentIndex. SetupCaptions and
    // ChooseSelection can therefore set the index without applying a selection a second time.
    connect(m_sortBox, &QComboBox::activated, this,
            [this](int item) { ChooseSelection(item, false); });
    row->addWidget(m_sortBox);

    auto* connectButton = toolButton(m_knappPanel, QStringLiteral("DatabaseButton"),
                                     QStringLiteral("Koble til database"), QStyle::SP_DriveNetIcon);
    connect(connectButton, &QToolButton::clicked, this, &TFirmadialog::KobleTilDatabaseClick);
    row->addWidget(connectButton);
    row->addWidget(later(toolButton(m_knappPanel, QStringLiteral("ListPrintButton"),
                                    QStringLiteral("Utskrift av firmaliste"),
                                    QStyle::SP_FileDialogDetailedView)));
    auto* search = toolButton(m_knappPanel, QStringLiteral("SearchButton"),
                              QStringLiteral("Let etter ..."), QStyle::SP_FileDialogContentsView);
    connect(search, &QToolButton::clicked, this, [this] { Search(true); });
    row->addWidget(search);
    row->addWidget(later(toolButton(m_knappPanel, QStringLiteral("LabelButton"),
                                    QStringLiteral("Etiketter"), QStyle::SP_FileIcon)));
    row->addWidget(later(toolButton(m_knappPanel, QStringLiteral("CalculatorButton"),
                                    QStringLiteral("Kalkulator"), QStyle::SP_ComputerIcon)));
    auto* home = toolButton(m_knappPanel, QStringLiteral("OwnHomePageButton"),
                            QStringLiteral("Hjemmeside internett"), QStyle::SP_DirHomeIcon);
    connect(home, &QToolButton::clicked, this, &TFirmadialog::OwnHomePage);
    row->addWidget(home);
    auto* intranet = toolButton(m_knappPanel, QStringLiteral("IntranetButton"),
                                QStringLiteral("Intranett"), QStyle::SP_DirLinkIcon);
    connect(intranet, &QToolButton::clicked, this, &TFirmadialog::Intranet);
    row->addWidget(intranet);
    m_dataFolderButton = toolButton(m_knappPanel, QStringLiteral("DataFolderButton"),
                                    QStringLiteral("Datamappe. Høyreklikk for å velge plassering."),
                                    QStyle::SP_DirOpenIcon);
    // With this policy a right click emits customContextMenuRequested instead of opening a menu,
    // and ChooseDataFolder answers it directly.
    m_dataFolderButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_dataFolderButton, &QToolButton::clicked, this, &TFirmadialog::DataFolder);
    connect(m_dataFolderButton, &QWidget::customContextMenuRequested, this,
            &TFirmadialog::ChooseDataFolder);
    row->addWidget(m_dataFolderButton);
    row->addWidget(
        later(toolButton(m_knappPanel, QStringLiteral("EmployeeButton"),
                         QStringLiteral("Personal informasjon"), QStyle::SP_FileDialogInfoView)));
    row->addStretch(1);
}

// Builds the narrow column beside the list. The buttons kept in members are those
// UpdateContentButtons shows or hides by the current company's fields. Being visible and being
// enabled are separate: the works argument sets the second, so a button can appear for a company
// and still be grey.
void TFirmadialog::buildActionColumn() {
    m_egenPanel = new QWidget(this);
    m_egenPanel->setObjectName(QStringLiteral("EgenPanel"));
    m_egenPanel->setFixedWidth(33);
    auto* col = new QVBoxLayout(m_egenPanel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto add = [this, col](const char* name, const char* hint, QStyle::StandardPixmap icon,
                           bool works) {
        // The hints are read as UTF-8 because they contain Norwegian letters; the object names are
        // plain ASCII, for which Latin-1 is enough.
        QToolButton* b =
            toolButton(m_egenPanel, QString::fromLatin1(name), QString::fromUtf8(hint), icon);
        b->setEnabled(works);
        col->addWidget(b);
        return b;
    };
    add("LetterButton", "Skriv et brev ....", QStyle::SP_FileIcon, false);
    QToolButton* copy =
        add("CopyButton", "Kopierer adresse til utklippstavlen", QStyle::SP_DialogSaveButton, true);
    connect(copy, &QToolButton::clicked, this, &TFirmadialog::CopyAddress);
    add("EnvelopeButton", "Skriv adresse på konvolutt", QStyle::SP_FileDialogDetailedView, false);
    add("HoursButton", "Timer for firmaet", QStyle::SP_BrowserReload, false);
    add("PicturesButton", "Bilder av firmaet", QStyle::SP_DesktopIcon, false);
    add("DocumentsButton", "Dokumenter", QStyle::SP_FileDialogContentsView, false);
    m_folderButton =
        add("FolderButton", "Opner standard-mappen til valgt firma", QStyle::SP_DirIcon, true);
    connect(m_folderButton, &QToolButton::clicked, this, &TFirmadialog::CompanyFolder);
    m_homePageButton = add("HomePageButton", "Hjemmeside", QStyle::SP_DirHomeIcon, true);
    connect(m_homePageButton, &QToolButton::clicked, this, &TFirmadialog::CompanyHomePage);
    m_syncButton =
        add("SyncButton", "Synkroniserer mappen lokalt", QStyle::SP_BrowserReload, false);
    m_mailButton = add("MailButton", "Sender e-post", QStyle::SP_ArrowForward, false);
    m_smsButton =
        add("SmsButton", "Send tekstmelding (PsWinCom)", QStyle::SP_MessageBoxInformation, false);
    col->addStretch(1);
}

// Adds the pages in an order that must agree with the page constants (NavnPage, KundePage and so
// on), since these are used directly as tab indices.
void TFirmadialog::buildPages() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(buildNavnPage(), QStringLiteral("Navn"));
    m_pages->addTab(buildKontaktPage(), QStringLiteral("Kontaktliste"));
    m_pages->addTab(buildKundePage(), QStringLiteral("Kunde"));
    m_pages->addTab(buildLeverandorPage(), QStringLiteral("Leverandør"));
    m_pages->addTab(buildNotatPage(), QStringLiteral("Notat"));
    m_pages->addTab(buildKontobokPage(), QStringLiteral("Kontobok"));
    // Connected after the tabs are in place. The first addTab already changes the current index,
    // and PageChanged would then reach ShowListPanel, which reads a menu action that buildMenus
    // has not made yet.
    connect(m_pages, &QTabWidget::currentChanged, this, &TFirmadialog::PageChanged);
}

// Creates the page and copies its control pointers into the window, so that the rest of the class
// can use them without going through the page. The widgets stay children of the page, and addTab
// gives the page itself its parent. The members are plain aliases and must not be deleted.
QWidget* TFirmadialog::buildNavnPage() {
    auto* p = new register_::NavnPage; // the class, not the enum value
    m_navnPage = p;
    m_bransje = p->m_bransje;
    m_bransjeLabel = p->m_bransjeLabel;
    m_email = p->m_email;
    m_gateadresse = p->m_gateadresse;
    m_kontakt = p->m_kontakt;
    m_largePhone = p->m_largePhone;
    m_mafButton = p->m_mafButton;
    m_mobil = p->m_mobil;
    m_navn = p->m_navn;
    m_navnForm = p->m_navnForm;
    m_postadresse = p->m_postadresse;
    m_postnr = p->m_postnr;
    m_poststed = p->m_poststed;
    m_privat = p->m_privat;
    m_telefax = p->m_telefax;
    m_telefon = p->m_telefon;
    return p;
}

QWidget* TFirmadialog::buildKontaktPage() {
    auto* p = new register_::KontaktPage; // the class, not the enum value
    m_contactCompany = p->m_contactCompany;
    m_contactGrid = p->m_contactGrid;
    m_contactNavigator = p->m_contactNavigator;
    return p;
}

QWidget* TFirmadialog::buildKundePage() {
    auto* p = new register_::KundePage; // the class, not the enum value
    m_fastkunde = p->m_fastkunde;
    m_kreditt = p->m_kreditt;
    m_kredittsum = p->m_kredittsum;
    m_kunde = p->m_kunde;
    m_kundeBank = p->m_kundeBank;
    m_kundeNr = p->m_kundeNr;
    m_mva = p->m_mva;
    // The table is looked up at the time of the click, not captured, because setDataModule may
    // replace it or it may be destroyed while the page lives on.
    connect(p->m_nextNumber, &QToolButton::clicked, this, [this] {
        if (Table* t = company())
            cr::NextCustomerNumber(*t);
    });
    return p;
}

QWidget* TFirmadialog::buildLeverandorPage() {
    auto* p = new register_::LeverandorPage; // the class, not the enum value
    m_avtale = p->m_avtale;
    m_leverandor = p->m_leverandor;
    m_leverandorBank = p->m_leverandorBank;
    m_leverandorNr = p->m_leverandorNr;
    m_nummer = p->m_nummer;
    m_orgNr = p->m_orgNr;
    m_utstyr = p->m_utstyr;
    connect(p->m_nextNumber, &QToolButton::clicked, this, [this] {
        if (Table* t = company())
            cr::NextSupplierNumber(*t);
    });
    return p;
}

QWidget* TFirmadialog::buildNotatPage() {
    auto* p = new register_::NotatPage; // the class, not the enum value
    m_firmaBane = p->m_firmaBane;
    m_http = p->m_http;
    m_notat = p->m_notat;
    connect(p->m_chooseFolder, &QToolButton::clicked, this, &TFirmadialog::ChooseFolder);
    return p;
}

QWidget* TFirmadialog::buildKontobokPage() {
    auto* p = new register_::KontobokPage; // the class, not the enum value
    m_omsetning = p->m_omsetning;
    m_postingGrid = p->m_postingGrid;
    m_postingNavigator = p->m_postingNavigator;
    m_saldo = p->m_saldo;
    // The page only exposes the button; the calculation needs both the company and the posting
    // table, which the window holds.
    connect(p->m_saldoButton, &QToolButton::clicked, this, &TFirmadialog::BalanceClick);
    return p;
}

// Builds the menu bar. Items made with addItem are disabled until something switches them on,
// those from addWorking run at once, and a few get an object name by which a contribution can find
// them. Actions put in m_windowActions get their shortcut from eventFilter before the focused
// control sees the key. Items whose state depends on the moment are refreshed when their menu is
// about to open.
void TFirmadialog::buildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* fil = bar->addMenu(QStringLiteral("&Fil"));
    addItem(fil, QStringLiteral("&Info"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    addWorking(fil, QStringLiteral("&Frisk opp"), [this] { FriskOppClick(); });
    addWorking(fil, QStringLiteral("Koble til &database"), [this] { KobleTilDatabaseClick(); });
    QMenu* utskrift = fil->addMenu(QStringLiteral("&Utskrift"));
    addItem(utskrift, QStringLiteral("&Adresselapper"));
    addItem(utskrift, QStringLiteral("&Telefonliste"));
    addItem(utskrift, QStringLiteral("Adresseliste"));
    addItem(utskrift, QStringLiteral("&Konvolutt"));
    addItem(utskrift, QStringLiteral("Tabell"), QKeySequence(Qt::CTRL | Qt::Key_F8));
    QMenu* eksport = fil->addMenu(QStringLiteral("&Eksporter"));
    QMenu* ravnholt = eksport->addMenu(QStringLiteral("Ravnholt Database"));
    QAction* ravnholtdatabase1 = ravnholt->addAction(QStringLiteral("Orvika"));
    ravnholtdatabase1->setObjectName(QStringLiteral("Ravnholtdatabase1"));
    connect(ravnholtdatabase1, &QAction::triggered, this, [] { RavnholtExport(false); });
    QAction* alletabeller1 = ravnholt->addAction(QStringLiteral("Alle tabeller"));
    alletabeller1->setObjectName(QStringLiteral("Alletabeller1"));
    connect(alletabeller1, &QAction::triggered, this, [] { RavnholtExport(true); });
    addItem(eksport, QStringLiteral("MySQL"));
    eksport->addSeparator();
    QMenu* ldif = eksport->addMenu(QStringLiteral("LDAP Data Interchange Format (LDIF)"));
    addItem(ldif, QStringLiteral("Kontakter"));
    addItem(ldif, QStringLiteral("Firmaer"));
    // An empty entry is a separator line between the groups of formats.
    for (const char* text :
         {"V-Card (.vcf)", "Microsoft SMSSender adressebok", "", "OS/2 FaxWorks",
          "Lotus SmartCenter", "Teles.FAX", "fax2send, CSV-format", "",
          "Outlook Express CSV-format", "Tekstfil, CSV-format", "GnomeCard (Linux)",
          "Squirrelmail adressebok", "Tab-separert tekstfil", "",
          "TM-Master Office to Vessel *.axv (TmXML)", "XML"}) {
        if (*text == '\0')
            eksport->addSeparator();
        else
            addItem(eksport, QString::fromUtf8(text));
    }
    QMenu* import = fil->addMenu(QStringLiteral("I&mporter"));
    // Empty texts are separators. The TmXML item has no command.
    for (const char* text :
         {"Outlook CSV-format", "V-Card (.vcf)", "LDIF (.ldif)", "",
          "Lotus Notes CSV (til Firmalisten)", "Lotus Notes CSV ( til kontakter )", "",
          "TM-Master Office to Vessel *.axv (TmXML)", "", "Angre siste import"}) {
        if (*text)
            addItem(import, QString::fromUtf8(text));
        else
            import->addSeparator();
    }
    addWorking(fil, QStringLiteral("L&ukk tabell og vent"), [this] { LukkTabellClick(); });
    QAction* avslutt = fil->addAction(QStringLiteral("&Avslutt"));
    avslutt->setObjectName(QStringLiteral("Avslutt"));
    connect(avslutt, &QAction::triggered, this, &QWidget::close);

    QMenu* rediger = bar->addMenu(QStringLiteral("&Rediger"));
    m_windowActions << addWorking(
        rediger, QStringLiteral("&Ny"), [this] { NyClick(); }, QKeySequence(Qt::Key_F4));
    m_windowActions << addWorking(
        rediger, QStringLiteral("&Rediger"), [this] { RedigerClick(); }, QKeySequence(Qt::Key_F2));
    m_windowActions << addWorking(
        rediger, QStringLiteral("&Lagre"), [this] { LagreClick(); }, QKeySequence(Qt::Key_F3));
    m_windowActions << addWorking(
        rediger, QStringLiteral("&Slett"), [this] { SlettClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_Delete));
    addWorking(rediger, QStringLiteral("Kopier adresse til uklippstavle"),
               [this] { CopyAddress(); });

    // The keys named in these two captions belong to the window's key handling, not to
    // menu shortcuts.
    QMenu* let = bar->addMenu(QStringLiteral("&Let"));
    addWorking(let, QStringLiteral("&Let etter ..           F7"), [this] { Search(true); });
    m_finnNeste =
        addWorking(let, QStringLiteral("Finn neste     Alt+F7"), [this] { Search(false); });
    // LetMenuShow switches this on once there is a search text. Alt+F7 is handled in eventFilter
    // and does not depend on this state.
    m_finnNeste->setEnabled(false);
    connect(let, &QMenu::aboutToShow, this, &TFirmadialog::LetMenuShow);

    QMenu* vis = bar->addMenu(QStringLiteral("&Vis"));
    m_visNavigeringspanel =
        addWorking(vis, QStringLiteral("Vis navigeringspanel"), [this] { ToggleButtonBar(); });
    m_visNavigeringspanel->setCheckable(true);
    m_visNavigeringspanel->setChecked(true);
    QMenu* utvalg = vis->addMenu(QStringLiteral("&Utvalg"));
    m_utvalg = new QActionGroup(this);
    m_utvalg->setExclusive(true);
    // The list is indexed by selection number, so it needs its full size before radio() stores
    // into it; appending would tie it to the order of the menu.
    m_utvalgItems = QList<QAction*>(cr::kSelectionCount, nullptr);
    // Makes a checkable item for a selection and records it under its number. The exclusive group
    // clears the previous mark when another item is checked.
    auto radio = [this, utvalg](const QString& text, int item) {
        QAction* a = addWorking(utvalg, text, [this, item] { ChooseSelection(item, true); });
        a->setCheckable(true);
        m_utvalg->addAction(a);
        m_utvalgItems[item] = a;
        return a;
    };
    // setChecked does not emit triggered, so marking the default here applies no selection.
    radio(QStringLiteral("&Alle"), cr::kAlle)->setChecked(true);
    m_utvalgKunder = radio(QStringLiteral("&Kunder"), cr::kKunder);
    m_utvalgLeverandorer = radio(QStringLiteral("&Leverandører"), cr::kLeverandorer);
    m_utvalgUtstyr = radio(QStringLiteral("&Utstyr leverandører"), cr::kUtstyr);
    m_utvalgBransje = radio(QStringLiteral("Bransje"), cr::kBransje);
    utvalg->addSeparator();
    radio(QStringLiteral("Kredittbegrensning"), cr::kKreditt);
    radio(QStringLiteral("IKKE kredittbegrensning"), cr::kIkkeKreditt);
    radio(QStringLiteral("Saldo < 0"), cr::kSaldoNegativ);
    radio(QStringLiteral("Saldo >= 0"), cr::kSaldoIkkeNegativ);
    m_visAlltidFirmalisten =
        addWorking(vis, QStringLiteral("Vis alltid firmalisten"), [this] { ToggleAlwaysList(); });
    m_visAlltidFirmalisten->setCheckable(true);
    // The list panel starts as shown on every page; RestoreState replaces this with the saved
    // choice.
    m_visAlltidFirmalisten->setChecked(true);
    connect(vis, &QMenu::aboutToShow, this, &TFirmadialog::VisMenuShow);

    QMenu* regnskap = bar->addMenu(QStringLiteral("R&egnskap"));
    addWorking(regnskap, QStringLiteral("Oppdater saldoliste"), [this] { BalanceListClick(); });
    addItem(regnskap, QStringLiteral("Giroblanketter"));
    m_registrerInnbetaling = addWorking(regnskap, QStringLiteral("Registrer innbetaling"),
                                        [this] { RegisterPaymentClick(); });
    // Whether a payment can be registered depends on the page and on the current posting, so
    // RegnskapMenuShow decides it each time the menu opens.
    m_registrerInnbetaling->setEnabled(false);
    connect(regnskap, &QMenu::aboutToShow, this, &TFirmadialog::RegnskapMenuShow);

    QMenu* muligheter = bar->addMenu(QStringLiteral("&Muligheter"));
    for (const char* text : {"Oppgaveliste", "Gule lapper", "Vis timer for valg firma",
                             "&Send melding til mobiltelefon", "Send e-post"})
        addItem(muligheter, QString::fromUtf8(text));
    addWorking(muligheter, QStringLiteral("Send e-post til &alle"), [this] { MailToAll(); });
    addWorking(muligheter, QStringLiteral("Mappe"), [this] { CompanyFolder(); });
    addItem(muligheter, QStringLiteral("&Dokumentliste"));
    addWorking(muligheter, QStringLiteral("&Hjemmeside"), [this] { CompanyHomePage(); });
    addItem(muligheter, QStringLiteral("Synkroniser"));
    muligheter->addSeparator();
    addItem(muligheter, QStringLiteral("O&ppsett"));
    addWorking(muligheter, QStringLiteral("Velg datamappe"), [this] { ChooseDataFolder(); });

    QMenu* hjelp = bar->addMenu(QStringLiteral("&Hjelp"));
    QAction* om = hjelp->addAction(QStringLiteral("&Om programmet"));
    om->setObjectName(QStringLiteral("OmProgrammet"));
    connect(om, &QAction::triggered, this, &TFirmadialog::OmProgrammetClick);
    hjelp->addSeparator();
    addWorking(hjelp, QStringLiteral("Brattoli på internett"),
               [] { cr::ShellOpen(QString::fromLatin1(kMakerSite)); });
    addWorking(hjelp, QStringLiteral("Program oppdateringer på internett"),
               [] { cr::ShellOpen(QString::fromLatin1(kMakerUpdates)); });
    addWorking(hjelp, QStringLiteral("Last ned siste oppdatering av vindral"),
               [] { cr::ShellOpen(QString::fromLatin1(kMakerDownload)); });
}

// Puts the four configured names into the sort box, tabs, check boxes and menu, and loads the
// industry choices. It runs in the constructor and again whenever an action calls refreshCaptions,
// so it must work on widgets that are already filled.
void TFirmadialog::SetupCaptions() {
    const QString def1 = cs::ReadString(QStringLiteral("FirmaDef1"));
    const QString def2 = cs::ReadString(QStringLiteral("FirmaDef2"));
    const QString def3 = cs::ReadString(QStringLiteral("FirmaDef3"));
    const QString def4 = cs::ReadString(QStringLiteral("FirmaDef4"));

    // clear() drops the current index, so it is kept and put back. On the first run the box is
    // empty and the index is -1, which becomes 0.
    const int item = m_sortBox->currentIndex();
    m_sortBox->clear();
    m_sortBox->addItems(cr::SelectionTexts(def1, def2, def3, def4));
    m_sortBox->setCurrentIndex(item < 0 ? 0 : item);

    m_kunde->setText(def1);
    m_pages->setTabText(KundePage, def1);
    // If the first name is "Kunde", this caption reads "Fast Kunde".
    m_fastkunde->setText(QStringLiteral("Fast ") + def1);
    m_utstyr->setText(def3);
    m_leverandor->setText(def2);
    m_pages->setTabText(LeverandorPage, def2);
    m_utvalgKunder->setText(def1);
    m_utvalgLeverandorer->setText(def2);
    m_utvalgUtstyr->setText(def3);
    m_utvalgBransje->setText(def4);
    m_bransjeLabel->setText(def4);

    const QString industries = ce::StandardTextFile();
    // When the file is missing the combo box keeps the choices it has. When it exists but cannot
    // be opened, lines stays empty and the choices are cleared.
    if (QFileInfo::exists(industries)) {
        cf::TextFileHandle h;
        QStringList lines;
        if (cf::OpenForRead(h, industries) == 0) {
            QString line;
            // Reading stops at the end or at the first read error; lines read before an error are
            // still used.
            while (!h.atEnd() && cf::ReadLine(h, line) == 0)
                lines << line;
            cf::CloseFile(h);
        }
        m_bransje->setChoices(lines);
    }

    m_mailAtFax = cs::MailAtFaxOn(cs::ReadString(QStringLiteral("MailAtFax")));
    // The telefax button's visibility depends on the setting just read, so it is worked out again
    // here.
    UpdateContentButtons();
}

// Packs two switches into two letters, the button bar first and the fixed company list second.
// "JN" means that the bar is shown and the list appears on the first page only. RestoreState reads
// the letters by position, so their order must stay the same.
QString TFirmadialog::WindowStateExtra() const {
    QString extra;
    extra += m_buttonBarShown ? QLatin1Char('J') : QLatin1Char('N');
    extra += m_visAlltidFirmalisten->isChecked() ? QLatin1Char('J') : QLatin1Char('N');
    return extra;
}

int TFirmadialog::selection() const {
    return m_sortBox->currentIndex();
}

namespace {

// Every item of a menu and its submenus with its caption path.
void collectItems(QMenu* menu, const QString& path, std::vector<std::pair<QAction*, QString>>& out,
                  std::vector<std::pair<QMenu*, QString>>& menus) {
    // Walks the menu depth first and builds a path by joining the caption elements with a slash.
    // An entry with a submenu goes into menus, not into the list of items, so a contribution can
    // add to it but cannot take it over. Separators are skipped.
    menus.emplace_back(menu, path);
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString here = path + QLatin1Char('/') + foundation::CaptionPathElement(a->text());
        if (QMenu* sub = a->menu())
            collectItems(sub, here, out, menus);
        else
            out.emplace_back(a, here);
    }
}

} // namespace

// Connects the registered contributions to the window in two passes. The first goes through the
// existing menu items and lets a matching contribution take each over. The second adds new menu
// items for contributions without a place and connects buttons and control events. m_registered
// then lists what UpdateRegisteredActions has to switch on and off.
void TFirmadialog::ApplyActionRegistry(const foundation::ActionRegistry& actions) {
    // The window keeps its own copy, and the lambdas and records below refer to it by index. Its
    // order and size must not change after this.
    m_contributions = actions.contributions();
    if (m_contributions.empty())
        return;
    std::vector<std::pair<QAction*, QString>> items;
    std::vector<std::pair<QMenu*, QString>> menus;
    for (QAction* top : menuBar()->actions())
        if (QMenu* m = top->menu())
            collectItems(m, foundation::CaptionPathElement(top->text()), items, menus);

    std::vector<bool> placed(m_contributions.size(), false);
    auto wire = [this](QAction* a, std::size_t i) {
        const foundation::ActionContribution& c = m_contributions[i];
        // The registered action replaces what the window did with the item.
        disconnect(a, &QAction::triggered, nullptr, nullptr);
        connect(a, &QAction::triggered, this,
                [this, i] { RunRegistered(m_contributions[i], nullptr); });
        if (!c.shortcut.isEmpty())
            a->setShortcut(c.shortcut);
        // An action with a shortcut, its own or one set just above, joins the window actions, so
        // eventFilter runs it even when a focused control would use the key itself.
        if (!a->shortcut().isEmpty() && !m_windowActions.contains(a))
            m_windowActions << a;
        m_registered.push_back({i, a, nullptr});
    };
    // Last registered wins, as the registry's own look-up does.
    for (const auto& [a, path] : items) {
        // Counts down without wrapping below zero, as the index is unsigned: the test compares
        // first and then decrements. Three contributions are tried as 2, 1, 0, and the first match
        // ends the search.
        for (std::size_t i = m_contributions.size(); i-- > 0;) {
            const QString& key = m_contributions[i].menuItem;
            // The empty check matters because most actions have no object name; without it a
            // contribution with no menu item would match the first of them.
            if (!key.isEmpty() && (key == a->objectName() || key == path)) {
                wire(a, i);
                placed[i] = true;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < m_contributions.size(); ++i) {
        const foundation::ActionContribution& c = m_contributions[i];
        // Only a contribution that names both a caption and a menu can get a new item; one without
        // them may still serve a button or a control below.
        if (!placed[i] && !c.caption.isEmpty() && !c.menu.isEmpty()) {
            for (const auto& [m, path] : menus) {
                if (m->objectName() == c.menu || path == c.menu) {
                    // The new item is placed at the end of the first matching menu and carries the
                    // contribution's key as object name.
                    QAction* a = m->addAction(c.caption);
                    a->setObjectName(c.menuItem);
                    wire(a, i);
                    break;
                }
            }
        }
        if (!c.button.isEmpty()) {
            if (auto* b = findChild<QToolButton*>(c.button)) {
                // The button's existing click connections are removed first, or the built-in and
                // the registered action would both run.
                disconnect(b, &QToolButton::clicked, nullptr, nullptr);
                connect(b, &QToolButton::clicked, this,
                        [this, i, b] { RunRegistered(m_contributions[i], b); });
                m_registered.push_back({i, nullptr, b});
            }
        }
        if (!c.control.isEmpty()) {
            // Nothing is connected here; eventFilter compares incoming events with this list and
            // runs the contribution.
            if (auto* w = findChild<QWidget*>(c.control))
                m_controlActions.push_back({i, w, c.controlEvent});
        }
    }
    // Enabling rules can depend on the current record and page, so they are checked again just
    // before a menu is seen.
    for (const auto& [m, path] : menus)
        connect(m, &QMenu::aboutToShow, this, &TFirmadialog::UpdateRegisteredActions);
    UpdateRegisteredActions();
}

// Collects what a contribution may need to know about the window: tables, page, selection and the
// control that started it. It is a snapshot, so it is made anew for each refresh and each run.
// company is null while no table is bound.
foundation::ActionContext TFirmadialog::ActionContextFor(QWidget* control) const {
    foundation::ActionContext c;
    c.parent = const_cast<TFirmadialog*>(this);
    c.dataModule = m_dm;
    c.company = company();
    // The page is identified by its object name, for example "KundePage", not by its tab text,
    // which follows the settings.
    if (QWidget* page = m_pages ? m_pages->currentWidget() : nullptr)
        c.page = page->objectName();
    c.selection = m_sortBox ? m_sortBox->currentIndex() : 0;
    c.selectionText = m_sortBox ? m_sortBox->currentText() : QString();
    c.control = control;
    // The method is const but a contribution may change the names in the settings, so it gets a
    // way to make the window read them again.
    c.refreshCaptions = [w = const_cast<TFirmadialog*>(this)] { w->SetupCaptions(); };
    return c;
}

// Works out for each registered item or button whether it can be used now. One context serves the
// whole round, since nothing in the loop is meant to move the record. The flag starts as false and
// is overwritten only by a rule that returns, so an exception leaves that item off and the loop
// goes on to the next.
void TFirmadialog::UpdateRegisteredActions() {
    if (m_registered.empty())
        return;
    const foundation::ActionContext context = ActionContextFor(nullptr);
    for (const RegisteredAction& r : m_registered) {
        bool on = false;
        try {
            on = foundation::IsActionEnabled(m_contributions[r.contribution], context);
        } catch (const core::storage::Error&) {
            // A rule that cannot read its table leaves the action off.
        }
        if (r.action)
            r.action->setEnabled(on);
        if (r.button)
            r.button->setEnabled(on);
    }
}

// Runs a contribution from a menu, a button, a control event or the opening of the window. The
// rule is checked again here because control events and window opening have no enabled state that
// could hold them back. The refresh afterwards picks up whatever the action changed.
void TFirmadialog::RunRegistered(const foundation::ActionContribution& c, QWidget* control) {
    const foundation::ActionContext context = ActionContextFor(control);
    cd::GuardedCall([&] {
        if (foundation::IsActionEnabled(c, context))
            c.trigger(context);
    });
    UpdateRegisteredActions();
}

// Returns null when no data module is bound, or after its tables have gone. Callers therefore test
// the result before using it.
Table* TFirmadialog::company() const {
    return m_firmaTable.data();
}
Table* TFirmadialog::contacts() const {
    return m_kontaktTable.data();
}
Table* TFirmadialog::postings() const {
    return m_posterTable.data();
}

// Moves the window to another data module, or to none when dm is null. The old tables' destroyed
// signals are disconnected first; otherwise an old table going away later would clear the new
// binding.
void TFirmadialog::setDataModule(cd::DataModule* dm) {
    for (Table* old : {company(), contacts(), postings()})
        if (old)
            disconnect(old, &QObject::destroyed, this, nullptr);
    m_dm = dm;
    m_firmaTable = dm ? dm->table(QStringLiteral("FirmaTable")) : nullptr;
    m_kontaktTable = dm ? dm->table(QStringLiteral("KontaktTable")) : nullptr;
    m_posterTable = dm ? dm->table(QStringLiteral("PosteringTable")) : nullptr;
    // The data module may go before the window does (at shutdown): the first table that
    // goes takes the whole binding with it, so no control reads a table that is gone.
    for (Table* t : {company(), contacts(), postings()})
        if (t)
            connect(t, &QObject::destroyed, this, [this] {
                m_dm = nullptr;
                m_firmaTable = m_kontaktTable = m_posterTable = nullptr;
                // With the table pointers cleared, this hands null sources to the controls and so
                // detaches them.
                bindControls();
            });
    bindControls();
    // Before the first show the tables stay as they are and showEvent opens them; a module that
    // arrives later has them opened here.
    if (m_opened)
        OpenWindowTables();
}

// Hands out the data sources: the company's to the list, its navigator and the edit fields, and
// the contact and posting tables' to their own grids and navigators. Missing tables give null
// sources. It runs again at each change of data module, so the steps must stand being repeated.
void TFirmadialog::bindControls() {
    Table* firma = company();
    core::storage::DataSource* source = firma ? firma->dataSource() : nullptr;
    m_navigator->setDataSource(source);
    m_firmaGrid->setDataSource(source);
    m_firmaGrid->setColumns({QStringLiteral("Navn")});
    m_firmaGrid->setColumnWidth(0, 210);
    m_firmaGrid->horizontalHeader()->setStretchLastSection(true);
    // The two marks are independent: a regular customer is bold, a company with limited credit is
    // red, and one with both flags is bold and red.
    m_firmaGrid->setRowStyle([](const widgets::DataTableModel::RowRecord& r) {
        widgets::DataTableModel::RowStyle s;
        s.bold = r.asBoolean(QStringLiteral("Fastkunde"));
        if (r.asBoolean(QStringLiteral("Kreditt")))
            s.color = QColor(Qt::red);
        return s;
    });
    // The search goes through all pages, so a new DataLineEdit is bound to the company table
    // without further code. The combo box, memo, grids and navigators are set by hand.
    for (auto* e : centralWidget()->findChildren<widgets::DataLineEdit*>())
        e->setDataSource(source);
    for (auto* c : centralWidget()->findChildren<widgets::DataCheckBox*>())
        c->setDataSource(source);
    m_bransje->setDataSource(source);
    m_notat->setDataSource(source);

    Table* kontakt = contacts();
    m_contactNavigator->setDataSource(kontakt ? kontakt->dataSource() : nullptr);
    m_contactGrid->setDataSource(kontakt ? kontakt->dataSource() : nullptr);
    Table* poster = postings();
    m_postingNavigator->setDataSource(poster ? poster->dataSource() : nullptr);
    m_postingGrid->setDataSource(poster ? poster->dataSource() : nullptr);

    if (source) {
        // UniqueConnection keeps a second binding to the same source from calling the slot twice
        // per change. Qt supports this for member functions but not for lambdas, so the slot has
        // to remain a method.
        connect(source, &core::storage::DataSource::recordChanged, this,
                &TFirmadialog::CompanyRecordChanged, Qt::UniqueConnection);
        connect(source, &core::storage::DataSource::stateChanged, this,
                &TFirmadialog::CompanyRecordChanged, Qt::UniqueConnection);
        connect(source, &core::storage::DataSource::dataChanged, this,
                &TFirmadialog::CompanyRecordChanged, Qt::UniqueConnection);
    }
    // Called even without a source, so that the label and buttons do not keep showing the previous
    // company.
    CompanyRecordChanged();
}

// Opens the tables if the company table is closed, and remembers that it did. An active company
// table means that someone else opened it; then none is opened here and closeEvent leaves company
// and contacts open.
void TFirmadialog::OpenWindowTables() {
    Table* firma = company();
    if (!firma)
        return;
    if (firma->active()) {
        m_tablesOpenedHere = false;
    } else {
        m_tablesOpenedHere = true;
        for (Table* t : {firma, contacts(), postings()})
            if (t && !t->active())
                cd::OpenTable(*t);
    }
    m_mailAtFax = cs::MailAtFaxOn(cs::ReadString(QStringLiteral("MailAtFax")));
    CompanyRecordChanged();
}

// Runs at every record, state or data change of the company, so it must stay cheap and stand being
// called repeatedly. While the ledger page is open the postings are selected again only when the
// number differs: with "1007" selected, a new address changes nothing, but moving to "1008" does.
void TFirmadialog::CompanyRecordChanged() {
    m_contactCompany->setText(widgets::CurrentFieldText(company(), "Navn"));
    UpdateContentButtons();
    UpdateRegisteredActions();
    // The postings follow the company's number, not every write of the company: the posting
    // rule writes the company while a posting is being saved.
    if (m_pages->currentIndex() == KontobokPage &&
        widgets::CurrentFieldText(company(), "Nr") != m_postingsNr)
        SelectPostings();
}

// Hides the buttons whose field is empty for the current company. The telefax button also needs
// the setting held in m_mailAtFax. Visibility alone is set here; whether a button works is decided
// elsewhere.
void TFirmadialog::UpdateContentButtons() {
    Table* t = company();
    m_mailButton->setVisible(!widgets::CurrentFieldText(t, "E_Mail").isEmpty());
    m_smsButton->setVisible(!widgets::CurrentFieldText(t, "Mobil").isEmpty());
    m_homePageButton->setVisible(!widgets::CurrentFieldText(t, "Http").isEmpty());
    const bool folder = !widgets::CurrentFieldText(t, "FirmaBane").isEmpty();
    m_syncButton->setVisible(folder);
    m_folderButton->setVisible(folder);
    m_mafButton->setVisible(m_mailAtFax && !widgets::CurrentFieldText(t, "Telefax").isEmpty());
}

void TFirmadialog::VisMenuShow() {
    m_visNavigeringspanel->setChecked(m_buttonBarShown);
}

void TFirmadialog::LetMenuShow() {
    m_finnNeste->setEnabled(!m_searchText.isEmpty());
}

void TFirmadialog::RegnskapMenuShow() {
    Table* p = postings();
    // The page is tested first and the pointer before its use, so CanRegisterPayment is asked only
    // with the ledger open and a table present.
    m_registrerInnbetaling->setEnabled(m_pages->currentIndex() == KontobokPage && p &&
                                       cr::CanRegisterPayment(*p));
}

void TFirmadialog::OmProgrammetClick() {
    ce::ShowAbout();
}

void TFirmadialog::NyClick() {
    Table* t = company();
    if (!t)
        return;
    // The page and focus change only if the insert went through; otherwise the user stays where
    // the problem arose.
    if (cd::InsertRecord(*t)) {
        m_pages->setCurrentIndex(NavnPage);
        m_navn->setFocus();
    }
}

void TFirmadialog::RedigerClick() {
    if (Table* t = company())
        cd::EditRecord(*t);
}

void TFirmadialog::LagreClick() {
    if (Table* t = company())
        cd::PostRecord(*t);
}

void TFirmadialog::SlettClick() {
    Table* t = company();
    // A closed or empty table has no current record to delete.
    if (t && t->active() && !t->isEmpty())
        cd::DeleteCurrent(*t);
}

void TFirmadialog::FriskOppClick() {
    if (Table* t = company()) {
        cd::ReopenTable(*t);
        // After the reopening another company may be current, so the postings are selected again
        // whatever page is open.
        SelectPostings();
    }
}

void TFirmadialog::KobleTilDatabaseClick() {
    Table* t = company();
    if (!t)
        return;
    if (cd::ReconnectTable(*t))
        SelectPostings();
    // The list is put in name order whether or not the reconnection succeeded.
    cd::SetIndex(*t, QStringLiteral("Navn"));
}

void TFirmadialog::LukkTabellClick() {
    if (Table* t = company())
        cd::LockTable(*t);
}

// Searches for a company, either with the dialog or as a repeat. m_searchText lives in the window,
// so Search(false) goes on from the current place with the last text. From the dialog, FinnForste
// starts at the first record, any other choice except Avbryt looks for the next match, and Avbryt
// ends without searching.
void TFirmadialog::Search(bool withDialog) {
    Table* t = company();
    cr::SearchStart start = cr::SearchStart::Next;
    if (withDialog) {
        m_searchChoice = TLetForm::Execute(this, m_searchText);
        if (m_searchChoice == TLetForm::Avbryt)
            return;
        start =
            m_searchChoice == TLetForm::FinnForste ? cr::SearchStart::First : cr::SearchStart::Next;
    }
    if (t)
        cr::FindCompany(*t, m_searchText, start);
}

// Applies a selection by its number, from the sort box or from the menu. A choice in the menu also
// sets the mark and the box, so both show the same item. The focus ends in the list even without a
// table, ready for browsing with the keys.
void TFirmadialog::ChooseSelection(int item, bool fromMenu) {
    Table* t = company();
    if (fromMenu) {
        // The menu moves the box without running the box's own action.
        if (QAction* a = m_utvalgItems.value(item))
            a->setChecked(true);
        m_sortBox->setCurrentIndex(item);
    }
    if (t)
        cr::ApplySelection(*t, item);
    m_firmaGrid->setFocus();
}

void TFirmadialog::ToggleButtonBar() {
    m_buttonBarShown = !m_buttonBarShown;
    m_knappPanel->setVisible(m_buttonBarShown);
    m_visNavigeringspanel->setChecked(m_buttonBarShown);
    // The height is computed anew, 435 below the menu bar with the button bar and 394 without, so
    // a height the user has dragged to is replaced. The width is kept.
    resize(width(), menuBar()->sizeHint().height() + kInnerHeight -
                        (m_buttonBarShown ? 0 : kButtonBarHeight));
}

void TFirmadialog::ToggleAlwaysList() {
    // The action has already toggled its own check mark.
    ShowListPanel();
}

// Shows the list when it is set to stay or when the first page is open. The action column follows
// the list, so on the other pages both give their room to the page.
void TFirmadialog::ShowListPanel() {
    const bool show = m_visAlltidFirmalisten->isChecked() || m_pages->currentIndex() == NavnPage;
    m_venstrePanel->setVisible(show);
    m_egenPanel->setVisible(show);
}

// Switches between the first page and the details. From the first page, a company whose "Kunde"
// field reads "True" opens on the customer page and any other on the supplier page; from any other
// page it goes back to the first.
void TFirmadialog::SwitchPages() {
    if (m_pages->currentIndex() == NavnPage) {
        const bool customer =
            widgets::CurrentFieldText(company(), "Kunde") == QLatin1String("True");
        m_pages->setCurrentIndex(customer ? KundePage : LeverandorPage);
    } else {
        m_pages->setCurrentIndex(NavnPage);
    }
}

// Postings are fetched when the ledger is opened and not for each company browsed on other pages.
// The telephone label is hidden because the pointer no longer rests on the edit that raised it.
void TFirmadialog::PageChanged() {
    if (m_pages->currentIndex() == KontobokPage)
        SelectPostings();
    ShowListPanel();
    HideLargePhone();
    UpdateRegisteredActions();
}

// Limits the postings to the current company. Selecting can save a pending posting, which may
// write the company and lead back here through CompanyRecordChanged. The m_selectingPostings flag
// catches that nested call and puts it off until the running one is done.
void TFirmadialog::SelectPostings() {
    Table* firma = company();
    Table* poster = postings();
    if (!firma || !poster || !firma->active())
        return;
    if (m_selectingPostings) {
        // Selecting posts a pending posting, whose rule may write the company again: that
        // change is taken up once this selection is done, not inside it.
        if (!m_reselectQueued) {
            // Several nested calls may come during one selection; this flag joins them into one
            // later run.
            m_reselectQueued = true;
            // A zero timer fires when control returns to the event loop, after the outer selection
            // has ended. Page and number are tested again then, because the user may have moved on
            // and the outer call may already have selected the right company.
            QTimer::singleShot(0, this, [this] {
                m_reselectQueued = false;
                if (m_pages->currentIndex() == KontobokPage &&
                    widgets::CurrentFieldText(company(), "Nr") != m_postingsNr)
                    SelectPostings();
            });
        }
        return;
    }
    m_selectingPostings = true;
    // The number is stored before the selection starts, so company changes that arrive meanwhile
    // compare equal unless the number itself has changed.
    m_postingsNr = widgets::CurrentFieldText(firma, "Nr");
    cr::SelectPostings(*poster, *firma);
    m_selectingPostings = false;
}

void TFirmadialog::SpeedEditChanged(const QString& text) {
    Table* t = company();
    if (!t || !t->active())
        return;
    // The record is moved at each keystroke, and the list and pages follow through the data
    // source. An empty table is left alone, as it has no record to go to.
    cd::GuardedCall(*t, [&] {
        if (!t->isEmpty())
            t->findNearest(text);
    });
}

void TFirmadialog::CopyAddress() {
    Table* t = company();
    if (t && t->active() && !t->isEmpty())
        cd::GuardedCall(*t, [&] { cf::ui().setClipboardText(cr::AddressText(*t)); });
}

void TFirmadialog::CompanyFolder() {
    if (Table* t = company())
        cr::OpenCompanyFolder(*t);
}

void TFirmadialog::ChooseFolder() {
    if (Table* t = company())
        cr::ChooseCompanyFolder(*t);
}

void TFirmadialog::CompanyHomePage() {
    cr::ShellOpen(widgets::CurrentFieldText(company(), "Http"));
}

void TFirmadialog::BalanceClick() {
    Table* firma = company();
    Table* poster = postings();
    if (firma && poster)
        cr::UpdateBalance(*firma, *poster);
}

void TFirmadialog::BalanceListClick() {
    Table* firma = company();
    Table* poster = postings();
    if (!firma || !poster || !firma->active())
        return;
    cr::UpdateBalanceList(*firma, *poster);
    // The list went through every company's postings: select the current one's again.
    m_postingsNr.clear();
    if (m_pages->currentIndex() == KontobokPage)
        SelectPostings();
    else
        m_pages->setCurrentIndex(KontobokPage);
}

void TFirmadialog::RegisterPaymentClick() {
    if (Table* p = postings())
        cr::RegisterPayment(*p);
}

void TFirmadialog::MailToAll() {
    Table* t = company();
    if (!t || !t->active())
        return;
    // The text is assigned inside the guarded call, so it stays empty if building it fails, and
    // then no mail program is opened.
    QString text;
    cd::GuardedCall(*t, [&] { text = cr::MailToAllText(*t); });
    if (!text.isEmpty())
        cf::ui().openUrl(QUrl(text));
}

void TFirmadialog::OwnHomePage() {
    cr::ShellOpen(cs::ReadString(QStringLiteral("HTML_HomePage")));
}

void TFirmadialog::Intranet() {
    cr::ShellOpenLocal(ce::brattolipath(QStringLiteral("intranett")) +
                       cs::ReadString(QStringLiteral("intranettfil")));
}

void TFirmadialog::DataFolder() {
    cr::ShellOpenLocal(cs::ReadString(QStringLiteral("MineDokumenter")));
}

void TFirmadialog::ChooseDataFolder() {
    const QString chosen = ce::BrowseFolder(cs::ReadString(QStringLiteral("MineDokumenter")));
    // An empty answer leaves the stored folder as it was. A chosen one is flushed at once, and
    // DataFolder reads it from the settings at the next click.
    if (!chosen.isEmpty()) {
        cs::WriteString(QStringLiteral("MineDokumenter"), chosen);
        cs::FlushSettings();
    }
}

// Offers a telefax number when the edit gets the focus. It acts only if the record is already
// being edited or inserted, so tabbing through the fields does not start an edit. FaxFromTelephone
// decides from both numbers whether there is anything to fill in.
void TFirmadialog::TelefaxEntered() {
    Table* t = company();
    if (!t || (t->state() != Table::State::Edit && t->state() != Table::State::Insert))
        return;
    if (auto fax = cr::FaxFromTelephone(widgets::CurrentFieldText(t, "Telefon"),
                                        widgets::CurrentFieldText(t, "Telefax")))
        cd::GuardedCall(*t, [&] { t->field(QStringLiteral("Telefax")).setAsString(*fax); });
}

// Fills in the town when its edit gets the focus, provided that the record is being edited, a
// postal code is present and the town is still empty. A town typed by the user is therefore not
// overwritten.
void TFirmadialog::PoststedEntered() {
    Table* t = company();
    if (!t || (t->state() != Table::State::Edit && t->state() != Table::State::Insert))
        return;
    const QString code = widgets::CurrentFieldText(t, "Postnr");
    if (!widgets::CurrentFieldText(t, "Poststed").isEmpty() || code.isEmpty())
        return;
    bool ok = false;
    const QString town = cr::TownForPostalCode(code, &ok);
    // A false ok is reported with the code quoted. A true ok with an empty town means there is
    // nothing to fill in, and the field stays blank without a message.
    if (!ok) {
        cd::ShowError(
            0, QStringLiteral("'") + code + QStringLiteral("' er ikke en gyldig heltallsverdi"),
            QStringLiteral("Postnr"));
        return;
    }
    if (!town.isEmpty())
        cd::GuardedCall(*t, [&] { t->field(QStringLiteral("Poststed")).setAsString(town); });
}

// Shows the number in large type over the address edits. With a postal address from (80,100) to
// right edge 479 and a town edit whose bottom is 175, the label covers (80,98) to (479,177). These
// positions can be combined because the edits and the label are all children of the same form.
void TFirmadialog::ShowLargePhone(const QString& number) {
    if (number.isEmpty())
        return;
    // Over the address block: from the postal address to the postal town.
    const QRect top = m_postadresse->geometry();
    const QRect bottom = m_poststed->geometry();
    m_largePhone->setGeometry(
        QRect(top.topLeft(), QPoint(top.right(), bottom.bottom())).adjusted(0, -2, 0, 2));
    m_largePhone->setText(cf::PhoneText(number));
    // The label is a sibling of the edits, so it has to be raised to lie above them.
    m_largePhone->raise();
    m_largePhone->show();
}

void TFirmadialog::HideLargePhone() {
    m_largePhone->hide();
}

// Sees events for the whole application before their receivers do. Returning true uses up the
// event; focus, enter and move events are only observed and go on to their control. Keys are
// offered in a fixed order: window shortcuts, the company table's keys, F7, and then Enter in the
// list.
bool TFirmadialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* w = qobject_cast<QWidget*>(watched);
        // Keys for dialogs and other top-level windows pass through here as well and must be left
        // to them.
        if (!w || w->window() != this)
            break;
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        // The numeric keypad adds its own modifier; without removing it, Ctrl+Delete on the keypad
        // would not equal the menu's shortcut.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        // A control that keeps a shortcut key for itself (Ctrl+Del in an edit) still gives
        // it to the menu first.
        const QKeySequence pressed(QKeyCombination(mods, Qt::Key(key)));
        for (QAction* a : m_windowActions) {
            // A disabled action does not use up its key, which then goes on to the table and the
            // control.
            if (a->isEnabled() && a->shortcut() == pressed) {
                a->trigger();
                return true;
            }
        }
        if (Table* t = company()) {
            if (cd::HandleTableKey(*t, key, mods))
                return true;
        }
        if (key == Qt::Key_F7 && (mods == Qt::NoModifier || mods == Qt::AltModifier)) {
            // F7 alone opens the dialog, Alt+F7 repeats the last search.
            Search(mods == Qt::NoModifier);
            return true;
        }
        if (watched == m_firmaGrid && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            SwitchPages();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Clicks in a scrolling view arrive at its viewport, not at the grid itself. This test
        // comes before the contributions, so a double click in the company list switches pages
        // even if one is registered for that grid.
        if (watched == m_firmaGrid->viewport()) {
            SwitchPages();
            return true;
        }
        for (const ControlAction& ca : m_controlActions) {
            // A list takes its clicks on its viewport.
            auto* w = qobject_cast<QWidget*>(watched);
            if (ca.event == foundation::ControlEvent::DoubleClick && w &&
                (w == ca.control || w->parentWidget() == ca.control)) {
                // The event is used up even if the contribution's rule refuses to run it.
                RunRegistered(m_contributions[ca.contribution], ca.control);
                return true;
            }
        }
        break;
    case QEvent::FocusIn:
        if (watched == m_telefax)
            TelefaxEntered();
        else if (watched == m_poststed)
            PoststedEntered();
        break;
    case QEvent::Enter:
        // The cast holds because the four widgets compared here are DataLineEdits, which derive
        // from QLineEdit.
        if (watched == m_telefon || watched == m_mobil || watched == m_privat ||
            watched == m_telefax)
            ShowLargePhone(static_cast<QLineEdit*>(watched)->text());
        for (const ControlAction& ca : m_controlActions)
            if (ca.event == foundation::ControlEvent::MouseEnter && watched == ca.control)
                RunRegistered(m_contributions[ca.contribution], ca.control);
        break;
    // Depends on the mouse tracking set on the page and copied to its form, since moves without a
    // pressed button are not sent otherwise.
    case QEvent::MouseMove:
        // The page itself or one of its captions: the mouse is outside the edits.
        if (m_largePhone->isVisible() && watched != m_largePhone &&
            (watched == m_navnPage || watched == m_navnForm ||
             (qobject_cast<QLabel*>(watched) &&
              m_navnPage->isAncestorOf(static_cast<QWidget*>(watched)))))
            HideLargePhone();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The first show restores the window and opens the tables; a later show, for instance after being
// hidden, skips this. Size and position are set before the tables open, and contributions for the
// opening run last, when they can read data.
void TFirmadialog::showEvent(QShowEvent* event) {
    if (!m_stateRestored) {
        m_stateRestored = true;
        RestoreState();
        // Set before the tables are opened; from now on setDataModule opens a new module's tables
        // itself.
        m_opened = true;
        OpenWindowTables();
        m_speedEdit->setFocus();
        for (const foundation::ActionContribution& c : m_contributions)
            if (c.onWindowOpened)
                RunRegistered(c, nullptr);
    }
    QMainWindow::showEvent(event);
}

// Lifts the filter from the postings, so that the selection of one company does not stay on a
// table the data module owns. Company and contacts are closed only if this window opened them. The
// window's state is saved after that.
void TFirmadialog::closeEvent(QCloseEvent* event) {
    if (Table* p = postings()) {
        if (p->active())
            cd::GuardedCall(*p, [&] { p->setFiltered(false); });
    }
    if (m_tablesOpenedHere) {
        for (Table* t : {company(), contacts()})
            if (t)
                cd::CloseTable(*t);
        m_tablesOpenedHere = false;
    }
    SaveState();
    QMainWindow::closeEvent(event);
}

// Restores size, place and the two view switches. The current geometry goes in as the starting
// value, and the screen size is passed along, with 1024 x 768 if no screen is known. The size is
// set before the frame is placed.
void TFirmadialog::RestoreState() {
    ce::WindowGeometry g{x(), y(), width(), height()};
    QSize screenSize(1024, 768);
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        screenSize = s->size();
    const QString extra = ce::RestoreWindowState(g, QString::fromLatin1(kWindowStateName), 2,
                                                 screenSize.width(), screenSize.height());
    resize(g.width, g.height);
    foundation::PlaceFrame(this, QPoint(g.left, g.top));
    // A fresh profile has no letters; the window then keeps its designed state.
    if (extra.size() >= 1)
        m_buttonBarShown = extra.at(0) == QLatin1Char('J');
    // Each letter is checked by length on its own, so a saved text with one letter still sets the
    // button bar and leaves the list switch alone.
    if (extra.size() >= 2)
        m_visAlltidFirmalisten->setChecked(extra.at(1) == QLatin1Char('J'));
    // The bar is shown or hidden directly; going through ToggleButtonBar would replace the height
    // just restored.
    m_knappPanel->setVisible(m_buttonBarShown);
    ShowListPanel();
}

// Saves the position of the frame but the width and height of the window inside it, which matches
// PlaceFrame and resize in RestoreState. Mixing the two measures would shift the window a little
// at every start.
void TFirmadialog::SaveState() {
    const QPoint frame = foundation::FramePosition(this);
    const ce::WindowGeometry g{frame.x(), frame.y(), width(), height()};
    ce::SaveWindowState(g, QString::fromLatin1(kWindowStateName), WindowStateExtra());
}

} // namespace orvika::gui::register_
