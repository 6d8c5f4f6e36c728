/*
 * Shows one hours record, the current one of TidTable, and lets the user change it. Most controls
 * are bound to the table's data source; the radio groups are not, so showRecord sets them from the
 * record and their clicks go back through write, which starts an edit when none is running.
 * Changes of record or state arrive from the data source and end in showRecord. Leaving a field or
 * pressing a key arrives in eventFilter, which runs the field checks or passes the key to the
 * table. The flags m_showing and m_inExit keep these paths from re-entering themselves.
 */
#include "ttimedataform.h"

#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/codec.h"
#include "foundation/log.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "foundation/windowplacement.h"
#include "storage/table.h"
#include "time/hoursviews.h"
#include "timewindows.h"
#include "widgets/datatablemodel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvika::gui::time {

namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
namespace cf = orvika::core::foundation;
using core::storage::Table;
using widgets::DataLineEdit;

namespace {

// The position is part of the stored data: entry i belongs to TYPE kFirstAbsenceType + i, so type
// 17 is entry 1, "Sykemeldt 1-3 dager". Reordering would relabel existing records.
// buildFravaerPage counts to ten by itself and must follow if an entry is added.
const char* const kAbsenceTexts[] = {"Egenmelding",          "Sykemeldt 1-3 dager",
                                     "Sykemeldt 4-14 dager", "Sykemeldt  >14 dager",
                                     "Barns sykdom",         "Omsorgpermisjon",
                                     "Lønnet permisjon",     "Lønnet ferie",
                                     "Ulønnet permisjon",    "SKOFT"};
// TYPE holds either a time group (0 to 3) or an absence type (16 to 25). The ranges must not
// overlap, because showRecord looks up the same number in both button groups.
constexpr int kFirstAbsenceType = 16;
// Absence types that count as a full working day.
bool fullDay(int type) {
    // By the texts above these are the three sick-leave lengths, "Lønnet permisjon" and "Lønnet
    // ferie". The other absence types, such as 16 "Egenmelding", leave the hours and clock times
    // as they are.
    return type == 17 || type == 18 || type == 19 || type == 22 || type == 23;
}

// The index is the value written to TYPE when the button is clicked, so the order must stay.
// projectLook depends on index 2, "prosjekt tillegg", to show the button for extra hours.
const char* const kTimeGroups[] = {"timearbeid", "prosjekt (anbud)", "prosjekt tillegg",
                                   "garantiarbeid"};

const QString kWrongEntry = QStringLiteral("Feil inntastet");

// The window deletes itself when closed, and QPointer then turns null by itself. That is how
// ShowTimeData knows that it must build a new window instead of reusing a dangling pointer.
QPointer<TTimeDataForm> g_form;

// A control shows `field` of the hours record and is found by its name (the field's unless
// given).
template <class W>
W* bindField(W* w, core::storage::DataSource* src, const char* field, const char* name = nullptr) {
    w->setDataSource(src);
    w->setDataField(QString::fromLatin1(field));
    // SYSTEMNR is shown by two controls, a number field and a list. The list passes its own name,
    // SYSTEMLISTE, so that a search by object name can tell the two apart.
    w->setObjectName(QString::fromLatin1(name ? name : field));
    return w;
}

} // namespace

