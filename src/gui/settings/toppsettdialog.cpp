/*
 * Shows the program's settings on a row of tabs and writes them back. The build functions create
 * the fields and register most of them in maps under their setting key, so that Les() and Skriv()
 * can move values between store and window by key alone. Les() runs at the first show, on "Hent"
 * and after a fetch from the server; Skriv() runs on "Bruk" and "Ok". Three flags tie this
 * together: m_loading silences change tracking while fields are filled, m_dirty marks edits not
 * yet written, and m_saved tells that a write has happened since the last load. A few values, such
 * as the folders, the intranet address and the text lists, live outside the plain key scheme and
 * are handled one by one.
 */
#include "toppsettdialog.h"

#include "comms/configtransfer.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/atomicfile.h"
#include "foundation/codec.h"
#include "foundation/ui.h"
#include "printing/canvas.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvika::gui::settings {

namespace s = orvika::core::settings;
namespace ce = orvika::core::environment;
namespace f = orvika::core::foundation;
namespace cc = orvika::core::comms;

namespace {

// Replaces the constructor's short title when the window is first shown.
const char* const kCaption = "Oppsett Vindral CS versjon 4.98-364 30.01.2011 (init 5.13)";
// Number of rows in the goods-file table and of the settings behind it, which are numbered from 0:
// Varer_databaseTekst_0 to Varer_databaseTekst_24.
constexpr int kGoodsRows = 25;

// One row on the "Databaser" page. The name becomes part of the setting keys through groupKey(),
// so changing it cuts the link to stored values, while caption and hint are for display only. Each
// name here must also stand in kGroupOrder, and the other way round: a row missing there is never
// loaded, and a name without a row has no fields to look up.
struct Group {
    const char* name;    // the key's group name
    const char* caption; // the row's caption
    const char* hint;
};
// The rows in the order the page shows them.
const Group kGroupRows[] = {
    {"Dokument", "Dokumenter", "database for dokumenter"},
    {"Personal", "Personal", "database for personal"},
    {"Prosjekt", "Prosjekt", ""},
    {"Varer", "Varer", "database for vareregister og vareuttak"},
    {"Utstyr", "Utstyrliste", "database for utstyr og kabeltilkoblinger"},
    {"Salg", "Ordre / salg", ""},
    {"Firma", "Orvika", ""},
    {"Timer", "Timer", ""},
    {"Regnskap", "Regnskap", ""},
    {"Reise", "Reise / km", ""},
};
// The order in which the settings are read and written.
const char* const kGroupOrder[] = {"Dokument", "Personal", "Prosjekt", "Utstyr", "Salg",
                                   "Varer",    "Firma",    "Timer",    "Reise",  "Regnskap"};

// One row on the "Mapper" page. Rows with a folder name are kept in m_folders and read and written
// as working folders; the row with nullptr is an ordinary text setting kept in m_edits.
struct FolderRow {
    const char* caption;
    const char* folder; // working-folder name; nullptr: the "PDF-mappe" key
};
// The folder names are also the lookup keys in Les() and Skriv(), which spell them out again, so a
// name must be changed in all three places together.
const FolderRow kFolderRows[] = {
    {"HTLM-rapporter", "export\\html"},
    {"HTLM-vareliste", "export\\html\\varer"},
    {"Sikkerhetskopi", "backup"},
    {"Synkronisering", "sync"},
    {"Lokal databaser", "data"},
    {"Dokumenter", "data\\docs"},
    {"Kundemapper", "data\\kunder"},
    {"Leverandørmapper", "data\\leverandorer"},
    {"PDF-mappe", nullptr},
};

// Standard names for FirmaDef1 to FirmaDef4, in that order; StandardClick() reads entry i - 1 for
// field i.
const char* const kCategoryDefaults[] = {"Kunde", "Leverandør", "Utstyrsleverandør", "Bransje"};

// Setting keys are decoded as UTF-8 because some hold Norwegian letters, such as "SpørEtterGebyr";
// Latin-1 decoding would give a different key.
QString key(const char* k) {
    return QString::fromUtf8(k);
}
// Builds the key of one group setting: "Varer" and "Mappe" give "Database_Varer_Mappe". The suffix
// is decoded as UTF-8 for the sake of "Åpnes", while the group names are plain ASCII.
QString groupKey(const char* group, const char* suffix) {
    return QStringLiteral("Database_") + QString::fromLatin1(group) + QLatin1Char('_') +
           QString::fromUtf8(suffix);
}

// With a buddy, the caption's & letter moves focus to that field.
QLabel* label(const QString& text, QWidget* parent, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// A text list file: Windows-1252 lines. nullopt when it exists but cannot be read.
std::optional<QString> readList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Line ends become plain \n for the text editor, and one final line end is dropped because
    // listBytes() puts one back. "a\r\nb\r\n" is shown as "a\nb" and saved as the same bytes
    // again; without the chop the list would show an extra blank line and grow by one at each
    // save.
    QString text = f::decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The reverse of readList(): \r\n between lines and after the last one. An empty list gives an
// empty file and not a lone line end, which would read back as one blank line.
QByteArray listBytes(const QString& text) {
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return f::encode(t + QStringLiteral("\r\n"));
}

// The time field's text as the file holds it: an empty field is "  :  ".
QString timeText(const QLineEdit* e) {
    // displayText() keeps the mask's blanks, whereas text() strips them and would turn an empty
    // field into ":".
    return e->displayText();
}

// True when the field holds no digit at all. "  :  " counts as missing, while a half-typed " 8:  "
// counts as entered.
bool noStartTime(const QLineEdit* e) {
    for (QChar c : e->displayText())
        if (c.isDigit())
            return false;
    return true;
}

} // namespace

// Builds the pages and buttons but loads no values; that waits for showEvent(). trackChanges()
// must come after the build calls, since it finds the fields by searching the finished window.
TOppsettDialog::TOppsettDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OppsettDialog"));
    setWindowTitle(QStringLiteral("Oppsett"));
    auto* lay = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Sider"));
    lay->addWidget(m_pages, 1);
    buildFirma();
    buildAvdeling();
    buildArbeid();
    buildRegnskap();
    buildFaktura();
    buildUtskrift();
    buildTekster();
    buildDiverse();
    buildDatabaser();
    buildMapper();
    buildSystem();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* avbryt = new QPushButton(QStringLiteral("&Avbryt"), this);
    avbryt->setObjectName(QStringLiteral("AvbrytKnapp"));
    auto* ok = new QPushButton(QStringLiteral("O&k"), this);
    ok->setObjectName(QStringLiteral("OkKnapp"));
    ok->setDefault(true);
    auto* bruk = new QPushButton(QStringLiteral("Bruk"), this);
    bruk->setObjectName(QStringLiteral("BrukKnapp"));
    auto* hent = new QPushButton(QStringLiteral("Hent"), this);
    hent->setObjectName(QStringLiteral("HentKnapp"));
    // In a dialog a focused push button with auto default on takes the Enter key. Turning it off
    // here keeps Enter on "Ok" wherever the focus is among these buttons.
    for (auto* b : {avbryt, bruk, hent})
        b->setAutoDefault(false);
    buttons->addWidget(avbryt);
    buttons->addWidget(ok);
    buttons->addWidget(bruk);
    buttons->addWidget(hent);
    lay->addLayout(buttons);
    connect(avbryt, &QPushButton::clicked, this, &TOppsettDialog::reject);
    connect(ok, &QPushButton::clicked, this, &TOppsettDialog::OkClick);
    connect(bruk, &QPushButton::clicked, this, &TOppsettDialog::BrukClick);
    connect(hent, &QPushButton::clicked, this, &TOppsettDialog::HentClick);
    trackChanges();
    resize(960, 580);
}

// Gives a null pointer for a name that newEdit() never registered. Callers mostly use the result
// unchecked, so a key listed in Les() or Skriv() must have a field built for it.
QLineEdit* TOppsettDialog::edit(const QString& name) const {
    return m_edits.value(name);
}
// Null for an unknown name, as with edit(). The group loops depend on this: "Personal" has no
// "Skrivebeskyttet" box and is skipped by testing the pointer.
QCheckBox* TOppsettDialog::check(const QString& name) const {
    return m_checks.value(name);
}

// The key serves three purposes: object name for findChild(), map key for edit(), and setting key
// in Les() and Skriv(). It must therefore be unique in the window; a second insert would replace
// the first field in the map.
QLineEdit* TOppsettDialog::newEdit(QWidget* parent, const QString& k) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(k);
    m_edits.insert(k, e);
    return e;
}

QCheckBox* TOppsettDialog::newCheck(QWidget* parent, const QString& k, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(k);
    m_checks.insert(k, c);
    return c;
}

// A field with the fixed form hh:mm. The mask limits input to digits but not to real times, so
// 99:99 can be typed.
QLineEdit* TOppsettDialog::newTime(QWidget* parent, const QString& k) {
    auto* e = newEdit(parent, k);
    // Blanks as spaces: an empty field reads "  :  ", as the file has always held it.
    e->setInputMask(QStringLiteral("99:99; "));
    e->setMaximumWidth(70);
    return e;
}

