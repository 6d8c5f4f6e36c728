/*
 * Carries out the Canvas calls on a QPainter that a subclass supplies through setPainter. The
 * outlined shapes copy the canvas' pen, and the closed ones its brush, to the painter at each
 * call, so no earlier setting leaks in. Fonts go through face(), which keeps each QFont with its
 * metrics, and textOut sets one only when the painter does not have it already. Without a painter
 * drawing does nothing, but text can still be measured, so a layout can be reckoned before a
 * document is open.
 */
#include "paintercanvas.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPainterPath>
#include <QPolygon>
#include <cmath>

namespace orvika::core::printing {

PainterCanvas::~PainterCanvas() = default;

QFont PainterCanvas::qtFont() const {
    const CanvasFont& f = font();
    QFont q(f.name);
    // Set in pixels so that Qt applies no resolution of its own: 8 points at 600 dpi is 66.67, set
    // as 67. The lower bound is there because Qt rejects a pixel size of 0.
    q.setPixelSize(std::max(1, int(std::lround(f.size * double(m_dpi) / 72.0))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    // Outlines keep the widths the same at every size on every device.
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::PreferOutline);
    return q;
}

// fontChanged clears m_current, so the search below runs once per font change and further calls
// return at once. The faces are held by pointer, which keeps their addresses fixed while the
// vector grows.
const PainterCanvas::Face& PainterCanvas::face() {
    if (m_current)
        return *m_current;
    CanvasFont key = font();
    key.escapement = 0; // turning does not change the metrics
    // The colour is left out of the key as well, since textOut applies it through the pen; text in
    // many colours then shares one entry.
    key.color = QColor();
    for (const auto& f : m_faces)
        if (f->key == key)
            return *(m_current = f.get());
    const QFont q = qtFont();
    m_faces.push_back(std::make_unique<Face>(Face{key, q, QFontMetrics(q)}));
    // The 65th face pushes out the oldest one; the new face is at the back and stays.
    if (m_faces.size() > 64) // a drawing with many sizes: start over rather than grow
        m_faces.erase(m_faces.begin());
    // m_fontSet may point to the face just erased, and a later one could get the same address.
    // Clearing it makes textOut set the font again.
    m_fontSet = nullptr;
    return *(m_current = m_faces.back().get());
}

int PainterCanvas::textWidth(const QString& text) {
    return metrics().horizontalAdvance(text);
}

int PainterCanvas::textHeight(const QString&) {
    return metrics().height();
}

void PainterCanvas::applyPen(bool withPen) {
    if (!withPen) {
        m_painter->setPen(Qt::NoPen);
        return;
    }
    QPen p(pen().color);
    p.setWidth(std::max(1, pen().width));
    p.setStyle(pen().style);
    // Mitred joins keep the corners of frames pointed, where Qt's default would bevel them.
    p.setJoinStyle(Qt::MiterJoin);
    m_painter->setPen(p);
}

void PainterCanvas::applyBrush(bool withBrush) {
    if (!withBrush || brush().style == Qt::NoBrush) {
        m_painter->setBrush(Qt::NoBrush);
        return;
    }
    m_painter->setBrush(QBrush(brush().color, brush().style));
}

void PainterCanvas::textOut(int x, int y, const QString& text) {
    if (!m_painter || text.isEmpty())
        return;
    const Face& f = face();
    // Set before the save() below, so that restore() keeps this font and m_fontSet remains true.
    if (m_fontOn != m_painter || m_fontSet != &f) {
        m_painter->setFont(f.font);
        m_fontOn = m_painter;
        m_fontSet = &f;
    }
    // The cell is filled with the brush (a band's yellow behind its text); a white one on
    // the white paper is left out, it would only add to the file.
    const bool fill = brush().style == Qt::SolidPattern && brush().color != QColor(Qt::white);
    if (font().escapement != 0) {
        m_painter->save();
        m_painter->translate(x, y);
        // Escapement counts tenths of a degree counter-clockwise while QPainter turns clockwise:
        // 900 becomes -90 and the text runs upwards. Moving the origin first makes it turn about
        // (x, y).
        m_painter->rotate(-font().escapement / 10.0);
        if (fill)
            m_painter->fillRect(QRect(0, 0, f.metrics.horizontalAdvance(text), f.metrics.height()),
                                brush().color);
        m_painter->setPen(font().color);
        m_painter->drawText(0, f.metrics.ascent(), text);
        m_painter->restore();
        return;
    }
    if (fill)
        m_painter->fillRect(QRect(x, y, f.metrics.horizontalAdvance(text), f.metrics.height()),
                            brush().color);
    // Callers give the top of the text cell but drawText wants the baseline, hence the ascent.
    m_painter->setPen(font().color);
    m_painter->drawText(x, y + f.metrics.ascent(), text);
}

void PainterCanvas::line(int x1, int y1, int x2, int y2) {
    if (!m_painter)
        return;
    applyPen(true);
    m_painter->drawLine(x1, y1, x2, y2);
}

void PainterCanvas::rectangle(int x1, int y1, int x2, int y2) {
    if (!m_painter)
        return;
    applyPen(true);
    applyBrush(true);
    // The second corner of a QRect belongs to it, so one is taken off: x from 10 to 20 gives a
    // width of 10. The other boxed shapes with whole coordinates do the same.
    m_painter->drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void PainterCanvas::fillRect(int x1, int y1, int x2, int y2) {
    if (!m_painter || brush().style == Qt::NoBrush)
        return;
    m_painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)),
                        QBrush(brush().color, brush().style));
}

void PainterCanvas::roundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
    if (!m_painter)
        return;
    applyPen(true);
    applyBrush(true);
    // The corner sizes are full widths and heights, Qt wants radii: 20 becomes 10.
    m_painter->drawRoundedRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), cornerWidth / 2.0,
                               cornerHeight / 2.0);
}

void PainterCanvas::ellipse(int x1, int y1, int x2, int y2) {
    if (!m_painter)
        return;
    applyPen(true);
    applyBrush(true);
    m_painter->drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

// Draws counter-clockwise from the ray through (x3, y3) to the ray through (x4, y4); only their
// directions from the centre of the box count.
void PainterCanvas::arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (!m_painter)
        return;
    applyPen(true);
    const QRectF box(QPointF(x1, y1), QPointF(x2, y2));
    const QPointF c = box.center();
    // Angles of the two rays, counter-clockwise from three o'clock with y pointing up.
    const double a1 = QLineF(c, QPointF(x3, y3)).angle();
    const double a2 = QLineF(c, QPointF(x4, y4)).angle();
    double span = a2 - a1;
    // Keeps the sweep counter-clockwise past three o'clock: from 350 to 10 degrees gives -340,
    // made 20. Two equal rays give the whole ellipse. drawArc counts in sixteenths of a degree.
    if (span <= 0)
        span += 360.0;
    m_painter->drawArc(box, int(std::lround(a1 * 16)), int(std::lround(span * 16)));
}

void PainterCanvas::polyline(const QList<QPoint>& points) {
    if (!m_painter || points.isEmpty())
        return;
    applyPen(true);
    m_painter->drawPolyline(QPolygon(points));
}

void PainterCanvas::polygon(const QList<QPoint>& points) {
    if (!m_painter || points.isEmpty())
        return;
    applyPen(true);
    applyBrush(true);
    m_painter->drawPolygon(QPolygon(points));
}

} // namespace orvika::core::printing
