/*
 * Keeps the task list, a single reusable tool window over the shared hours table. View, person and
 * current date are combined into one table filter by ApplyView, which the other methods call
 * whenever one of them changes or another window may have replaced the filter. Signals from the
 * table's data source drive UpdateButtons, so the commands follow the current record. Changes to a
 * task go through the current record rules or PostponeToTomorrow, and a delegate colours the rows.
 * Showing the window resets it to the user's own undone tasks.
 */
#include "ttaskform.h"

#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/ui.h"
#include "foundation/windowplacement.h"
#include "storage/table.h"
#include "time/hoursviews.h"
#include "timewindows.h"
#include "widgets/datagrid.h"
#include "widgets/datanavigator.h"
#include "widgets/datatablemodel.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace orvika::gui::time {

namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
namespace ce = orvika::core::environment;
namespace cf = orvika::core::foundation;
using core::storage::Table;
using widgets::DataNavigator;
using widgets::DataTableModel;

namespace {

const char* const kWindowStateName = "OPPGAVER";
// A QPointer turns null when the form is destroyed, for example along with its parent, so
// ShowTaskForm can then make a new one instead of using a dangling pointer.
QPointer<TTaskForm> g_taskForm;

// The task list's look: the KODE cell split into the task's state and how it was read,
// the other cells coloured by the weekday of DATO, prioritised texts in bold.
class TaskDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Fills the two halves first and lets the base class draw the text over them. That works
    // because initStyleOption takes the background brush away for KODE, as a brush there would
    // cover both halves.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const auto* model = qobject_cast<const DataTableModel*>(index.model());
        if (model && !(option.state & QStyle::State_Selected) &&
            model->columnField(index.column()).name == QLatin1String("KODE")) {
            const int row = index.row();
            const QRect r = option.rect;
            const QRect left(r.left(), r.top(), r.width() / 2, r.height());
            // The right half takes what the integer division leaves over, so no strip stays
            // unpainted. A cell 61 wide splits into 30 and 31.
            const QRect right(left.right() + 1, r.top(), r.width() - left.width(), r.height());
            const bool done = model->rowValue(row, QStringLiteral("UTFORT")).toBool();
            p->fillRect(left, done ? Qt::green : Qt::red);
            QColor rc = Qt::yellow;
            // KunKalender is tested first, so such a row is white on the right even when AVLEST is
            // also set. Yellow remains for rows with neither.
            if (model->rowValue(row, QStringLiteral("KunKalender")).toBool())
                rc = Qt::white;
            else if (model->rowValue(row, QStringLiteral("AVLEST")).toBool())
                rc = Qt::green;
            p->fillRect(right, rc);
        }
        QStyledItemDelegate::paint(p, option, index);
    }

protected:
    // After the model's own look (its background would otherwise cover the day's colour).
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        // The base call fills the option from the model, so it has to come before the changes
        // below or it would overwrite them.
        QStyledItemDelegate::initStyleOption(o, index);
        const auto* model = qobject_cast<const DataTableModel*>(index.model());
        if (!model)
            return;
        const int row = index.row();
        const QString field = model->columnField(index.column()).name;
        // Stands before the selection test, so a prioritised text stays bold while its row is
        // selected.
        if (field == QLatin1String("TEKST") &&
            model->rowValue(row, QStringLiteral("PRIORITERT")).toBool())
            o->font.setBold(true);
        // Selected rows keep the style's own highlight. paint() skips its halves for them for the
        // same reason.
        if (o->state & QStyle::State_Selected)
            return;
        if (field == QLatin1String("KODE")) {
            o->backgroundBrush = Qt::NoBrush; // the two halves are drawn already
            return;
        }
        o->backgroundBrush =
            DayColour(model->rowValue(row, QStringLiteral("DATO")).toDateTime().date());
    }

    // An invalid date, as from an empty DATO, gets the same colour as Monday to Friday.
    static QColor DayColour(const QDate& day) {
        if (day.isValid() && day.dayOfWeek() == Qt::Sunday)
            return QColor(255, 240, 240);
        if (day.isValid() && day.dayOfWeek() == Qt::Saturday)
            return QColor(240, 240, 255);
        return QColor(240, 255, 255);
    }
};

} // namespace

