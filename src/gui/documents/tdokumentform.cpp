/*
 * Shows DokumentTable in a grid, optionally filtered on one company, and starts the work on it:
 * opening files, sorting, printing the list and reading the inbox. PrepareForCompany() sets the
 * filter and title before the form is shown; without it, showEvent() opens the table if needed.
 * The table comes from the data module and may already be open, so m_openedTable records whether
 * this form opened it and must close it. The data window is a TDokumentData on the same table and
 * therefore follows the same current record. finish() undoes all this once, whether it is reached
 * through done() or the destructor.
 */
#include "tdokumentform.h"

#include "database/datamodule/datamodule.h"
#include "database/login/aliaschoice.h"
#include "database/rules/recordrules.h"
#include "database/tableops/tableops.h"
#include "documents/documentlist.h"
#include "documents/documentopen.h"
#include "documents/inbox.h"
#include "foundation/ui.h"
#include "foundation/windowplacement.h"
#include "placement.h"
#include "printing/tinfodialog.h"
#include "settings/toppsettdialog.h"
#include "storage/table.h"
#include "tdokumentdata.h"
#include "widgets/datagrid.h"
#include "widgets/datanavigator.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace orvika::gui::documents {

namespace cd = orvika::core::documents;
namespace db = orvika::core::database;
using orvika::core::storage::Table;

namespace {
// Restoring and saving must use the same key, or the window would not find its old position.
constexpr const char* kPlacement = "DOKUMENTER";
}

TDokumentForm::TDokumentForm(db::DataModule& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("TDokumentForm"));
    setWindowTitle(QStringLiteral("Dokumenter"));
    Table* t = table();
    core::storage::DataSource* src = t ? t->dataSource() : nullptr;

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Bilde"));
    m_picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    m_picture->setToolTip(QStringLiteral("Høyreklikk for tabellen"));
    m_picture->setContextMenuPolicy(Qt::CustomContextMenu);
    m_navigator = new widgets::DataNavigator(this);
    m_navigator->setDataSource(src);
    // On Insert the data window is brought up before the navigator acts, so the new record's
    // fields are at hand.
    m_navigator->beforeAction = [this](widgets::DataNavigator::Button b) {
        if (b == widgets::DataNavigator::Insert)
            ShowDataWindow();
        return true;
    };
    m_inbox = new QPushButton(QStringLiteral("&Oppdater liste"), this);
    m_inbox->setObjectName(QStringLiteral("OppdaterButton"));
    m_inbox->setToolTip(QStringLiteral("Hent dokumenter i fra Vindral  Innboks"));
    m_inbox->setAutoDefault(false);
    m_data = new QPushButton(QStringLiteral("Data"), this);
    m_data->setObjectName(QStringLiteral("DataButton"));
    m_data->setAutoDefault(false);
    m_print = new QPushButton(QStringLiteral("Utskrift av dokumentliste"), this);
    m_print->setObjectName(QStringLiteral("PrintButton"));
    m_print->setAutoDefault(false);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_picture);
    bar->addWidget(m_navigator);
    bar->addStretch();
    bar->addWidget(m_inbox);
    bar->addWidget(m_data);
    bar->addWidget(m_print);

    m_grid = new widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DokumentGrid"));
    m_grid->setDataSource(src);
    // Without clickable sections the header does not emit sectionClicked, and TitleClick() would
    // not run.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // columnOf() gives a negative number when the grid has no DATO column. Otherwise the column is
    // made as wide as a full date in the current font, plus 16 pixels.
    if (const int dato = m_grid->dataModel()->columnOf(QStringLiteral("DATO")); dato >= 0)
        m_grid->setColumnWidth(dato,
                               fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 16);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { GridDoubleClick(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { TitleClick(c); });

    auto* top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(m_grid, 1);
    resize(820, 420);

    connect(m_inbox, &QPushButton::clicked, this, [this] { OppdaterListeClick(); });
    connect(m_data, &QPushButton::clicked, this, [this] { DataClick(); });
    connect(m_print, &QPushButton::clicked, this, [this] { PrintClick(); });
    buildPopup();
    connect(m_picture, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_popup->popup(m_picture->mapToGlobal(p)); });
    m_inbox->setVisible(cd::InboxExists());
}

// Covers a form destroyed without passing through done(), such as one that was prepared but not
// executed.
TDokumentForm::~TDokumentForm() {
    finish();
}

Table* TDokumentForm::table() const {
    return m_dm.table(QStringLiteral("DokumentTable"));
}