// The order matters. m_tid must be set before build, which binds the controls to its data source;
// build must make m_tekst before loadStandardTexts fills it; and the signals are connected once
// the widgets that showRecord touches exist. The last call shows the record that is already
// current, for which no signal will come.
TTimeDataForm::TTimeDataForm(cd::DataModule& dm, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dm(dm) {
    setObjectName(QStringLiteral("TimeDataForm"));
    setWindowTitle(QStringLiteral("Timeregistrering detaljer"));
    // Closing destroys the window, so no field or page choice is carried over to the next one.
    setAttribute(Qt::WA_DeleteOnClose);
    m_tid = dm.table(QStringLiteral("TidTable"));
    build();
    loadStandardTexts();
    if (m_tid && m_tid->dataSource()) {
        // Both signals are needed: a move to another record changes the values, while going in or
        // out of edit or insert changes what counts as a record, since an insert in an empty table
        // has values to show.
        connect(m_tid->dataSource(), &core::storage::DataSource::recordChanged, this,
                &TTimeDataForm::showRecord);
        connect(m_tid->dataSource(), &core::storage::DataSource::stateChanged, this,
                &TTimeDataForm::showRecord);
    }
    showRecord();
}

TTimeDataForm::~TTimeDataForm() = default;

// The name decides the symbol: a name ending in "Chart" gets the sum sign and any other gets the
// list sign. The name is also the key for smallButton, so changing it here means changing it in
// projectLook too.
QToolButton* TTimeDataForm::small(const char* name, const char* hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setText(QString::fromUtf8(QByteArray(name).endsWith("Chart") ? "Σ" : "≡"));
    b->setFixedSize(22, 22);
    // Clicking the button leaves the focus in the field being edited, so a click does not by
    // itself run that field's exit check.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Gives null for an unknown name, and projectLook uses the result unchecked. The search goes
// through nested children, so it still finds buttons that a layout has moved to one of the pages.
QToolButton* TTimeDataForm::smallButton(const QString& name) const {
    return findChild<QToolButton*>(name);
}

// Builds the parts from top to bottom: navigator, date and time fields, department group and tabs.
// Without TidTable the source is null and the controls are still made, so later code can use the
// widget pointers without testing them.
void TTimeDataForm::build() {
    core::storage::DataSource* src = m_tid ? m_tid->dataSource() : nullptr;
    auto bind = [src](auto* w, const char* field) { return bindField(w, src, field); };
    auto lookup = [this](widgets::DataLookupComboBox* box, const char* table, const char* key,
                         const char* shown) {
        // A missing lookup table leaves the list without a source but keeps the box, so the window
        // still opens.
        if (Table* t = m_dm.table(QString::fromLatin1(table)); t && t->dataSource())
            box->setListSource(t->dataSource(), QString::fromLatin1(key),
                               QString::fromLatin1(shown));
        box->installEventFilter(this);
    };

    auto* root = new QVBoxLayout(this);
    m_navigator = new widgets::DataNavigator(this);
    m_navigator->setObjectName(QStringLiteral("TimeNavigator"));
    m_navigator->setDataSource(src);
    m_navigator->setVisibleButtons(
        {widgets::DataNavigator::First, widgets::DataNavigator::Prior, widgets::DataNavigator::Next,
         widgets::DataNavigator::Last, widgets::DataNavigator::Insert,
         widgets::DataNavigator::Delete, widgets::DataNavigator::Edit, widgets::DataNavigator::Post,
         widgets::DataNavigator::Cancel, widgets::DataNavigator::Refresh});
    auto* top = new QHBoxLayout;
    top->addWidget(m_navigator);
    top->addStretch(1);
    m_utfort = bind(new widgets::DataCheckBox(QStringLiteral("Utført"), this), "UTFORT");
    m_kunKalender =
        bind(new widgets::DataCheckBox(QStringLiteral("Kun kalender"), this), "KunKalender");
    top->addWidget(m_utfort);
    top->addWidget(m_kunKalender);
    root->addLayout(top);

    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    m_dato = bind(new DataLineEdit(this), "DATO");
    m_dato->installEventFilter(this);
    m_fra = bind(new DataLineEdit(this), "FRA");
    m_fra->installEventFilter(this);
    m_til = bind(new DataLineEdit(this), "TIL");
    m_til->installEventFilter(this);
    grid->addWidget(label(QStringLiteral("&dato"), m_dato), row, 0);
    grid->addWidget(m_dato, row, 1);
    grid->addWidget(label(QStringLiteral("fra"), m_fra), row, 2);
    grid->addWidget(m_fra, row, 3);
    grid->addWidget(label(QStringLiteral("til"), m_til), row, 4);
    grid->addWidget(m_til, row, 5);
    ++row;
    m_timer = bind(new DataLineEdit(this), "TIMER");
    m_overtid50 = bind(new DataLineEdit(this), "OVERTID_50");
    // The field for 100% overtime is called OVERTID_10 in the table, not OVERTID_100. FravaerClick
    // writes to the same name.
    m_overtid100 = bind(new DataLineEdit(this), "OVERTID_10");
    grid->addWidget(label(QStringLiteral("&timer"), m_timer), row, 0);
    grid->addWidget(m_timer, row, 1);
    grid->addWidget(label(QStringLiteral("50%"), m_overtid50), row, 2);
    grid->addWidget(m_overtid50, row, 3);
    grid->addWidget(label(QStringLiteral("100%"), m_overtid100), row, 4);
    grid->addWidget(m_overtid100, row, 5);
    for (auto* e : {m_fra, m_til, m_timer, m_overtid50, m_overtid100})
        e->setMaximumWidth(80);
    m_dato->setMaximumWidth(110);
    grid->setColumnStretch(6, 1);
    ++row;
    m_tekst = bind(new widgets::DataComboBox(this), "TEKST");
    grid->addWidget(label(QStringLiteral("tekst"), m_tekst), row, 0);
    grid->addWidget(m_tekst, row, 1, 1, 6);
    ++row;
    m_ansvarlig = bind(new widgets::DataLookupComboBox(this), "INITIALER");
    lookup(m_ansvarlig, "PersonTable", "INITIALER", "NAVN");
    auto* person = new QHBoxLayout;
    person->addWidget(m_ansvarlig, 1);
    QToolButton* pc = small("PersonChart", "Timeoversikt for personen");
    QToolButton* pl = small("PersonList", "Timeliste for personen");
    person->addWidget(pc);
    person->addWidget(pl);
    grid->addWidget(label(QStringLiteral("&ansvarlig"), m_ansvarlig), row, 0);
    grid->addLayout(person, row, 1, 1, 6);
    // The null last argument means that no value is refused as missing: openChart and openList go
    // ahead even when the field is empty or zero. The equipment, project, order and customer
    // buttons pass a message instead.
    connect(pc, &QToolButton::clicked, this,
            [this] { openChart(int(ct::HoursSource::Person), "INITIALER", nullptr); });
    connect(pl, &QToolButton::clicked, this,
            [this] { openList(int(ct::HoursSource::Person), "INITIALER", nullptr); });
    root->addLayout(grid);

    // Departments 0..7 and absence.
    m_avdeling = new QGroupBox(QStringLiteral("Avdeling"), this);
    m_avdeling->setObjectName(QStringLiteral("Avdeling"));
    m_avdelingGroup = new QButtonGroup(this);
    auto* ag = new QGridLayout(m_avdeling);
    for (int v = 0; v < 8; ++v) {
        auto* r = new QRadioButton(ct::DepartmentName(v), m_avdeling);
        // The object name counts from 1 while the stored value counts from 0: department 0 is
        // "Avdeling1". The button id is the stored value.
        r->setObjectName(QStringLiteral("Avdeling%1").arg(v + 1));
        m_avdelingGroup->addButton(r, v);
        // Fills three rows column by column: value 7 lands in row 1, column 2. That leaves row 2,
        // column 2 free for the absence button added after the loop.
        ag->addWidget(r, v % 3, v / 3);
    }
    auto* fr = new QRadioButton(QStringLiteral("Fravær"), m_avdeling);
    fr->setObjectName(QStringLiteral("AvdelingFravaer"));
    m_avdelingGroup->addButton(fr, ct::kAbsence);
    ag->addWidget(fr, 2, 2);
    QToolButton* dc = small("AvdelingChart", "Timeoversikt for avdelingen");
    QToolButton* dl = small("AvdelingList", "Timeliste for avdelingen");
    ag->addWidget(dc, 0, 3);
    ag->addWidget(dl, 1, 3);
    connect(m_avdelingGroup, &QButtonGroup::idClicked, this, &TTimeDataForm::AvdelingClick);
    // Department 0 is a real choice, so zero must not be treated as missing here.
    connect(dc, &QToolButton::clicked, this,
            [this] { openChart(int(ct::HoursSource::Department), "TIMETYPE2", nullptr); });
    connect(dl, &QToolButton::clicked, this,
            [this] { openList(int(ct::HoursSource::Department), "TIMETYPE2", nullptr); });
    root->addWidget(m_avdeling);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Sider"));
    m_utstyrPage = buildUtstyrPage();
    m_prosjektPage = buildProsjektPage();
    m_fravaerPage = buildFravaerPage();
    m_pages->addTab(m_utstyrPage, QStringLiteral("Utstyr"));
    m_pages->addTab(m_prosjektPage, QStringLiteral("Prosjekt"));
    m_pages->addTab(m_fravaerPage, QStringLiteral("Fravær"));
    root->addWidget(m_pages, 1);

    // Keys go to the table first, from every control of the window.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(560, 520);
    foundation::FitToScreen(this);
}

QWidget* TTimeDataForm::buildUtstyrPage() {
    core::storage::DataSource* src = m_tid ? m_tid->dataSource() : nullptr;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("UtstyrPage"));
    auto* g = new QGridLayout(page);
    m_utstyr = new widgets::DataLookupComboBox(page);
    bindField(m_utstyr, src, "UTSTYRNR");
    if (Table* t = m_dm.table(QStringLiteral("Utstyrtable")); t && t->dataSource())
        m_utstyr->setListSource(t->dataSource(), QStringLiteral("UTSTYRNR"),
                                QStringLiteral("KOMPONENT"));
    auto* ul = new QLabel(QStringLiteral("&Utstyr"), page);
    ul->setBuddy(m_utstyr);
    g->addWidget(ul, 0, 0);
    g->addWidget(m_utstyr, 0, 1);
    QToolButton* uc = small("UtstyrChart", "Timeoversikt for utstyret");
    QToolButton* ulb = small("UtstyrList", "Timeliste for utstyret");
    auto* ub = new QHBoxLayout;
    ub->addWidget(uc);
    ub->addWidget(ulb);
    g->addLayout(ub, 0, 2);
    connect(uc, &QToolButton::clicked, this, [this] {
        openChart(int(ct::HoursSource::Equipment), "UTSTYRNR", "Utstyrnummer mangler");
    });
    connect(ulb, &QToolButton::clicked, this, [this] {
        openList(int(ct::HoursSource::Equipment), "UTSTYRNR", "Utstyrnummer mangler");
    });
    m_utstyrDel = new DataLineEdit(page);
    bindField(m_utstyrDel, src, "UTSTYRDEL");
    g->addWidget(new QLabel(QStringLiteral("del"), page), 1, 0);
    g->addWidget(m_utstyrDel, 1, 1);
    m_jobb = new widgets::DataLookupComboBox(page);
    bindField(m_jobb, src, "JOBB");
    if (Table* t = m_dm.table(QStringLiteral("JobbTable")); t && t->dataSource())
        m_jobb->setListSource(t->dataSource(), QStringLiteral("JOBB"), QStringLiteral("TEKST"));
    // Runs when the user picks a row, not when the record changes, so browsing never overwrites
    // the text. Choosing a job copies its text into the hours record; a row with job number 0
    // copies nothing, and outside an edit the pick is ignored here.
    connect(m_jobb, &QComboBox::activated, this, [this](int row) {
        auto* list = qobject_cast<widgets::DataTableModel*>(m_jobb->model());
        if (!list || !editing())
            return;
        if (list->rowValue(row, QStringLiteral("JOBB")).toDouble() != 0)
            write("TEKST", list->rowValue(row, QStringLiteral("TEKST")));
    });
    g->addWidget(new QLabel(QStringLiteral("jobb nr."), page), 2, 0);
    g->addWidget(m_jobb, 2, 1);
    auto* rutine = new widgets::DataCheckBox(QStringLiteral("Rutine"), page);
    bindField(rutine, src, "RUTINE");
    auto* prioritert = new widgets::DataCheckBox(QStringLiteral("Prioritert"), page);
    bindField(prioritert, src, "PRIORITERT");
    auto* checks = new QHBoxLayout;
    checks->addWidget(rutine);
    checks->addWidget(prioritert);
    checks->addStretch(1);
    g->addLayout(checks, 3, 1);
    auto* notat = new widgets::DataMemo(page);
    bindField(notat, src, "NOTAT");
    g->addWidget(notat, 4, 0, 1, 3);
    g->setColumnStretch(1, 1);
    return page;
}

QWidget* TTimeDataForm::buildProsjektPage() {
    core::storage::DataSource* src = m_tid ? m_tid->dataSource() : nullptr;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ProsjektPage"));
    auto* g = new QGridLayout(page);
    m_prosjekt = new widgets::DataLookupComboBox(page);
    bindField(m_prosjekt, src, "PROSJEKTNR");
    if (Table* t = m_dm.table(QStringLiteral("ProsjektTable")); t && t->dataSource())
        m_prosjekt->setListSource(t->dataSource(), QStringLiteral("PROSJEKTNR"),
                                  QStringLiteral("PROSNAVN"));
    // The list of orders is filtered at once when a project is picked, without waiting for the
    // focus to leave the box. projectLook follows because the labels and buttons depend on the
    // project number.
    connect(m_prosjekt, &QComboBox::activated, this, [this] {
        ProsjektExit();
        projectLook();
    });
    auto* pl = new QLabel(QStringLiteral("&Prosjekt"), page);
    pl->setBuddy(m_prosjekt);
    g->addWidget(pl, 0, 0);
    g->addWidget(m_prosjekt, 0, 1, 1, 2);
    auto* pb = new QHBoxLayout;
    QToolButton* pc = small("ProsjektChart", "Timeoversikt for prosjektet");
    QToolButton* plb = small("ProsjektList", "Timeliste for prosjektet");
    QToolButton* pt = small("TilleggChart", "Tilleggstimer til prosjektet");
    // Replaces the sum sign that small gave this button because its name ends in "Chart".
    pt->setText(QStringLiteral("+"));
    pb->addWidget(pc);
    pb->addWidget(plb);
    pb->addWidget(pt);
    g->addLayout(pb, 0, 3);
    connect(pc, &QToolButton::clicked, this, [this] {
        openChart(int(ct::HoursSource::Project), "PROSJEKTNR", "Prosjektnummer mangler");
    });
    connect(plb, &QToolButton::clicked, this, [this] {
        openList(int(ct::HoursSource::Project), "PROSJEKTNR", "Prosjektnummer mangler");
    });
    connect(pt, &QToolButton::clicked, this, [this] {
        openChart(int(ct::HoursSource::ProjectExtra), "PROSJEKTNR", "Prosjektnummer mangler");
    });

    m_orderLabel = new QLabel(QStringLiteral("&Ordre/del"), page);
    m_orderLabel->setObjectName(QStringLiteral("OrdreLabel"));
    m_system = new widgets::DataLookupComboBox(page);
    bindField(m_system, src, "SYSTEMNR", "SYSTEMLISTE");
    if (Table* t = m_dm.table(QStringLiteral("SystemTable")); t && t->dataSource())
        m_system->setListSource(t->dataSource(), QStringLiteral("SYSTEMNR"),
                                QStringLiteral("TEKST"));
    // Does for a picked row what copyOrder does for a typed number: text, department, external
    // mark and type are taken from the order. A row without text is skipped, so it cannot blank
    // out what is already entered.
    connect(m_system, &QComboBox::activated, this, [this](int row) {
        auto* list = qobject_cast<widgets::DataTableModel*>(m_system->model());
        if (!list || !editing())
            return;
        if (list->rowValue(row, QStringLiteral("TEKST")).toString().isEmpty())
            return;
        for (const char* f : {"TEKST", "TIMETYPE2", "EKSTERN", "TYPE"})
            write(f, list->rowValue(row, QString::fromLatin1(f)));
        projectLook();
    });
    m_orderLabel->setBuddy(m_system);
    m_systemNr = new DataLineEdit(page);
    bindField(m_systemNr, src, "SYSTEMNR");
    m_systemNr->setMaximumWidth(90);
    m_systemNr->installEventFilter(this);
    g->addWidget(m_orderLabel, 1, 0);
    g->addWidget(m_systemNr, 1, 1);
    g->addWidget(m_system, 1, 2);
    auto* ob = new QHBoxLayout;
    QToolButton* oc = small("OrdreChart", "Timeoversikt for ordren");
    QToolButton* ol = small("OrdreList", "Timeliste for ordren");
    ob->addWidget(oc);
    ob->addWidget(ol);
    g->addLayout(ob, 1, 3);
    connect(oc, &QToolButton::clicked, this,
            [this] { openChart(int(ct::HoursSource::Order), "SYSTEMNR", "Ordrenummer mangler"); });
    connect(ol, &QToolButton::clicked, this,
            [this] { openList(int(ct::HoursSource::Order), "SYSTEMNR", "Ordrenummer mangler"); });

    m_timegruppe = new QGroupBox(QStringLiteral("Timegruppe"), page);
    m_timegruppe->setObjectName(QStringLiteral("Timegruppe"));
    m_timegruppeGroup = new QButtonGroup(this);
    auto* tg = new QHBoxLayout(m_timegruppe);
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kTimeGroups[i]), m_timegruppe);
        r->setObjectName(QStringLiteral("Timegruppe%1").arg(i));
        m_timegruppeGroup->addButton(r, i);
        tg->addWidget(r);
    }
    // idClicked comes from the user's click and not from setChecked, so showRecord can mark the
    // buttons without writing TYPE back.
    connect(m_timegruppeGroup, &QButtonGroup::idClicked, this, [this](int type) {
        write("TYPE", type);
        projectLook();
    });
    g->addWidget(m_timegruppe, 2, 0, 1, 4);

    m_firma = new widgets::DataLookupComboBox(page);
    bindField(m_firma, src, "REG_NR");
    if (Table* t = m_dm.table(QStringLiteral("FirmaTable")); t && t->dataSource())
        m_firma->setListSource(t->dataSource(), QStringLiteral("Nr"), QStringLiteral("Navn"));
    auto* fl = new QLabel(QStringLiteral("&Firma"), page);
    fl->setBuddy(m_firma);
    g->addWidget(fl, 3, 0);
    g->addWidget(m_firma, 3, 1, 1, 2);
    auto* fb = new QHBoxLayout;
    QToolButton* fc = small("FirmaChart", "Timeoversikt for firmaet");
    QToolButton* flb = small("FirmaList", "Timeliste for firmaet");
    fb->addWidget(fc);
    fb->addWidget(flb);
    g->addLayout(fb, 3, 3);
    connect(fc, &QToolButton::clicked, this,
            [this] { openChart(int(ct::HoursSource::Customer), "REG_NR", "Firmanavn mangler"); });
    connect(flb, &QToolButton::clicked, this,
            [this] { openList(int(ct::HoursSource::Customer), "REG_NR", "Firmanavn mangler"); });
    auto* avlest = new widgets::DataCheckBox(QStringLiteral("Avlest"), page);
    bindField(avlest, src, "AVLEST");
    auto* borte = new widgets::DataCheckBox(QStringLiteral("Bortetillegg"), page);
    bindField(borte, src, "EKSTERN");
    auto* checks = new QHBoxLayout;
    checks->addWidget(avlest);
    checks->addWidget(borte);
    checks->addStretch(1);
    g->addLayout(checks, 4, 1, 1, 3);
    g->setRowStretch(5, 1);
    g->setColumnStretch(2, 1);
    return page;
}