TTaskForm::TTaskForm(cd::DataModule& dm, QWidget* parent) : QWidget(parent, Qt::Tool), m_dm(dm) {
    setObjectName(QStringLiteral("TaskForm"));
    setWindowTitle(QStringLiteral("Oppgaveliste"));
    // May be null. The window is still built in full, and the methods that use the table test for
    // it.
    m_tid = dm.table(QStringLiteral("TidTable"));
    m_user = ct::TaskUser(ce::CurrentUserName());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    root->setMenuBar(bar);
    QMenu* fil = bar->addMenu(QStringLiteral("&Fil"));
    QAction* start = fil->addAction(QStringLiteral("Start timeregistrering"));
    start->setObjectName(QStringLiteral("StartTimeregistrering"));
    connect(start, &QAction::triggered, this, &TTaskForm::StartTimeregistrering);
    fil->addSeparator();
    QAction* quit = fil->addAction(QStringLiteral("&Avslutt"));
    quit->setObjectName(QStringLiteral("Avslutt"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    m_visMenu = bar->addMenu(QStringLiteral("&Vis"));
    const char* viewCaptions[] = {"Alle", "Ikke utførte", "Kun utførte", "I dag"};
    const char* viewHints[] = {"Viser utførte og ikke utførte poster",
                               "Viser ikke utførte jobber i oppgaveliste", "Viser utførte jobber",
                               "Viser dagens jobber"};
    const char* viewTexts[] = {"Alle", "Ikke utført", "Utført", "i dag"};
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 0);
    m_navigator = new DataNavigator(this);
    m_navigator->setObjectName(QStringLiteral("TaskNavigator"));
    m_navigator->setVisibleButtons({DataNavigator::First, DataNavigator::Prior, DataNavigator::Next,
                                    DataNavigator::Last, DataNavigator::Insert,
                                    DataNavigator::Delete, DataNavigator::Edit, DataNavigator::Post,
                                    DataNavigator::Cancel});
    // A record added here is a task, whatever the last saved one was.
    m_navigator->beforeAction = [](DataNavigator::Button) {
        if (cd::RecordRules* rules = cd::CurrentRecordRules())
            rules->lastValues().done = false;
        return true;
    };
    // A new record is filled in through the time-entry window, so inserting opens it at once.
    connect(m_navigator, &DataNavigator::clicked, this, [this](DataNavigator::Button b) {
        if (b == DataNavigator::Insert)
            ShowTimeData(m_dm, this);
    });
    buttons->addWidget(m_navigator);
    QToolButton* props = tool("Egenskaper", "Egenskaper", "Egenskaper");
    connect(props, &QToolButton::clicked, this, &TTaskForm::EgenskaperClick);
    buttons->addWidget(props);
    buttons->addSpacing(8);
    for (int v = 0; v < 4; ++v) {
        // The temporary byte array lives until the end of the full statement and tool() copies the
        // name into a QString, so the pointer stays valid long enough. View 2 gets the name Vis2,
        // and button() finds it by that.
        m_viewButtons[v] =
            tool(QStringLiteral("Vis%1").arg(v).toLatin1().constData(), viewTexts[v], viewHints[v]);
        m_viewButtons[v]->setCheckable(true);
        // Makes the four view buttons exclude one another. The all-persons button is checkable
        // without this flag, so it switches independently of them.
        m_viewButtons[v]->setAutoExclusive(true);
        connect(m_viewButtons[v], &QToolButton::clicked, this,
                [this, v] { SetView(ct::TaskView(v)); });
        buttons->addWidget(m_viewButtons[v]);
        m_viewActions[v] = m_visMenu->addAction(QString::fromUtf8(viewCaptions[v]));
        m_viewActions[v]->setCheckable(true);
        connect(m_viewActions[v], &QAction::triggered, this,
                [this, v] { SetView(ct::TaskView(v)); });
    }
    m_visMenu->addSeparator();
    m_allAction = m_visMenu->addAction(QStringLiteral("Vis for alle"));
    m_allAction->setCheckable(true);
    connect(m_allAction, &QAction::triggered, this, &TTaskForm::SetAllPersons);
    // The menu's check marks are copied from the buttons each time the menu opens, since the
    // buttons hold the state. The actions have no group of their own, and choosing one toggles its
    // own mark whatever the view is.
    connect(m_visMenu, &QMenu::aboutToShow, this, [this] {
        for (int v = 0; v < 4; ++v)
            m_viewActions[v]->setChecked(m_viewButtons[v]->isChecked());
        m_allAction->setChecked(m_allButton->isChecked());
    });
    m_allButton = tool("VisAllePersoner", "Alle personer", "Vis alle personer");
    m_allButton->setCheckable(true);
    connect(m_allButton, &QToolButton::clicked, this, &TTaskForm::SetAllPersons);
    buttons->addWidget(m_allButton);
    buttons->addSpacing(8);
    m_doneButton = tool("MerkUtfort", "Utført", "Merker post som utført");
    connect(m_doneButton, &QToolButton::clicked, this, &TTaskForm::MerkUtfortClick);
    m_nextButton = tool("NesteJobb", "Utført + ny", "Merk som utført og hent neste jobb");
    connect(m_nextButton, &QToolButton::clicked, this, &TTaskForm::NesteJobbClick);
    m_tomorrowButton = tool("IMorgen", "i morgen", "Utsett til i morgen");
    connect(m_tomorrowButton, &QToolButton::clicked, this, &TTaskForm::IMorgenClick);
    for (QToolButton* b : {m_doneButton, m_nextButton, m_tomorrowButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);

    QMenu* oppgave = bar->addMenu(QStringLiteral("&Oppgave"));
    QAction* egenskaper = oppgave->addAction(QStringLiteral("Egenskaper"));
    egenskaper->setObjectName(QStringLiteral("EgenskaperItem"));
    QFont bold = egenskaper->font();
    bold.setBold(true);
    egenskaper->setFont(bold); // the default item
    connect(egenskaper, &QAction::triggered, this, &TTaskForm::EgenskaperClick);
    m_doneAction = oppgave->addAction(QStringLiteral("Merk som utført"));
    connect(m_doneAction, &QAction::triggered, this, &TTaskForm::MerkUtfortClick);
    m_nextAction = oppgave->addAction(QStringLiteral("Merk som utført og lag ny jobb"));
    connect(m_nextAction, &QAction::triggered, this, &TTaskForm::NesteJobbClick);
    m_tomorrowAction = oppgave->addAction(QStringLiteral("Utsett jobb til i morgen"));
    connect(m_tomorrowAction, &QAction::triggered, this, &TTaskForm::IMorgenClick);

    m_grid = new widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("TaskGrid"));
    m_grid->setItemDelegate(new TaskDelegate(m_grid));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the grid, Qt gives this position in viewport coordinates, so it is
    // mapped from the viewport and not from the grid. The menu shown is the same one that hangs in
    // the menu bar.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this, oppgave](const QPoint& at) {
        oppgave->popup(m_grid->viewport()->mapToGlobal(at));
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TTaskForm::EgenskaperClick);
    // Lets eventFilter see key presses before the grid handles them itself.
    m_grid->installEventFilter(this);
    if (m_tid) {
        m_grid->setDataSource(m_tid->dataSource());
        m_navigator->setDataSource(m_tid->dataSource());
        // Both signals are needed: the commands depend on which record is current and also on its
        // contents, as when UTFORT changes on the same record.
        connect(m_tid->dataSource(), &core::storage::DataSource::recordChanged, this,
                &TTaskForm::UpdateButtons);
        connect(m_tid->dataSource(), &core::storage::DataSource::dataChanged, this,
                &TTaskForm::UpdateButtons);
    }
    root->addWidget(m_grid, 1);
    resize(760, 400);
    m_viewButtons[int(ct::TaskView::NotDone)]->setChecked(true);
    // Has to come after the buttons and menu actions are made, because it uses them without null
    // tests.
    UpdateButtons();
}