void TOppsettDialog::buildFirma() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("FirmaSide"));
    auto* g = new QGridLayout(page);
    int r = 0;
    // Adds one captioned field and steps r. The field spans two columns because the postal line
    // further down splits the same width between number and place.
    auto row = [&](const QString& caption, const char* k) {
        auto* e = newEdit(page, key(k));
        g->addWidget(label(caption, page, e), r, 0);
        g->addWidget(e, r++, 1, 1, 2);
    };
    row(QStringLiteral("Firmanavn"), "Firma_Navn");
    row(QStringLiteral("Postadresse"), "Firma_PostAdresse");
    row(QStringLiteral("Gateadresse"), "Firma_GateAdresse");
    auto* nr = newEdit(page, QStringLiteral("Firma_PostNr"));
    nr->setMaximumWidth(70);
    auto* sted = newEdit(page, QStringLiteral("Firma_PostSted"));
    g->addWidget(label(QStringLiteral("Poststed"), page, nr), r, 0);
    g->addWidget(nr, r, 1);
    g->addWidget(sted, r++, 2);
    row(QStringLiteral("E-post"), "Firma_Epost");
    row(QStringLiteral("Telefon"), "Firma_Telefon");
    row(QStringLiteral("Telefax"), "Firma_Telefax");
    row(QStringLiteral("Mobil"), "Firma_Mobil");
    row(QStringLiteral("Org.nr."), "Firma_OrgNr");
    row(QStringLiteral("Kontonr."), "Firma_KontoNr");
    auto* bruker = new QGroupBox(QStringLiteral("Bruker:"), page);
    auto* bf = new QFormLayout(bruker);
    auto* init = newEdit(bruker, QStringLiteral("Brukernavn"));
    init->setMaximumWidth(90);
    bf->addRow(QStringLiteral("initialer:"), init);
    bf->addRow(QStringLiteral("navn:"), newEdit(bruker, QStringLiteral("FulltNavn")));
    g->addWidget(bruker, r++, 0, 1, 3);
    // The row after the last one takes the spare height, which keeps the fields together at the
    // top; the other grid pages do the same.
    g->setRowStretch(r, 1);
    m_pages->addTab(page, QStringLiteral("&Firma"));
}

void TOppsettDialog::buildAvdeling() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("AvdelingSide"));
    auto* g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("&Avdeling"), page), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Time&konto"), page), 0, 2);
    // Eight fixed rows, each pairing a department with its time account. The grid row equals the
    // number in the key, so row 3 holds Avdeling3 and Arbeid_Timekonto3.
    for (int i = 1; i <= 8; ++i) {
        g->addWidget(new QLabel(QString::number(i), page), i, 0);
        auto* a = newEdit(page, QStringLiteral("Avdeling%1").arg(i));
        auto* k = newEdit(page, QStringLiteral("Arbeid_Timekonto%1").arg(i));
        k->setMaximumWidth(120);
        g->addWidget(a, i, 1);
        g->addWidget(k, i, 2);
        // The column headings were made before there was a field to point at, so their shortcut
        // letters are tied to the first row here.
        if (i == 1) {
            qobject_cast<QLabel*>(g->itemAtPosition(0, 1)->widget())->setBuddy(a);
            qobject_cast<QLabel*>(g->itemAtPosition(0, 2)->widget())->setBuddy(k);
        }
    }
    auto* syk = newEdit(page, QStringLiteral("Arbeid_Sykelønnskonto"));
    syk->setMaximumWidth(120);
    g->addWidget(label(QStringLiteral("Sykelønn"), page, syk), 9, 1, Qt::AlignRight);
    g->addWidget(syk, 9, 2);
    g->setRowStretch(10, 1);
    m_pages->addTab(page, QStringLiteral("&Avdeling"));
}

void TOppsettDialog::buildArbeid() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ArbeidSide"));
    auto* g = new QGridLayout(page);
    auto* start = newTime(page, QStringLiteral("Arbeid_ArbeidstidStart"));
    auto* slutt = newTime(page, QStringLiteral("Arbeid_ArbeidstidSlutt"));
    g->addWidget(label(QStringLiteral("Normalarbeidstid  start"), page, start), 0, 0);
    g->addWidget(start, 0, 1);
    g->addWidget(label(QStringLiteral("Normalarbeidstid slutt"), page, slutt), 1, 0);
    g->addWidget(slutt, 1, 1);

    auto* pauser = new QGroupBox(QStringLiteral("&Pauser"), page);
    auto* pg = new QGridLayout(pauser);
    for (int i = 1; i <= 4; ++i) {
        auto* t = newTime(pauser, QStringLiteral("Arbeid_PauseTid%1").arg(i));
        // Spin boxes go into m_spins under their setting key, in the same way as text fields in
        // m_edits. A stored length outside 0 to 60 is shown as the nearest limit, and the next
        // save writes that limit.
        auto* m = new QSpinBox(pauser);
        m->setObjectName(QStringLiteral("Arbeid_PauseLengd%1").arg(i));
        m->setRange(0, 60);
        m_spins.insert(m->objectName(), m);
        pg->addWidget(label(QStringLiteral("kl."), pauser, t), i, 0);
        pg->addWidget(t, i, 1);
        pg->addWidget(m, i, 2);
        pg->addWidget(new QLabel(QStringLiteral("minutt"), pauser), i, 3);
    }
    g->addWidget(pauser, 2, 0, 1, 2);

    auto* priser = new QGroupBox(QStringLiteral("Timepriser ut:"), page);
    auto* pf = new QFormLayout(priser);
    pf->addRow(QStringLiteral("Kostpris"), newEdit(priser, QStringLiteral("Arbeid_Kostpris")));
    pf->addRow(QStringLiteral("Ordinær"), newEdit(priser, QStringLiteral("Arbeid_Timepris")));
    pf->addRow(QStringLiteral("100%"), newEdit(priser, QStringLiteral("Arbeid_Timepris_100")));
    pf->addRow(QStringLiteral("50%"), newEdit(priser, QStringLiteral("Arbeid_Timepris_50")));
    pf->addRow(QStringLiteral("Reise"), newEdit(priser, QStringLiteral("Arbeid_Reise")));
    g->addWidget(priser, 0, 2, 3, 1);

    auto* bil = new QGroupBox(QStringLiteral(" Biltakster ut: "), page);
    auto* bf = new QFormLayout(bil);
    bf->addRow(QStringLiteral("Kmpris ut"), newEdit(bil, QStringLiteral("Arbeid_KmUtpris")));
    g->addWidget(bil, 3, 2);

    auto* godt = new QGroupBox(QStringLiteral("Godtgjersle:"), page);
    auto* gf = new QFormLayout(godt);
    gf->addRow(QStringLiteral("personbil"), newEdit(godt, QStringLiteral("Arbeid_KmSumBil")));
    gf->addRow(QStringLiteral("passasjer"), newEdit(godt, QStringLiteral("Arbeid_KmSumPassasjer")));
    gf->addRow(QStringLiteral("utstyr"), newEdit(godt, QStringLiteral("Arbeid_KmSumUtstyr")));
    gf->addRow(QStringLiteral("henger"), newEdit(godt, QStringLiteral("Arbeid_KmSumHenger")));
    gf->addRow(QStringLiteral("Diettpenger"), newEdit(godt, QStringLiteral("Arbeid_Diettpenger")));
    auto* borte = new QGroupBox(QStringLiteral("Bortetillegg"), godt);
    auto* bl = new QHBoxLayout(borte);
    // The two buttons share the group box as parent, so ticking one clears the other. Skriv()
    // looks at m_prosent alone and stores "JA" or "NEI" for it.
    m_kroner = new QRadioButton(QStringLiteral("Kroner"), borte);
    m_kroner->setObjectName(QStringLiteral("Kroner"));
    m_prosent = new QRadioButton(QStringLiteral("Prosent"), borte);
    m_prosent->setObjectName(QStringLiteral("Prosent"));
    auto* tillegg = new QSpinBox(borte);
    tillegg->setObjectName(QStringLiteral("Arbeid_Bortetillegg"));
    tillegg->setRange(0, 100);
    m_spins.insert(tillegg->objectName(), tillegg);
    bl->addWidget(m_kroner);
    bl->addWidget(m_prosent);
    bl->addWidget(tillegg);
    gf->addRow(borte);
    g->addWidget(godt, 3, 0, 2, 2);
    g->setRowStretch(5, 1);
    m_pages->addTab(page, QStringLiteral("Arbei&d"));
}