QWidget* TTimeDataForm::buildFravaerPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("FravaerPage"));
    auto* g = new QGridLayout(page);
    m_fravaerGroup = new QButtonGroup(this);
    for (int i = 0; i < 10; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kAbsenceTexts[i]), page);
        r->setObjectName(QStringLiteral("Fravaer%1").arg(kFirstAbsenceType + i));
        // The button id is the TYPE itself, so FravaerClick receives 16 to 25 and must subtract
        // kFirstAbsenceType to find the text.
        m_fravaerGroup->addButton(r, kFirstAbsenceType + i);
        // Two columns of five: entry 7 stands in row 2, column 1.
        g->addWidget(r, i % 5, i / 5);
    }
    connect(m_fravaerGroup, &QButtonGroup::idClicked, this, &TTimeDataForm::FravaerClick);
    return page;
}

QRadioButton* TTimeDataForm::departmentButton(int value) const {
    return qobject_cast<QRadioButton*>(m_avdelingGroup->button(value));
}

QRadioButton* TTimeDataForm::absenceButton(int type) const {
    return qobject_cast<QRadioButton*>(m_fravaerGroup->button(type));
}

// Fills the choices of the text field from a file with one text per line. No path or no such file
// simply means no choices; a file that exists but cannot be opened gives a message. Neither stops
// the window from opening.
void TTimeDataForm::loadStandardTexts() {
    const QString path = core::environment::StandardTextFile();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        cf::ui().messageBox(QStringLiteral("Feil"),
                            QStringLiteral("Finner ikke filen med standardtekster."));
        return;
    }
    QStringList texts;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Trimming also removes the carriage return that is left when a file with Windows line
        // ends is split at the newline.
        const QString t = cf::decode(line).trimmed();
        if (!t.isEmpty())
            texts << t;
    }
    texts.sort(Qt::CaseInsensitive);
    m_tekst->setChoices(texts);
}

