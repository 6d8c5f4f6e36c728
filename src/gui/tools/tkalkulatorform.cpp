/*
 * A calculator window that keeps typed numbers on a tape and works out sum, average, VAT and one
 * further calculation from it. m_tape is the master copy and the list widget only mirrors it: a
 * change to the tape goes through tapeChanged, which rebuilds the list, recomputes the figures and
 * adjusts the height, while a tick in the list is written back to the tape. m_filling silences the
 * signals of controls that the code itself is setting. The first show loads the saved state and
 * tape, and each close saves both.
 */
#include "tkalkulatorform.h"

#include "environment/environment.h"
#include "foundation/textutil.h"
#include "foundation/ui.h"
#include "foundation/windowplacement.h"
#include "tsysinfoform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace orvika::gui::tools {

namespace ct = orvika::core::tools;
namespace ce = orvika::core::environment;
namespace cf = orvika::core::foundation;

namespace {
// Both StartTape and closeEvent use this name; if they differed, the saved window state would not
// be found again.
const char* const kWindowStateName = "KalkulatorForm";
constexpr int kWidth = 330;
constexpr int kNormalHeight = 420;
constexpr int kMiniHeight = 42;
} // namespace

// Hands out one shared window. The QPointer turns null when the form is deleted, for instance
// along with its parent, and the next call then makes a new one. The parent argument counts only
// in a call that creates the form.
TKalkulatorForm* CalculatorForm(QWidget* parent) {
    static QPointer<TKalkulatorForm> form;
    if (!form)
        form = new TKalkulatorForm(parent);
    return form;
}

TKalkulatorForm::TKalkulatorForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("KalkulatorForm"));
    setWindowTitle(QStringLiteral("Kalkulator"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 4);
    outer->setSpacing(4);
    m_menu = new QMenuBar(this);
    outer->setMenuBar(m_menu);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("Inntasting"));
    m_entry->setAlignment(Qt::AlignRight);
    m_entry->setAcceptDrops(true);
    // Lets eventFilter see keys and drops before the line edit does, which is how letters such as
    // K and P act as commands instead of being typed.
    m_entry->installEventFilter(this);
    m_entry->setToolTip(QStringLiteral(
        "Enter legger tallet i listen. 2*3, *2 og /4 regnes ut (tom start = summen). "
        "C tømmer, Shift+C tømmer også listen; K kvadrat, P pi, R kvadratrot."));
    outer->addWidget(m_entry);

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const char* text, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(text), m_body);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("CKnapp", "C", [this] { CClick(); });
    button("AlleKnapp", "&Alle", [this] {
        m_tape.TickAll();
        tapeChanged();
    });
    button("InverterKnapp", "&Inverter", [this] {
        m_tape.InvertTicks();
        tapeChanged();
    });
    button("SlettKnapp", "&Slett", [this] { tapeChanged(m_tape.DeleteUnticked()); });
    body->addLayout(buttons);

    m_list = new QListWidget(m_body);
    m_list->setObjectName(QStringLiteral("Liste"));
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_list->setMinimumHeight(60);
    // A row number in the list is also the index in the tape. Only the figures are recomputed
    // here: tapeChanged would clear the list, and with it the very item whose signal is being
    // handled.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_filling)
            return;
        m_tape.SetTicked(m_list->row(item), item->checkState() == Qt::Checked);
        Recompute();
    });
    body->addWidget(m_list, 1);

    auto row = [](QFrame* p, int r, const char* caption, QLabel* value) {
        auto* g = static_cast<QGridLayout*>(p->layout());
        auto* l = new QLabel(QString::fromUtf8(caption), p);
        g->addWidget(l, r, 0);
        g->addWidget(value, r, 1);
        return l;
    };
    m_sumPanel = panel("SumPanel");
    m_sum = figure(m_sumPanel, "Sum");
    m_count = figure(m_sumPanel, "Antall");
    m_square = figure(m_sumPanel, "Kvadrat");
    m_root = figure(m_sumPanel, "Kvadratrot");
    row(m_sumPanel, 0, "Sum", m_sum);
    row(m_sumPanel, 1, "Antall", m_count);
    row(m_sumPanel, 2, "Kvadrat", m_square);
    row(m_sumPanel, 3, "Kvadratrot", m_root);
    QFont bold = m_sum->font();
    bold.setBold(true);
    m_sum->setFont(bold);
    body->addWidget(m_sumPanel);

    m_averagePanel = panel("SnittPanel");
    m_average = figure(m_averagePanel, "Snitt");
    row(m_averagePanel, 0, "Snitt", m_average);
    body->addWidget(m_averagePanel);

    m_vatPanel = panel("MvaPanel");
    m_vatIncluded = new QCheckBox(QStringLiteral("mva er inkludert i sum"), m_vatPanel);
    m_vatIncluded->setObjectName(QStringLiteral("MvaInkludert"));
    connect(m_vatIncluded, &QCheckBox::toggled, this, [this] { Recompute(); });
    static_cast<QGridLayout*>(m_vatPanel->layout())->addWidget(m_vatIncluded, 0, 0, 1, 2);
    m_vat = figure(m_vatPanel, "Mva");
    m_second = figure(m_vatPanel, "MvaSum");
    row(m_vatPanel, 1, "Mva", m_vat);
    // The caption is kept because Recompute changes it together with the figure beside it.
    m_secondLabel = row(m_vatPanel, 2, "inkl. mva", m_second);
    m_secondLabel->setObjectName(QStringLiteral("MvaSumTekst"));
    body->addWidget(m_vatPanel);

    m_otherPanel = panel("AndrePanel");
    auto* og = static_cast<QGridLayout*>(m_otherPanel->layout());
    auto* factorRow = new QHBoxLayout;
    m_operator = new QComboBox(m_otherPanel);
    m_operator->setObjectName(QStringLiteral("Operator"));
    // The items are added in the order of the operator values, so a position in the box can be
    // cast to an operator and back, as state and applyState do.
    for (int i = 0; i < ct::kOperatorCount; ++i)
        m_operator->addItem(ct::OperatorText(ct::OtherOperator(i)));
    // Connected after the box is filled, because the first item added to an empty box already
    // changes the current index.
    connect(m_operator, &QComboBox::currentIndexChanged, this, [this] { Recompute(); });
    m_factor = new QLineEdit(m_otherPanel);
    m_factor->setObjectName(QStringLiteral("Faktor"));
    m_factor->setAlignment(Qt::AlignRight);
    connect(m_factor, &QLineEdit::textChanged, this, [this] { Recompute(); });
    factorRow->addWidget(new QLabel(QStringLiteral("Andre utregning"), m_otherPanel));
    factorRow->addWidget(m_operator);
    factorRow->addWidget(m_factor, 1);
    og->addLayout(factorRow, 0, 0, 1, 2);
    m_other = figure(m_otherPanel, "Andre");
    row(m_otherPanel, 1, "Resultat", m_other);
    body->addWidget(m_otherPanel);

    outer->addWidget(m_body, 1);
    // The menus come after the panels because their toggles show and hide them, and applyState
    // comes last because it sets both. It also makes the visible panels agree with the menu ticks
    // from the start.
    buildMenus();
    applyState({});
    resize(kWidth, kNormalHeight);
    // Still open when the program ends: the tape and the state are kept as on a close.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // A window that was never shown has not loaded its tape, so closing it here would save an
        // empty one.
        if (isVisible())
            close();
    });
}