void TOppsettDialog::buildRegnskap() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("RegnskapSide"));
    auto* lay = new QVBoxLayout(page);
    auto* kontoer = new QGroupBox(QStringLiteral(" Standard kontoer: "), page);
    auto* kf = new QFormLayout(kontoer);
    kf->addRow(QStringLiteral("Faktura ut:"),
               newEdit(kontoer, QStringLiteral("PosteringKontoFaktura")));
    kf->addRow(QStringLiteral("Kundefordringer:"),
               newEdit(kontoer, QStringLiteral("PosteringKontoFordring")));
    kf->addRow(QStringLiteral("Bankkonto:"),
               newEdit(kontoer, QStringLiteral("PosteringKontoBank")));
    kf->addRow(QStringLiteral("Oppgjørskonto MVA:"),
               newEdit(kontoer, QStringLiteral("PosteringKontoMVA")));
    auto* avgifter = new QGroupBox(QStringLiteral(" Avgifter: "), page);
    auto* af = new QFormLayout(avgifter);
    af->addRow(QStringLiteral("Merverdi avgift 1 %"),
               newEdit(avgifter, QStringLiteral("Satser_MVA")));
    af->addRow(QStringLiteral("Merverdi avgift 2 %"),
               newEdit(avgifter, QStringLiteral("Satser_MVA12")));
    af->addRow(QStringLiteral("Inv .avgift %"), newEdit(avgifter, QStringLiteral("Satser_INVAVG")));
    lay->addWidget(kontoer);
    lay->addWidget(avgifter);
    lay->addStretch();
    m_pages->addTab(page, QStringLiteral("&Regnskap"));
}

void TOppsettDialog::buildFaktura() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("FakturaSide"));
    auto* lay = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    m_fakturaDager = new QComboBox(page);
    m_fakturaDager->setObjectName(QStringLiteral("FakturaDager"));
    // Editable, because the setting is stored as text and may hold something outside the list. A
    // fixed list would ignore such a value in setCurrentText(), and the next save would replace
    // it.
    m_fakturaDager->setEditable(true);
    m_fakturaDager->addItems({QStringLiteral("Omgående"), QStringLiteral("7 dager"),
                              QStringLiteral("10 dager"), QStringLiteral("14 dager"),
                              QStringLiteral("30 dager"), QStringLiteral("60 dager"),
                              QStringLiteral("90 dager")});
    form->addRow(QStringLiteral("Antall dager til forfall"), m_fakturaDager);
    form->addRow(QStringLiteral("Fakturagebyr"), newEdit(page, QStringLiteral("FakturaGebyr")));
    form->addRow(QStringLiteral("Fakturagebyr under..."),
                 newEdit(page, QStringLiteral("FakturaGebyrUnder")));
    form->addRow(QStringLiteral("Purregebyr"), newEdit(page, QStringLiteral("PurreGebyr")));
    form->addRow(QStringLiteral("Rentenota prosent"),
                 newEdit(page, QStringLiteral("RentenotaProsent")));
    form->addRow(QStringLiteral("Tekst på faktura"),
                 newEdit(page, QStringLiteral("FakturaTekst1")));
    form->addRow(QString(), newEdit(page, QStringLiteral("FakturaTekst2")));
    form->addRow(QStringLiteral("Tekst på purring"), newEdit(page, QStringLiteral("PurreTekst1")));
    form->addRow(QString(), newEdit(page, QStringLiteral("PurreTekst2")));
    lay->addLayout(form);
    lay->addWidget(
        newCheck(page, QStringLiteral("SpørEtterGebyr"), QStringLiteral("Spør etter gebyr")));
    lay->addWidget(
        newCheck(page, QStringLiteral("BrukListeFaktura"), QStringLiteral("Bruk listeskriver")));
    lay->addWidget(
        newCheck(page, QStringLiteral("KroneAvrunding"), QStringLiteral("Krone avrunding (opp)")));
    lay->addStretch();
    m_pages->addTab(page, QStringLiteral("Faktura"));
}

void TOppsettDialog::buildUtskrift() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("UtskriftSide"));
    auto* g = new QGridLayout(page);
    // Builds one printer box and returns the combo together with its layout, so the caller can add
    // the options that belong to that printer underneath.
    auto printerBox = [&](const QString& caption, const QString& name, const QString& defaultKey,
                          int col) {
        auto* box = new QGroupBox(page);
        auto* bl = new QVBoxLayout(box);
        auto* combo = new QComboBox(box);
        combo->setObjectName(name);
        bl->addWidget(label(caption, box, combo));
        bl->addWidget(combo);
        auto* std = newCheck(box, defaultKey, QStringLiteral("Bruk standardskriver"));
        bl->addWidget(std);
        // Keeps combo and tick box in step: the standard printer is the state with no entry
        // chosen, index -1. The reverse link below listens to activated, which fires only when the
        // user picks an entry, so clearing the combo here does not come back and untick the box.
        connect(std, &QCheckBox::toggled, this, [combo](bool on) {
            if (on)
                combo->setCurrentIndex(-1);
        });
        connect(combo, &QComboBox::activated, this, [std](int index) {
            if (index >= 0)
                std->setChecked(false);
        });
        g->addWidget(box, 0, col);
        return std::make_pair(combo, bl);
    };
    auto [list, ll] = printerBox(QStringLiteral("&Liste-skriver:"), QStringLiteral("ListeSkriver"),
                                 QStringLiteral("ListeStandard"), 0);
    m_listPrinter = list;
    auto* rotated = newCheck(page, QStringLiteral("RotatedView"), QStringLiteral("Liggende ark"));
    ll->addWidget(rotated);
    ll->addWidget(newCheck(page, QStringLiteral("Skriver_Fortrykt"),
                           QStringLiteral("Bruk fortrykte brevark")));
    ll->addWidget(
        newCheck(page, QStringLiteral("Skriver_Sidenummer"), QStringLiteral("Sidenummer på ark")));
    ll->addStretch();
    // The list orientation of the print engine follows the box at once.
    connect(rotated, &QCheckBox::clicked, this, [](bool on) {
        if (auto* p = orvika::core::printing::Printer())
            p->setLandscape(on);
    });
    auto [letter, bl] = printerBox(QStringLiteral("&Brev-skriver:"), QStringLiteral("BrevSkriver"),
                                   QStringLiteral("BrevStandard"), 1);
    m_letterPrinter = letter;
    bl->addWidget(
        newCheck(page, QStringLiteral("Skriver_OrienteringBrev"), QStringLiteral("Liggende ark")));
    bl->addWidget(newCheck(page, QStringLiteral("Skriver_BrevSidenummer"),
                           QStringLiteral("Sidenummer på ark")));
    bl->addWidget(newCheck(page, QStringLiteral("Skriver_FortryktHeader"),
                           QStringLiteral("Bruk fortrykte brevark")));
    bl->addWidget(newCheck(page, QStringLiteral("Skriver_Konvolutt"),
                           QStringLiteral("Mat inn konvolutt på langs")));
    bl->addStretch();

    auto* direkte =
        newCheck(page, QStringLiteral("Skriver_VisDialog"), QStringLiteral("Direkte utskrift"));
    direkte->setToolTip(QStringLiteral("Bruker ikke skriver-dialogboks"));
    g->addWidget(direkte, 1, 0);

    auto* marger = new QGroupBox(QStringLiteral(" Marger: "), page);
    auto* mg = new QGridLayout(marger);
    mg->addWidget(new QLabel(QStringLiteral("&Marger (mm):"), marger), 0, 0, 1, 4);
    // Caption and setting key side by side. Les() and Skriv() treat the first five as whole
    // numbers and the last one, Skriver_Logojustering, as plain text.
    const struct {
        const char *caption, *key;
    } margins[] = {
        {"topp:", "Skriver_ToppMarg"},       {"bunn:", "Skriver_BunnMarg"},
        {"venstre:", "Skriver_VenstreMarg"}, {"høyre:", "Skriver_HoyreMarg"},
        {"giro:", "Girojustering"},          {"logojustering:", "Skriver_Logojustering"}};
    int i = 0;
    for (const auto& m : margins) {
        auto* e = newEdit(marger, key(m.key));
        e->setMaximumWidth(60);
        if (i == 0)
            qobject_cast<QLabel*>(mg->itemAtPosition(0, 0)->widget())->setBuddy(e);
        // Two fields per row, each with a caption and an input column. For "høyre:", i is 3, which
        // gives row 2 with the caption in column 2 and the field in column 3; "giro:" with i = 4
        // starts row 3 at column 0.
        mg->addWidget(label(QString::fromUtf8(m.caption), marger, e), 1 + i / 2, (i % 2) * 2);
        mg->addWidget(e, 1 + i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    g->addWidget(marger, 2, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(
        newCheck(page, QStringLiteral("PrnLHJH"), QStringLiteral("Høyrejuster header")));
    m_headerFont = new QComboBox(page);
    m_headerFont->setObjectName(QStringLiteral("Skriver_HeaderFont"));
    m_headerFont->setEditable(true);
    m_headerFont->addItems({QStringLiteral("Arial"), QStringLiteral("Arial Black"),
                            QStringLiteral("Comic Sans MS"), QStringLiteral("Courier"),
                            QStringLiteral("Courier New"), QStringLiteral("Times New Roman"),
                            QStringLiteral("Verdana")});
    m_headerFont->setToolTip(QStringLiteral("Dobbelklikk for å hent ny font"));
    // The inner line edit receives the mouse events, not the combo box, so the double-click filter
    // has to sit on it. It exists only because setEditable(true) was called above, and
    // eventFilter() needs m_headerFont to be set already.
    m_headerFont->lineEdit()->installEventFilter(this);
    right->addWidget(label(QStringLiteral("Headerfont:"), page, m_headerFont));
    right->addWidget(m_headerFont);
    right->addStretch();
    g->addLayout(right, 2, 1);
    g->setRowStretch(3, 1);
    m_pages->addTab(page, QStringLiteral("&Utskrift"));
}

void TOppsettDialog::buildTekster() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TeksterSide"));
    auto* lay = new QVBoxLayout(page);
    lay->addWidget(
        new QLabel(QStringLiteral("Standardtekster som  brukes i dette programmet"), page));
    auto* inner = new QTabWidget(page);
    inner->setObjectName(QStringLiteral("TeksterSider"));
    const struct {
        const char *caption, *file; // file "" = the standard-text file
    } lists[] = {{"Standardtekster", ""},
                 {"Tekst for henting av vare", "FIRMA.TXV"},
                 {"Salgstekster", "FIRMA.TXP"},
                 {"Bransjer", "FIRMA.TXB"},
                 {"Leveringsmåte", "FIRMA.TXL"}};
    for (const auto& l : lists) {
        auto* e = new QPlainTextEdit(inner);
        e->setObjectName(QString::fromLatin1(l.file).isEmpty() ? QStringLiteral("Standardtekster")
                                                               : QString::fromLatin1(l.file));
        // Without wrapping, each line on screen is one line in the saved file, so the user sees
        // where an entry ends.
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The file name is the key under which Les() and Skriv() find the editor again.
        m_lists.insert(QString::fromLatin1(l.file), e);
        inner->addTab(e, QString::fromUtf8(l.caption));
    }
    lay->addWidget(inner, 1);
    m_pages->addTab(page, QStringLiteral("&Tekster"));
}

void TOppsettDialog::buildDiverse() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("DiverseSide"));
    auto* g = new QGridLayout(page);
    // Adds a program path with its "..." button. The click handler holds the field itself, and
    // filter 2 makes the chooser open with the program filter first.
    auto program = [&](int row, const QString& caption, const char* k) {
        auto* e = newEdit(page, key(k));
        auto* b = new QPushButton(QStringLiteral("..."), page);
        b->setObjectName(key(k) + QStringLiteral("Knapp"));
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        g->addWidget(label(caption, page, e), row, 0);
        g->addWidget(e, row, 1);
        g->addWidget(b, row, 2);
        connect(b, &QPushButton::clicked, this, [this, e] { ProgramButtonClick(e, 2); });
    };
    program(0, QStringLiteral("Tekstbehandlingsprogram:"), "Tekstbehandling");
    program(1, QStringLiteral("Regneark:"), "Regneark");
    auto* felt = new QGroupBox(QStringLiteral("Egendefinete felt  i orvika"), page);
    auto* fg = new QGridLayout(felt);
    for (int i = 1; i <= 4; ++i) {
        auto* e = newEdit(felt, QStringLiteral("FirmaDef%1").arg(i));
        auto* b = new QPushButton(QStringLiteral("Standard"), felt);
        b->setObjectName(QStringLiteral("Standard%1").arg(i));
        b->setAutoDefault(false);
        fg->addWidget(new QLabel(QString::number(i), felt), i, 0);
        fg->addWidget(e, i, 1);
        fg->addWidget(b, i, 2);
        connect(b, &QPushButton::clicked, this, [this, i] { StandardClick(i); });
    }
    g->addWidget(felt, 2, 0, 1, 3);
    g->setRowStretch(3, 1);
    m_pages->addTab(page, QStringLiteral("&Diverse"));
}

