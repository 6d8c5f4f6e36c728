#pragma once
// The printing layer: one small drawing surface that both print engines draw on, whatever
// is behind it (a CUPS printer, a PDF file, the preview window, the tests' recorder).
// Positions are device pixels; a text's position is its top-left corner, as the engines'
// arithmetic expects.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

namespace orvika::core::printing {

// Printing uses this resolution on every device, so a layout never shrinks on a printer
// that reports fewer dots.
inline constexpr int kPrintDpi = 600;

struct CanvasFont {
    QString name = QStringLiteral("Arial");
    int size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int escapement = 0; // tenths of a degree, counter-clockwise
    QColor color = Qt::black;
    bool operator==(const CanvasFont&) const = default;
};

struct CanvasPen {
    QColor color = Qt::black;
    int width = 1;
    Qt::PenStyle style = Qt::SolidLine;
    bool operator==(const CanvasPen&) const = default;
};

struct CanvasBrush {
    QColor color = Qt::white;
    Qt::BrushStyle style = Qt::SolidPattern;
    bool operator==(const CanvasBrush&) const = default;
};

// The colours both engines use.
namespace colours {
inline const QColor kBlack{0, 0, 0};
inline const QColor kWhite{255, 255, 255};
inline const QColor kYellow{255, 255, 0};
inline const QColor kGreen{0, 128, 0};
inline const QColor kNavy{0, 0, 128};
inline const QColor kGrid{176, 255, 255};
} // namespace colours

class Canvas {
public:
    virtual ~Canvas();

    // Printers this canvas can print on; index -1 is the system's default printer.
    virtual QStringList printerNames() const;
    virtual int printerIndex() const;
    // False (and nothing changed) for an index that names no printer.
    virtual bool selectPrinter(int index);

    virtual void setLandscape(bool on) = 0;
    virtual bool landscape() const = 0;
    // Page size in device pixels in the current orientation.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;

    void setJobTitle(const QString& title) { m_jobTitle = title; }
    const QString& jobTitle() const { return m_jobTitle; }

    // False when the surface cannot be taken; then nothing is drawn until the next begin.
    virtual bool beginDoc() = 0;
    virtual void endDoc() = 0;
    virtual void newPage() = 0;
    virtual void abortDoc() = 0;
    // A document is in progress.
    virtual bool busy() const = 0;
    // 1-based number of the page being drawn; 0 outside a document.
    virtual int pageNumber() const = 0;

    void setFont(const CanvasFont& f) {
        m_font = f;
        fontChanged();
    }
    const CanvasFont& font() const { return m_font; }
    void setPen(const CanvasPen& p) { m_pen = p; }
    const CanvasPen& pen() const { return m_pen; }
    void setBrush(const CanvasBrush& b) { m_brush = b; }
    const CanvasBrush& brush() const { return m_brush; }

    virtual int textWidth(const QString& text) = 0;
    virtual int textHeight(const QString& text) = 0;

    // Text with its top-left corner at (x, y) in the font's colour, turned by the font's
    // escapement; with a solid brush its cell is filled with the brush first.
    virtual void textOut(int x, int y, const QString& text) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // Outline with the pen, inside with the brush; the right and bottom edges are exclusive.
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    // The brush only, no outline.
    virtual void fillRect(int x1, int y1, int x2, int y2) = 0;
    virtual void roundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) = 0;
    virtual void ellipse(int x1, int y1, int x2, int y2) = 0;
    // Elliptic arc inside the box from the ray through (x3, y3) counter-clockwise to the ray
    // through (x4, y4).
    virtual void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    virtual void polyline(const QList<QPoint>& points) = 0;
    // Closed outline filled with the brush.
    virtual void polygon(const QList<QPoint>& points) = 0;

protected:
    virtual void fontChanged() {}

private:
    QString m_jobTitle;
    CanvasFont m_font;
    CanvasPen m_pen;
    CanvasBrush m_brush;
};

// The printer both engines print on. The program installs its CUPS printer, orvika-cli a
// PDF file, tests a recorder. Not owned.
void SetPrinter(Canvas* canvas);
Canvas* Printer();

// The shared print dialog: true for OK. Without one installed the answer is Cancel, so a
// headless run never prints by accident.
using PrintDialogHook = std::function<bool(Canvas& printer)>;
void SetPrintDialog(PrintDialogHook hook);
bool ShowPrintDialog(Canvas& printer);

} // namespace orvika::core::printing
