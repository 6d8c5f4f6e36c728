/*
 * Draws the indent ruler and turns marker drags into indents. Indents are points and markers
 * pixels, at 4 pixels to 3 points; the free functions convert both ways. A drag runs through
 * press, moveTo and release, and m_indents changes only at release, when indentsChanged is told.
 */
#include "ruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace orvika::gui::documents {

int FirstMarkerX(const Indents& i) {
    // An indent of 30 gives 40 - 4 + 6 = 42: the marker's tip is 4 pixels right of its left edge,
    // and the scale starts at 6.
    return i.first * 4 / 3 - 4 + 6;
}
int LeftMarkerX(const Indents& i) {
    return (i.left + i.first) * 4 / 3 - 4 + 6;
}
int RightMarkerX(const Indents& i, int rulerWidth) {
    // With a width of 600, a right indent of 30 gives 594 - 48 = 546.
    return rulerWidth - 6 - (i.right + 6) * 4 / 3;
}
int IndentAt(int x, int halfWidth) {
    // Undoes FirstMarkerX: 42 gives 40 * 3 / 4 = 30.
    return (x + halfWidth - 6) * 3 / 4;
}
int RightIndentAt(int x, int rulerWidth, int halfWidth) {
    // Undoes RightMarkerX: 546 in a width of 600 gives 56 * 3 / 4 - 12 = 30.
    return (rulerWidth - x + halfWidth - 2) * 3 / 4 - 12;
}

Ruler::Ruler(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Ruler"));
    setFixedHeight(26);
    setMouseTracking(false);
}

void Ruler::setIndents(const Indents& i) {
    m_indents = i;
    update();
}

int Ruler::markerX(Marker m) const {
    // A marker being dragged follows the mouse; the others stay where the indents put them.
    if (m_drag == m && m != None)
        return m_dragX;
    switch (m) {
    case First:
        return FirstMarkerX(m_indents);
    case Left:
        return LeftMarkerX(m_indents);
    case Right:
        return RightMarkerX(m_indents, width());
    case None:
        break;
    }
    return 0;
}

void Ruler::press(int x) {
    m_drag = None;
    for (Marker m : {First, Left, Right}) {
        const int mx = markerX(m);
        // One pixel of slack on either side. Where markers overlap, the first in the list is
        // taken: First before Left, Left before Right.
        if (x >= mx - 1 && x <= mx + 2 * kMarkerHalfWidth + 1) {
            m_drag = m;
            m_dragX = mx;
            return;
        }
    }
}

void Ruler::moveTo(int x) {
    if (m_drag == None)
        return;
    // Centres the marker under the mouse.
    m_dragX = x - kMarkerHalfWidth;
    update();
}

void Ruler::release() {
    if (m_drag == None)
        return;
    Indents i = m_indents;
    const int x = m_dragX;
    switch (m_drag) {
    case First: {
        // The other lines stay where they were: the left indent follows.
        const int others = i.first + i.left;
        // With first 30 and left 15 the other lines start at 45. Dropped at 18, first becomes 12
        // and left 33, which is still 45 together.
        i.first = IndentAt(x);
        i.left = others - i.first;
        break;
    }
    case Left:
        i.left = IndentAt(x) - i.first;
        break;
    case Right:
        i.right = RightIndentAt(x, width());
        break;
    case None:
        break;
    }
    // The drag ends before the callback runs, so a callback that asks for markerX gets the place
    // from the new indents.
    m_drag = None;
    m_indents = i;
    update();
    if (indentsChanged)
        indentsChanged(i);
}

void Ruler::mousePressEvent(QMouseEvent* e) {
    press(e->position().toPoint().x());
}
void Ruler::mouseMoveEvent(QMouseEvent* e) {
    moveTo(e->position().toPoint().x());
}
void Ruler::mouseReleaseEvent(QMouseEvent*) {
    release();
}

void Ruler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
    p.setPen(palette().color(QPalette::Text));
    QFont f = font();
    f.setPixelSize(8);
    p.setFont(f);
    // A mark every 8 pixels, a number every centimetre or so.
    for (int i = 0, x = 6; x < width() && i < 200; ++i, x += 8)
        p.drawLine(x, height() - (i % 4 == 0 ? 8 : 4), x, height() - 1);
    p.setBrush(palette().color(QPalette::Highlight));
    auto down = [&](int x, int y) {
        p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 2 * kMarkerHalfWidth, y),
                                QPoint(x + kMarkerHalfWidth, y + 6)}));
    };
    auto up = [&](int x, int y) {
        p.drawPolygon(QPolygon({QPoint(x, y + 6), QPoint(x + 2 * kMarkerHalfWidth, y + 6),
                                QPoint(x + kMarkerHalfWidth, y)}));
    };
    down(markerX(First), 1);
    up(markerX(Left), height() - 8);
    up(markerX(Right), height() - 8);
}

} // namespace orvika::gui::documents
