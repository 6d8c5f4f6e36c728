#pragma once
// A canvas that draws with a QPainter on whatever device a subclass opens: the PDF file,
// a QPrinter, the preview surface. Font sizes in points become pixels at the canvas' own
// resolution, so text metrics follow the device and not the screen.

#include "canvas.h"

#include <QFont>
#include <QPainter>
#include <memory>

namespace orvika::core::printing {

class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(int dpi) : m_dpi(dpi) {}
    ~PainterCanvas() override;

    int dpi() const { return m_dpi; }
    QFont qtFont() const; // the current font as Qt draws it

    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;
    void textOut(int x, int y, const QString& text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void fillRect(int x1, int y1, int x2, int y2) override;
    void roundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override;
    void ellipse(int x1, int y1, int x2, int y2) override;
    void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void polyline(const QList<QPoint>& points) override;
    void polygon(const QList<QPoint>& points) override;

protected:
    // The painter drawing goes to; nullptr outside a document (drawing is then dropped).
    void setPainter(QPainter* painter) {
        m_painter = painter;
        m_fontOn = nullptr; // a new painter starts with its own font
    }
    QPainter* painter() const { return m_painter; }
    void fontChanged() override { m_current = nullptr; }

private:
    // A font as Qt draws it with its metrics; lists switch between a few fonts per line,
    // so they are made once each.
    struct Face {
        CanvasFont key;
        QFont font;
        QFontMetrics metrics;
    };
    void applyPen(bool withPen);
    void applyBrush(bool withBrush);
    const Face& face();
    const QFontMetrics& metrics() { return face().metrics; }

    int m_dpi;
    QPainter* m_painter = nullptr;
    std::vector<std::unique_ptr<Face>> m_faces;
    const Face* m_current = nullptr;
    const QPainter* m_fontOn = nullptr; // the painter that has m_fontSet
    const Face* m_fontSet = nullptr;
};

} // namespace orvika::core::printing