TTaskForm::~TTaskForm() = default;

QToolButton* TTaskForm::tool(const char* name, const char* text, const char* hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(hint));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QToolButton* TTaskForm::button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

// Matches either the object name or the caption, and the first hit wins. Captions count with their
// ampersand, so the quit item is found as Avslutt by its name but not by its visible text. Returns
// null when nothing matches.
QAction* TTaskForm::menuAction(const QString& name) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->objectName() == name || a->text() == name)
            return a;
    return nullptr;
}

// Runs on each show made by the program. The saved placement is applied the first time only, so a
// window the user has moved stays put when it is hidden and shown again, while view and person
// always start over.
void TTaskForm::FormShow() {
    if (!m_restored) {
        m_restored = true;
        PlaceSaved(this, QString::fromLatin1(kWindowStateName), size());
    }
    // The shared last values may come from work in another window, so the user's initials and the
    // undone state are set again here.
    if (cd::RecordRules* rules = cd::CurrentRecordRules()) {
        rules->lastValues().setInitials(m_user);
        rules->lastValues().done = false;
    }
    m_allPersons = false;
    m_allButton->setChecked(false);
    m_viewButtons[int(ct::TaskView::NotDone)]->setChecked(true);
    m_view = ct::TaskView::NotDone;
    ApplyView();
    m_grid->setFocus();
}

// Builds the filter anew from m_view, m_allPersons and m_user. The date is read on each call, so a
// list left open past midnight moves to the new day the next time this runs.
void TTaskForm::ApplyView() {
    if (!m_tid)
        return;
    ct::ApplyFilter(*m_tid, ct::TaskFilter(m_view, m_allPersons, m_user, QDate::currentDate()));
    UpdateButtons();
}

void TTaskForm::SetView(ct::TaskView view) {
    m_view = view;
    m_viewButtons[int(view)]->setChecked(true);
    ApplyView();
}

void TTaskForm::SetAllPersons(bool on) {
    m_allPersons = on;
    // Needed when the call comes from the menu, which does not touch the button. setChecked() does
    // not emit clicked, so this does not call back.
    m_allButton->setChecked(on);
    ApplyView();
}