TKalkulatorForm::~TKalkulatorForm() = default;

QFrame* TKalkulatorForm::panel(const char* name) {
    auto* p = new QFrame(m_body);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameShape(QFrame::StyledPanel);
    // Without this the panel would not paint its own background, and the colour chosen in
    // eventFilter would not show.
    p->setAutoFillBackground(true);
    p->setToolTip(QStringLiteral("Klikk for å velge bakgrunnsfarge"));
    auto* g = new QGridLayout(p);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(1);
    g->setColumnStretch(1, 1);
    p->installEventFilter(this);
    return p;
}

QLabel* TKalkulatorForm::figure(QFrame* panel, const char* name) {
    auto* l = new QLabel(panel);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setTextFormat(Qt::PlainText);
    l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The filter is on every figure, but eventFilter gives only the sum and the two VAT figures a
    // double-click that copies them.
    l->installEventFilter(this);
    return l;
}

void TKalkulatorForm::buildMenus() {
    QMenu* fil = m_menu->addMenu(QStringLiteral("&Fil"));
    fil->addAction(QStringLiteral("&Lagre"), this, &TKalkulatorForm::LagreClick);
    fil->addAction(QStringLiteral("&Hent"), this, &TKalkulatorForm::HentClick);
    fil->addSeparator();
    fil->addAction(QStringLiteral("Lukk"), this, &QWidget::close);

    QMenu* liste = m_menu->addMenu(QStringLiteral("&Liste"));
    liste->addAction(QStringLiteral("Merk alle"), this, [this] {
        m_tape.TickAll();
        tapeChanged();
    });
    liste->addAction(QStringLiteral("Merk ingen"), this, [this] {
        m_tape.TickNone();
        tapeChanged();
    });
    liste->addAction(QStringLiteral("Inverter listemerker"), this, [this] {
        m_tape.InvertTicks();
        tapeChanged();
    });
    liste->addAction(QStringLiteral("Merk min og max"), this, [this] {
        m_tape.UntickMinAndMax();
        tapeChanged();
    });
    liste->addSeparator();
    liste->addAction(QStringLiteral("Slett umerkede"), this,
                     [this] { tapeChanged(m_tape.DeleteUnticked()); });
    liste->addAction(QStringLiteral("Slett hele listen"), this,
                     [this] { tapeChanged(m_tape.DeleteAll()); });

    QMenu* vis = m_menu->addMenu(QStringLiteral("&Vis"));
    // toggled fires for a click and for setChecked alike, so applyState and the user run the same
    // slots.
    auto toggle = [this, vis](const char* text, auto slot) {
        QAction* a = vis->addAction(QString::fromUtf8(text));
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, slot);
        return a;
    };
    m_showAverage = toggle("Snitt", [this](bool on) {
        m_averagePanel->setVisible(on);
        Recompute();
    });
    m_showVat = toggle("Mva", [this](bool on) {
        m_vatPanel->setVisible(on);
        Recompute();
    });
    m_showOther = toggle("Andre utregning", [this](bool on) {
        m_otherPanel->setVisible(on);
        Recompute();
    });
    vis->addSeparator();
    // This choice is not part of state, so it isn't saved and is off in a new window.
    m_adjust = toggle("Juster vindu etter antall", [this](bool) { adjustHeight(); });
    m_onTop = toggle("Alltid øverst", [this](bool on) { setOnTop(on); });
    // Needs no action when switched: Push and state read the tick when they need it.
    m_microsoft = toggle("Microsoft Kalkulator modus", [](bool) {});
    vis->addSeparator();
    m_mini = vis->addAction(QStringLiteral("Mini"), this, &TKalkulatorForm::MiniClick);

    QMenu* hjelp = m_menu->addMenu(QStringLiteral("&Hjelp"));
    hjelp->addAction(QStringLiteral("Systeminformasjon"), this, [this] { ShowSystemInfo(this); });
    hjelp->addAction(QStringLiteral("Oppdater direkte fra internett"), this,
                     [] { ce::StartProgramUpdate(); });
}