void TOppsettDialog::buildDatabaser() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("DatabaserSide"));
    auto* g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("Åpne"), page), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Eksl."), page), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("RO"), page), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Alternativ plassering av database"), page), 0, 4);
    int r = 1;
    for (const auto& grp : kGroupRows) {
        auto* cap = new QLabel(QString::fromUtf8(grp.caption), page);
        g->addWidget(cap, r, 0);
        g->addWidget(newCheck(page, groupKey(grp.name, "Åpnes"), QString()), r, 1);
        g->addWidget(newCheck(page, groupKey(grp.name, "Eksklusiv"), QString()), r, 2);
        // "Personal" gets no read-only box, so check() has nothing for that key. Les() and Skriv()
        // test for this before they use it.
        if (QLatin1String(grp.name) != QLatin1String("Personal"))
            g->addWidget(newCheck(page, groupKey(grp.name, "Skrivebeskyttet"), QString()), r, 3);
        auto* e = newEdit(page, groupKey(grp.name, "Mappe"));
        // A starting text only; Les() replaces it with the stored value when the window is shown.
        e->setText(QStringLiteral("FIRMA"));
        if (*grp.hint) {
            e->setToolTip(QString::fromUtf8(grp.hint));
            cap->setToolTip(QString::fromUtf8(grp.hint));
        }
        g->addWidget(e, r++, 4);
    }
    m_standardDatabase = newEdit(page, QStringLiteral("StandardDatabase"));
    m_standardDatabase->setToolTip(QStringLiteral(
        "Standardmappe som databaser åpnes i fra hvis det ikke er spesifisert annen database."));
    g->addWidget(label(QStringLiteral("&Standard database"), page, m_standardDatabase), r, 0, 1, 4);
    g->addWidget(m_standardDatabase, r++, 4);
    auto* lukk = new QHBoxLayout;
    lukk->addWidget(newCheck(page, QStringLiteral("DataBase_AutoLukk"),
                             QStringLiteral("Lukk databaser etter")));
    // Kept as text, and turned into a whole number by integerOr() on saving, where anything else
    // becomes 0.
    auto* sek = newEdit(page, QStringLiteral("DataBase_AutoTimerSekund"));
    sek->setMaximumWidth(60);
    lukk->addWidget(sek);
    lukk->addWidget(new QLabel(QStringLiteral("sekund"), page));
    lukk->addStretch();
    g->addLayout(lukk, r++, 0, 1, 5);
    auto* flags = new QHBoxLayout;
    flags->addWidget(
        newCheck(page, QStringLiteral("Bekreft_Slett"), QStringLiteral("Bekreft sletting")));
    flags->addWidget(
        newCheck(page, QStringLiteral("LagreNyPost"), QStringLiteral("Reservèr postnr.")));
    flags->addStretch();
    g->addLayout(flags, r++, 0, 1, 5);

    auto* vare = new QGroupBox(QStringLiteral("Varefiler (database alias)"), page);
    auto* vl = new QVBoxLayout(vare);
    vl->addWidget(newCheck(vare, QStringLiteral("BrukVaretillegg"),
                           QStringLiteral("Bruk tilleggsdata for varer")));
    vl->addWidget(
        newCheck(vare, QStringLiteral("StrekkVareBilde"), QStringLiteral("Strekk bilder av vare")));
    m_goodsFiles = new QTableWidget(kGoodsRows, 1, vare);
    m_goodsFiles->setObjectName(QStringLiteral("Varefiler"));
    m_goodsFiles->horizontalHeader()->hide();
    m_goodsFiles->horizontalHeader()->setStretchLastSection(true);
    m_goodsFiles->verticalHeader()->setDefaultSectionSize(20);
    // QTableWidget::item() gives null for a cell without an item, and Les() and Skriv() use the
    // cells unchecked, so each row gets its item here.
    for (int i = 0; i < kGoodsRows; ++i)
        m_goodsFiles->setItem(i, 0, new QTableWidgetItem);
    vl->addWidget(m_goodsFiles);
    // Placed last because its height is r rows, and r has its final value only when the left side
    // is complete.
    g->addWidget(vare, 0, 5, r, 1);
    g->setColumnStretch(4, 2);
    g->setColumnStretch(5, 1);
    g->setRowStretch(r, 1);
    m_pages->addTab(page, QStringLiteral("Databaser"));
}

void TOppsettDialog::buildMapper() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MapperSide"));
    auto* g = new QGridLayout(page);
    int r = 0;
    for (const auto& row : kFolderRows) {
        const QString name =
            row.folder ? QString::fromLatin1(row.folder) : QStringLiteral("PDF-mappe");
        // Folder fields stay out of m_edits because their values are read and written as working
        // folders, not through the plain text settings. FolderButtonClick() looks in both maps and
        // so works for either kind.
        auto* e = row.folder ? new QLineEdit(page) : newEdit(page, name);
        e->setObjectName(name);
        if (row.folder)
            m_folders.insert(name, e);
        auto* b = new QPushButton(QStringLiteral("..."), page);
        b->setObjectName(name + QStringLiteral("Knapp"));
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        g->addWidget(label(QString::fromUtf8(row.caption), page, e), r, 0);
        g->addWidget(e, r, 1);
        g->addWidget(b, r++, 2);
        connect(b, &QPushButton::clicked, this, [this, name] { FolderButtonClick(name); });
    }
    g->setRowStretch(r, 1);
    m_pages->addTab(page, QStringLiteral("&Mapper"));
}

