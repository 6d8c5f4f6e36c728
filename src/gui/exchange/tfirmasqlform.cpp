/*
 * Shows the program's company and contact tables beside two grids filled from a MySQL database,
 * and runs the copy from the first to the second. The constructor binds the upper grids to the
 * data module's tables; showing the window tries the stored connection values without asking and
 * fills the lower grids, and closing it disconnects. Everything that touches the database goes
 * through m_conn, so StartClick first calls ensureConnected, then makes sure the target tables
 * exist, and only then copies. refreshTargets runs after showing, reconnecting and copying, so the
 * lower grids follow what the database holds.
 */
#include "tfirmasqlform.h"

#include "database/datamodule/datamodule.h"
#include "database/tableops/tableops.h"
#include "foundation/ui.h"
#include "foundation/windowplacement.h"
#include "settings/settings.h"
#include "storage/table.h"
#include "widgets/datagrid.h"
#include "widgets/datanavigator.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvika::gui::exchange {

namespace ex = orvika::core::exchange;
namespace fnd = orvika::core::foundation;

namespace {
constexpr int kTargetRows = 200; // the grids show the newest rows, not the whole table

// The connection values, with the password for the keyring.
bool EditTarget(QWidget* parent, ex::MysqlTarget& t, QString& password) {
    // The dialog lives on the stack. The fields and buttons made without a parent become its
    // children when the layout takes them in, so they go away with it when the function returns.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("MySQLTilkobling"));
    d.setWindowTitle(QStringLiteral("Tilkobling til MySQL"));
    auto* form = new QFormLayout;
    auto* host = new QLineEdit(t.host);
    host->setObjectName(QStringLiteral("Server"));
    auto* port = new QSpinBox;
    port->setRange(1, 65535);
    // QSpinBox pulls a value outside its range to the nearest end, so a stored port of 0 would
    // show as 1.
    port->setValue(t.port);
    auto* db = new QLineEdit(t.database);
    auto* user = new QLineEdit(t.user);
    user->setObjectName(QStringLiteral("Bruker"));
    auto* pw = new QLineEdit(password);
    pw->setObjectName(QStringLiteral("Passord"));
    pw->setEchoMode(QLineEdit::Password);
    auto* socket = new QLineEdit(t.socket);
    form->addRow(QStringLiteral("&Server:"), host);
    form->addRow(QStringLiteral("P&ort:"), port);
    form->addRow(QStringLiteral("&Database:"), db);
    form->addRow(QStringLiteral("&Bruker:"), user);
    form->addRow(QStringLiteral("&Passord:"), pw);
    form->addRow(QStringLiteral("S&okkel (valgfri):"), socket);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Koble til"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* layout = new QVBoxLayout(&d);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Cancel returns before t or password is written, so the caller's values change only on OK.
    if (d.exec() != QDialog::Accepted)
        return false;
    t.host = host->text().trimmed();
    t.port = port->value();
    t.database = db->text().trimmed();
    t.user = user->text().trimmed();
    t.socket = socket->text().trimmed();
    // Taken as typed, unlike the trimmed fields above, since a space can be part of a password.
    password = pw->text();
    return true;
}
} // namespace

