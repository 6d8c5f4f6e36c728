/*
 * Shows a task from the hours table as a small yellow note, with buttons to finish it, enter the
 * next one, postpone it or open the details. The fields are bound to the table's data source, so
 * the note follows the table's current record and keeps no copy of its own. ShowReminder() opens
 * it on request, CheckDueTasksAndRemind() only when something is due; both run CheckDueTasks() on
 * the table before showing it. They share one note through g_note and make a new one only when
 * none exists.
 */
#include "tgreenform.h"

#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/windowplacement.h"
#include "storage/table.h"
#include "time/tasks.h"
#include "timewindows.h"
#include "widgets/datalineedit.h"
#include "widgets/datamemo.h"

#include <QDate>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace orvika::gui::time {

namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
namespace ce = orvika::core::environment;
using core::storage::Table;

namespace {
const char* const kWindowStateName = "HUSKELAPP";
// The note deletes itself on close, and QPointer then turns null by itself. The tests of g_note
// below rely on this to know when a new note is needed.
QPointer<TGreenForm> g_note;
} // namespace

TGreenForm::TGreenForm(cd::DataModule& dm, QWidget* parent) : QWidget(parent, Qt::Tool), m_dm(dm) {
    setObjectName(QStringLiteral("GreenForm"));
    setWindowTitle(QStringLiteral("HUSK:"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 204));
    setPalette(p);
    m_tid = dm.table(QStringLiteral("TidTable"));
    // Without the table the source is null: the note is still built, with unbound fields and the
    // follow-up button disabled.
    core::storage::DataSource* src = m_tid ? m_tid->dataSource() : nullptr;

    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    auto edit = [&](const char* field, int width) {
        auto* e = new widgets::DataLineEdit(this);
        e->setObjectName(QString::fromLatin1(field));
        e->setDataSource(src);
        e->setDataField(QString::fromLatin1(field));
        // Width 0 means no upper limit, as for TEKST, which spans the five columns beside its
        // label.
        if (width)
            e->setMaximumWidth(width);
        return e;
    };
    g->addWidget(new QLabel(QStringLiteral("dato:"), this), 0, 0);
    g->addWidget(edit("DATO", 100), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("fra kl.:"), this), 0, 2);
    g->addWidget(edit("FRA", 60), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("til kl.:"), this), 0, 4);
    g->addWidget(edit("TIL", 60), 0, 5);
    g->addWidget(new QLabel(QStringLiteral("tekst:"), this), 1, 0);
    g->addWidget(edit("TEKST", 0), 1, 1, 1, 5);
    root->addLayout(g);
    auto* notat = new widgets::DataMemo(this);
    notat->setObjectName(QStringLiteral("NOTAT"));
    notat->setDataSource(src);
    notat->setDataField(QStringLiteral("NOTAT"));
    root->addWidget(notat, 1);
    auto* buttons = new QHBoxLayout;
    auto add = [&](const char* name, const char* text) {
        // The captions hold Norwegian letters and are read as UTF-8; the object names are plain
        // ASCII.
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(add("MerkUtfort", "Merk som utført"), &QPushButton::clicked, this,
            &TGreenForm::MerkUtfortClick);
    // Kept in a member because updateButtons() uses it without a test; it must be set before the
    // first call at the end of the constructor.
    m_next = add("NesteJobb", "Utført, før opp ny");
    connect(m_next, &QPushButton::clicked, this, &TGreenForm::NesteJobbClick);
    connect(add("Utsett", "Utsett til i morgen"), &QPushButton::clicked, this,
            &TGreenForm::UtsettClick);
    connect(add("Detaljer", "detaljer"), &QPushButton::clicked, this, &TGreenForm::DetaljerClick);
    root->addLayout(buttons);
    if (src) {
        // JOBB drives the follow-up button, as a hidden control bound to it would.
        connect(src, &core::storage::DataSource::recordChanged, this, &TGreenForm::updateButtons);
        connect(src, &core::storage::DataSource::dataChanged, this, &TGreenForm::updateButtons);
    }
    // Sets the button for the record that is already current, as no signal has arrived yet.
    updateButtons();
}