ct::CalculatorState TKalkulatorForm::state() const {
    ct::CalculatorState s;
    s.showAverage = m_showAverage->isChecked();
    s.showVat = m_showVat->isChecked();
    s.showOther = m_showOther->isChecked();
    s.vatIncluded = m_vatIncluded->isChecked();
    // A combo box without a selection has index -1, which becomes 0 here, so the cast can't give a
    // value outside the list.
    s.op = ct::OtherOperator(qBound(0, m_operator->currentIndex(), ct::kOperatorCount - 1));
    s.microsoftMode = m_microsoft->isChecked();
    s.alwaysOnTop = m_onTop->isChecked();
    s.factor = m_factor->text();
    return s;
}

// Puts a saved state on the controls. Each change may fire a signal that ends in Recompute, so
// m_filling holds those back; the figures are therefore not updated here, and a caller with a
// filled tape must call Recompute afterwards, as StartTape does.
void TKalkulatorForm::applyState(const ct::CalculatorState& s) {
    m_filling = true;
    m_showAverage->setChecked(s.showAverage);
    m_showVat->setChecked(s.showVat);
    m_showOther->setChecked(s.showOther);
    // Set directly as well, since toggled does not fire when a tick already has the wanted value.
    m_averagePanel->setVisible(s.showAverage);
    m_vatPanel->setVisible(s.showVat);
    m_otherPanel->setVisible(s.showOther);
    m_vatIncluded->setChecked(s.vatIncluded);
    m_operator->setCurrentIndex(int(s.op));
    m_microsoft->setChecked(s.microsoftMode);
    m_factor->setText(s.factor);
    m_filling = false;
    m_onTop->setChecked(s.alwaysOnTop);
}