void TOppsettDialog::buildSystem() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SystemSide"));
    auto* lay = new QVBoxLayout(page);
    auto* url = new QGroupBox(QStringLiteral("URL:"), page);
    auto* ug = new QGridLayout(url);
    // Not registered in m_edits: the field shows two settings joined, a folder and a file name,
    // which Skriv() splits again.
    m_intranet = new QLineEdit(url);
    m_intranet->setObjectName(QStringLiteral("Intranett"));
    auto* ib = new QPushButton(QStringLiteral("..."), url);
    ib->setObjectName(QStringLiteral("IntranettKnapp"));
    ib->setAutoDefault(false);
    ib->setFixedWidth(32);
    connect(ib, &QPushButton::clicked, this, [this] { ProgramButtonClick(m_intranet, 0); });
    ug->addWidget(label(QStringLiteral("Inttranett"), url, m_intranet), 0, 0);
    ug->addWidget(m_intranet, 0, 1);
    ug->addWidget(ib, 0, 2);
    auto* home = newEdit(url, QStringLiteral("HTML_HomePage"));
    ug->addWidget(label(QStringLiteral("Internett"), url, home), 1, 0);
    ug->addWidget(home, 1, 1, 1, 2);
    lay->addWidget(url);

    auto* servere = new QGroupBox(QStringLiteral("Servere:"), page);
    auto* sf = new QFormLayout(servere);
    sf->addRow(QStringLiteral("SMB"), newEdit(servere, QStringLiteral("Hovedserver")));
    lay->addWidget(servere);

    auto* konfig = new QGroupBox(QStringLiteral("Server for konfigurasjon:"), page);
    auto* kg = new QGridLayout(konfig);
    auto* server = newEdit(konfig, QStringLiteral("ConfigServer"));
    auto* id = newEdit(konfig, QStringLiteral("ConfigID"));
    // Masked on screen, and loaded and stored through ReadSecret() and WriteSecret() instead of
    // the plain text calls.
    auto* pw = newEdit(konfig, QStringLiteral("ConfigPassord"));
    pw->setEchoMode(QLineEdit::Password);
    kg->addWidget(label(QStringLiteral("Servernavn:"), konfig, server), 0, 0);
    kg->addWidget(server, 0, 1);
    kg->addWidget(label(QStringLiteral("BrukerID:"), konfig, id), 1, 0);
    kg->addWidget(id, 1, 1);
    kg->addWidget(label(QStringLiteral("Passord:"), konfig, pw), 2, 0);
    kg->addWidget(pw, 2, 1);
    auto* send = new QPushButton(QStringLiteral("Send til server"), konfig);
    send->setObjectName(QStringLiteral("SendTilServer"));
    send->setAutoDefault(false);
    auto* hent = new QPushButton(QStringLiteral("Hent fra server"), konfig);
    hent->setObjectName(QStringLiteral("HentFraServer"));
    hent->setAutoDefault(false);
    kg->addWidget(send, 0, 2);
    kg->addWidget(hent, 1, 2);
    kg->addWidget(newCheck(konfig, QStringLiteral("ConfigBruker"),
                           QStringLiteral("Ta med brukeroppsett i send/hent")),
                  3, 0, 1, 3);
    // A choice for the next transfer only. It is not stored, so it is kept out of m_checks and
    // left out of the change tracking.
    m_hosts = new QCheckBox(QStringLiteral("Ta med hosts/lmhosts"), konfig);
    m_hosts->setObjectName(QStringLiteral("TaMedHosts"));
    kg->addWidget(m_hosts, 4, 0, 1, 3);
    connect(send, &QPushButton::clicked, this, &TOppsettDialog::SendTilServerClick);
    connect(hent, &QPushButton::clicked, this, &TOppsettDialog::HentFraServerClick);
    lay->addWidget(konfig);

    auto* epost = new QGroupBox(QStringLiteral("Epost:"), page);
    auto* el = new QVBoxLayout(epost);
    el->addWidget(
        newCheck(epost, QStringLiteral("MailAtFax"), QStringLiteral("Mail @ Fax fra UMS")));
    lay->addWidget(epost);
    lay->addStretch();
    m_pages->addTab(page, QStringLiteral("&System"));
}

// Marks the window as changed on user input. Line edits, tick boxes and radio buttons have signals
// that fire only for the user's own actions; the other kinds also signal when code sets a value,
// and for these m_loading keeps Les() from marking its own work as edits. Code that changes a line
// edit with setText() must set m_dirty itself, as the browse buttons do.
void TOppsettDialog::trackChanges() {
    auto dirty = [this] {
        if (!m_loading)
            m_dirty = true;
    };
    for (auto* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textEdited, this, dirty);
    // The hosts box is passed over because it is never written to the settings; ticking it leaves
    // nothing to save.
    for (auto* c : findChildren<QCheckBox*>())
        if (c != m_hosts)
            connect(c, &QCheckBox::clicked, this, dirty);
    for (auto* r : findChildren<QRadioButton*>())
        connect(r, &QRadioButton::clicked, this, dirty);
    for (auto* sp : findChildren<QSpinBox*>())
        connect(sp, &QSpinBox::valueChanged, this, dirty);
    for (auto* cb : findChildren<QComboBox*>())
        connect(cb, &QComboBox::currentTextChanged, this, dirty);
    for (auto* t : findChildren<QPlainTextEdit*>())
        connect(t, &QPlainTextEdit::textChanged, this, dirty);
    connect(m_goodsFiles, &QTableWidget::itemChanged, this, dirty);
}

// A list placed in m_printers takes the place of the system's printers. The order matters, since
// the chosen printer is stored as a position in this list.
QStringList TOppsettDialog::printerNames() const {
    return m_printers.isEmpty() ? QPrinterInfo::availablePrinterNames() : m_printers;
}

