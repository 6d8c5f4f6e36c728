#pragma once
// "Forhåndsvisning": the preview of the drawing engine. Every paint resets the view and
// runs the drawing on the preview surface; a left click goes to the drawing's click
// procedure; the popup menu repaints, prints, zooms and rotates. Zoom and rotation are
// stored, and the window keeps its place per user.

#include "printing/paintercanvas.h"

#include <QWidget>

class QScrollArea;
class QMenu;

namespace orvika::core::printing {
class Utskrift;
}

namespace orvika::gui::printing {

// The surface the drawing is painted on: exactly the drawing box.
class PreviewSurface : public QWidget {
    Q_OBJECT
public:
    explicit PreviewSurface(core::printing::Utskrift& engine, QWidget* parent = nullptr);
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    core::printing::Utskrift& m_engine;
    int m_paints = 0;
};

class TPrintForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrintForm(core::printing::Utskrift& engine, QWidget* parent = nullptr);
    ~TPrintForm() override;

    // The popup menu's items.
    void Oppdater();
    void Utskrift();
    void ZoomIn();
    void ZoomUt();
    void HeleSiden();
    void Sidebredde();
    void Roter();

    PreviewSurface* surface() const { return m_surface; }
    QMenu* popupMenu() const { return m_menu; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fitSurface();
    void saveState();

    core::printing::Utskrift& m_engine;
    QScrollArea* m_scroll = nullptr;
    PreviewSurface* m_surface = nullptr;
    QMenu* m_menu = nullptr;
    bool m_restored = false;
};

} // namespace orvika::gui::printing
