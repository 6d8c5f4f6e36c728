#pragma once
// A canvas that records what is drawn, with fixed font metrics: a font of s points is
// round(s × dpi / 72) pixels high, and every character is 3/5 of that wide. Tests check
// the engines' arithmetic against these numbers.

#include "printing/canvas.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace orvika::test {

using orvika::core::printing::CanvasBrush;
using orvika::core::printing::CanvasFont;
using orvika::core::printing::CanvasPen;

struct DrawOp {
    enum Kind { Text, Line, Rectangle, Fill, RoundRect, Ellipse, Arc, Polyline, Polygon };
    Kind kind = Text;
    int page = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QList<QPoint> points;
    QString text;
    CanvasFont font;
    CanvasPen pen;
    CanvasBrush brush;
};

class RecordingCanvas : public orvika::core::printing::Canvas {
public:
    // A4 at the given resolution.
    explicit RecordingCanvas(int dpi = orvika::core::printing::kPrintDpi);

    int dpi() const { return m_dpi; }
    static int FontPixels(int points, int dpi);
    int fontPixels() const { return FontPixels(font().size, m_dpi); }
    int charWidth() const { return fontPixels() * 3 / 5; }

    QStringList printers;   // names; index -1 is the default
    bool failBegin = false; // the surface cannot be taken
    int dialogs = 0;        // print dialogs shown through the test hook

    QStringList printerNames() const override { return printers; }
    int printerIndex() const override { return m_index; }
    bool selectPrinter(int index) override;
    void setLandscape(bool on) override { m_landscape = on; }
    bool landscape() const override { return m_landscape; }
    int pageWidth() const override { return m_landscape ? m_height : m_width; }
    int pageHeight() const override { return m_landscape ? m_width : m_height; }
    bool beginDoc() override;
    void endDoc() override;
    void newPage() override;
    void abortDoc() override;
    bool busy() const override { return m_busy; }
    int pageNumber() const override { return m_busy ? m_page : 0; }
    int textWidth(const QString& text) override { return int(text.size()) * charWidth(); }
    int textHeight(const QString&) override { return fontPixels(); }
    void textOut(int x, int y, const QString& text) override;
    void line(int x1, int y1, int x2, int y2) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void fillRect(int x1, int y1, int x2, int y2) override;
    void roundRect(int x1, int y1, int x2, int y2, int w, int h) override;
    void ellipse(int x1, int y1, int x2, int y2) override;
    void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void polyline(const QList<QPoint>& points) override;
    void polygon(const QList<QPoint>& points) override;

    // Pretend another job holds the printer.
    void startForeignJob() {
        m_busy = true;
        m_page = 1;
    }

    QList<DrawOp> ops;
    int documents = 0; // documents begun
    int ended = 0;     // documents ended
    int aborted = 0;
    int pages = 0; // pages of the last document ended
    QStringList jobTitles;
    bool drawnOutsideDocument = false;

    QList<DrawOp> texts(int page = 0) const; // page 0: all
    // The first text op equal to `text` (or nullptr).
    const DrawOp* findText(const QString& text) const;
    const DrawOp* findTextStarting(const QString& prefix) const;
    QStringList textStrings(int page = 0) const;

private:
    void record(DrawOp op);
    int m_dpi;
    int m_width;
    int m_height;
    bool m_landscape = false;
    bool m_busy = false;
    int m_page = 0;
    int m_index = -1;
};

// Installs the canvas as the printer and a print dialog that answers from `answers` (OK when
// empty), counting the dialogs on the canvas; removes both at the end.
class InstalledPrinter {
public:
    explicit InstalledPrinter(RecordingCanvas& canvas);
    ~InstalledPrinter();
    QList<bool> answers;
};

} // namespace orvika::test
