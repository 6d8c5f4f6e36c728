/*
 * Shows one company's hours in a modal dialog that works directly on the shared hours table. The
 * constructor reads the company's number, builds the widgets, keeps the table's present filter and
 * applies the unread view. SetView then swaps filters, and the marking, summing and printing
 * methods act on the same table. done() is the single way out: it saves the geometry, settles
 * pending edits and releases the kept filter, in that order.
 */
#include "tkundetimeform.h"

#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/textutil.h"
#include "foundation/windowplacement.h"
#include "storage/table.h"
#include "time/hoursreports.h"
#include "time/hoursviews.h"
#include "timewindows.h"
#include "widgets/datagrid.h"
#include "widgets/datanavigator.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace orvika::gui::time {

namespace cd = orvika::core::database;
namespace ct = orvika::core::time;
namespace ce = orvika::core::environment;
namespace cf = orvika::core::foundation;
using core::storage::Aggregate;
using core::storage::Rows;
using core::storage::Table;

namespace {
const char* const kWindowStateName = "KUNDETIMER";
} // namespace

TKundeTimeForm::TKundeTimeForm(cd::DataModule& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("KundeTimeForm"));
    m_hours = dm.table(QStringLiteral("TidTable"));
    Table* company = dm.table(QStringLiteral("FirmaTable"));
    QString name;
    // Readiness needs both a guarded read that succeeds and a number. An empty company table
    // returns early from the lambda, which leaves m_number empty and so m_ready false.
    if (company && company->active() && m_hours)
        m_ready = cd::GuardedCall(*company,
                                  [&] {
                                      if (company->isEmpty())
                                          return;
                                      name = company->field(QStringLiteral("Navn")).asString();
                                      m_number = ct::NumberLiteral(
                                          company->field(QStringLiteral("Nr")).asFloat());
                                  }) &&
                  !m_number.isEmpty();
    setWindowTitle(QStringLiteral("Timer til ") + name);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    root->setMenuBar(bar);
    QMenu* vis = bar->addMenu(QStringLiteral("&Vis"));
    auto* group = new QActionGroup(this);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 0);
    const char* captions[] = {"Alle", "Ikke avlest", "Avlest"};
    for (int v = 0; v < 3; ++v) {
        m_viewActions[v] = vis->addAction(QString::fromLatin1(captions[v]));
        m_viewActions[v]->setCheckable(true);
        group->addAction(m_viewActions[v]);
        // triggered and clicked report the user's choice and not setChecked(), so SetView can
        // check the matching button and action without being called again.
        connect(m_viewActions[v], &QAction::triggered, this, [this, v] { SetView(View(v)); });
        m_viewButtons[v] = new QToolButton(this);
        m_viewButtons[v]->setObjectName(QStringLiteral("Vis%1").arg(v));
        m_viewButtons[v]->setText(QString::fromLatin1(captions[v]));
        m_viewButtons[v]->setCheckable(true);
        m_viewButtons[v]->setAutoExclusive(true);
        connect(m_viewButtons[v], &QToolButton::clicked, this, [this, v] { SetView(View(v)); });
        buttons->addWidget(m_viewButtons[v]);
    }
    buttons->addSpacing(12);
    auto* mark = new QPushButton(QStringLiteral("Merk som avlest"), this);
    mark->setObjectName(QStringLiteral("MerkSomAvlest"));
    connect(mark, &QPushButton::clicked, this, [this] { MerkSomAvlestClick(); });
    auto* markAll = new QPushButton(QStringLiteral("Merk alle poster som avlest"), this);
    markAll->setObjectName(QStringLiteral("MerkAlle"));
    connect(markAll, &QPushButton::clicked, this, [this] { MerkAlleClick(); });
    m_okDato = new QToolButton(this);
    m_okDato->setObjectName(QStringLiteral("OkDato"));
    m_okDato->setText(QStringLiteral("Øk dato På/av"));
    m_okDato->setCheckable(true);
    // toggled also fires on setChecked(), unlike clicked. Setting the button from nextDay further
    // down therefore runs OkDatoClick, which writes the same value back.
    connect(m_okDato, &QToolButton::toggled, this, &TKundeTimeForm::OkDatoClick);
    auto* sum = new QPushButton(QStringLiteral("&Summer timer"), this);
    sum->setObjectName(QStringLiteral("Summer"));
    connect(sum, &QPushButton::clicked, this, &TKundeTimeForm::SummerClick);
    auto* print = new QPushButton(QStringLiteral("&Utskrift"), this);
    print->setObjectName(QStringLiteral("Utskrift"));
    connect(print, &QPushButton::clicked, this, [this] { UtskriftClick(); });
    for (QWidget* w : {static_cast<QWidget*>(mark), static_cast<QWidget*>(markAll),
                       static_cast<QWidget*>(m_okDato), static_cast<QWidget*>(sum),
                       static_cast<QWidget*>(print)}) {
        // QDialog makes its push buttons auto-default, so Enter could press one of them while the
        // user works in the grid. The cast gives null for the tool button, which has no such
        // property.
        if (auto* b = qobject_cast<QPushButton*>(w))
            b->setAutoDefault(false);
        buttons->addWidget(w);
    }
    buttons->addStretch(1);
    root->addLayout(buttons);

    m_grid = new widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("TimeGrid"));
    m_navigator = new widgets::DataNavigator(this);
    if (m_hours) {
        m_grid->setDataSource(m_hours->dataSource());
        m_grid->setColumns({QStringLiteral("DATO"), QStringLiteral("TEKST"),
                            QStringLiteral("TIMER"), QStringLiteral("OVERTID_50"),
                            QStringLiteral("OVERTID_10"), QStringLiteral("INITIALER"),
                            QStringLiteral("AVLEST"), QStringLiteral("PROSJEKTNR"),
                            QStringLiteral("SYSTEMNR")});
        m_navigator->setDataSource(m_hours->dataSource());
    }
    root->addWidget(m_grid, 1);
    auto* nav = new QHBoxLayout;
    nav->setContentsMargins(4, 0, 4, 0);
    nav->addWidget(m_navigator);
    nav->addStretch(1);
    root->addLayout(nav);
    auto* status = new QStatusBar(this);
    // SummerClick writes to panels 1 to 3. Panel 0 gets no text here.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setMinimumWidth(80);
        status->addWidget(m_panels[i]);
    }
    root->addWidget(status);

    PlaceSaved(this, QString::fromLatin1(kWindowStateName), QSize(1000, 460));

    // Stops before the shared last values and the hours filter are touched, so a window that is
    // not ready has nothing of them to give back. The widgets and the m_panels pointers exist by
    // now either way.
    if (!m_ready)
        return;
    // New hours typed here belong to the company for as long as the window is open.
    if (cd::RecordRules* rules = cd::CurrentRecordRules()) {
        // The old value has to be read before it is overwritten, as done() puts it back from here.
        m_companyLinkBefore = rules->lastValues().companyLink;
        rules->lastValues().companyLink = true;
        m_okDato->setChecked(rules->lastValues().nextDay);
    }
    // Comes before the first ApplyFilter, otherwise the company's own filter would be the one
    // kept.
    m_kept = std::make_unique<ct::KeptFilter>(*m_hours);
    m_ready = ct::ApplyFilter(*m_hours, viewFilter(IkkeAvlest));
    m_viewButtons[IkkeAvlest]->setChecked(true);
    m_viewActions[IkkeAvlest]->setChecked(true);
}