void TDokumentForm::buildPopup() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu"));
    // The table is looked up when the entry is triggered, not when the menu is built, and without
    // a table the entry does nothing. run is captured by copy because the entry outlives this
    // call.
    auto add = [this](QMenu* menu, const QString& text, std::function<void(Table&)> run) {
        QAction* a = menu->addAction(text);
        connect(a, &QAction::triggered, this, [this, run] {
            if (Table* t = table())
                db::GuardedCall(*t, [&] { run(*t); });
        });
        return a;
    };
    add(m_popup, QStringLiteral("Info"),
        [this](Table& t) { printing::TInfoDialog::ShowTableInfo(t, this); });
    add(m_popup, QStringLiteral("Frisk opp"), [](Table& t) { t.refresh(); });
    add(m_popup, QStringLiteral("Koble til database"), [](Table& t) { db::ReconnectTable(t); });
    QMenu* tools = m_popup->addMenu(QStringLiteral("Verktøy"));
    add(tools, QStringLiteral("Lukk tabell og vent...."), [](Table& t) { db::LockTable(t); });
    add(tools, QStringLiteral("Tøm hele tabellen"), [](Table& t) { db::EmptyTable(t); });
    add(m_popup, QStringLiteral("Filter &Av"), [this](Table&) { FilterOff(); });
    add(m_popup, QStringLiteral("O&ppsett"),
        [this](Table&) { settings::ShowSettingsDialog(this); });
}

void TDokumentForm::ShowForCompany(db::DataModule& dm, Table& company, QWidget* parent) {
    // The wait cursor covers only the opening and filtering. It is restored before exec(), which
    // would otherwise keep it for as long as the dialog is open.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TDokumentForm form(dm, parent);
    PrepareForCompany(form, company);
    QApplication::restoreOverrideCursor();
    form.exec();
}

void TDokumentForm::PrepareForCompany(TDokumentForm& form, Table& company) {
    Table* docs = form.table();
    if (!docs)
        return;
    const QString nr = company.field(QStringLiteral("Nr")).asString();
    const QString name = company.field(QStringLiteral("Navn")).asString();
    // An already active table leaves m_openedTable false, so finish() will not close it for
    // whoever else uses it. Opening comes here, before the filter is set, and showEvent() then
    // finds the table active.
    if (!docs->active())
        form.m_openedTable = db::OpenTable(*docs);
    // A company without a number still needs a complete condition: Nr 12 gives "NR=12", an empty
    // Nr gives "NR=0".
    db::SetFilter(*docs, QStringLiteral("NR=") + (nr.isEmpty() ? QStringLiteral("0") : nr));
    form.setWindowTitle(QStringLiteral("Dokumenter til ") + nr + QLatin1Char(' ') + name);
    if (auto* rules = db::CurrentRecordRules())
        rules->SetDocumentCompany(company.field(QStringLiteral("Nr")).asFloat(), name.left(63));
}

void TDokumentForm::showEvent(QShowEvent* e) {
    // A window can receive several show events. Only the first restores the placement and opens
    // the table; a later one must not move the window back.
    if (!m_shown) {
        m_shown = true;
        RestorePlacement(this, QString::fromLatin1(kPlacement));
        if (Table* t = table(); t && !t->active())
            m_openedTable = db::OpenTable(*t);
    }
    UpdateInboxButton();
    QDialog::showEvent(e);
}

void TDokumentForm::changeEvent(QEvent* e) {
    // The event comes both when the window gains and when it loses activation. Only on gaining it
    // is the inbox looked for again, since it may have come or gone while the user worked
    // elsewhere.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateInboxButton();
    QDialog::changeEvent(e);
}

void TDokumentForm::UpdateInboxButton() {
    m_inbox->setVisible(cd::InboxExists());
}

void TDokumentForm::OppdaterListeClick() {
    Table* t = table();
    if (!t || !t->active())
        return;
    db::GuardedCall(*t, [&] { cd::ReadInbox(*t); });
    // Reading may have changed whether there is an inbox, so the button is brought up to date at
    // once.
    UpdateInboxButton();
}

void TDokumentForm::GridDoubleClick() {
    Table* t = table();
    const QModelIndex index = m_grid->currentIndex();
    if (!t || !t->active() || !index.isValid())
        return;
    // The column decides: a double click on DOKUMENT opens the file, one on another column opens
    // the data window. An empty DOKUMENT does nothing and does not fall back to the data window.
    if (m_grid->dataModel()
            ->columnField(index.column())
            .name.compare(QLatin1String("DOKUMENT"), Qt::CaseInsensitive) == 0) {
        const QString path = t->field(QStringLiteral("DOKUMENT")).asString();
        if (!path.isEmpty())
            cd::OpenDocument(path);
        return;
    }
    ShowDataWindow();
}

