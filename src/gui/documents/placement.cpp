/*
 * Restores and saves a window's place under a name, by way of the environment's window state
 * functions. Position means the frame's corner and size the area inside the frame, in both
 * directions, so a saved place comes back unchanged.
 */
#include "placement.h"

#include "environment/environment.h"
#include "foundation/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvika::gui::documents {

namespace ce = orvika::core::environment;

void RestorePlacement(QWidget* window, const QString& name) {
    // The current geometry goes in as the starting value.
    ce::WindowGeometry g{window->x(), window->y(), window->width(), window->height()};
    // Used when no screen is found.
    QSize screen(1024, 768);
    if (const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        screen = s->availableSize();
    ce::RestoreWindowState(g, name, 0, screen.width(), screen.height());
    window->resize(g.width, g.height);
    foundation::PlaceFrame(window, QPoint(g.left, g.top));
}

void SavePlacement(QWidget* window, const QString& name) {
    const QPoint frame = foundation::FramePosition(window);
    ce::SaveWindowState({frame.x(), frame.y(), window->width(), window->height()}, name, QString());
}

} // namespace orvika::gui::documents