// Covers a window destroyed without having been closed, such as one whose ready() was false and
// that never ran exec(). After a normal close m_closed is set and nothing is repeated.
TKundeTimeForm::~TKundeTimeForm() {
    if (!m_closed)
        done(QDialog::Rejected);
}

// The company condition is part of each view, so no view reaches another company's hours. With
// m_number "42" the unread view is REG_NR=42 AND AVLEST=FALSE.
QString TKundeTimeForm::viewFilter(View v) const {
    const QString base = QStringLiteral("REG_NR=") + m_number;
    switch (v) {
    case Alle:
        return base;
    case IkkeAvlest:
        return base + QStringLiteral(" AND AVLEST=FALSE");
    case Avlest:
        return base + QStringLiteral(" AND AVLEST=TRUE");
    }
    return base;
}

// The filter is applied first, and m_view follows once that has worked. The button and the menu
// action are both checked, because the call may have come from either of them or from
// MerkAlleClick.
void TKundeTimeForm::SetView(View v) {
    if (!m_hours || !ct::ApplyFilter(*m_hours, viewFilter(v)))
        return;
    m_view = v;
    m_viewButtons[v]->setChecked(true);
    m_viewActions[v]->setChecked(true);
}

// Edit, set and post must all succeed. A false result can leave the record in edit state, so a
// caller that goes on working with the table has to cancel, as MerkAlleClick does.
bool TKundeTimeForm::MerkSomAvlestClick() {
    if (!m_hours || !cd::EditRecord(*m_hours))
        return false;
    if (!cd::GuardedCall(*m_hours,
                         [&] { m_hours->field(QStringLiteral("AVLEST")).setAsBoolean(true); }))
        return false;
    return cd::PostRecord(*m_hours);
}