// Fills the window from the settings and drops edits that were not saved. It may run again while
// the window is open, so each step has to replace what is shown and not add to it.
void TOppsettDialog::Les() {
    // Must stay on until the last field is set; signals from combos, spin boxes, text editors and
    // the table would otherwise set m_dirty.
    m_loading = true;
    auto text = [&](const char* k) { edit(key(k))->setText(s::ReadString(key(k))); };
    // Two stored forms of a tick box exist: a number, ticked only when exactly 1, and the
    // ReadBool() form below. Skriv() must write each key in the form used here; only ConfigBruker
    // and RotatedView use the second.
    auto one = [&](const char* k) { check(key(k))->setChecked(s::ReadInteger(key(k)) == 1); };
    auto boolean = [&](const char* k) { check(key(k))->setChecked(s::ReadBool(key(k))); };
    // 1
    text("ConfigServer");
    text("ConfigID");
    edit(QStringLiteral("ConfigPassord"))->setText(s::ReadSecret(QStringLiteral("ConfigPassord")));
    boolean("ConfigBruker");
    // 2
    for (const char* k : {"Firma_Navn", "Firma_PostAdresse", "Firma_GateAdresse", "Firma_PostNr",
                          "Firma_PostSted", "Firma_Epost", "Firma_Telefon", "Firma_Telefax",
                          "Firma_Mobil", "Firma_OrgNr", "Firma_KontoNr", "Brukernavn", "FulltNavn"})
        text(k);
    // 3
    for (int i = 1; i <= 8; ++i)
        edit(QStringLiteral("Avdeling%1").arg(i))
            ->setText(s::ReadString(QStringLiteral("Avdeling%1").arg(i)));
    for (int i = 1; i <= 8; ++i)
        edit(QStringLiteral("Arbeid_Timekonto%1").arg(i))
            ->setText(s::ReadString(QStringLiteral("Arbeid_Timekonto%1").arg(i)));
    text("Arbeid_Sykelønnskonto");
    // 4
    for (const char* k :
         {"Arbeid_KmSumBil", "Arbeid_KmSumHenger", "Arbeid_KmSumUtstyr", "Arbeid_KmSumPassasjer"})
        text(k);
    // 5
    text("Arbeid_ArbeidstidStart");
    text("Arbeid_ArbeidstidSlutt");
    for (int i = 1; i <= 4; ++i)
        m_spins.value(QStringLiteral("Arbeid_PauseLengd%1").arg(i))
            ->setValue(s::ReadInteger(QStringLiteral("Arbeid_PauseLengd%1").arg(i)));
    for (int i = 1; i <= 4; ++i)
        edit(QStringLiteral("Arbeid_PauseTid%1").arg(i))
            ->setText(s::ReadString(QStringLiteral("Arbeid_PauseTid%1").arg(i)));
    // 6
    m_spins.value(QStringLiteral("Arbeid_Bortetillegg"))
        ->setValue(s::ReadInteger(QStringLiteral("Arbeid_Bortetillegg")));
    text("Arbeid_Diettpenger");
    (s::ReadString(QStringLiteral("Arbeid_BorteProsent")) == QLatin1String("JA") ? m_prosent
                                                                                 : m_kroner)
        ->setChecked(true);
    for (const char* k : {"Arbeid_Kostpris", "Arbeid_Timepris", "Arbeid_Timepris_50",
                          "Arbeid_Timepris_100", "Arbeid_Reise", "Arbeid_KmUtpris"})
        text(k);
    // 7
    boolean("RotatedView");
    one("Skriver_Fortrykt");
    one("Skriver_VisDialog");
    // Read once, so both combos are filled from the same list and the stored positions mean the
    // same in each.
    const QStringList printers = printerNames();
    for (auto [combo, k, std] :
         {std::tuple{m_listPrinter, "Skriver_Index", "ListeStandard"},
          std::tuple{m_letterPrinter, "Skriver_IndexBrev", "BrevStandard"}}) {
        // "Hent" and a fetch run this again on the same combos; without clearing, the printer
        // names would be listed twice.
        combo->clear();
        combo->addItems(printers);
        const int index = s::ReadInteger(key(k));
        // Adding entries to an empty combo selects the first one, so "no choice" has to be set
        // explicitly. With three printers, a stored 2 selects the last, while 3 or -1 selects none
        // and shows the standard printer as chosen.
        combo->setCurrentIndex(index >= 0 && index < printers.size() ? index : -1);
        // Not stored as a setting; the tick follows from whether a printer is selected.
        check(key(std))->setChecked(combo->currentIndex() < 0);
    }
    one("Skriver_OrienteringBrev");
    one("Skriver_FortryktHeader");
    // 8
    for (const char* k : {"Skriver_ToppMarg", "Skriver_BunnMarg", "Skriver_VenstreMarg",
                          "Skriver_HoyreMarg", "Girojustering"})
        edit(key(k))->setText(QString::number(s::ReadInteger(key(k))));
    one("Skriver_Sidenummer");
    one("Skriver_BrevSidenummer");
    one("Skriver_Konvolutt");
    text("Skriver_Logojustering");
    one("PrnLHJH");
    m_headerFont->setCurrentText(s::ReadString(QStringLiteral("Skriver_HeaderFont")));
    // 9
    text("HTML_HomePage");
    // Folder and file name are joined without adding a separator; Skriv() leaves the separator at
    // the end of the folder part when it splits the text.
    m_intranet->setText(ce::brattolipath(QStringLiteral("intranett")) +
                        s::ReadString(QStringLiteral("intranettfil")));
    // 10 (looking the folders up creates the missing ones)
    for (const char* name : {"export\\html", "export\\html\\varer", "backup", "data\\docs",
                             "data\\kunder", "data\\leverandorer", "sync", "data"})
        m_folders.value(QString::fromLatin1(name))
            ->setText(ce::brattolipath(QString::fromLatin1(name)));
    // 11
    text("PDF-mappe");
    for (int i = 1; i <= 4; ++i)
        edit(QStringLiteral("FirmaDef%1").arg(i))
            ->setText(s::ReadString(QStringLiteral("FirmaDef%1").arg(i)));
    text("Tekstbehandling");
    text("Regneark");
    text("Hovedserver");
    // 12
    for (const char* k : {"PosteringKontoFordring", "PosteringKontoFaktura", "PosteringKontoBank",
                          "PosteringKontoMVA", "Satser_MVA", "Satser_MVA12", "Satser_INVAVG"})
        text(k);
    // 13
    one("KroneAvrunding");
    for (const char* k : {"FakturaGebyr", "FakturaGebyrUnder", "PurreGebyr", "RentenotaProsent"})
        text(k);
    one("SpørEtterGebyr");
    // Set as text, so a value outside the list is still shown as it is stored.
    m_fakturaDager->setCurrentText(s::ReadString(QStringLiteral("FakturaDager")));
    one("BrukListeFaktura");
    for (const char* k : {"FakturaTekst1", "FakturaTekst2", "PurreTekst1", "PurreTekst2"})
        text(k);
    // 14
    for (int i = 0; i < kGoodsRows; ++i)
        m_goodsFiles->item(i, 0)->setText(
            s::ReadString(QStringLiteral("Varer_databaseTekst_%1").arg(i)));
    one("BrukVaretillegg");
    one("StrekkVareBilde");
    // 15
    const QString etc = ce::env().etcFolder;
    const QString standard = ce::StandardTextFile();
    // A file that does not exist is passed over without a message; only one that is there but
    // cannot be read is reported.
    if (QFileInfo::exists(standard)) {
        if (const auto t = readList(standard))
            m_lists.value(QString())->setPlainText(*t);
        else
            f::ui().messageBox(QStringLiteral("Feil"),
                               QStringLiteral("Feil under åpning av filen med standardtekster."));
    }
    for (const char* file : {"FIRMA.TXV", "FIRMA.TXP", "FIRMA.TXB", "FIRMA.TXL"}) {
        // Joined directly, so etcFolder has to end with a separator. Skriv() builds the same paths
        // in the same way.
        const QString path = etc + QString::fromLatin1(file);
        if (QFileInfo::exists(path))
            if (const auto t = readList(path))
                m_lists.value(QString::fromLatin1(file))->setPlainText(*t);
    }
    // 16
    m_standardDatabase->setText(s::ReadString(QStringLiteral("Net_Alias")));
    // 17
    for (const char* g : kGroupOrder) {
        edit(groupKey(g, "Mappe"))->setText(s::ReadString(groupKey(g, "Mappe")));
        // Ticked only for the number 1, the value Skriv() stores for a tick.
        check(groupKey(g, "Åpnes"))->setChecked(s::ReadInteger(groupKey(g, "Åpnes")) == 1);
        check(groupKey(g, "Eksklusiv"))->setChecked(s::ReadInteger(groupKey(g, "Eksklusiv")) == 1);
        // No box exists for "Personal", so its key is neither read here nor written by Skriv().
        if (auto* ro = check(groupKey(g, "Skrivebeskyttet")))
            ro->setChecked(s::ReadInteger(groupKey(g, "Skrivebeskyttet")) == 1);
    }
    // 18
    one("DataBase_AutoLukk");
    edit(QStringLiteral("DataBase_AutoTimerSekund"))
        ->setText(QString::number(s::ReadInteger(QStringLiteral("DataBase_AutoTimerSekund"))));
    // 19: the delete rules ask unless the value is "Nei"; an absent value shows ticked too,
    // so that saving the window never switches the question off by itself.
    const auto bekreft = s::ReadRaw(QStringLiteral("Bekreft_Slett"));
    // Ticked for a missing value, an empty one, or exactly "Ja". Other text, lower-case "ja"
    // included, shows unticked and is stored as "Nei" at the next save.
    check(QStringLiteral("Bekreft_Slett"))
        ->setChecked(!bekreft || bekreft->isEmpty() || *bekreft == QLatin1String("Ja"));
    // Only the exact text "Nei" clears this box, while the next one is set only by the exact text
    // "Ja". The two therefore differ when the value is empty: this one is ticked and MailAtFax is
    // not.
    check(QStringLiteral("LagreNyPost"))
        ->setChecked(s::ReadString(QStringLiteral("LagreNyPost")) != QLatin1String("Nei"));
    check(QStringLiteral("MailAtFax"))
        ->setChecked(s::ReadString(QStringLiteral("MailAtFax")) == QLatin1String("Ja"));
    // 20
    m_saved = false;
    // Cleared before m_loading goes off, so the window starts out unchanged and the next user
    // action is the first to count.
    m_dirty = false;
    m_loading = false;
}

