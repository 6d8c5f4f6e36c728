/*
 * Shows the engine's drawing in a scrollable window and passes clicks and menu choices back to the
 * engine. Zoom, rotation and box size live in the engine; the menu methods that alter them end in
 * fitSurface, which sizes the surface to the box and repaints. PreviewSurface then wraps its
 * painter in a PreviewCanvas and lets the engine draw. The engine has to outlive the window, whose
 * destructor still stores the zoom.
 */
#include "tprintform.h"

#include "environment/environment.h"
#include "foundation/windowplacement.h"
#include "printing/utskrift.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvika::gui::printing {

namespace cp = orvika::core::printing;
namespace cf = orvika::core::environment;

namespace {
constexpr const char* kWindowStateName = "UTSKRIFTFORM";

// The preview's canvas: the surface's painter at screen resolution (the engine has already
// turned point sizes into preview sizes).
class PreviewCanvas : public cp::PainterCanvas {
public:
    // The painter is borrowed and must stay alive as long as the canvas; paintEvent makes both as
    // locals, painter first.
    PreviewCanvas(QPainter& p, int w, int h) : cp::PainterCanvas(96), m_w(w), m_h(h) {
        setPainter(&p);
    }
    void setLandscape(bool) override {}
    // Follows from the surface's shape, so setLandscape has nothing to do: 800 by 600 is
    // landscape, a square is not.
    bool landscape() const override { return m_w > m_h; }
    int pageWidth() const override { return m_w; }
    int pageHeight() const override { return m_h; }
    // Reports success so that drawing code written for a printer carries on; the document and page
    // calls around it do nothing, and the page number stays 1.
    bool beginDoc() override { return true; }
    void endDoc() override {}
    void newPage() override {}
    void abortDoc() override {}
    bool busy() const override { return false; }
    int pageNumber() const override { return 1; }

private:
    int m_w, m_h;
};

// Falls back to the primary screen, then to 1024 by 768 when there is no screen at all.
QSize ScreenSize(const QWidget* w) {
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}
} // namespace

PreviewSurface::PreviewSurface(cp::Utskrift& engine, QWidget* parent)
    : QWidget(parent), m_engine(engine) {
    setObjectName(QStringLiteral("PreviewSurface"));
    setCursor(Qt::CrossCursor);
    // Qt won't clear the background before a paint, so paintEvent has to cover the whole surface
    // itself, which its white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewSurface::paintEvent(QPaintEvent*) {
    ++m_paints;
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PreviewCanvas canvas(p, width(), height());
    m_engine.PaintPreview(canvas);
}

// Other buttons go to the base class. A left click reaches the engine in surface pixels, and the
// repaint afterwards shows whatever the click changed in the drawing.
void PreviewSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    m_engine.PreviewClick(event->button(), event->modifiers(), at.x(), at.y());
    update();
}

TPrintForm::TPrintForm(cp::Utskrift& engine, QWidget* parent)
    : QWidget(parent, Qt::Window), m_engine(engine) {
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("Forhåndsvisning"));
    resize(1120, 900);
    // Loaded before fitSurface runs at the end, so the first box already has the stored zoom.
    m_engine.LoadViewSettings();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PreviewScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The surface keeps the size fitSurface gives it; a resizable one would be stretched to the
    // viewport and no longer match the drawing box.
    m_scroll->setWidgetResizable(false);
    m_surface = new PreviewSurface(m_engine);
    m_scroll->setWidget(m_surface);
    layout->addWidget(m_scroll);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PreviewMenu"));
    auto add = [this](QMenu* menu, const char* caption, const char* name,
                      void (TPrintForm::*slot)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(m_menu, "Oppdater", "Oppdater", &TPrintForm::Oppdater);
    add(m_menu, "Utskrift", "Utskrift", &TPrintForm::Utskrift);
    QMenu* zoom = m_menu->addMenu(QStringLiteral("Zoom"));
    zoom->setObjectName(QStringLiteral("Zoom"));
    add(zoom, "Zoom in", "ZoomIn", &TPrintForm::ZoomIn);
    add(zoom, "Zoom ut", "ZoomUt", &TPrintForm::ZoomUt);
    add(zoom, "Hele siden", "HeleSiden", &TPrintForm::HeleSiden);
    add(zoom, "Sidebredde", "Sidebredde", &TPrintForm::Sidebredde);
    add(m_menu, "Roter", "Roter", &TPrintForm::Roter);

    // Starts from the present place and the 1120 by 900 size, so a value that RestoreWindowState
    // leaves alone keeps its default.
    cf::WindowGeometry g{x(), y(), width(), height()};
    const QSize screen = ScreenSize(this);
    cf::RestoreWindowState(g, QString::fromLatin1(kWindowStateName), 0, screen.width(),
                           screen.height());
    resize(g.width, g.height);
    // Designed for a tall screen: on a smaller one the preview scrolls inside the screen.
    foundation::PlaceFrame(this, QPoint(g.left, g.top));
    fitSurface();
}

// Saves here as well as in closeEvent, so a window deleted without being closed keeps its state
// too.
TPrintForm::~TPrintForm() {
    saveState();
}

void TPrintForm::saveState() {
    m_engine.StoreZoom();
    const cf::WindowGeometry g{x(), y(), width(), height()};
    cf::SaveWindowState(g, QString::fromLatin1(kWindowStateName), QString());
}

// ResetView comes first, as the box is measured after it. The explicit update is needed because a
// resize to the same size causes no repaint.
void TPrintForm::fitSurface() {
    m_engine.ResetView();
    m_surface->resize(m_engine.boxWidth(), m_engine.boxHeight());
    m_surface->update();
}

// Fits again at each showing, so a window that was hidden takes the box the engine has now.
void TPrintForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitSurface();
}

void TPrintForm::closeEvent(QCloseEvent* event) {
    saveState();
    QWidget::closeEvent(event);
}

void TPrintForm::contextMenuEvent(QContextMenuEvent* event) {
    m_menu->popup(event->globalPos());
}

void TPrintForm::Oppdater() {
    m_surface->update();
}

// The preview is set up again after printing, and the surface is fitted last so that it gets the
// box left by both calls.
void TPrintForm::Utskrift() {
    m_engine.PrintDrawing();
    m_engine.ShowPreview();
    fitSurface();
}

void TPrintForm::ZoomIn() {
    m_engine.ZoomIn();
    fitSurface();
}

void TPrintForm::ZoomUt() {
    m_engine.ZoomOut();
    fitSurface();
}

// Passes the full height of the screen, not of this window, so the result doesn't depend on how
// the window is sized. Sidebredde does the same with the width.
void TPrintForm::HeleSiden() {
    m_engine.WholePage(ScreenSize(this).height());
    fitSurface();
}

void TPrintForm::Sidebredde() {
    m_engine.PageWidth(ScreenSize(this).width());
    fitSurface();
}

void TPrintForm::Roter() {
    m_engine.Rotate();
    fitSurface();
}

} // namespace orvika::gui::printing