// Insert counts as editing. This matters in an empty table, where a new record can be read and
// written although isEmpty may still hold.
bool TTimeDataForm::editing() const {
    return m_tid &&
           (m_tid->state() == Table::State::Edit || m_tid->state() == Table::State::Insert);
}

// Reads a field as a number and gives 0 when the table is closed, when there is no record, or when
// the read fails before a value is set. Callers therefore cannot tell a stored 0 from a missing
// value, and treat 0 as "not chosen" for projects, orders and jobs.
double TTimeDataForm::number(const char* field) const {
    double v = 0;
    if (m_tid && m_tid->active())
        cd::GuardedCall(*m_tid, [&] {
            if (!m_tid->isEmpty() || editing())
                v = m_tid->field(QString::fromLatin1(field)).asFloat();
        });
    return v;
}

// The way in for values that do not come from a bound control. It opens the record for editing
// when needed, so a click on a radio button is enough to start an edit. It returns false when the
// table is closed or the edit is refused, and the field is then untouched.
bool TTimeDataForm::write(const char* field, const QVariant& value) {
    if (!m_tid || !m_tid->active())
        return false;
    if (!editing() && !cd::EditRecord(*m_tid))
        return false;
    return cd::GuardedCall(*m_tid,
                           [&] { m_tid->field(QString::fromLatin1(field)).setValue(value); });
}