// Marks records from the unread view one at a time, each through the same edit and post as a
// single marking. The window stays in the unread view afterwards.
int TKundeTimeForm::MerkAlleClick() {
    if (!m_hours)
        return 0;
    SetView(IkkeAvlest);
    int marked = 0;
    int left = 0;
    if (!cd::GuardedCall(*m_hours, [&] {
            // The count is taken before anything is marked, because the view shrinks during the
            // run. It also bounds the loop: with 3 unread records there are at most 3 rounds, even
            // if a saved record were to stay in the view.
            left = m_hours->recordCount();
            m_hours->last();
        }))
        return 0;
    // Each saved record leaves the view; one that cannot be saved ends the run.
    while (left-- > 0) {
        // Starts as true and is combined with the call's failure, so a table that cannot be asked
        // ends the run just like an empty one.
        bool empty = true;
        if (!cd::GuardedCall(*m_hours, [&] { empty = m_hours->isEmpty(); }) || empty)
            break;
        if (!MerkSomAvlestClick()) {
            // Drops the half-made edit, so the table is not left in edit state on the record that
            // failed. Records marked earlier stay saved and are counted in the result.
            cd::CancelEdits(*m_hours);
            break;
        }
        ++marked;
    }
    return marked;
}

void TKundeTimeForm::OkDatoClick(bool on) {
    if (cd::RecordRules* rules = cd::CurrentRecordRules())
        rules->lastValues().nextDay = on;
}

// Sums the rows the current filter shows, so the figures belong to the view at the time of the
// click. SetView does not refresh them.
void TKundeTimeForm::SummerClick() {
    if (!m_hours)
        return;
    const char* fields[] = {"TIMER", "OVERTID_50", "OVERTID_10"};
    // Zeroed at the start, so a sum the guarded call does not reach is shown as zero.
    double v[3] = {};
    cd::GuardedCall(*m_hours, [&] {
        for (int i = 0; i < 3; ++i)
            v[i] = m_hours->aggregate(Aggregate::Sum, QString::fromLatin1(fields[i]), Rows::Shown)
                       .toDouble();
    });
    for (int i = 0; i < 3; ++i)
        m_panels[i + 1]->setText(cf::NumberText(v[i], 5, 1));
}

bool TKundeTimeForm::UtskriftClick() {
    return m_hours && ct::HoursStatement(*m_hours, windowTitle());
}

// QDialog's accept(), reject() and window closing all end here, and the destructor may call it
// too. m_closed lets the clean-up run once, while QDialog::done() still gets each call.
void TKundeTimeForm::done(int result) {
    if (!m_closed) {
        m_closed = true;
        const ce::WindowGeometry g{x(), y(), width(), height()};
        ce::SaveWindowState(g, QString::fromLatin1(kWindowStateName), QString());
        if (m_ready) {
            // Pending edits are settled while the company's filter is still on. Resetting m_kept
            // first would change the filter underneath a record being edited.
            if (m_hours && m_hours->active())
                cd::SaveChangesPrompt(*m_hours);
            if (cd::RecordRules* rules = cd::CurrentRecordRules())
                rules->lastValues().companyLink = m_companyLinkBefore;
        }
        m_kept.reset();
    }
    QDialog::done(result);
}

} // namespace orvika::gui::time
