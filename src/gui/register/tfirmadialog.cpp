#include "tfirmadialog.h"

#include "filedb/export/tableexport.h"
#include "filedb/systemerrortext.h"
#include "filedb/tdataark.h"
#include "foundation/dialogs.h"
#include "foundation/ui.h"
#include "storage/database.h"
#include "foundation/environment.h"
#include "settings/settings.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace orvika::gui::register_ {

namespace cf = core::foundation;
namespace cs = core::settings;

namespace {

// Items whose function comes with a later part of the window are shown disabled, so the
// menu is complete and nothing pretends to work.
QAction* addItem(QMenu* menu, const QString& text, const QKeySequence& key = QKeySequence()) {
    QAction* a = menu->addAction(text);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setEnabled(false);
    return a;
}

// "Ravnholt Database" › "Orvika" and "Alle tabeller": the register's database into the
// suite's file database.
void RavnholtExport(bool allTables) {
    namespace fdb = core::filedb;
    QString missing;
    try {
        auto db = fdb::OpenCurrentDatabase(&missing);
        if (!db) {
            cf::ui().messageBox(QStringLiteral("FEIL"), missing);
            return;
        }
        if (allTables)
            fdb::ExportAllTables(*db, fdb::kCurrentAlias);
        else
            fdb::ExportRavnholtDatabase(*db, fdb::kCurrentAlias);
    } catch (const fdb::InOutError& e) {
        cf::ui().messageBox(QStringLiteral("FEIL"), fdb::SystemErrorText(e.code()));
    }
}

} // namespace

TFirmadialog::TFirmadialog(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Firmadialog"));
    setWindowTitle(QStringLiteral("Firmaer"));

    auto* placeholder = new QLabel(this);
    placeholder->setObjectName(QStringLiteral("FirmaPanel"));
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);

    buildMenus();
    SetupCaptions();
    resize(760, 435 + menuBar()->sizeHint().height());
}