// Brings the unbound parts of the window in line with the record. The flag is set first because
// the calls below touch widgets and table, and a signal coming back must not start a second round.
void TTimeDataForm::showRecord() {
    if (m_showing || !m_tid)
        return;
    m_showing = true;
    const bool has = m_tid->active() && (editing() || !m_tid->isEmpty());
    // With no record both values become 0, so the first department and the first time group are
    // shown as chosen.
    const int dept = has ? int(number("TIMETYPE2")) : 0;
    const int type = has ? int(number("TYPE")) : 0;
    if (QAbstractButton* b = m_avdelingGroup->button(dept))
        b->setChecked(true);
    if (QAbstractButton* b = m_fravaerGroup->button(type)) {
        b->setChecked(true);
    } else {
        // An exclusive group does not let its checked button be cleared, so the rule is lifted for
        // a moment. With TYPE 2, for example, no absence button has that id and the choice left
        // from the previous record must go.
        m_fravaerGroup->setExclusive(false);
        for (QAbstractButton* r : m_fravaerGroup->buttons())
            r->setChecked(false);
        m_fravaerGroup->setExclusive(true);
    }
    m_timegruppeGroup->setExclusive(false);
    for (QAbstractButton* r : m_timegruppeGroup->buttons())
        r->setChecked(m_timegruppeGroup->id(r) == type);
    m_timegruppeGroup->setExclusive(true);
    dateColour();
    projectLook();
    // False keeps the user on the page they are reading while moving through records; the page
    // changes just when the absence page is about to be hidden under them.
    departmentPage(false);
    m_showing = false;
}