QPushButton* TGreenForm::button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

void TGreenForm::updateButtons() {
    // Stays false for a missing or closed table, an empty one, or a JOBB of 0, so the button is
    // enabled only by a value above zero: 0 disables it, 3 enables it.
    bool routine = false;
    if (m_tid && m_tid->active())
        cd::GuardedCall(*m_tid, [&] {
            routine = !m_tid->isEmpty() && m_tid->field(QStringLiteral("JOBB")).asFloat() > 0;
        });
    m_next->setEnabled(routine);
}

void TGreenForm::FormShow() {
    PlaceSaved(this, QString::fromLatin1(kWindowStateName), QSize(kWidth, kHeight));
    // Comes after PlaceSaved(), so the note ends at its fixed size whatever size was saved; only
    // the position can differ from one showing to the next.
    setFixedSize(kWidth, kHeight);
    updateButtons();
}

void TGreenForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Placing the note again then would undo a move made by the user.
    if (!e->spontaneous())
        FormShow();
}

void TGreenForm::closeEvent(QCloseEvent* e) {
    const ce::WindowGeometry g{x(), y(), width(), height()};
    // Saved under the name that FormShow() reads, and before the close is accepted, since the note
    // is deleted after that.
    ce::SaveWindowState(g, QString::fromLatin1(kWindowStateName), QString());
    QWidget::closeEvent(e);
}

void TGreenForm::MerkUtfortClick() {
    // There may be no current rules; the click then changes nothing in the record.
    if (cd::RecordRules* rules = cd::CurrentRecordRules())
        rules->SetTidUtfort();
    updateButtons();
}

void TGreenForm::NesteJobbClick() {
    if (cd::RecordRules* rules = cd::CurrentRecordRules())
        rules->SetNesteJObb();
    updateButtons();
}

void TGreenForm::UtsettClick() {
    if (m_tid)
        ct::PostponeToTomorrow(*m_tid, QDate::currentDate());
}

void TGreenForm::DetaljerClick() {
    // Done before the details window opens, so that window meets the record as the rule left it.
    // It gets the note's parent rather than the note, which disappears when closed.
    if (cd::RecordRules* rules = cd::CurrentRecordRules())
        rules->SetTimeListeProsjekt();
    ShowTimeData(m_dm, parentWidget());
}

TGreenForm* ShowReminder(cd::DataModule& dm, QWidget* parent) {
    Table* hours = dm.table(QStringLiteral("TidTable"));
    if (!hours)
        return nullptr;
    // The note is about the user's open tasks, the earliest first.
    ct::CheckDueTasks(*hours, ct::TaskUser(ce::CurrentUserName()), QDate::currentDate());
    // An existing note is reused as it is; dm and parent count only when a new one is made.
    if (!g_note)
        g_note = new TGreenForm(dm, parent);
    g_note->show();
    g_note->raise();
    // Asked for: the note takes the keyboard, as any window opened from the menu does.
    g_note->activateWindow();
    return g_note;
}

TGreenForm* Reminder() {
    return g_note;
}

bool CheckDueTasksAndRemind(cd::DataModule& dm, QWidget* parent) {
    Table* hours = dm.table(QStringLiteral("TidTable"));
    if (!hours)
        return false;
    const QString user = ct::TaskUser(ce::CurrentUserName());
    // Read once, so both checks below work with the same day even if midnight passes between them.
    const QDate today = QDate::currentDate();
    // Asked first, so a check that finds nothing leaves the hours as whichever window had
    // them; the note needs the user's tasks (the table is opened when the start-up left it
    // closed) and the earliest of them.
    if (!ct::HasDueTasks(*hours, user, today) || !ct::CheckDueTasks(*hours, user, today))
        return false;
    if (!g_note)
        g_note = new TGreenForm(dm, parent);
    g_note->show();
    g_note->raise();
    // The main window checks while it is being shown: the note goes on top once it is up.
    QTimer::singleShot(0, g_note, [] {
        if (g_note) {
            g_note->raise();
            g_note->activateWindow();
        }
    });
    return true;
}

} // namespace orvika::gui::time
