/*
 * Shows the progress of a synchronisation and lets the user stop it. Run() holds its caller until
 * m_run has finished; m_run has this window as its view and reports through the SyncView
 * functions. processInput() lets waiting events through, which is how a click on the cancel button
 * can be handled while Run() is still on the stack. Two flags mark a run: g_running answers
 * SyncRunning() for the whole program, m_running tells this window's closeEvent() what a close
 * means.
 */
#include "tsyncform.h"

#include "environment/environment.h"
#include "foundation/windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orvika::gui::sync {

namespace sy = orvika::core::sync;
namespace ce = orvika::core::environment;

namespace {
const char* const kWindowStateName = "Kopla";
constexpr int kWidth = 735;
constexpr int kHeight = 160;
// Outside the class because the command asks SyncRunning() without having a form at hand. Only
// Run() changes it.
bool g_running = false;

QString colourName(sy::LineColour c) {
    switch (c) {
    case sy::LineColour::Green:
        return QStringLiteral("green");
    case sy::LineColour::Navy:
        return QStringLiteral("navy");
    // Black shares the last return with any value outside the enum.
    case sy::LineColour::Black:
        break;
    }
    return QStringLiteral("black");
}

QLabel* line(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    // File names are outside text: never read as markup.
    l->setTextFormat(Qt::PlainText);
    // Without these two lines a long path would set the label's minimum width and force the window
    // wider; now the text is cut at the edge instead.
    l->setMinimumWidth(1);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}
} // namespace

bool SyncRunning() {
    return g_running;
}

// m_run receives this window before the labels exist, so the SyncView functions that write to them
// may not be called until the body below has run.
TSyncForm::TSyncForm(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool), m_run(sy::RunCounters(), this), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("SyncForm"));
    setWindowTitle(QStringLiteral("Kopla synkronisering 4.98"));
    // The command keeps the form as a local variable, so Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    m_first = line(this, "Linje1");
    m_second = line(this, "Linje2");
    m_failures = line(this, "Feil");
    m_failures->setStyleSheet(QStringLiteral("color: maroon"));
    m_failures->hide();
    outer->addWidget(m_first);
    outer->addWidget(m_second);
    outer->addWidget(m_failures);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_avbryt = new QPushButton(QStringLiteral("&Avbryt"), this);
    m_avbryt->setObjectName(QStringLiteral("Avbryt"));
    // Hidden until scanStarted(), so there is nothing to click before a scan is under way.
    m_avbryt->setVisible(false);
    connect(m_avbryt, &QPushButton::clicked, this, &TSyncForm::AvbrytClick);
    row->addWidget(m_avbryt);
    outer->addLayout(row);
    outer->addStretch(1);
    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    const char* names[4] = {"Mapper", "Filer", "Kopiert", "Bytes"};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(m_status);
        m_panels[i]->setObjectName(QString::fromLatin1(names[i]));
        m_panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Integer arithmetic: 735 / 4 is 183, less 12 gives 171. Four panels then take 684 of the
        // 735 and leave room for margins and spacing.
        m_panels[i]->setMinimumWidth(kWidth / 4 - 12);
        m_status->addPermanentWidget(m_panels[i], 1);
    }
    outer->addWidget(m_status);
    resize(kWidth, kHeight);
    showCounters(sy::RunCounters());
}

TSyncForm::~TSyncForm() = default;

sy::SyncOutcome TSyncForm::Run(const QString& companyFolder, const QString& syncFolder) {
    restoreState();
    show();
    raise();
    // Set before the work starts, because events handled during the run may ask SyncRunning() or
    // try to close the window.
    g_running = m_running = true;
    const sy::SyncOutcome outcome = m_run.Synchronise(companyFolder, syncFolder);
    g_running = m_running = false;
    // Saved while the window is still up, so the frame position is that of a window on the screen.
    saveState();
    hide();
    return outcome;
}

void TSyncForm::AvbrytClick() {
    // This does not end Run(), which returns only when Synchronise() does. The main window is
    // brought forward meanwhile, if there is one.
    m_run.cancel();
    if (m_mainWindow) {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
}

void TSyncForm::showLines(const QString& first, const QString& second, sy::LineColour c1,
                          sy::LineColour c2) {
    m_first->setText(first);
    m_second->setText(second);
    m_first->setStyleSheet(QStringLiteral("color: ") + colourName(c1));
    m_second->setStyleSheet(QStringLiteral("color: ") + colourName(c2));
}

void TSyncForm::showCounters(const sy::SyncCounters& c) {
    m_panels[0]->setText(sy::FoldersText(c.folders));
    m_panels[1]->setText(sy::FilesText(c.files));
    m_panels[2]->setText(sy::CopiedText(c.copied));
    m_panels[3]->setText(sy::BytesText(c.bytes));
}

void TSyncForm::showFailure(const QString& text) {
    ++m_failedHere;
    // The text is put in by the last arg(), so a "%1" in a file name is not taken for a place
    // marker. The number counts this window's failures, not those of the program run.
    m_failures->setText(QStringLiteral("%1 feilet, sist: %2").arg(m_failedHere).arg(text));
    m_failures->setToolTip(text);
    m_failures->show();
}

void TSyncForm::scanStarted() {
    m_avbryt->setVisible(true);
}

void TSyncForm::processInput() {
    QCoreApplication::processEvents();
}

bool TSyncForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        showCounters(sy::RunCounters());
    return QWidget::event(e);
}

void TSyncForm::closeEvent(QCloseEvent* e) {
    // Closing the window while it runs is a cancel; the run ends and closes it.
    if (m_running) {
        AvbrytClick();
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TSyncForm::restoreState() {
    // The present position and the standard size are the starting values for the restore. 1024 x
    // 768 is used only when Qt reports no screen.
    ce::WindowGeometry g{x(), y(), kWidth, kHeight};
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = s ? s->size() : QSize(1024, 768);
    ce::RestoreWindowState(g, QString::fromLatin1(kWindowStateName), 0, screenSize.width(),
                           screenSize.height());
    resize(g.width, g.height);
    foundation::PlaceFrame(this, QPoint(g.left, g.top));
}

void TSyncForm::saveState() {
    // Frame position together with inner width and height: the same pair that restoreState()
    // applies with PlaceFrame() and resize().
    const QPoint frame = foundation::FramePosition(this);
    ce::SaveWindowState({frame.x(), frame.y(), width(), height()},
                        QString::fromLatin1(kWindowStateName), QString());
}

} // namespace orvika::gui::sync