// Colours the date text red for a Sunday and navy for a Saturday. The colour starts as black each
// time, so an empty or invalid date, or a weekday after a weekend, loses the old colour.
void TTimeDataForm::dateColour() {
    QDate day;
    if (m_tid && m_tid->active())
        cd::GuardedCall(*m_tid, [&] {
            if (editing() || !m_tid->isEmpty())
                day = m_tid->field(QStringLiteral("DATO")).asDateTime().date();
        });
    QColor c = Qt::black;
    if (day.isValid() && day.dayOfWeek() == Qt::Sunday)
        c = Qt::red;
    else if (day.isValid() && day.dayOfWeek() == Qt::Saturday)
        c = QColor(0, 0, 128); // navy
    QPalette p = m_dato->palette();
    p.setColor(QPalette::Text, c);
    m_dato->setPalette(p);
}

// Adapts the project page to the kind of work. With a project, SYSTEMNR is labelled as a part of
// it ("del") and the time groups are shown; without one it is an order number in bold, and the
// order buttons appear when the number is not 0. Project 12 with order 5 thus shows the project
// buttons and hides the order buttons.
void TTimeDataForm::projectLook() {
    const bool project = number("PROSJEKTNR") != 0;
    QFont f = m_orderLabel->font();
    f.setBold(!project);
    m_orderLabel->setFont(f);
    m_orderLabel->setText(project ? QStringLiteral("del") : QStringLiteral("Ordrenr."));
    m_timegruppe->setVisible(project);
    for (const char* n : {"ProsjektChart", "ProsjektList"})
        smallButton(QString::fromLatin1(n))->setVisible(project);
    const bool order = !project && number("SYSTEMNR") != 0;
    for (const char* n : {"OrdreChart", "OrdreList"})
        smallButton(QString::fromLatin1(n))->setVisible(order);
    smallButton(QStringLiteral("TilleggChart"))->setVisible(project && int(number("TYPE")) == 2);
}

// The absence page is visible only for the absence department. With activate set, the page is also
// brought forward; without it the user stays where they are, except that a page about to disappear
// is replaced by the project page.
void TTimeDataForm::departmentPage(bool activate) {
    const bool absence = int(number("TIMETYPE2")) == ct::kAbsence;
    const int index = m_pages->indexOf(m_fravaerPage);
    m_pages->setTabVisible(index, absence);
    // setTabVisible runs first, so the page is shown before it is made current.
    if (absence && activate)
        m_pages->setCurrentIndex(index);
    else if (!absence && m_pages->currentIndex() == index)
        m_pages->setCurrentWidget(m_prosjektPage);
}

void TTimeDataForm::AvdelingClick(int value) {
    if (m_showing)
        return;
    // The value has to be written first, because departmentPage reads TIMETYPE2 back from the
    // table and not from the button.
    write("TIMETYPE2", value);
    departmentPage(true);
}

// Sets the absence type and fills in what follows from it. Type 17 gives the text "Sykemeldt 1-3
// dager", 7.5 hours, no overtime and 08:00 to 16:00; type 16 gives the text "Egenmelding" and
// leaves hours and times alone.
void TTimeDataForm::FravaerClick(int type) {
    if (m_showing || !m_tid)
        return;
    write("TYPE", type);
    // The type is already written, but text and hours are filled in just for a record that is in
    // edit and belongs to the absence department. The test also catches a write that could not
    // start an edit.
    if (!editing() || int(number("TIMETYPE2")) != ct::kAbsence)
        return;
    write("TEKST", QString::fromUtf8(kAbsenceTexts[type - kFirstAbsenceType]));
    if (fullDay(type)) {
        write("TIMER", 7.5);
        // A full day of absence has no overtime, whatever was typed before.
        write("OVERTID_50", 0.0);
        write("OVERTID_10", 0.0);
        write("FRA", QStringLiteral("08:00"));
        write("TIL", QStringLiteral("16:00"));
    }
    write("EKSTERN", false);
}

// Refuses a record marked done with a date after today, judged by the clock of the PC. Today
// itself is accepted, and so is a later date that is not marked done. The colour is updated first,
// so it is right whether the date is accepted or not.
bool TTimeDataForm::DatoExit() {
    if (!m_tid || !m_tid->active())
        return true;
    QDate day;
    bool done = false;
    cd::GuardedCall(*m_tid, [&] {
        if (!editing() && m_tid->isEmpty())
            return;
        day = m_tid->field(QStringLiteral("DATO")).asDateTime().date();
        done = m_tid->field(QStringLiteral("UTFORT")).asBoolean();
    });
    dateColour();
    if (done && day.isValid() && day > QDate::currentDate()) {
        cf::ui().messageBox(
            kWrongEntry,
            QStringLiteral("Du spår i fremtiden, utført skal være av, eller dato på PC er feil."));
        // The focus is still on its way to the next control while FocusOut is handled, so taking
        // it back waits until the event loop runs again. Tying the timer to m_dato drops the call
        // if the field is destroyed first.
        QTimer::singleShot(0, m_dato, [this] { m_dato->setFocus(); });
        return false;
    }
    return true;
}

// Checks and tidies one clock field. An empty field is allowed and left empty. Other input is
// normalised and must then be a clock time; it is written back in the normalised form, which
// TilExit needs for its comparison. On a refusal the typed value stays in the field for the user
// to correct.
bool TTimeDataForm::timeExit(DataLineEdit* edit, const char* field) {
    if (!editing())
        return true;
    QString typed;
    cd::GuardedCall(*m_tid, [&] { typed = m_tid->field(QString::fromLatin1(field)).asString(); });
    const QString clock = cf::NormaliseTime(typed);
    if (clock.isEmpty() && typed.trimmed().isEmpty())
        return true;
    if (!cf::IsClockTime(clock)) {
        cf::ui().messageBox(kWrongEntry,
                            QStringLiteral("\"") + typed +
                                QStringLiteral("\" er ikke et klokkeslett. Skriv "
                                               "tiden som tt:mm, fra 00:00 til 24:00."));
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        return false;
    }
    write(field, clock);
    return true;
}