// Both flags start false, so a missing, inactive or empty table disables all the task commands.
void TTaskForm::UpdateButtons() {
    bool open = false;
    bool routine = false;
    if (m_tid && m_tid->active())
        cd::GuardedCall(*m_tid, [&] {
            if (m_tid->isEmpty())
                return;
            open = !m_tid->field(QStringLiteral("UTFORT")).asBoolean();
            // The next-job command needs an undone task with a positive JOBB. An undone task with
            // JOBB 0 can be marked done or postponed, but has no next occurrence to make.
            routine = open && m_tid->field(QStringLiteral("JOBB")).asFloat() > 0;
        });
    m_doneButton->setEnabled(open);
    m_doneAction->setEnabled(open);
    m_tomorrowButton->setEnabled(open);
    m_tomorrowAction->setEnabled(open);
    m_nextButton->setEnabled(routine);
    m_nextAction->setEnabled(routine);
}

void TTaskForm::EgenskaperClick() {
    // The rules set the project for the current record before the time-entry window opens on it.
    if (cd::RecordRules* rules = cd::CurrentRecordRules())
        rules->SetTimeListeProsjekt();
    ShowTimeData(m_dm, this);
}

void TTaskForm::MerkUtfortClick() {
    if (cd::RecordRules* rules = cd::CurrentRecordRules())
        rules->SetTidUtfort();
    UpdateButtons();
}

void TTaskForm::NesteJobbClick() {
    if (cd::RecordRules* rules = cd::CurrentRecordRules())
        rules->SetNesteJObb();
    UpdateButtons();
}

// When the postponement does not succeed the commands are left as they are.
void TTaskForm::IMorgenClick() {
    if (!m_tid || !ct::PostponeToTomorrow(*m_tid, QDate::currentDate()))
        return;
    UpdateButtons();
}

void TTaskForm::StartTimeregistrering() {
    // The separate time-registration program lies beside this one.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/time");
    const QFileInfo info(program);
    // The tests run in order and stop at the first failure, so a start is attempted only on an
    // existing executable file. A missing file, one that cannot be executed and a failed start all
    // end in the same log line and message.
    if (!info.isFile() || !info.isExecutable() ||
        !cf::ui().startProgram(program, {}, info.absolutePath())) {
        cf::WriteLog(QStringLiteral("FEIL: Finner ikke timeregistreringsprogrammet ") + program);
        cf::ui().messageBox(QStringLiteral("FEIL"),
                            QStringLiteral("Finner ikke timeregistreringsprogrammet ") + program);
    }
}

void TTaskForm::saveState() {
    const ce::WindowGeometry g{x(), y(), width(), height()};
    ce::SaveWindowState(g, QString::fromLatin1(kWindowStateName), QString());
}

void TTaskForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // Skipping them keeps the view the user had chosen.
    if (!e->spontaneous())
        FormShow();
}

void TTaskForm::closeEvent(QCloseEvent* e) {
    saveState();
    QWidget::closeEvent(e);
}

// ActivationChange arrives both on gaining and on losing focus, and isActiveWindow() picks out the
// gain. The view and person choices are kept, unlike in FormShow.
void TTaskForm::changeEvent(QEvent* e) {
    // The due-task check leaves its own filter on the hours: the list shows its view again.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        ApplyView();
    QWidget::changeEvent(e);
}

bool TTaskForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_grid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter on the numeric keypad carries KeypadModifier, which would make the exact
        // comparison with Ctrl fail. With it removed, Ctrl with either Enter key opens the task.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            mods == Qt::ControlModifier) {
            EgenskaperClick();
            return true;
        }
        // Other keys are offered to the table's own key handling. Returning true stops a handled
        // key from reaching the grid as well.
        if (m_tid && m_tid->active() && cd::HandleTableKey(*m_tid, k->key(), mods))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

TTaskForm* CreateTaskForm(cd::DataModule* dm) {
    if (!dm)
        return nullptr;
    g_taskForm = new TTaskForm(*dm);
    return g_taskForm;
}

TTaskForm* TaskForm() {
    return g_taskForm;
}

// The parent counts only when the form is made; later calls reuse the existing one.
void ShowTaskForm(cd::DataModule& dm, QWidget* parent) {
    if (!g_taskForm)
        g_taskForm = new TTaskForm(dm, parent);
    // show() on a visible window sends no show event, so FormShow does not run and the filter must
    // be reapplied here. A hidden window gets its filter through showEvent instead.
    if (g_taskForm->isVisible())
        g_taskForm->ApplyView();
    g_taskForm->show();
    g_taskForm->raise();
    g_taskForm->activateWindow();
}

} // namespace orvika::gui::time
