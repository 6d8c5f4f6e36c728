/*
 * Puts the employee card and a navigator on one data source, with a search box that moves the
 * table beneath them. ShowInfo and closeEvent are a pair: the first opens the table if it was
 * closed and restores the position, the second saves the position and closes the table only if
 * this window opened it. ShowPersonInfo keeps one window between calls.
 */
#include "tpersoninfo.h"

#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/windowplacement.h"
#include "storage/datasource.h"
#include "storage/table.h"
#include "tpersonframe.h"
#include "widgets/datanavigator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace orvika::gui::tools {

namespace cd = orvika::core::database;
namespace ce = orvika::core::environment;
using Nav = widgets::DataNavigator;

namespace {
const char* const kWindowStateName = "PersonInfo";
}

TPersonInfo::TPersonInfo(core::storage::Table* personTable, QWidget* parent)
    : QWidget(parent, Qt::Window), m_table(personTable),
      m_source(new core::storage::DataSource(personTable, this)) {
    setObjectName(QStringLiteral("PersonInfo"));
    setWindowTitle(QStringLiteral("Personal informasjon"));
    auto* v = new QVBoxLayout(this);
    m_frame = new TPersonFrame(this);
    m_frame->setDataSource(m_source);
    v->addWidget(m_frame, 1);
    auto* row = new QHBoxLayout;
    m_navigator = new Nav(this);
    m_navigator->setObjectName(QStringLiteral("PersonNavigator"));
    m_navigator->setVisibleButtons({Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Refresh});
    m_navigator->setDataSource(m_source);
    row->addWidget(m_navigator);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Sok"));
    m_search->setPlaceholderText(QStringLiteral("Initialer"));
    m_search->setToolTip(QStringLiteral("Hurtigsøk på initialer"));
    QPalette p = m_search->palette();
    p.setColor(QPalette::Base, QColor(0xc0, 0xf0, 0xc0));
    m_search->setPalette(p);
    connect(m_search, &QLineEdit::textChanged, this, &TPersonInfo::SokChange);
    row->addWidget(m_search, 1);
    v->addLayout(row);
    resize(320, 460);
    // Still open when the program ends: its position is kept as on a close.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            close();
    });
}

// The table belongs to the data module, which may be gone by the time this window is: it is
// given back in closeEvent, and at the end of the run the data module closes it.
TPersonInfo::~TPersonInfo() = default;

void TPersonInfo::ShowInfo() {
    // The flag records that this window opened the table. A table already open leaves the flag as
    // it was, so closeEvent does not close what another user had opened.
    if (m_table && !m_table->active())
        m_openedTable = cd::OpenTable(*m_table);
    // Done once per window object, so a later show keeps the place the user gave it.
    if (!m_placed) {
        m_placed = true;
        ce::WindowGeometry g{x(), y(), width(), height()};
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        const QSize screenSize = s ? s->size() : QSize(1024, 768);
        ce::RestoreWindowState(g, QString::fromLatin1(kWindowStateName), 0, screenSize.width(),
                               screenSize.height());
        resize(g.width, g.height);
        foundation::PlaceFrame(this, QPoint(g.left, g.top));
    }
    m_frame->showRecord();
    show();
    raise();
    activateWindow();
    m_search->setFocus();
}

void TPersonInfo::SokChange(const QString& text) {
    const QString upper = text.toUpper();
    // setText sends textChanged again, so the nested call does the search and this one returns
    // without a second. It ends there because toUpper leaves upper-cased text as it is. setText
    // also puts the cursor last: "o" typed inside "KN" gives "KoN" with the cursor at 2, "KON"
    // moves it to 3, and setCursorPosition takes it back to 2.
    if (upper != text) {
        const int cursor = m_search->cursorPosition();
        m_search->setText(upper); // comes back here with the upper-cased text
        m_search->setCursorPosition(cursor);
        return;
    }
    if (!m_table || !m_table->active())
        return;
    cd::GuardedCall(*m_table, [&] {
        if (m_table->isEmpty())
            return;
        // The search is by initials whatever order another window left the table in.
        if (m_table->indexName().compare(QStringLiteral("INITIALER"), Qt::CaseInsensitive) != 0)
            m_table->setIndex(QStringLiteral("INITIALER"));
        m_table->findNearest(upper);
    });
}

void TPersonInfo::closeEvent(QCloseEvent* event) {
    // Frame position and inner size are the pair that ShowInfo puts back with PlaceFrame and
    // resize; the two methods must keep to the same pair.
    const QPoint frame = foundation::FramePosition(this);
    ce::SaveWindowState({frame.x(), frame.y(), width(), height()},
                        QString::fromLatin1(kWindowStateName), QString());
    if (m_openedTable && m_table && m_table->active()) {
        cd::CloseTable(*m_table);
        // Cleared so that a second close does not shut a table that someone else has opened since.
        m_openedTable = false;
    }
    QWidget::closeEvent(event);
}

void ShowPersonInfo(core::storage::Table* personTable, QWidget* parent) {
    static QPointer<TPersonInfo> window;
    // The QPointer turns null on this delete, and also when the parent destroys the window, so the
    // next test makes a new one. personTable counts only then; a reused window keeps the table it
    // was made with.
    if (window && window->parentWidget() != parent)
        delete window;
    if (!window)
        window = new TPersonInfo(personTable, parent);
    window->ShowInfo();
}

} // namespace orvika::gui::tools