bool TTimeDataForm::FraExit() {
    return timeExit(m_fra, "FRA");
}

// Checks the end time by itself first, then against the start time, and turns midnight as an end
// into 24:00.
bool TTimeDataForm::TilExit() {
    if (!timeExit(m_til, "TIL") || !editing())
        return false;
    QString from, to;
    cd::GuardedCall(*m_tid, [&] {
        from = m_tid->field(QStringLiteral("FRA")).asString();
        to = m_tid->field(QStringLiteral("TIL")).asString();
    });
    // The times are compared as text, which gives the right order because tt:mm has a fixed width
    // with leading zeros: "16:00" comes after "08:00". Equal times pass. If either time is not a
    // clock time, there is nothing to compare and the entry is let through.
    if (!cf::IsClockTime(from) || !cf::IsClockTime(to) || to >= from)
        return true;
    // A period that ends at midnight ends at 24:00 of its own day.
    if (to == QLatin1String("00:00")) {
        write("TIL", QStringLiteral("24:00"));
        return true;
    }
    cf::ui().messageBox(kWrongEntry,
                        QStringLiteral("Til-tiden ") + to + QStringLiteral(" er før fra-tiden ") +
                            from +
                            QStringLiteral(". En periode over midnatt føres som to poster: til "
                                           "24:00 og fra 00:00 neste dag."));
    QTimer::singleShot(0, m_til, [this] { m_til->setFocus(); });
    return false;
}

// Limits the order list to the chosen project, for example with the filter PROSJEKTNR=12. Project
// 0 is filtered like any other number and lists the orders stored with 0, not the whole table.
void TTimeDataForm::ProsjektExit() {
    if (!editing())
        return;
    const double project = number("PROSJEKTNR");
    if (Table* systems = m_dm.table(QStringLiteral("SystemTable")))
        ct::ApplyFilter(*systems, QStringLiteral("PROSJEKTNR=") + ct::NumberLiteral(project));
}

// The same for equipment: the job list then holds just the jobs with the equipment number of the
// record.
void TTimeDataForm::UtstyrExit() {
    if (!editing())
        return;
    if (Table* jobs = m_dm.table(QStringLiteral("JobbTable")))
        ct::ApplyFilter(*jobs, QStringLiteral("UTSTYRNR=") + ct::NumberLiteral(number("UTSTYRNR")));
}

// The appearance is updated even when nothing is being edited, but an order's values are copied
// just while editing a record that has a project.
void TTimeDataForm::SystemExit() {
    projectLook();
    if (!editing() || number("PROSJEKTNR") == 0)
        return;
    copyOrder(number("SYSTEMNR"));
}

// Finds the order by number and copies its text, department, external mark and type to the hours
// record. With duplicates the first match counts. The search moves the current record of
// SystemTable and does not move it back.
void TTimeDataForm::copyOrder(double order) {
    Table* systems = m_dm.table(QStringLiteral("SystemTable"));
    if (!systems || !systems->active())
        return;
    QVariantList values;
    cd::GuardedCall(*systems, [&] {
        for (systems->first(); !systems->eof(); systems->next())
            if (systems->field(QStringLiteral("SYSTEMNR")).asFloat() == order) {
                // No text counts as nothing to copy, as when the order is picked from the list.
                // The values stay empty, and the hours record keeps what it has.
                if (systems->field(QStringLiteral("TEKST")).asString().isEmpty())
                    return;
                for (const char* f : {"TEKST", "TIMETYPE2", "EKSTERN", "TYPE"})
                    values << systems->field(QString::fromLatin1(f)).value();
                return;
            }
    });
    if (values.isEmpty())
        return;
    // The names must stand in the same order as in the loop that collected the values, since they
    // are paired by position.
    int i = 0;
    for (const char* f : {"TEKST", "TIMETYPE2", "EKSTERN", "TYPE"})
        write(f, values[i++]);
    // TIMETYPE2 and TYPE may have changed, and the radio buttons do not follow the table by
    // themselves.
    showRecord();
}

namespace {
// The value a small button opens with, as a filter takes it.
QString sourceValue(Table& t, const char* field) {
    core::storage::Field f = t.field(QString::fromLatin1(field));
    if (f.type() == core::storage::FieldType::String)
        return f.asString();
    return ct::NumberLiteral(f.asFloat());
}
} // namespace

// Opens the list of hours that share this record's value in the given field. With a message given,
// an empty value or "0" counts as not filled in, and the message is shown instead of the list.
void TTimeDataForm::openList(int source, const char* field, const char* missing) {
    if (!m_tid || !m_tid->active())
        return;
    QString value;
    cd::GuardedCall(*m_tid, [&] { value = sourceValue(*m_tid, field); });
    if (missing && (value.isEmpty() || value == QLatin1String("0"))) {
        cf::ui().messageBox(QStringLiteral("FEIL"), QString::fromUtf8(missing));
        return;
    }
    const auto s = ct::HoursSource(source);
    // The name goes along for persons and customers, where the value by itself is initials or a
    // number. It is taken from the box, so it is the text the user sees at that moment.
    const QString name = s == ct::HoursSource::Person     ? m_ansvarlig->currentText()
                         : s == ct::HoursSource::Customer ? m_firma->currentText()
                                                          : QString();
    OpenTimeList(m_dm, s, value, name, this);
}

// The counterpart of openList for the overview window, with the same rule for missing values. Here
// the name is sent along for customers alone.
void TTimeDataForm::openChart(int source, const char* field, const char* missing) {
    if (!m_tid || !m_tid->active())
        return;
    QString value;
    cd::GuardedCall(*m_tid, [&] { value = sourceValue(*m_tid, field); });
    if (missing && (value.isEmpty() || value == QLatin1String("0"))) {
        cf::ui().messageBox(QStringLiteral("FEIL"), QString::fromUtf8(missing));
        return;
    }
    const auto s = ct::HoursSource(source);
    OpenOverview(m_dm, s, value,
                 s == ct::HoursSource::Customer ? m_firma->currentText() : QString(), this);
}