void TFirmadialog::buildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* fil = bar->addMenu(QStringLiteral("&Fil"));
    addItem(fil, QStringLiteral("&Info"), QKeySequence(Qt::SHIFT | Qt::Key_F1));
    addItem(fil, QStringLiteral("&Frisk opp"));
    addItem(fil, QStringLiteral("Koble til &database"));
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
    QMenu* ldif = eksport->addMenu(QStringLiteral("LDAP Data Interchange Format (LDIF)"));
    addItem(ldif, QStringLiteral("Kontakter"));
    addItem(ldif, QStringLiteral("Firmaer"));
    for (const char* text :
         {"V-Card (.vcf)", "Microsoft SMSSender adressebok", "OS/2 FaxWorks", "Lotus SmartCenter",
          "Teles.FAX", "fax2send, CSV-format", "Outlook Express CSV-format", "Tekstfil, CSV-format",
          "GnomeCard (Linux)", "Squirrelmail adressebok", "Tab-separert tekstfil",
          "TM-Master Office to Vessel *.axv (TmXML)", "XML"})
        addItem(eksport, QString::fromUtf8(text));
    QMenu* import = fil->addMenu(QStringLiteral("I&mporter"));
    for (const char* text :
         {"Outlook CSV-format", "V-Card (.vcf)", "Lotus Notes CSV (til Firmalisten)",
          "Lotus Notes CSV ( til kontakter )", "TM-Master Office to Vessel *.axv (TmXML)"})
        addItem(import, QString::fromUtf8(text));
    addItem(fil, QStringLiteral("L&ukk tabell og vent"));
    QAction* avslutt = fil->addAction(QStringLiteral("&Avslutt"));
    avslutt->setObjectName(QStringLiteral("Avslutt"));
    connect(avslutt, &QAction::triggered, this, &QWidget::close);

    QMenu* rediger = bar->addMenu(QStringLiteral("&Rediger"));
    addItem(rediger, QStringLiteral("&Ny"), QKeySequence(Qt::Key_F4));
    addItem(rediger, QStringLiteral("&Rediger"), QKeySequence(Qt::Key_F2));
    addItem(rediger, QStringLiteral("&Lagre"), QKeySequence(Qt::Key_F3));
    addItem(rediger, QStringLiteral("&Slett"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    addItem(rediger, QStringLiteral("Kopier adresse til uklippstavle"));

    // The keys named in these two captions belong to the window's key handling, not to
    // menu shortcuts.
    QMenu* let = bar->addMenu(QStringLiteral("&Let"));
    addItem(let, QStringLiteral("&Let etter ..           F7"));
    addItem(let, QStringLiteral("Finn neste     Alt+F7"));

    QMenu* vis = bar->addMenu(QStringLiteral("&Vis"));
    m_visNavigeringspanel = addItem(vis, QStringLiteral("Vis navigeringspanel"));
    m_visNavigeringspanel->setCheckable(true);
    m_visNavigeringspanel->setChecked(true);
    QMenu* utvalg = vis->addMenu(QStringLiteral("&Utvalg"));
    m_utvalg = new QActionGroup(this);
    m_utvalg->setExclusive(true);
    auto radio = [this, utvalg](const QString& text) {
        QAction* a = addItem(utvalg, text);
        a->setCheckable(true);
        m_utvalg->addAction(a);
        return a;
    };
    radio(QStringLiteral("&Alle"))->setChecked(true);
    m_utvalgKunder = radio(QStringLiteral("&Kunder"));
    m_utvalgLeverandorer = radio(QStringLiteral("&Leverandører"));
    m_utvalgUtstyr = radio(QStringLiteral("&Utstyr leverandører"));
    m_utvalgBransje = radio(QStringLiteral("Bransje"));
    utvalg->addSeparator();
    radio(QStringLiteral("Kredittbegrensning"));
    radio(QStringLiteral("IKKE kredittbegrensning"));
    radio(QStringLiteral("Saldo < 0"));
    radio(QStringLiteral("Saldo >= 0"));
    m_visAlltidFirmalisten = addItem(vis, QStringLiteral("Vis alltid firmalisten"));
    m_visAlltidFirmalisten->setCheckable(true);
    m_visAlltidFirmalisten->setChecked(true);
    connect(vis, &QMenu::aboutToShow, this, &TFirmadialog::VisMenuShow);

    QMenu* regnskap = bar->addMenu(QStringLiteral("R&egnskap"));
    addItem(regnskap, QStringLiteral("Oppdater saldoliste"));
    addItem(regnskap, QStringLiteral("Giroblanketter"));
    addItem(regnskap, QStringLiteral("Registrer innbetaling"));

    QMenu* muligheter = bar->addMenu(QStringLiteral("&Muligheter"));
    for (const char* text :
         {"Oppgaveliste", "Gule lapper", "Vis timer for valg firma",
          "&Send melding til mobiltelefon", "Send e-post", "Send e-post til &alle", "Mappe",
          "&Dokumentliste", "&Hjemmeside", "Synkroniser"})
        addItem(muligheter, QString::fromUtf8(text));
    muligheter->addSeparator();
    addItem(muligheter, QStringLiteral("O&ppsett"));
    addItem(muligheter, QStringLiteral("Velg datamappe"));

    QMenu* hjelp = bar->addMenu(QStringLiteral("&Hjelp"));
    QAction* om = hjelp->addAction(QStringLiteral("&Om programmet"));
    om->setObjectName(QStringLiteral("OmProgrammet"));
    connect(om, &QAction::triggered, this, &TFirmadialog::OmProgrammetClick);
    hjelp->addSeparator();
    addItem(hjelp, QStringLiteral("Brattoli på internett"));
    addItem(hjelp, QStringLiteral("Program oppdateringer på internett"));
    addItem(hjelp, QStringLiteral("Last ned siste oppdatering av vindral"));
}

void TFirmadialog::SetupCaptions() {
    m_utvalgKunder->setText(cs::ReadString(QStringLiteral("FirmaDef1")));
    m_utvalgLeverandorer->setText(cs::ReadString(QStringLiteral("FirmaDef2")));
    m_utvalgUtstyr->setText(cs::ReadString(QStringLiteral("FirmaDef3")));
    m_utvalgBransje->setText(cs::ReadString(QStringLiteral("FirmaDef4")));
}

QString TFirmadialog::WindowStateExtra() const {
    QString extra;
    extra += m_buttonBarShown ? QLatin1Char('J') : QLatin1Char('N');
    extra += m_visAlltidFirmalisten->isChecked() ? QLatin1Char('J') : QLatin1Char('N');
    return extra;
}

void TFirmadialog::VisMenuShow() {
    m_visNavigeringspanel->setChecked(m_buttonBarShown);
}

void TFirmadialog::OmProgrammetClick() {
    cf::ShowAbout();
}

void TFirmadialog::showEvent(QShowEvent* event) {
    if (!m_stateRestored) {
        m_stateRestored = true;
        RestoreState();
    }
    QMainWindow::showEvent(event);
}

void TFirmadialog::closeEvent(QCloseEvent* event) {
    SaveState();
    QMainWindow::closeEvent(event);
}

void TFirmadialog::RestoreState() {
    cf::WindowGeometry g{x(), y(), width(), height()};
    QSize screenSize(1024, 768);
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        screenSize = s->size();
    const QString extra = cf::RestoreWindowState(g, QString::fromLatin1(kWindowStateName), 2,
                                                 screenSize.width(), screenSize.height());
    move(g.left, g.top);
    resize(g.width, g.height);
    // A fresh profile has no letters; the window then keeps its designed state.
    if (extra.size() >= 1)
        m_buttonBarShown = extra.at(0) == QLatin1Char('J');
    if (extra.size() >= 2)
        m_visAlltidFirmalisten->setChecked(extra.at(1) == QLatin1Char('J'));
}

void TFirmadialog::SaveState() {
    const cf::WindowGeometry g{x(), y(), width(), height()};
    cf::SaveWindowState(g, QString::fromLatin1(kWindowStateName), WindowStateExtra());
}

} // namespace orvika::gui::register_
