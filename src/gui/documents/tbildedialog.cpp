/*
 * Shows and edits one company's pictures in a single reused window, with its data widgets bound to
 * BildeTable. OpenForCompany makes or reuses the window, setCompany opens and filters the table,
 * and the first showEvent restores the placement. Pasted and SANE-scanned images meet in
 * storeImage, which makes sure there is a row, writes the picture as PNG and posts. closeEvent
 * winds this up: it posts a pending edit, drops the filter, closes what the window opened and
 * saves the placement.
 */
#include "tbildedialog.h"

#include "database/datamodule/datamodule.h"
#include "database/login/aliaschoice.h"
#include "database/tableops/tableops.h"
#include "documents/sanescan.h"
#include "environment/dialogs.h"
#include "foundation/ui.h"
#include "placement.h"
#include "printing/tinfodialog.h"
#include "settings/settings.h"
#include "settings/toppsettdialog.h"
#include "storage/table.h"
#include "widgets/datacheckbox.h"
#include "widgets/datagrid.h"
#include "widgets/datalineedit.h"
#include "widgets/datalookupcombobox.h"
#include "widgets/datamemo.h"
#include "widgets/datanavigator.h"
#include "widgets/datapicture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvika::gui::documents {

namespace db = orvika::core::database;
namespace cd = orvika::core::documents;
namespace cs = orvika::core::settings;
namespace fd = orvika::core::foundation;
using orvika::core::storage::Table;

namespace {
// The name the placement is both saved and restored under; with another name, a place saved
// earlier would not be found.
constexpr const char* kPlacement = "BILDEDIALOG";
// The window that OpenForCompany reuses. It is cleared on close and again on destruction, so it
// does not point at a window on its way out.
TBildeDialog* g_open = nullptr;
} // namespace

TBildeDialog* TBildeDialog::Instance() {
    return g_open;
}