// Changing a window flag makes Qt hide the window, so its visibility is noted first and it is
// shown again afterwards. The early return avoids that flicker when nothing changes.
void TKalkulatorForm::setOnTop(bool on) {
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

// Loads the saved window state and the tape once, at the first show; later shows keep what is in
// memory.
void TKalkulatorForm::StartTape() {
    if (m_started)
        return;
    // Set before anything else because applyState can reach setOnTop, whose show call could lead
    // back here through showEvent.
    m_started = true;
    // The current position and the default size serve as the starting values for the restore.
    ce::WindowGeometry g{x(), y(), kWidth, kNormalHeight};
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = s ? s->size() : QSize(1024, 768);
    const QString extra = ce::RestoreWindowState(g, QString::fromLatin1(kWindowStateName), 255,
                                                 screenSize.width(), screenSize.height());
    resize(g.width, g.height);
    foundation::PlaceFrame(this, QPoint(g.left, g.top));
    // Remembered in case the window is closed or restored from mini size later.
    m_normalHeight = g.height;
    applyState(ct::DecodeState(extra));
    if (!m_tape.Load(ct::TapeFilePath()))
        cf::ui().messageBox(QStringLiteral("FEIL"),
                            QStringLiteral("Kan ikke lese ") + ct::TapeFilePath());
    // Not tapeChanged, since that may also change the height, which has just been restored.
    refillList();
    Recompute();
}

void TKalkulatorForm::showEvent(QShowEvent* event) {
    // Before the base class call, so that size, state and tape are in place when the show goes on.
    StartTape();
    QWidget::showEvent(event);
    m_entry->setFocus();
}

// Saves geometry, state and tape. In mini size the remembered full height is stored instead of the
// present one: a window 420 high that was shrunk is saved as 420 and opens in full size next time.
// A tape that can't be saved gives a message, but the window still closes.
void TKalkulatorForm::closeEvent(QCloseEvent* event) {
    // The position of the frame, title bar included, to match PlaceFrame in StartTape.
    const QPoint frame = foundation::FramePosition(this);
    const int h = m_mini->text() == QLatin1String("Normal") ? m_normalHeight : height();
    ce::SaveWindowState({frame.x(), frame.y(), width(), h}, QString::fromLatin1(kWindowStateName),
                        ct::EncodeState(state()));
    LagreClick();
    QWidget::closeEvent(event);
}

void TKalkulatorForm::LagreClick() {
    QString error;
    if (!m_tape.Save(ct::TapeFilePath(), &error))
        cf::ui().messageBox(QStringLiteral("FEIL"), QStringLiteral("Kan ikke lagre ") +
                                                        ct::TapeFilePath() + QStringLiteral(": ") +
                                                        error);
}

void TKalkulatorForm::HentClick() {
    if (!m_tape.Load(ct::TapeFilePath()))
        cf::ui().messageBox(QStringLiteral("FEIL"),
                            QStringLiteral("Kan ikke lese ") + ct::TapeFilePath());
    // Runs after a failed load too, so that the list and the figures show whatever the tape now
    // holds.
    tapeChanged();
}

// The button empties the tape as well as the entry, like Shift+C in entryKey; the C key alone
// clears just the entry.
void TKalkulatorForm::CClick() {
    tapeChanged(m_tape.DeleteAll());
    m_entry->clear();
    m_entry->setFocus();
}

// The text of the menu item doubles as the window's mode: "Mini" means full size and "Normal"
// means shrunk. closeEvent and adjustHeight compare the same texts, so a new caption must be
// changed there too.
void TKalkulatorForm::MiniClick() {
    if (m_mini->text() == QLatin1String("Mini")) {
        // Has to be read before the body is hidden and the window resized, as it is the height to
        // return to.
        m_normalHeight = height();
        m_body->hide();
        m_mini->setText(QStringLiteral("Normal"));
        setMinimumHeight(0);
        resize(width(), m_menu->sizeHint().height() + kMiniHeight);
    } else {
        m_body->show();
        m_mini->setText(QStringLiteral("Mini"));
        resize(width(), m_normalHeight);
    }
}

// An entry the tape refuses gives a beep and stays in the field to be corrected; the field is
// cleared only after the tape has accepted it.
void TKalkulatorForm::Push() {
    if (!m_tape.Push(m_entry->text(), m_microsoft->isChecked())) {
        cf::ui().beep();
        return;
    }
    tapeChanged();
    m_entry->clear();
}

// Rebuilds the list in tape order, which keeps row and tape index equal. Setting a check state
// fires itemChanged, and m_filling stops that from writing each tick back to the tape. The flag is
// simply cleared at the end, so this must not be called while another method relies on it.
void TKalkulatorForm::refillList() {
    m_filling = true;
    m_list->clear();
    for (const ct::TapeEntry& e : m_tape.entries()) {
        auto* item = new QListWidgetItem(e.text, m_list);
        // The editable flag is left out on purpose of the item's role: a row can be ticked and
        // selected, but its text can't be changed.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(e.ticked ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_filling = false;
}

// To be called after a change to the tape. The argument is ignored; it lets a caller pass a
// deleting call straight in, and that call has finished before the list is rebuilt.
void TKalkulatorForm::tapeChanged(int) {
    refillList();
    Recompute();
    adjustHeight();
}

void TKalkulatorForm::adjustHeight() {
    // In mini size the body is hidden, and resizing for the number of entries would open the
    // window up again.
    if (!m_adjust->isChecked() || m_mini->text() == QLatin1String("Normal"))
        return;
    // From the count of entries, so the height never creeps on repeated recomputes.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // The available height leaves out areas such as the taskbar; 768 stands in when there is no
    // screen.
    const int screenHeight = s ? s->availableGeometry().height() : 768;
    const int emptyHeight =
        minimumSizeHint().height() - m_list->minimumSizeHint().height() + m_list->minimumHeight();
    resize(width(), ct::AdjustedHeight(emptyHeight, m_tape.size(), screenHeight));
}

void TKalkulatorForm::Recompute() {
    if (m_filling || m_tape.isEmpty())
        return;
    // One call gives all the figures, so the labels agree with each other and with the same ticks
    // and settings.
    m_figures = m_tape.Figures(state());
    m_sum->setText(m_figures.sumText);
    m_count->setText(m_figures.countText);
    m_square->setText(m_figures.squareText);
    m_root->setText(m_figures.rootText);
    m_average->setText(m_figures.averageText);
    m_other->setText(m_figures.otherText);
    m_vat->setText(m_figures.vatText);
    m_second->setText(m_figures.secondText);
    m_secondLabel->setText(m_figures.secondLabel);
}

// Returns true when the key has been used here and must not reach the line edit, false when the
// line edit should handle it.
bool TKalkulatorForm::entryKey(QKeyEvent* key) {
    // With Ctrl or Alt held the letters are not commands, so Ctrl+C still copies from the field.
    // Shift is let through because Shift+C has its own meaning.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Push();
        return true;
    case Qt::Key_C:
        if (!plain)
            return false;
        // Shift+C empties the tape first and then the field, while C alone leaves the tape as it
        // is.
        if (key->modifiers() & Qt::ShiftModifier)
            tapeChanged(m_tape.DeleteAll());
        m_entry->clear();
        return true;
    case Qt::Key_K:
        if (!plain)
            return false;
        m_entry->setText(ct::SquareText(m_entry->text()));
        return true;
    case Qt::Key_P:
        if (!plain)
            return false;
        // Replaces the whole entry, it is not inserted at the cursor.
        m_entry->setText(ct::PiText());
        return true;
    case Qt::Key_R:
        if (!plain)
            return false;
        m_entry->setText(ct::RootText(m_entry->text()));
        return true;
    default:
        return false;
    }
}

// Serves three kinds of objects: the entry field, the figure labels and the panels around them.
// True means that the event stops here.
bool TKalkulatorForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_entry) {
        if (event->type() == QEvent::KeyPress)
            return entryKey(static_cast<QKeyEvent*>(event));
        // Moves must be accepted as well as the enter, or the drop may be refused. QDragEnterEvent
        // derives from QDragMoveEvent, so one cast fits both.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (e->mimeData()->hasText()) {
                e->acceptProposedAction();
                return true;
            }
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            if (e->mimeData()->hasText()) {
                e->acceptProposedAction();
                // Dropped text replaces the entry and goes on the tape at once; if Push refuses
                // it, it stays in the field.
                m_entry->setText(cf::TidyNumberText(e->mimeData()->text()));
                Push();
                return true;
            }
        }
        // Other events go on to the line edit, which gives normal typing and editing.
        return false;
    }
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == m_sum || label == m_vat || label == m_second)) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            cf::ui().setClipboardText(ct::ClipboardFigure(label->text()));
            return true;
        }
        // A double-click begins with a press; that press is no click on the panel.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonRelease)
            return true;
    }
    auto* frame = qobject_cast<QFrame*>(watched);
    // QLabel is itself a QFrame, so without the label test a click on a figure would be taken for
    // one on a panel and would colour the label.
    if (frame && !label && event->type() == QEvent::MouseButtonRelease) {
        const QColor chosen = QColorDialog::getColor(frame->palette().color(QPalette::Window), this,
                                                     QStringLiteral("Velg farge"));
        // A cancelled dialog gives an invalid colour, and the panel keeps the one it has. The
        // choice is kept only in the panel's palette, not in the saved state.
        if (chosen.isValid()) {
            QPalette p = frame->palette();
            p.setColor(QPalette::Window, chosen);
            frame->setPalette(p);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvika::gui::tools