// Chooses the first page and puts the cursor in the date. An absence record opens on the absence
// page; any other opens on the project or equipment page according to the record rules, and on
// equipment when there are no rules.
void TTimeDataForm::FormShow() {
    departmentPage(true);
    cd::RecordRules* rules = cd::CurrentRecordRules();
    const bool projectView = rules && rules->hoursProjectView();
    if (int(number("TIMETYPE2")) != ct::kAbsence)
        m_pages->setCurrentWidget(projectView ? m_prosjektPage : m_utstyrPage);
    m_dato->setFocus();
}

// Reads the department names again, so a name changed while another window was in use shows when
// the user comes back. The ids 0 to 7 must all exist in the group, as the buttons are used without
// a test.
void TTimeDataForm::FormActivate() {
    for (int v = 0; v < 8; ++v)
        m_avdelingGroup->button(v)->setText(ct::DepartmentName(v));
}

void TTimeDataForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Page and focus are then left as the user had them.
    if (!e->spontaneous()) {
        FormActivate();
        FormShow();
    }
}

void TTimeDataForm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QWidget::changeEvent(e);
}

void TTimeDataForm::closeEvent(QCloseEvent* e) {
    // The question about unsaved changes comes before the base class handles the close, while the
    // window and its bound fields still exist.
    if (m_tid && m_tid->active())
        cd::SaveChangesPrompt(*m_tid);
    QWidget::closeEvent(e);
}

// Handles two things for the window's controls: a field losing the focus, and a key being pressed.
// Focus changes are never held back, so each control still does its own work; a key is stopped
// when it has been dealt with here.
bool TTimeDataForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        // Only the user leaving a field counts: not a message box or menu taking the focus
        // (a refusal's own message would otherwise refuse again).
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (m_inExit || why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason ||
            why == Qt::MenuBarFocusReason)
            return false;
        m_inExit = true;
        // The guard clears the flag on every way out of this block. Without it, one exception in a
        // check would switch off the exit checks for the rest of the window's life.
        const auto done = qScopeGuard([this] { m_inExit = false; });
        if (watched == m_dato)
            DatoExit();
        else if (watched == m_fra)
            FraExit();
        else if (watched == m_til)
            TilExit();
        else if (watched == m_prosjekt)
            ProsjektExit();
        else if (watched == m_utstyr)
            UtstyrExit();
        else if (watched == m_systemNr)
            SystemExit();
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Keys on the numeric keypad carry an extra modifier. Removing it lets 0 or Delete there work
    // like the ordinary keys.
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    if (auto* box = qobject_cast<QComboBox*>(watched); box && mods == Qt::NoModifier) {
        // In the lookup boxes Down opens the list instead of stepping to the next row, which would
        // change the value unseen. The text box is left out, so Down there goes on to the table
        // keys below.
        if (k->key() == Qt::Key_Down && box != m_tekst) {
            box->showPopup();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            if (box == m_ansvarlig) {
                // INITIALER is a text field, so "no person" is stored as the text "0" and not as
                // the number used for the other boxes.
                write("INITIALER", QStringLiteral("0"));
                return true;
            }
            const char* field = box == m_prosjekt ? "PROSJEKTNR"
                                : box == m_jobb   ? "JOBB"
                                : box == m_firma  ? "REG_NR"
                                : box == m_utstyr ? "UTSTYRNR"
                                                  : nullptr;
            // Other boxes, such as the text and the order list, have no field here, and Delete
            // goes on to the table and then to the control itself.
            if (field) {
                write(field, 0.0);
                showRecord();
                return true;
            }
        }
        // An order belongs to its project, so clearing the project with 0 clears the order number
        // too. Delete in the same box clears the project alone.
        if (k->key() == Qt::Key_0 && box == m_prosjekt) {
            write("PROSJEKTNR", 0.0);
            write("SYSTEMNR", 0.0);
            showRecord();
            return true;
        }
    }
    // The keys above are tried first, since the table would otherwise take a key meant for the
    // box. A key the table does not use returns false and reaches the control as normal typing.
    if (m_tid && m_tid->active() && cd::HandleTableKey(*m_tid, k->key(), mods))
        return true;
    return false;
}

// Shows the one detail window, building it if there is none. The data module and parent matter
// just when it is built; a later call brings the existing window forward. The caller gets null,
// after a log line and a message, if the window cannot be made.
TTimeDataForm* ShowTimeData(cd::DataModule& dm, QWidget* parent) {
    if (!g_form) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TTimeDataForm* form = nullptr;
        try {
            // Without TidTable there is no record to show, so no window is made and the case ends
            // in the same message as a failed construction.
            if (dm.table(QStringLiteral("TidTable")))
                form = new TTimeDataForm(dm, parent);
        } catch (...) {
            form = nullptr;
        }
        // Restored before any message, so the user does not meet the message box with a wait
        // cursor. Both the normal path and the caught exception pass here.
        QApplication::restoreOverrideCursor();
        if (!form) {
            cf::WriteLog(QStringLiteral("FEIL: Kan ikke lage dette vinduet"));
            cf::ui().messageBox(QStringLiteral("FEIL"),
                                QStringLiteral("Kan ikke lage dette vinduet"));
            return nullptr;
        }
        g_form = form;
    }
    g_form->show();
    g_form->raise();
    g_form->activateWindow();
    return g_form;
}

// Null when the window has not been opened or has been destroyed after closing, so callers must
// test the result.
TTimeDataForm* TimeDataForm() {
    return g_form;
}

} // namespace orvika::gui::time