TBildeDialog::TBildeDialog(db::DataModule& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm) {
    setObjectName(QStringLiteral("TBildeDialog"));
    setWindowTitle(QStringLiteral("Bilder"));
    // The window is deleted after it closes, so a pointer from Instance or OpenForCompany must not
    // be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    Table* t = table();
    // Stays null when the data module has no such table; the widgets are then given a null source,
    // and the recordChanged connection at the end is left out.
    core::storage::DataSource* src = t ? t->dataSource() : nullptr;
    auto sourceOf = [&dm](const char* c) {
        Table* lt = dm.table(QString::fromLatin1(c));
        return lt ? lt->dataSource() : nullptr;
    };

    // The top panel: navigator and reconnect.
    auto* top = new QWidget(this);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(4, 2, 4, 2);
    m_navigator = new widgets::DataNavigator(top);
    m_navigator->setDataSource(src);
    auto* reconnect = new QToolButton(top);
    reconnect->setObjectName(QStringLiteral("KobleTilButton"));
    reconnect->setText(QStringLiteral("Koble til database"));
    reconnect->setToolTip(QStringLiteral("Koble til database"));
    topRow->addWidget(m_navigator);
    topRow->addWidget(reconnect);
    topRow->addStretch();
    // The table is looked up at the click instead of being captured, so the handler does nothing
    // if there is none by then.
    connect(reconnect, &QToolButton::clicked, this, [this] {
        if (Table* tt = table())
            db::GuardedCall(*tt, [&] { db::ReconnectTable(*tt); });
    });

    m_bar = addToolBar(QStringLiteral("Knapperad"));
    m_bar->setObjectName(QStringLiteral("Knapperad"));
    m_bar->setMovable(false);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Captions and object names are used as keys elsewhere: button() searches by caption and
    // showEvent finds the Scan action by its object name. Change them together.
    auto addButton = [this](const QString& text, const char* name, void (TBildeDialog::*slot)()) {
        QAction* a = m_bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addButton(QStringLiteral("Lim inn"), "LimInnButton", &TBildeDialog::LimInnClick);
    addButton(QStringLiteral("Kopier"), "KopierButton", &TBildeDialog::KopierClick);
    addButton(QStringLiteral("Klipp ut"), "KlippUtButton", &TBildeDialog::KlippUtClick);
    addButton(QStringLiteral("Scan"), "ScanButton", &TBildeDialog::ScanClick);
    addButton(QStringLiteral("Skann (SANE)"), "SaneButton", &TBildeDialog::SaneScanClick);
    addButton(QStringLiteral("Utskrift"), "UtskriftButton", &TBildeDialog::UtskriftClick);
    m_stretch = new widgets::DataCheckBox(QStringLiteral("Tilpass"), m_bar);
    m_stretch->setObjectName(QStringLiteral("Tilpass"));
    m_stretch->setDataSource(src);
    m_stretch->setDataField(QStringLiteral("strekk"));
    m_bar->addWidget(m_stretch);
    connect(m_stretch, &QCheckBox::toggled, this, [this] { UpdateStretch(); });

    // Made without a parent: the splitter further down takes ownership, as it does of m_pages.
    m_picture = new widgets::DataPicture;
    m_picture->setObjectName(QStringLiteral("Bilde"));
    m_picture->setDataSource(src);
    m_picture->setDataField(QStringLiteral("bilde"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(200, 150);
    m_picture->setBackgroundRole(QPalette::Base);
    m_picture->setAutoFillBackground(true);

    // The pages below the picture.
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("Sider"));
    auto* general = new QWidget;
    auto* gl = new QHBoxLayout(general);
    auto* textField = new widgets::DataLineEdit(general);
    textField->setObjectName(QStringLiteral("Tekst"));
    textField->setDataSource(src);
    textField->setDataField(QStringLiteral("Tekst"));
    connect(textField, &QLineEdit::textChanged, this, [this] { UpdateStretch(); });
    m_textList = new widgets::DataGrid(general);
    m_textList->setObjectName(QStringLiteral("TekstListe"));
    m_textList->setDataSource(src);
    m_textList->setColumns({QStringLiteral("Tekst")});
    m_textList->horizontalHeader()->hide();
    m_textList->horizontalHeader()->setStretchLastSection(true);
    auto* note = new widgets::DataMemo(general);
    note->setObjectName(QStringLiteral("notat"));
    note->setDataSource(src);
    note->setDataField(QStringLiteral("notat"));
    auto* left = new QVBoxLayout;
    left->addWidget(textField);
    left->addWidget(m_textList, 1);
    gl->addLayout(left, 1);
    gl->addWidget(note, 2);
    m_pages->addTab(general, QStringLiteral("Generelt"));

    auto* links = new QWidget;
    auto* form = new QFormLayout(links);
    // A combo box that stores the key field of a list table in the given picture field. Without a
    // separate display field the key itself is shown; a semicolon joins two fields, as in
    // "UTSTYRNR;KOMPONENT". The picture field's name also becomes the object name.
    auto lookup = [&](const char* field, const char* listTable, const char* key,
                      const char* shown = nullptr) {
        auto* c = new widgets::DataLookupComboBox(links);
        c->setObjectName(QString::fromLatin1(field));
        c->setDataSource(src);
        c->setDataField(QString::fromLatin1(field));
        c->setListSource(sourceOf(listTable), QString::fromLatin1(key),
                         QString::fromLatin1(shown ? shown : key));
        c->setMaxVisibleItems(12);
        return c;
    };
    auto edit = [&](const char* field) {
        auto* e = new widgets::DataLineEdit(links);
        e->setObjectName(QString::fromLatin1(field));
        e->setDataSource(src);
        e->setDataField(QString::fromLatin1(field));
        return e;
    };
    form->addRow(QStringLiteral("Prosjekt:"),
                 lookup("prosjektnr", "ProsjektTable", "PROSJEKTNR", "PROSJEKTNR;PROSNAVN"));
    form->addRow(QStringLiteral("Ordre/del:"), edit("systemnr"));
    form->addRow(QStringLiteral("Firma:"), lookup("nr", "FirmaTable", "Nr", "Navn"));
    form->addRow(QStringLiteral("Utstyr:"),
                 lookup("utstyrnr", "Utstyrtable", "UTSTYRNR", "UTSTYRNR;KOMPONENT"));
    form->addRow(QStringLiteral("Utstyrdel:"), edit("utstyrdel"));
    form->addRow(QStringLiteral("Jobb:"), lookup("jobb", "JobbTable", "JOBB", "JOBB;TEKST"));
    form->addRow(QStringLiteral("Initialer:"),
                 lookup("initialer", "PersonTable", "INITIALER", "INITIALER;NAVN"));
    form->addRow(QStringLiteral("Postering:"), edit("regnr"));
    m_pages->addTab(links, QStringLiteral("Tilknytninger"));

    m_textPage = new QLabel;
    m_textPage->setObjectName(QStringLiteral("TekstSide"));
    m_textPage->setAlignment(Qt::AlignCenter);
    m_textPage->setWordWrap(true);
    QFont big = m_textPage->font();
    big.setPointSize(big.pointSize() + 4);
    m_textPage->setFont(big);
    // The text page is not bound to the table; it mirrors the edit field, so it also follows text
    // that is being typed and not yet posted.
    connect(textField, &QLineEdit::textChanged, m_textPage, &QLabel::setText);
    m_pages->addTab(m_textPage, QStringLiteral("Tekst"));

    m_list = new widgets::DataGrid;
    m_list->setObjectName(QStringLiteral("Liste"));
    m_list->setDataSource(src);
    m_pages->addTab(m_list, QStringLiteral("Liste"));

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(m_picture);
    split->addWidget(m_pages);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(top);
    column->addWidget(split, 1);
    setCentralWidget(central);

    QMenu* fil = menuBar()->addMenu(QStringLiteral("&Fil"));
    QAction* info = fil->addAction(QStringLiteral("Info"));
    connect(info, &QAction::triggered, this, [this] {
        if (Table* tt = table())
            printing::TInfoDialog::ShowTableInfo(*tt, this);
    });
    connect(fil->addAction(QStringLiteral("Utskrift")), &QAction::triggered, this,
            &TBildeDialog::UtskriftClick);
    fil->addSeparator();
    connect(fil->addAction(QStringLiteral("&Avslutt")), &QAction::triggered, this, &QWidget::close);
    QMenu* rediger = menuBar()->addMenu(QStringLiteral("&Rediger"));
    connect(rediger->addAction(QStringLiteral("Kopier")), &QAction::triggered, this,
            &TBildeDialog::KopierClick);
    connect(rediger->addAction(QStringLiteral("Lim inn")), &QAction::triggered, this,
            &TBildeDialog::LimInnClick);
    connect(rediger->addAction(QStringLiteral("Klipp ut")), &QAction::triggered, this,
            &TBildeDialog::KlippUtClick);
    QMenu* vis = menuBar()->addMenu(QStringLiteral("&Vis"));
    QAction* showBar = vis->addAction(QStringLiteral("Knapperad"));
    showBar->setCheckable(true);
    showBar->setChecked(true);
    connect(showBar, &QAction::toggled, m_bar, &QWidget::setVisible);
    QAction* showData = vis->addAction(QStringLiteral("Data"));
    showData->setCheckable(true);
    showData->setChecked(true);
    // Hides the whole tab widget, which leaves the splitter's room to the picture.
    connect(showData, &QAction::toggled, m_pages, &QWidget::setVisible);
    QMenu* muligheter = menuBar()->addMenu(QStringLiteral("Muligheter"));
    connect(muligheter->addAction(QStringLiteral("Oppsett")), &QAction::triggered, this,
            [this] { settings::ShowSettingsDialog(this); });
    QMenu* hjelp = menuBar()->addMenu(QStringLiteral("Hjelp"));
    connect(hjelp->addAction(QStringLiteral("Om programmet")), &QAction::triggered, this,
            [] { fd::ui().showAbout(false); });
    resize(760, 620);
    // Each record has its own stretch flag, so moving to another one must read it again. With this
    // window as context, the connection ends when the window is destroyed, even if the data source
    // lives on.
    if (src)
        connect(src, &core::storage::DataSource::recordChanged, this, [this] { UpdateStretch(); });
}

TBildeDialog::~TBildeDialog() {
    // Deletion comes some time after the close, and by then g_open may already point at a newer
    // window, which must stay registered.
    if (g_open == this)
        g_open = nullptr;
}

Table* TBildeDialog::table() const {
    // Looked up by name at each call and possibly null, so callers have to test it.
    return m_dm.table(QStringLiteral("BildeTable"));
}

QToolButton* TBildeDialog::button(const QString& caption) const {
    // The toolbar makes the button for an action itself, so the action is found by caption first
    // and its widget after that. An unknown caption gives null.
    for (QAction* a : m_bar->actions())
        if (a->text() == caption)
            return qobject_cast<QToolButton*>(m_bar->widgetForAction(a));
    return nullptr;
}

QAction* TBildeDialog::menuAction(const QString& caption) const {
    // Captions such as "Kopier" stand both in the toolbar and in a menu, so the toolbar's actions
    // are passed over. The text must match exactly, ampersand included, as in "&Avslutt".
    for (QAction* a : findChildren<QAction*>())
        if (a->text() == caption && !m_bar->actions().contains(a))
            return a;
    return nullptr;
}

void TBildeDialog::setCompany(Table& company) {
    Table* t = table();
    if (!t)
        return;
    // OpenTable stands first in the expression so that it runs even if m_openedTable is already
    // true. The flag stays true once set, and tells closeEvent that this window must close the
    // table.
    if (!t->active())
        m_openedTable = db::OpenTable(*t) || m_openedTable;
    const QString nr = company.field(QStringLiteral("Nr")).asString();
    // Kept for ensureRow, which may have to give a new row its company number.
    m_companyNr = company.field(QStringLiteral("Nr")).asFloat();
    // Company 17 gives the filter "NR=17". An empty number becomes 0, since "NR=" without a value
    // would not be a complete condition.
    db::SetFilter(*t, QStringLiteral("NR=") + (nr.isEmpty() ? QStringLiteral("0") : nr));
    setWindowTitle(QStringLiteral("Bilder til ") + nr + QLatin1Char(' ') +
                   company.field(QStringLiteral("Navn")).asString());
}

TBildeDialog* TBildeDialog::OpenForCompany(db::DataModule& dm, Table& company, QWidget* parent) {
    // The data module and the parent matter only when a window is created; while one is open,
    // later calls just switch its company.
    if (!g_open)
        g_open = new TBildeDialog(dm, parent);
    g_open->setCompany(company);
    // The company is set before the show, so the window first appears with its filter and title in
    // place. Showing a window that is already visible sends no new show event, and it keeps its
    // place.
    g_open->show();
    g_open->raise();
    g_open->activateWindow();
    return g_open;
}

void TBildeDialog::showEvent(QShowEvent* e) {
    // A window can be shown several times, for instance after being hidden. The placement is
    // restored once, so later shows do not undo where the user has moved it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        RestorePlacement(this, QString::fromLatin1(kPlacement));
        // Tries once more if setCompany has not left the table open, and notes whether this window
        // has to close it.
        if (Table* t = table(); t && !t->active())
            m_openedTable = db::OpenTable(*t);
    }
    // Runs at each show; tables already held are skipped there, so repeating it does not raise
    // their counts.
    m_lookups.open(m_dm, {QStringLiteral("ProsjektTable"), QStringLiteral("FirmaTable"),
                          QStringLiteral("Utstyrtable"), QStringLiteral("JobbTable"),
                          QStringLiteral("PersonTable")});
    // Read anew at each show, so the Scan button follows the ScannerProgram setting as it is then.
    // Blanks alone count as no program.
    if (QToolButton* scan = button(QStringLiteral("Scan")))
        scan->setEnabled(!cs::ReadString(QStringLiteral("ScannerProgram")).trimmed().isEmpty());
    for (QAction* a : m_bar->actions())
        if (a->objectName() == QLatin1String("ScanButton"))
            a->setEnabled(!cs::ReadString(QStringLiteral("ScannerProgram")).trimmed().isEmpty());
    UpdateStretch();
    QMainWindow::showEvent(e);
}

void TBildeDialog::closeEvent(QCloseEvent* e) {
    if (Table* t = table(); t && t->active()) {
        db::GuardedCall(*t, [&] {
            // A change not yet posted is saved before the filter is lifted and the table perhaps
            // closed.
            if (t->state() == Table::State::Edit || t->state() == Table::State::Insert)
                t->post();
            t->setFiltered(false);
        });
        // A table that was open before this window came is left open for its other users, but
        // without the filter.
        if (m_openedTable)
            db::CloseTable(*t);
    }
    m_openedTable = false;
    m_lookups.close();
    SavePlacement(this, QString::fromLatin1(kPlacement));
    // Cleared here already, because deletion follows later: a call to OpenForCompany in between
    // must make a new window and not revive this one.
    if (g_open == this)
        g_open = nullptr;
    QMainWindow::closeEvent(e);
}

void TBildeDialog::UpdateStretch() {
    Table* t = table();
    bool on = false;
    // The field is read only when there is a record: an empty table in Browse state has none,
    // while a row being inserted counts. Otherwise the picture is shown unstretched.
    if (t && t->active() && !(t->state() == Table::State::Browse && t->isEmpty()))
        on = t->field(QStringLiteral("strekk")).asBoolean();
    m_picture->setStretch(on);
}

bool TBildeDialog::ensureRow() {
    Table* t = table();
    if (!t || !t->active())
        return false;
    // A company without a picture row gets one first.
    return db::GuardedCall(*t, [&] {
        // The new row is appended but not posted; storeImage posts it together with the picture.
        // When there is a record already, or one is being inserted, nothing is added.
        if (t->state() == Table::State::Browse && t->isEmpty()) {
            t->append();
            // An empty table takes no filter, so the new-record rule cannot see the company.
            if (t->field(QStringLiteral("nr")).asFloat() == 0 && m_companyNr != 0)
                t->field(QStringLiteral("nr")).setAsFloat(m_companyNr);
        }
    });
}

void TBildeDialog::LimInnClick() {
    const QImage image = QGuiApplication::clipboard()->image();
    // Tested before storeImage, so a clipboard without a picture does not lead to an empty row.
    if (image.isNull()) {
        fd::ui().messageBox(QStringLiteral("Bilder"),
                            QStringLiteral("Utklippstavlen har ikke noe bilde."));
        return;
    }
    storeImage(image);
}

bool TBildeDialog::ScanFromDevice(const QString& device) {
    QString error;
    const QImage image = cd::ScanImage(device, &error);
    // A null image means that the scan failed; the reason is in the error text, and the table is
    // not touched.
    if (image.isNull()) {
        fd::ui().messageBox(QStringLiteral("FEIL"), error);
        return false;
    }
    return storeImage(image);
}

void TBildeDialog::SaneScanClick() {
    QString error;
    const QList<cd::ScanDevice> devices = cd::ScanDevices(&error);
    if (devices.isEmpty()) {
        fd::ui().messageBox(QStringLiteral("Skann (SANE)"),
                            QStringLiteral("Fant ingen skanner.") +
                                (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
        return;
    }
    // A single scanner is used without asking. With several, the user picks from a list that
    // starts at the first.
    QString device = devices.front().name;
    if (devices.size() > 1) {
        QStringList labels;
        for (const cd::ScanDevice& d : devices)
            labels << d.name + QStringLiteral("  ") + d.label;
        bool ok = false;
        const QString chosen =
            QInputDialog::getItem(this, QStringLiteral("Skann (SANE)"), QStringLiteral("Skanner:"),
                                  labels, 0, false, &ok);
        if (!ok || !labels.contains(chosen))
            return;
        // The labels were built in the order of the devices, so the label's position is also the
        // device's. The scan needs the bare name, not the label text.
        device = devices[int(labels.indexOf(chosen))].name;
    }
    // The scan blocks the window, so the wait cursor is on meanwhile. Each override must be
    // matched by one restore, or the cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ScanFromDevice(device);
    QApplication::restoreOverrideCursor();
}

bool TBildeDialog::storeImage(const QImage& image) {
    // The row comes first: without a record there is no field for the picture to go into.
    if (!ensureRow())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Whatever format the image came in, it is stored as PNG, which loses no picture detail.
    image.save(&buffer, "PNG");
    if (!m_picture->setPictureData(png))
        return false;
    Table* t = table();
    // The table is looked up again and tested; the result tells whether the picture was posted,
    // not just placed in the field.
    return t && db::GuardedCall(*t, [&] { t->post(); });
}

void TBildeDialog::KopierClick() {
    if (m_picture->hasPicture())
        QGuiApplication::clipboard()->setImage(m_picture->picture().toImage());
}

void TBildeDialog::KlippUtClick() {
    if (!m_picture->hasPicture())
        return;
    // The copy is made before the picture is cleared, as there would be nothing left to copy
    // afterwards. The record is posted only if the clearing succeeded.
    KopierClick();
    if (m_picture->clearPicture())
        if (Table* t = table())
            db::GuardedCall(*t, [&] { t->post(); });
}

void TBildeDialog::ScanClick() {
    const QString program = cs::ReadString(QStringLiteral("ScannerProgram")).trimmed();
    if (program.isEmpty())
        return;
    // A full path must point at an executable file; a bare name is searched for in the system's
    // program path. Either way, an empty result means not found.
    const QString found = QFileInfo(program).isAbsolute()
                              ? (QFileInfo(program).isExecutable() ? program : QString())
                              : QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        fd::ui().messageBox(QStringLiteral("FEIL"),
                            QStringLiteral("Finner ikke skannerprogrammet %1.").arg(program));
        return;
    }
    // The program is started without arguments, and nothing is fetched from it here; a picture it
    // puts on the clipboard can be brought in with "Lim inn".
    fd::ui().startProgram(found, {}, QString());
}

QRect TBildeDialog::PrintPicture(QPrinter& printer) {
    const QImage image = m_picture->picture().toImage();
    if (image.isNull())
        return {};
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double screenDpi = s ? s->logicalDotsPerInchX() : 96.0;
    // Keeps the picture about as large on paper as on screen. At 1200 dots per inch against 96 the
    // scale is 12.5, so a 400 by 300 picture becomes 5000 by 3750 and the offset 125.
    const double scale = printer.resolution() / screenDpi;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int offset = int(10 * scale);
    QSize size(int(image.width() * scale), int(image.height() * scale));
    // The offset is taken off once in each direction, since it is kept at the top and left only.
    const QSize room(page.width() - offset, page.height() - offset);
    // Shrinks a picture that is too large but does not enlarge a small one. With room for 8875 by
    // 12875, a size of 10000 by 7500 becomes 8875 by 6656.
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    const QRect target(QPoint(offset, offset), size);
    QPainter p(&printer);
    p.drawImage(target, image);
    p.end();
    // The rectangle is in printer pixels; an empty one, returned further up, means that there was
    // no picture to print.
    return target;
}

void TBildeDialog::UtskriftClick() {
    if (!m_picture->hasPicture())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Cancelling the print dialog leaves the printer unused; the settings chosen in it are already
    // in the printer object when PrintPicture reads its resolution and page.
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintPicture(printer);
}

} // namespace orvika::gui::documents