// Writes the window to the settings and the text lists to their files. False means that at least
// one list could not be written; the other settings are stored even then.
bool TOppsettDialog::Skriv() {
    auto text = [&](const char* k) { s::WriteString(key(k), edit(key(k))->text()); };
    auto one = [&](const char* k) { s::WriteInteger(key(k), check(key(k))->isChecked() ? 1 : 0); };
    // Keeps a number setting a number: surrounding spaces are ignored, and text that is not a
    // whole number is replaced by the fallback. With fallback 25, " 30 " stores 30, while "2,5"
    // and an empty field store 25.
    auto integerOr = [&](const char* k, int fallback) {
        bool ok = false;
        const int v = edit(key(k))->text().trimmed().toInt(&ok);
        s::WriteInteger(key(k), ok ? v : fallback);
    };
    // 1
    text("ConfigServer");
    text("ConfigID");
    s::WriteSecret(QStringLiteral("ConfigPassord"), edit(QStringLiteral("ConfigPassord"))->text());
    s::WriteBool(QStringLiteral("ConfigBruker"),
                 check(QStringLiteral("ConfigBruker"))->isChecked());
    // 2
    for (int i = 1; i <= 8; ++i)
        s::WriteString(QStringLiteral("Avdeling%1").arg(i),
                       edit(QStringLiteral("Avdeling%1").arg(i))->text());
    for (int i = 1; i <= 8; ++i)
        s::WriteString(QStringLiteral("Arbeid_Timekonto%1").arg(i),
                       edit(QStringLiteral("Arbeid_Timekonto%1").arg(i))->text());
    text("Arbeid_Sykelønnskonto");
    for (const char* k :
         {"Arbeid_KmSumBil", "Arbeid_KmSumPassasjer", "Arbeid_KmSumUtstyr", "Arbeid_KmSumHenger"})
        text(k);
    // 3
    for (const char* k : {"Arbeid_ArbeidstidStart", "Arbeid_ArbeidstidSlutt"})
        s::WriteString(key(k), timeText(edit(key(k))));
    for (int i = 1; i <= 4; ++i)
        s::WriteString(QStringLiteral("Arbeid_PauseTid%1").arg(i),
                       timeText(edit(QStringLiteral("Arbeid_PauseTid%1").arg(i))));
    for (int i = 1; i <= 4; ++i)
        s::WriteInteger(QStringLiteral("Arbeid_PauseLengd%1").arg(i),
                        m_spins.value(QStringLiteral("Arbeid_PauseLengd%1").arg(i))->value());
    // 4
    for (const char* k : {"Arbeid_Kostpris", "Arbeid_Timepris", "Arbeid_Timepris_50",
                          "Arbeid_Timepris_100", "Arbeid_Reise", "Arbeid_KmUtpris"})
        text(k);
    // Upper case, unlike the "Ja" and "Nei" of the last group of tick boxes. Les() compares with
    // "JA" exactly, so the two spellings must not be mixed.
    s::WriteString(QStringLiteral("Arbeid_BorteProsent"),
                   m_prosent->isChecked() ? QStringLiteral("JA") : QStringLiteral("NEI"));
    s::WriteInteger(QStringLiteral("Arbeid_Bortetillegg"),
                    m_spins.value(QStringLiteral("Arbeid_Bortetillegg"))->value());
    text("Arbeid_Diettpenger");
    // 5
    for (const char* k : {"Firma_Navn", "Firma_PostAdresse", "Firma_GateAdresse", "Firma_PostNr",
                          "Firma_PostSted", "Firma_Epost", "Firma_Telefon", "Firma_Telefax",
                          "Firma_Mobil", "Firma_OrgNr", "Firma_KontoNr"})
        text(k);
    // 6
    s::WriteInteger(QStringLiteral("Skriver_Index"), m_listPrinter->currentIndex());
    // Written with WriteBool() because Les() reads it with ReadBool(); the tick boxes that follow
    // use the 1 or 0 form.
    s::WriteBool(QStringLiteral("RotatedView"), check(QStringLiteral("RotatedView"))->isChecked());
    one("Skriver_Fortrykt");
    one("Skriver_VisDialog");
    // The position in the printer list, or -1 when no printer is selected, which Les() shows as
    // the standard printer.
    s::WriteInteger(QStringLiteral("Skriver_IndexBrev"), m_letterPrinter->currentIndex());
    one("Skriver_OrienteringBrev");
    one("Skriver_FortryktHeader");
    // 7
    for (const char* k :
         {"Skriver_ToppMarg", "Skriver_BunnMarg", "Skriver_VenstreMarg", "Skriver_HoyreMarg"})
        integerOr(k, 25);
    // Has its own fallback, as the value is an adjustment that may be negative and not a margin
    // like the four above.
    integerOr("Girojustering", -4);
    // 8
    one("Skriver_Sidenummer");
    one("Skriver_BrevSidenummer");
    one("Skriver_Konvolutt");
    text("Skriver_Logojustering");
    one("PrnLHJH");
    s::WriteString(QStringLiteral("Skriver_HeaderFont"), m_headerFont->currentText());
    // 9
    text("HTML_HomePage");
    {
        // Splits after the last slash of either kind, so both web addresses and Windows paths
        // work. "\\\\srv\\web\\index.html" written as C text gives the folder up to and including
        // the slash after web, and the file index.html. Without a slash, lastIndexOf() gives -1,
        // the folder part is empty and the whole text becomes the file name.
        const QString intranet = m_intranet->text();
        const qsizetype slash =
            qMax(intranet.lastIndexOf(QLatin1Char('/')), intranet.lastIndexOf(QLatin1Char('\\')));
        ce::SetFolderPath(QStringLiteral("intranett"), intranet.left(slash + 1));
        s::WriteString(QStringLiteral("intranettfil"), intranet.mid(slash + 1));
    }
    // 10
    for (const char* name : {"export\\html", "export\\html\\varer", "backup", "data\\docs"})
        ce::SetFolderPath(QString::fromLatin1(name),
                          m_folders.value(QString::fromLatin1(name))->text());
    // The document folder is stored twice, as the working folder above and under this key, so both
    // must be written from the same field.
    s::WriteString(QStringLiteral("MineDokumenter"),
                   m_folders.value(QStringLiteral("data\\docs"))->text());
    text("Brukernavn");
    text("FulltNavn");
    for (const char* name : {"sync", "data", "data\\kunder", "data\\leverandorer"})
        ce::SetFolderPath(QString::fromLatin1(name),
                          m_folders.value(QString::fromLatin1(name))->text());
    // 11
    text("PDF-mappe");
    for (int i = 1; i <= 4; ++i)
        s::WriteString(QStringLiteral("FirmaDef%1").arg(i),
                       edit(QStringLiteral("FirmaDef%1").arg(i))->text());
    s::WriteString(QStringLiteral("HovedServer"), edit(QStringLiteral("Hovedserver"))->text());
    for (const char* k : {"PosteringKontoFaktura", "PosteringKontoFordring", "PosteringKontoBank",
                          "PosteringKontoMVA", "Satser_MVA", "Satser_MVA12", "Satser_INVAVG",
                          "Tekstbehandling", "Regneark"})
        text(k);
    // 12
    one("KroneAvrunding");
    s::WriteString(QStringLiteral("FakturaDager"), m_fakturaDager->currentText());
    one("BrukListeFaktura");
    for (const char* k : {"FakturaTekst1", "FakturaTekst2", "PurreTekst1", "PurreTekst2"})
        text(k);
    one("SpørEtterGebyr");
    for (const char* k : {"FakturaGebyr", "FakturaGebyrUnder", "PurreGebyr", "RentenotaProsent"})
        text(k);
    // 13
    for (int i = 0; i < kGoodsRows; ++i)
        s::WriteString(QStringLiteral("Varer_databaseTekst_%1").arg(i),
                       m_goodsFiles->item(i, 0)->text());
    one("BrukVaretillegg");
    one("StrekkVareBilde");
    // 14: each list whole (a broken write keeps the old file); a failure is told once the
    // rest of the settings are written.
    QStringList failed;
    const QString etc = ce::env().etcFolder;
    const struct {
        QString list, path;
    } files[] = {{QString(), ce::StandardTextFile()},
                 {QStringLiteral("FIRMA.TXP"), etc + QStringLiteral("FIRMA.TXP")},
                 {QStringLiteral("FIRMA.TXV"), etc + QStringLiteral("FIRMA.TXV")},
                 {QStringLiteral("FIRMA.TXB"), etc + QStringLiteral("FIRMA.TXB")},
                 {QStringLiteral("FIRMA.TXL"), etc + QStringLiteral("FIRMA.TXL")}};
    for (const auto& file : files) {
        QString error;
        // An editor left empty writes an empty file. A failure is noted with path and cause and
        // the loop goes on, so one locked file does not stop the other lists from being saved.
        if (!f::WriteFileAtomically(file.path, listBytes(m_lists.value(file.list)->toPlainText()),
                                    &error))
            failed << file.path + QStringLiteral(" (") + error + QLatin1Char(')');
    }
    // 15
    for (const char* g : kGroupOrder) {
        // Group by group in kGroupOrder, with the same keys and number form that Les() reads.
        s::WriteString(groupKey(g, "Mappe"), edit(groupKey(g, "Mappe"))->text());
        s::WriteInteger(groupKey(g, "Åpnes"), check(groupKey(g, "Åpnes"))->isChecked() ? 1 : 0);
        s::WriteInteger(groupKey(g, "Eksklusiv"),
                        check(groupKey(g, "Eksklusiv"))->isChecked() ? 1 : 0);
        if (auto* ro = check(groupKey(g, "Skrivebeskyttet")))
            s::WriteInteger(groupKey(g, "Skrivebeskyttet"), ro->isChecked() ? 1 : 0);
    }
    // 16
    s::WriteString(QStringLiteral("Database_SistBrukt"), m_standardDatabase->text());
    // 17
    one("DataBase_AutoLukk");
    // An empty or unreadable number of seconds is stored as 0.
    integerOr("DataBase_AutoTimerSekund", 0);
    // 18
    for (const char* k : {"Bekreft_Slett", "LagreNyPost", "MailAtFax"})
        s::WriteString(key(k),
                       check(key(k))->isChecked() ? QStringLiteral("Ja") : QStringLiteral("Nei"));
    // 19
    m_saved = true;
    // Set also when a list failed, because the settings themselves have been written by now.
    m_dirty = false;
    // The order matters: values are flushed before the store is closed, and it is opened again at
    // once because the rest of the program goes on using it.
    s::FlushSettings();
    s::Store().close();
    s::Store().open(ce::env().settingsFilePath);
    // Shown last, so the message box does not hold up the writing of the settings; it names each
    // file that failed.
    if (!failed.isEmpty()) {
        f::ui().messageBox(QStringLiteral("FEIL"), QStringLiteral("Kan ikke lagre tekstlisten:\n") +
                                                       failed.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

void TOppsettDialog::showEvent(QShowEvent* e) {
    // Loads on the first show only. A window that is hidden and shown again keeps the edits in its
    // fields.
    if (!m_shown) {
        m_shown = true;
        setWindowTitle(QString::fromLatin1(kCaption));
        // Noted before the user can touch the orientation box, so reject() has a state to go back
        // to. Without a print engine there is nothing to note.
        if (auto* p = orvika::core::printing::Printer())
            m_landscapeAtShow = p->landscape();
        Les();
    }
    QDialog::showEvent(e);
}

// Decides whether the window may close. With a start time entered it says yes without asking.
// Otherwise the user is asked whether to enter it now: "yes" moves to the field on the work page
// and keeps the window open, "no" lets it close.
bool TOppsettDialog::mayClose() {
    if (!noStartTime(edit(QStringLiteral("Arbeid_ArbeidstidStart"))))
        return true;
    if (!orvika::core::database::AskYesNo(
            QStringLiteral("Arbeidstid er ikke innlagt, legge det inn nå ?"), true))
        return true;
    // The page is found by the object name given in buildArbeid(); focus can only go to the field
    // once its tab is in front.
    m_pages->setCurrentWidget(findChild<QWidget*>(QStringLiteral("ArbeidSide")));
    QLineEdit* start = edit(QStringLiteral("Arbeid_ArbeidstidStart"));
    start->setFocus();
    // Typing goes in from the first digit (a masked field keeps its cursor at the end).
    start->setCursorPosition(0);
    start->selectAll();
    return false;
}

void TOppsettDialog::closeEvent(QCloseEvent* e) {
    if (!mayClose()) {
        // An ignored close event leaves the window open, with focus on the field mayClose() chose.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Reached from "Avbryt" and from the Esc key. If the working hours are missing and the user wants
// to enter them, nothing is undone, because the window stays open with its edits.
void TOppsettDialog::reject() {
    if (!mayClose())
        return;
    // The orientation the box changed at once goes back with the unsaved edits.
    if (auto* p = orvika::core::printing::Printer(); p && !m_saved)
        p->setLandscape(m_landscapeAtShow);
    QDialog::reject();
}

// Saves before asking about the working hours, so the settings are already stored if the user
// chooses to stay and fill in the time. Pressing "Ok" again then saves the time as well.
void TOppsettDialog::OkClick() {
    Skriv();
    if (mayClose())
        accept();
}

void TOppsettDialog::BrukClick() {
    Skriv();
}
// Reads the stored settings back into the window, and edits made since the last save are lost
// without a question.
void TOppsettDialog::HentClick() {
    Les();
}

// The button's number is not used: each of the four buttons fills in all four names. setText()
// does not count as typing, so the change is marked by hand.
void TOppsettDialog::StandardClick(int) {
    for (int i = 1; i <= 4; ++i)
        edit(QStringLiteral("FirmaDef%1").arg(i))
            ->setText(QString::fromUtf8(kCategoryDefaults[i - 1]));
    m_dirty = true;
}

// Takes both kinds of row on the folder page: working folders from m_folders and "PDF-mappe" from
// m_edits. The dialog starts in the folder now in the field, and an empty answer leaves the field
// as it was.
void TOppsettDialog::FolderButtonClick(const QString& name) {
    QLineEdit* field = m_folders.contains(name) ? m_folders.value(name) : edit(name);
    const QString chosen = ce::BrowseFolder(field->text());
    if (!chosen.isEmpty()) {
        field->setText(chosen);
        m_dirty = true;
    }
}

// filterIndex is a place in the list below and must be 0, 1 or 2.
void TOppsettDialog::ProgramButtonClick(QLineEdit* field, int filterIndex) {
    // The preselected filter goes first: the chooser opens on the first one.
    QStringList filters{QStringLiteral("Hyper Text Markup Language (*.HTM* *.htm*)"),
                        QStringLiteral("Alle filter (*)"), QStringLiteral("Programfiler (*)")};
    // Index 2 gives the order programs, HTML, everything; index 0 changes nothing.
    filters.move(filterIndex, 0);
    const QString chosen = f::ui().chooseOpenFile(QStringLiteral("Åpne"), field->text(),
                                                  filters.join(QStringLiteral(";;")));
    if (!chosen.isEmpty()) {
        field->setText(chosen);
        m_dirty = true;
    }
}

// Opens the font dialog on the current name and takes over only the family; size and style chosen
// there are dropped, since the setting holds a name. A cancelled dialog changes nothing.
void TOppsettDialog::HeaderFontDoubleClick() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, QFont(m_headerFont->currentText()), this,
                                            QStringLiteral("Headerfont"));
    if (ok) {
        m_headerFont->setCurrentText(font.family());
        m_dirty = true;
    }
}

bool TOppsettDialog::eventFilter(QObject* o, QEvent* e) {
    if (o == m_headerFont->lineEdit() && e->type() == QEvent::MouseButtonDblClick) {
        HeaderFontDoubleClick();
        // The event stops here, so the line edit does not also select the word under the mouse.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

namespace {
// Collects what a transfer needs from the fields as they stand, saved or not, so a server can be
// tried before its name is stored. Spaces around the server name are removed, while user and
// password are passed exactly as typed. The hosts box comes in as an argument because it is a
// private member.
cc::ConfigTransferOptions transferOptions(TOppsettDialog* d, QCheckBox* hosts) {
    cc::ConfigTransferOptions o;
    o.server.server = d->findChild<QLineEdit*>(QStringLiteral("ConfigServer"))->text().trimmed();
    o.server.user = d->findChild<QLineEdit*>(QStringLiteral("ConfigID"))->text();
    o.server.password = d->findChild<QLineEdit*>(QStringLiteral("ConfigPassord"))->text();
    o.userFile = d->findChild<QCheckBox*>(QStringLiteral("ConfigBruker"))->isChecked();
    o.hostsFiles = hosts->isChecked();
    return o;
}
} // namespace

// Sends the stored settings to the server named in the window. The server details come from the
// fields, but the content is what was last saved, hence the notice when m_dirty is set. The notice
// is information only and the transfer goes on after it.
void TOppsettDialog::SendTilServerClick() {
    const cc::ConfigTransferOptions o = transferOptions(this, m_hosts);
    if (o.server.server.isEmpty()) {
        f::ui().messageBox(QStringLiteral("Oppsett"),
                           QStringLiteral("Skriv inn servernavnet først."));
        return;
    }
    if (m_dirty)
        f::ui().messageBox(
            QStringLiteral("Oppsett"),
            QStringLiteral("Endringer som ikke er lagret med «Bruk» eller «Ok», blir ikke sendt."));
    const cc::ConfigTransferReport report = cc::SendSettingsToServer(o);
    // Success names the server; otherwise each file that did not go through gets its own line.
    if (report.ok())
        f::ui().messageBox(QStringLiteral("Oppsett"), QStringLiteral("Oppsettet er sendt til ") +
                                                          o.server.server + QLatin1Char('.'));
    else
        f::ui().messageBox(QStringLiteral("FEIL"),
                           QStringLiteral("Disse filene ble ikke sendt:\n") +
                               report.failureLines().join(QLatin1Char('\n')));
}

// Fetches the settings, asks for secrets this machine lacks and reloads the window. A failed file
// is reported but does not end the function, so whatever did arrive is still taken into use.
void TOppsettDialog::HentFraServerClick() {
    const cc::ConfigTransferOptions o = transferOptions(this, m_hosts);
    if (o.server.server.isEmpty()) {
        f::ui().messageBox(QStringLiteral("Oppsett"),
                           QStringLiteral("Skriv inn servernavnet først."));
        return;
    }
    // Comes before the secrets, because only the fetched settings tell which ones are referred to.
    const cc::ConfigTransferReport report = cc::FetchSettingsFromServer(o);
    if (!report.ok())
        f::ui().messageBox(QStringLiteral("FEIL"),
                           QStringLiteral("Disse filene ble ikke hentet:\n") +
                               report.failureLines().join(QLatin1Char('\n')));
    // A file from another machine refers to secrets that machine's keyring holds: ask for
    // them here instead of leaving a reference to nothing.
    bool asked = false;
    for (const auto& m : cc::MissingSecrets()) {
        bool ok = false;
        const QString value =
            QInputDialog::getText(this, QStringLiteral("Oppsett"),
                                  m.label + QStringLiteral(" finnes ikke på denne maskinen:"),
                                  QLineEdit::Password, QString(), &ok);
        // A cancelled question skips that secret alone and goes on to the next. An empty answer
        // confirmed with OK is stored as it is.
        if (ok) {
            s::Store().writeSecret(m.section, m.key, value);
            asked = true;
        }
    }
    // Flushes only when something was written, and before Les() reads the settings into the window
    // again.
    if (asked)
        s::FlushSettings();
    Les();
}

// Runs the window modally. The answer comes from saved() and not from the result of exec(), so the
// button that closed the window does not decide it by itself.
bool ShowSettingsDialog(QWidget* parent) {
    TOppsettDialog d(parent);
    d.exec();
    return d.saved();
}

} // namespace orvika::gui::settings
