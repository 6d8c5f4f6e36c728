#pragma once
// A window's saved position is where its frame stood (title bar included), and it is put
// back there. Before the window manager has framed a window Qt places the inner window at
// the position given, so the frame would land a title bar's height higher on every start;
// the frame is moved once more when it is known.

#include <QPoint>

class QWidget;

namespace orvika::gui::foundation {

// The position to save: the frame's top-left corner.
QPoint FramePosition(const QWidget* window);

// Puts the window's frame at `framePos`, now and again once the frame is known.
void PlaceFrame(QWidget* window, const QPoint& framePos);

} // namespace orvika::gui::foundation
