/*
 * Turns every drawing call into a DrawOp appended to ops, in drawing order, and counts how
 * documents begin and finish. The drawing methods fill in kind and coordinates, then record stamps
 * the page and the pen, brush and font in force. beginDoc, newPage, endDoc and abortDoc move
 * m_page, which is 0 outside a job. The find and text methods scan ops afterwards, and
 * InstalledPrinter connects a canvas to the printing code for its own lifetime.
 */
#include "recordingcanvas.h"

#include <QPageSize>
#include <QSize>
#include <cmath>

namespace orvika::test {

namespace pr = orvika::core::printing;

RecordingCanvas::RecordingCanvas(int dpi) : m_dpi(dpi) {
    const QSize s = QPageSize(QPageSize::A4).sizePixels(dpi);
    m_width = s.width();
    m_height = s.height();
}

int RecordingCanvas::FontPixels(int points, int dpi) {
    // At 600 dpi a 10 point font gives 83.33, so 83 pixels, and charWidth then gives 83 * 3 / 5 =
    // 49. The lower bound keeps a zero or negative size at 1 pixel.
    return std::max(1, int(std::lround(points * double(dpi) / 72.0)));
}

bool RecordingCanvas::selectPrinter(int index) {
    // With no printers listed only -1 passes. A refused index leaves the selection as it was.
    if (index < -1 || index >= printers.size())
        return false;
    m_index = index;
    return true;
}

bool RecordingCanvas::beginDoc() {
    if (failBegin || m_busy)
        return false;
    m_busy = true;
    m_page = 1;
    ++documents;
    jobTitles << jobTitle();
    return true;
}

void RecordingCanvas::endDoc() {
    if (!m_busy)
        return;
    // Must be read before m_page is cleared. abortDoc leaves pages alone, so it still describes
    // the last document that ended.
    pages = m_page;
    m_busy = false;
    m_page = 0;
    ++ended;
}

void RecordingCanvas::newPage() {
    if (m_busy)
        ++m_page;
}

void RecordingCanvas::abortDoc() {
    if (!m_busy)
        return;
    m_busy = false;
    m_page = 0;
    ++aborted;
}

void RecordingCanvas::record(DrawOp op) {
    // The op is kept even outside a document, with page 0, so a stray call shows up both in the
    // flag and in ops.
    if (!m_busy)
        drawnOutsideDocument = true;
    op.page = m_page;
    op.font = font();
    op.pen = pen();
    op.brush = brush();
    ops.append(std::move(op));
}

void RecordingCanvas::textOut(int x, int y, const QString& text) {
    DrawOp op;
    op.kind = DrawOp::Text;
    op.x1 = x;
    op.y1 = y;
    op.x2 = x + textWidth(text);
    op.y2 = y + textHeight(text);
    op.text = text;
    record(op);
}

namespace {
DrawOp Box(DrawOp::Kind k, int x1, int y1, int x2, int y2) {
    DrawOp op;
    op.kind = k;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    return op;
}
} // namespace

void RecordingCanvas::line(int x1, int y1, int x2, int y2) {
    record(Box(DrawOp::Line, x1, y1, x2, y2));
}
void RecordingCanvas::rectangle(int x1, int y1, int x2, int y2) {
    record(Box(DrawOp::Rectangle, x1, y1, x2, y2));
}
void RecordingCanvas::fillRect(int x1, int y1, int x2, int y2) {
    record(Box(DrawOp::Fill, x1, y1, x2, y2));
}
void RecordingCanvas::roundRect(int x1, int y1, int x2, int y2, int, int) {
    record(Box(DrawOp::RoundRect, x1, y1, x2, y2));
}
void RecordingCanvas::ellipse(int x1, int y1, int x2, int y2) {
    record(Box(DrawOp::Ellipse, x1, y1, x2, y2));
}
void RecordingCanvas::arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DrawOp op = Box(DrawOp::Arc, x1, y1, x2, y2);
    // The two extra points keep their argument order; x1 to y2 hold the box.
    op.points = {QPoint(x3, y3), QPoint(x4, y4)};
    record(op);
}
void RecordingCanvas::polyline(const QList<QPoint>& points) {
    DrawOp op;
    op.kind = DrawOp::Polyline;
    op.points = points;
    record(op);
}
void RecordingCanvas::polygon(const QList<QPoint>& points) {
    DrawOp op;
    op.kind = DrawOp::Polygon;
    op.points = points;
    record(op);
}

QList<DrawOp> RecordingCanvas::texts(int page) const {
    QList<DrawOp> out;
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Text && (page == 0 || op.page == page))
            out.append(op);
    return out;
}

QStringList RecordingCanvas::textStrings(int page) const {
    QStringList out;
    for (const DrawOp& op : texts(page))
        out << op.text;
    return out;
}

const DrawOp* RecordingCanvas::findText(const QString& text) const {
    // The pointer refers into ops, so it is valid only until ops changes, for instance by the next
    // drawing call.
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Text && op.text == text)
            return &op;
    return nullptr;
}

const DrawOp* RecordingCanvas::findTextStarting(const QString& prefix) const {
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Text && op.text.startsWith(prefix))
            return &op;
    return nullptr;
}

InstalledPrinter::InstalledPrinter(RecordingCanvas& canvas) {
    pr::SetPrinter(&canvas);
    // The hook captures this object and the canvas by reference, so the canvas must outlive it.
    // Answers are read when a dialog opens, so a test may add them after construction.
    pr::SetPrintDialog([this, &canvas](pr::Canvas&) {
        ++canvas.dialogs;
        return answers.isEmpty() ? true : answers.takeFirst();
    });
}

InstalledPrinter::~InstalledPrinter() {
    pr::SetPrinter(nullptr);
    pr::SetPrintDialog({});
}

} // namespace orvika::test
