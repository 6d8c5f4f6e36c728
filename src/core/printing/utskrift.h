#pragma once
// The drawing engine: a drawing in millimetres on a virtual A4 sheet, painted on the
// preview surface at every repaint and replayed once on the printer. The drawing is a
// procedure (`PrintCallback`) given this engine; the drawing operations convert
// millimetres added to the origin into pixels of whichever surface is in use.

#include "canvas.h"

#include <QString>
#include <Qt>
#include <functional>

namespace orvika::core::printing {

class Utskrift {
public:
    using Drawing = std::function<void(Utskrift&)>;
    using Click = std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>;

    Utskrift();

    // Reads "PreViewZoom" (when above 0) and "RotatedView": the preview does it when created.
    void LoadViewSettings();

    // Before every preview paint and at the start of a print.
    void ResetView();
    // The preview window shows the drawing (the installed preview opens it).
    void ShowPreview();
    // Print dialog, then the drawing once on the printer.
    void PrintDrawing();
    // A paint of the preview on this surface: reset, then the drawing.
    void PaintPreview(Canvas& surface);
    // A left button press on the preview at pixel (x, y) of the drawing box.
    void PreviewClick(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);

    // The preview's zoom items and "Roter"; each ends with ResetView.
    void ZoomIn();
    void ZoomOut();
    void WholePage(int screenHeight);
    void PageWidth(int screenWidth);
    void Rotate();
    void StoreZoom() const; // "PreViewZoom"

    Drawing PrintCallback;
    Click ClickCallback;
    // Opens the preview window; installed by the program.
    std::function<void()> showPreviewWindow;

    // Drawing operations (millimetres).
    void SetOriginX(int mm);
    void SetOriginY(int mm);
    void SetOrigin(int x, int y) {
        SetOriginX(x);
        SetOriginY(y);
    }
    void AdvanceLines(double n);
    void PenWidth(int n);
    int FontSize(int pt) const;
    void Font(const QString& name, int pt);
    void Text(int x, int y, const QString& text);
    void TextLine(const QString& text);
    void RotatedText(int angle, int x, int y, const QString& text);
    void TextFromRight(int gap, const QString& text);
    void SourceNote(const QString& text);
    void Line(int x, int y, int dx, int dy);
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Ellipse(int x1, int y1, int x2, int y2);
    void BlockArrow(int x, int y, int s, int direction);
    void HatchedBox(int x1, int y1, int x2, int y2, int style);
    void PageFrame();
    void Grid(int step, const QColor& colour);
    void TitleBlock(const QString& title);
    void TestPage();

    // The surface being drawn on: the printer while printing, the preview during a paint,
    // none in between.
    Canvas* surface() const { return m_surface; }
    bool printing() const { return m_printing; }
    bool rotated() const { return m_rotated; }
    int zoom() const { return m_zoom; }
    void setZoom(int z) { m_zoom = std::max(1, z); }
    int scale() const { return m_scale; }
    int originX() const { return m_originX; }
    int originY() const { return m_originY; }
    int boxWidth() const { return m_boxWidth; }
    int boxHeight() const { return m_boxHeight; }
    int frameLeft() const { return m_frameLeft; }
    int frameTop() const { return m_frameTop; }
    int frameRight() const { return m_frameRight; }
    int frameBottom() const { return m_frameBottom; }
    int halfWidth() const { return m_halfWidth; }
    int halfHeight() const { return m_halfHeight; }
    int rightMm() const { return m_rightMm; }
    int bottomMm() const { return m_bottomMm; }
    int lineHeight() const { return m_lineHeight; }
    int widestText() const { return m_widest; }
    bool autoAdvance = false;
    QString jobTitle = QStringLiteral("utskrift");

private:
    int px(int mmX) const { return (mmX + m_originX) * m_scale; }
    int py(int mmY) const { return (mmY + m_originY) * m_scale; }
    void measureLine();

    Canvas* m_surface = nullptr;
    bool m_rotated = false;
    int m_zoom = 5;
    bool m_printing = false;
    int m_scale = 5;
    int m_originX = 0, m_originY = 0;
    int m_boxWidth = 0, m_boxHeight = 0;
    int m_frameLeft = 0, m_frameTop = 0, m_frameRight = 0, m_frameBottom = 0;
    int m_centreX = 0, m_centreY = 0;
    int m_halfWidth = 0, m_halfHeight = 0;
    int m_rightMm = 0, m_bottomMm = 0;
    int m_lineHeight = 1;
    int m_widest = 0;
};

Utskrift& DrawingEngine();

} // namespace orvika::core::printing