// Both the data module and either of its tables may be null: the window is then still built, with
// the upper grid of that side left without a data source. Qt::Window makes it a window of its own
// even when it has a parent.
TFirmaSQLForm::TFirmaSQLForm(core::database::DataModule* dataModule, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dataModule(dataModule) {
    setObjectName(QStringLiteral("FirmaSQLForm"));
    resize(1000, 640);
    auto* top = new QHBoxLayout;
    m_start = new QPushButton(QStringLiteral("Start"));
    m_start->setObjectName(QStringLiteral("StartKnapp"));
    auto* settingsButton = new QPushButton(QStringLiteral("&Tilkobling..."));
    settingsButton->setObjectName(QStringLiteral("TilkoblingKnapp"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("Status"));
    top->addWidget(m_start);
    top->addWidget(settingsButton);
    top->addWidget(m_status, 1);
    connect(m_start, &QPushButton::clicked, this, &TFirmaSQLForm::StartClick);
    connect(settingsButton, &QPushButton::clicked, this, &TFirmaSQLForm::TilkoblingClick);

    // Builds one half of the window, source above and target below. The widgets are handed back
    // through the pointer arguments, so the same code fills the company members in one call and
    // the contact members in the next.
    auto side = [this](core::storage::Table* source, widgets::DataGrid** grid,
                       widgets::DataNavigator** nav, const QString& target, QTableView** view,
                       QStandardItemModel** model) {
        auto* panel = new QSplitter(Qt::Vertical);
        auto* upper = new QWidget;
        auto* ul = new QVBoxLayout(upper);
        ul->setContentsMargins(0, 0, 0, 0);
        *grid = new widgets::DataGrid;
        *nav = new widgets::DataNavigator;
        // Without a source the grid and navigator get no data source, and the label below stays
        // empty.
        if (source) {
            (*grid)->setDataSource(source->dataSource());
            (*nav)->setDataSource(source->dataSource());
        }
        ul->addWidget(new QLabel(source ? source->tableName() : QString()));
        ul->addWidget(*grid, 1);
        ul->addWidget(*nav);
        panel->addWidget(upper);
        panel->addWidget(targetGrid(target, view, model));
        return panel;
    };
    core::storage::Table* lever =
        m_dataModule ? m_dataModule->table(QStringLiteral("FirmaTable")) : nullptr;
    core::storage::Table* kontakt =
        m_dataModule ? m_dataModule->table(QStringLiteral("KontaktTable")) : nullptr;
    auto* panels = new QSplitter(Qt::Horizontal);
    panels->addWidget(side(lever, &m_companyGrid, &m_companyNav, QStringLiteral("company"),
                           &m_companyTarget, &m_companyModel));
    panels->addWidget(side(kontakt, &m_contactGrid, &m_contactNav, QStringLiteral("contact"),
                           &m_contactTarget, &m_contactModel));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(panels, 1);
    foundation::FitToScreen(this);
}

TFirmaSQLForm::~TFirmaSQLForm() = default;

// The QPointer turns null when the window is destroyed, for instance together with its parent, and
// the next call then makes a new one. While a window exists, the arguments of later calls have no
// effect.
TFirmaSQLForm* TFirmaSQLForm::instance(core::database::DataModule* dataModule, QWidget* parent) {
    static QPointer<TFirmaSQLForm> form;
    if (!form)
        form = new TFirmaSQLForm(dataModule, parent);
    return form;
}

// Hands back a box without a parent, which the caller's splitter takes over. The model belongs to
// the form instead, since a view does not own the model it is given.
QWidget* TFirmaSQLForm::targetGrid(const QString& table, QTableView** view,
                                   QStandardItemModel** model) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    *model = new QStandardItemModel(this);
    *view = new QTableView;
    (*view)->setObjectName(table + QStringLiteral("Grid"));
    (*view)->setModel(*model);
    (*view)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (*view)->setSelectionBehavior(QAbstractItemView::SelectRows);
    (*view)->verticalHeader()->hide();
    // The target's navigator: moves through the rows shown and reads them again.
    auto* nav = new QHBoxLayout;
    // The click handlers run long after this function has returned, so they capture the view
    // itself by value and not the view argument that points at it.
    QTableView* v = *view;
    // Here move gets the current row and the row count and gives the wanted row, which may lie one
    // step outside the table; the clamp brings it back. With 5 rows, Neste on row 4 asks for 5 and
    // stays on 4, and Forrige on row 0 asks for -1 and stays on 0.
    auto button = [&](const QString& text, const QString& tip, auto move) {
        auto* b = new QToolButton;
        b->setText(text);
        b->setToolTip(tip);
        connect(b, &QToolButton::clicked, this, [v, move] {
            const int rows = v->model()->rowCount();
            // With no rows the upper bound would be -1, below the lower bound 0, which std::clamp
            // does not allow.
            if (rows == 0)
                return;
            // No current row counts as row 0, so Neste right after a refresh selects row 1, the
            // second one.
            const int cur = v->currentIndex().isValid() ? v->currentIndex().row() : 0;
            v->selectRow(std::clamp(move(cur, rows), 0, rows - 1));
        });
        nav->addWidget(b);
    };
    button(QStringLiteral("|<"), QStringLiteral("Første"), [](int, int) { return 0; });
    button(QStringLiteral("<"), QStringLiteral("Forrige"), [](int c, int) { return c - 1; });
    button(QStringLiteral(">"), QStringLiteral("Neste"), [](int c, int) { return c + 1; });
    button(QStringLiteral(">|"), QStringLiteral("Siste"), [](int, int r) { return r - 1; });
    auto* again = new QToolButton;
    again->setText(QStringLiteral("Oppdater"));
    // Reads both target tables again, not just the one above this button.
    connect(again, &QToolButton::clicked, this, &TFirmaSQLForm::refreshTargets);
    nav->addWidget(again);
    nav->addStretch(1);
    l->addWidget(new QLabel(table));
    l->addWidget(*view, 1);
    l->addLayout(nav);
    return box;
}

// Runs each time the window is shown, so a window opened again after closing gets a new connection
// here. The false keeps the attempt quiet: a failure only reaches the status label, and no dialog
// appears just because the window opened.
void TFirmaSQLForm::showEvent(QShowEvent* e) {
    setWindowTitle(QStringLiteral("SQL konvertering med ODBC MySQL 3.51.12"));
    QWidget::showEvent(e);
    if (!m_conn.isConnected())
        ensureConnected(false);
    // Called without a connection too, since it then empties both grids.
    refreshTargets();
}

// The connection lasts only while the window is open; showEvent makes the next one.
void TFirmaSQLForm::closeEvent(QCloseEvent* e) {
    m_conn.disconnect();
    QWidget::closeEvent(e);
}

// Returns true with m_conn connected, or false. The order is: a connection already open, then the
// stored values, and the dialog only when askForValues is set, so a user whose stored values work
// is never asked.
bool TFirmaSQLForm::ensureConnected(bool askForValues) {
    if (m_conn.isConnected())
        return true;
    ex::MysqlTarget t = ex::ReadMysqlTarget();
    QString password = ex::MysqlPassword();
    // With no stored user no attempt is made, and the test below leaves the status label alone, as
    // there is no error of this attempt to show.
    if (!t.user.isEmpty() && m_conn.connect(t, password)) {
        m_status->setText(QStringLiteral("Tilkoblet %1").arg(t.database));
        return true;
    }
    if (!t.user.isEmpty())
        m_status->setText(QStringLiteral("Ikke tilkoblet: ") + m_conn.lastError());
    if (!askForValues)
        return false;
    // EditTarget writes what was typed into t and password, so after a failed attempt the dialog
    // opens again with those values and only the wrong one needs correcting. The loop ends with a
    // connection or with Avbryt.
    while (EditTarget(this, t, password)) {
        if (m_conn.connect(t, password)) {
            // Stored only after the connection has worked, so a mistyped value does not replace
            // the ones that were stored before.
            ex::WriteMysqlTarget(t);
            core::settings::FlushSettings();
            // A password that could not be stored does not undo the connection: the user is told
            // and the work goes on.
            if (!ex::StoreMysqlPassword(password))
                fnd::ui().messageBox(
                    QStringLiteral("MySQL"),
                    QStringLiteral("Passordet kunne ikke lagres i nøkkelringen; det må skrives inn "
                                   "igjen neste gang."));
            m_status->setText(QStringLiteral("Tilkoblet %1").arg(t.database));
            return true;
        }
        fnd::ui().messageBox(QStringLiteral("FEIL"),
                             QStringLiteral("Kan ikke koble til MySQL: ") + m_conn.lastError());
    }
    return false;
}

// Opens the dialog even when the stored values would work, which is how the user moves to another
// server or database. Unlike ensureConnected it makes one attempt for each click and does not open
// the dialog again after a failure.
void TFirmaSQLForm::TilkoblingClick() {
    m_conn.disconnect();
    ex::MysqlTarget t = ex::ReadMysqlTarget();
    // Only a proposal in the dialog: it is stored if the user leaves it and the connection
    // succeeds.
    if (t.user.isEmpty())
        t.user = QStringLiteral("root");
    // Asking again with the stored values filled in.
    QString password = ex::MysqlPassword();
    if (!EditTarget(this, t, password))
        return;
    if (!m_conn.connect(t, password)) {
        fnd::ui().messageBox(QStringLiteral("FEIL"),
                             QStringLiteral("Kan ikke koble til MySQL: ") + m_conn.lastError());
        return;
    }
    ex::WriteMysqlTarget(t);
    core::settings::FlushSettings();
    ex::StoreMysqlPassword(password);
    m_status->setText(QStringLiteral("Tilkoblet %1").arg(t.database));
    // The grids must now show the rows of the newly chosen database.
    refreshTargets();
}

// Each model is cleared before the connection is checked, so a lost or closed connection gives
// empty grids and not rows from an earlier one. Clearing also removes the headers, which is why
// the column labels are set again on every read.
void TFirmaSQLForm::refreshTargets() {
    const std::pair<QStandardItemModel*, const char*> targets[] = {{m_companyModel, "company"},
                                                                   {m_contactModel, "contact"}};
    for (const auto& [model, name] : targets) {
        model->clear();
        if (!m_conn.isConnected())
            continue;
        const ex::MysqlRows rows = m_conn.newestRows(QString::fromLatin1(name), kTargetRows);
        model->setHorizontalHeaderLabels(rows.columns);
        for (const QStringList& r : rows.rows) {
            QList<QStandardItem*> items;
            // One item for each value, in column order; appendRow hands the items over to the
            // model.
            for (const QString& v : r)
                items << new QStandardItem(v);
            model->appendRow(items);
        }
    }
}

// Each step is a condition for the next: a connection, both source tables found and open, and both
// target tables in place. A failure at any of them returns before the copy begins. Here
// ensureConnected may ask for the values, as the user has started the action.
void TFirmaSQLForm::StartClick() {
    if (!m_dataModule || !ensureConnected(true))
        return;
    core::storage::Table* lever = m_dataModule->table(QStringLiteral("FirmaTable"));
    core::storage::Table* kontakt = m_dataModule->table(QStringLiteral("KontaktTable"));
    if (!lever || !kontakt)
        return;
    if (!lever->active() && !core::database::OpenTable(*lever))
        return;
    if (!kontakt->active() && !core::database::OpenTable(*kontakt))
        return;
    // Creating tables changes the user's database, so it is done only after a yes; a no ends the
    // copy.
    if (!m_conn.tablesExist()) {
        if (!fnd::ui().askYesNo(
                QStringLiteral("MySQL"),
                QStringLiteral(
                    "Tabellene company og contact finnes ikke i databasen. Vil du lage dem?")))
            return;
        if (!m_conn.createTables()) {
            fnd::ui().messageBox(QStringLiteral("FEIL"),
                                 QStringLiteral("Kan ikke lage tabellene: ") + m_conn.lastError());
            return;
        }
    }
    fnd::ui().setBusy(true);
    const ex::MysqlCopyOutcome out = ex::CopyToMysql(m_conn, *lever, *kontakt);
    // Ended before a message box can open, so the user does not answer it under a busy state.
    fnd::ui().setBusy(false);
    // Done after a failed copy too, since companies counted in out.companies were copied before
    // the stop and should show.
    refreshTargets();
    if (!out.ok)
        fnd::ui().messageBox(QStringLiteral("FEIL"),
                             QStringLiteral("Kopieringen stoppet ved %1\n%2 firmaer er kopiert.")
                                 .arg(out.error)
                                 .arg(out.companies));
    else
        m_status->setText(QStringLiteral("%1 firmaer og %2 kontakter kopiert")
                              .arg(out.companies)
                              .arg(out.contacts));
}

} // namespace orvika::gui::exchange