void TDokumentForm::TitleClick(int column) {
    Table* t = table();
    if (!t || !t->active() || column < 0)
        return;
    const QString field = m_grid->dataModel()->columnField(column).name;
    // Only these columns change the order; a click on another title leaves it as it was. Case is
    // ignored in the comparison, but SetIndex() gets the field's own spelling: a column named
    // "Dato" matches "DATO" and is passed on as "Dato".
    for (const char* name : {"NR", "NAVN", "DATO", "PROSJEKTNR", "UTSTYRNR", "INITIALER", "TEKST"})
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            db::SetIndex(*t, field);
            return;
        }
}

TDokumentData* TDokumentForm::ShowDataWindow() {
    if (!m_dataWindow) {
        // This form is the parent so that the data window stays usable while the form itself runs
        // modally. An existing window is only shown and raised again.
        m_dataWindow = new TDokumentData(m_dm, this);
        m_dataWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_dataWindow->show();
    m_dataWindow->raise();
    return m_dataWindow;
}

void TDokumentForm::DataClick() {
    TDokumentData* data = ShowDataWindow();
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // What the frame adds to the contents, needed because setGeometry() takes the size without the
    // frame while the windows are to be fitted together with it.
    const int frameExtraW = frameGeometry().width() - width();
    const int frameExtraH = frameGeometry().height() - height();
    // A data window shown just now has no frame yet: it gets one like this window's.
    QSize dataFrame = data->frameGeometry().size();
    // Equal sizes mean that no frame has been counted yet.
    if (dataFrame == data->size())
        dataFrame += QSize(frameExtraW, frameExtraH);
    // The list across the top, the data window below it at the right edge.
    const int listHeight = std::max(100, area.height() - dataFrame.height());
    // The size is set first, without the frame; PlaceFrame() then puts the frame's corner, not
    // that of the contents, at the corner of the screen area.
    setGeometry(area.left(), area.top(), area.width() - frameExtraW, listHeight - frameExtraH);
    foundation::PlaceFrame(this, area.topLeft());
    // QRect::right() is the last pixel inside, hence the + 1. For an area from 0 with width 1920
    // it is 1919, so a frame of 640 starts at 1280 and ends flush with the edge.
    foundation::PlaceFrame(data,
                           QPoint(area.right() + 1 - dataFrame.width(), area.top() + listHeight));
}

void TDokumentForm::PrintClick() {
    if (Table* t = table(); t && t->active())
        db::GuardedCall(*t, [&] { cd::PrintDocumentList(*t); });
}

void TDokumentForm::FilterOff() {
    if (Table* t = table(); t && t->active())
        db::GuardedCall(*t, [&] { t->setFiltered(false); });
    // The title may still carry the number and name of the company the list was filtered on.
    setWindowTitle(QStringLiteral("Dokumentregister"));
}

bool TDokumentForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_grid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Ctrl+Enter is taken before the table sees it; Enter without Ctrl goes on to the test
        // below.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (k->modifiers() & Qt::ControlModifier)) {
            ShowDataWindow();
            return true;
        }
        // Left, Up, Right, Down, PageUp and PageDown have consecutive key codes, so one range
        // leaves all six to the grid for moving about. Home and End lie just below that range and
        // are offered to the table. Escape is kept for closing the dialog.
        if (Table* t = table(); t && t->active() && k->key() != Qt::Key_Escape &&
                                !(k->key() >= Qt::Key_Left && k->key() <= Qt::Key_PageDown) &&
                                db::HandleTableKey(*t, k->key(), k->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TDokumentForm::finish() {
    if (m_finished)
        return;
    // Set before the work starts, so the destructor's call after done() finds nothing left to do.
    m_finished = true;
    // The data window goes first, while the table its fields are bound to is still open.
    if (m_dataWindow)
        m_dataWindow->close();
    if (m_openedTable)
        if (Table* t = table())
            db::CloseTable(*t);
    m_openedTable = false;
    // A form that was not shown has no placement of its own, and saving would overwrite the user's
    // last one.
    if (m_shown)
        SavePlacement(this, QString::fromLatin1(kPlacement));
}

void TDokumentForm::done(int r) {
    // Runs before QDialog::done() hides the window, so the placement is saved while it is still on
    // the screen. Accepting, rejecting and Escape all pass through here.
    finish();
    QDialog::done(r);
}

} // namespace orvika::gui::documents
