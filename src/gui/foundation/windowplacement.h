#pragma once
// A window's saved position is where its frame stood (title bar included), and it is put
// back there. Before the window manager has framed a window Qt places the inner window at
// the position given, so the frame would land a title bar's height higher on every start;
// the frame is moved once more when it is known. Wherever a window is put, its frame stays
// within the screen's available area (the desktop without the panels): a window designed or
// saved for a larger screen is made smaller and moved back onto this one.

#include <QPoint>
#include <QRect>

class QWidget;

namespace orvika::gui::foundation {

// The position to save: the frame's top-left corner.
QPoint FramePosition(const QWidget* window);

// Puts the window's frame at `framePos`, kept within the screen, now and again once the
// frame is known.
void PlaceFrame(QWidget* window, const QPoint& framePos);

// For a window that opens with a size of its own: no larger than the screen's available
// area, frame included, and placed on it. A window given no position is centred on the area
// (a dialog on its parent, as Qt does); one given a position (move) keeps it as far as the
// area allows.
void FitToScreen(QWidget* window);

// The width a window needs for its caption in the title bar beside the window buttons (the
// window manager draws it bold); a small window whose controls need less would show it cut.
int CaptionWidth(const QWidget* window);

// `frame` moved, and made smaller where it must, to lie within `area`.
QRect FitFrame(const QRect& frame, const QRect& area);

// The available area of the screen the window is on (the primary screen's before it is
// placed).
QRect AvailableArea(const QWidget* window);

} // namespace orvika::gui::foundation
