/*
 * Draws a sheet laid out in whole millimetres, on the preview surface at each repaint or once on
 * the printer. PaintPreview and PrintDrawing set the surface, call ResetView for scale and frame,
 * put pen, brush and font back to defaults and then run PrintCallback. The drawing operations turn
 * millimetres into pixels through the shared origin and scale, and paint nothing while no surface
 * is set. Pen, font, origin and line height carry over from one operation to the next, so the
 * order of calls in a drawing matters.
 */
#include "utskrift.h"

#include "foundation/log.h"
#include "foundation/ui.h"
#include "prnproc.h"
#include "settings/settings.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace orvika::core::printing {

namespace st = orvika::core::settings;

namespace {
const QString kMeasure = QStringLiteral("@My");

Qt::BrushStyle HatchStyle(int style) {
    switch (style) {
    case 0:
        return Qt::SolidPattern;
    case 2:
        return Qt::HorPattern;
    case 3:
        return Qt::VerPattern;
    case 4:
        return Qt::FDiagPattern;
    case 5:
        return Qt::BDiagPattern;
    case 6:
        return Qt::CrossPattern;
    case 7:
        return Qt::DiagCrossPattern;
    default:
        return Qt::NoBrush;
    }
}
} // namespace

Utskrift& DrawingEngine() {
    static Utskrift engine;
    return engine;
}

Utskrift::Utskrift() {
    PrintCallback = [](Utskrift& u) { u.TestPage(); };
    ClickCallback = [](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        foundation::ui().beep();
    };
}

void Utskrift::LoadViewSettings() {
    const int z = st::ReadInteger(QStringLiteral("PreViewZoom"));
    if (z > 0)
        m_zoom = z;
    m_rotated = st::ReadBool(QStringLiteral("RotatedView"));
}

// Rebuilds the geometry from surface, zoom, rotation and margins, and puts the origin back at the
// margin corner. At zoom 5, upright, with 10 mm margins the box is 1050 by 1485 pixels, the frame
// runs from 50 to 999 across, m_halfWidth is 94 and m_rightMm is 199. Half sizes are measured
// inside the frame, while m_rightMm and m_bottomMm count from the sheet's edge.
void Utskrift::ResetView() {
    const int left = MarginSetting(QStringLiteral("Skriver_VenstreMarg"));
    const int top = MarginSetting(QStringLiteral("Skriver_ToppMarg"));
    const int right = MarginSetting(QStringLiteral("Skriver_HoyreMarg"));
    const int bottom = MarginSetting(QStringLiteral("Skriver_BunnMarg"));
    if (m_printing && m_surface) {
        // The page is turned before it is measured, as width and height change places with the
        // orientation.
        m_surface->setLandscape(m_rotated);
        m_boxWidth = m_surface->pageWidth();
        m_boxHeight = m_surface->pageHeight();
        // The short side counts as 210 mm: 4960 pixels give 23 pixels per millimetre. The floor of
        // 1 keeps the divisions below from dividing by zero.
        m_scale = std::max(1, (m_rotated ? m_surface->pageHeight() : m_surface->pageWidth()) / 210);
    } else {
        m_zoom = std::max(1, m_zoom);
        m_boxWidth = m_zoom * (m_rotated ? 297 : 210);
        m_boxHeight = m_zoom * (m_rotated ? 210 : 297);
        m_scale = m_zoom;
    }
    m_originX = left;
    m_originY = top;
    m_frameLeft = m_originX * m_scale;
    m_frameTop = m_originY * m_scale;
    m_frameRight = m_boxWidth - right * m_scale - 1;
    m_frameBottom = m_boxHeight - bottom * m_scale - 1;
    m_centreX = m_frameRight / 2;
    m_centreY = m_frameBottom / 2;
    m_halfWidth = (m_frameRight - m_frameLeft) / 2 / m_scale;
    m_halfHeight = (m_frameBottom - m_frameTop) / 2 / m_scale;
    m_rightMm = m_frameRight / m_scale;
    m_bottomMm = m_frameBottom / m_scale;
}

void Utskrift::ShowPreview() {
    m_surface = nullptr;
    m_printing = false;
    if (showPreviewWindow)
        showPreviewWindow();
}

void Utskrift::PaintPreview(Canvas& surface) {
    // The surface lives for one paint only.
    struct Release {
        Utskrift& u;
        // Runs on every way out, also when an exception leaves the paint, so no later operation
        // draws on a surface that is gone.
        ~Release() { u.m_surface = nullptr; }
    } release{*this};
    m_surface = &surface;
    m_printing = false;
    // Without this a repaint would begin where the last one's SetOrigin or AdvanceLines ended.
    ResetView();
    surface.setPen({});
    surface.setBrush({});
    surface.setFont({});
    if (PrintCallback) {
        try {
            PrintCallback(*this);
        } catch (const std::exception& e) {
            foundation::WriteLog(QStringLiteral("FEIL: forhåndsvisning: ") +
                                 QString::fromUtf8(e.what()));
        }
    }
}

void Utskrift::PreviewClick(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) {
    if (button != Qt::LeftButton)
        return;
    if (ClickCallback)
        ClickCallback(button, mods, x - m_frameLeft, y - m_frameTop);
}

void Utskrift::PrintDrawing() {
    Canvas* printer = Printer();
    if (!printer) {
        foundation::ui().messageBox(QStringLiteral("FEIL"), QString::fromLatin1(kNoCanvasText));
        return;
    }
    if (!ShowPrintDialog(*printer))
        return;
    // Whatever the drawing does, the engine goes back to the preview afterwards.
    struct Restore {
        Utskrift& u;
        ~Restore() {
            u.m_surface = nullptr;
            u.m_printing = false;
        }
    } restore{*this};
    // ResetView measures the printer's page only when both of these are set; otherwise it works
    // out preview sizes.
    m_printing = true;
    m_surface = printer;
    ResetView();
    // The one-shot title names this drawing only; later drawings go out unnamed.
    printer->setJobTitle(jobTitle);
    if (!printer->beginDoc()) {
        foundation::WriteLog(QStringLiteral("FEIL: ") + QString::fromLatin1(kNoCanvasText));
        foundation::ui().messageBox(QStringLiteral("FEIL"), QString::fromLatin1(kNoCanvasText));
        return;
    }
    printer->setPen({});
    printer->setBrush({});
    printer->setFont({});
    try {
        if (PrintCallback)
            PrintCallback(*this);
    } catch (const std::exception& e) {
        foundation::WriteLog(QStringLiteral("FEIL: utskrift: ") + QString::fromUtf8(e.what()));
    }
    // Reached after a failed drawing too, so the started document is closed with what was drawn.
    printer->endDoc();
    // Cleared only once a document has gone out: after a cancelled dialog or a failed start the
    // title is still there for the next try.
    jobTitle.clear();
}

void Utskrift::ZoomIn() {
    ++m_zoom;
    ResetView();
}

void Utskrift::ZoomOut() {
    if (m_zoom > 1)
        --m_zoom;
    ResetView();
}

void Utskrift::WholePage(int screenHeight) {
    // Dividing down makes the sheet fit: 1000 pixels against 297 mm give zoom 3 and a sheet 891
    // pixels high. Under 297 pixels the zoom stays at 1 and the sheet is taller than the screen.
    m_zoom = std::max(1, screenHeight / (m_rotated ? 210 : 297));
    ResetView();
}

void Utskrift::PageWidth(int screenWidth) {
    m_zoom = std::max(1, screenWidth / (m_rotated ? 297 : 210));
    ResetView();
}

void Utskrift::Rotate() {
    m_rotated = !m_rotated;
    st::WriteBool(QStringLiteral("RotatedView"), m_rotated);
    ResetView();
}

void Utskrift::StoreZoom() const {
    st::WriteInteger(QStringLiteral("PreViewZoom"), m_zoom);
}

void Utskrift::SetOriginX(int mm) {
    // m_frameLeft divided by the scale is the left margin again, so the origin is set from the
    // frame and not added to the previous one: with a 10 mm margin, 60 gives 70 however often it
    // is called.
    m_originX = mm + m_frameLeft / m_scale;
}
void Utskrift::SetOriginY(int mm) {
    m_originY = mm + m_frameTop / m_scale;
}

void Utskrift::AdvanceLines(double n) {
    // Unlike SetOriginY this moves on from the present origin. The result is a whole millimetre:
    // 1.5 lines of 5 mm from 40 give 47.5, stored as 48.
    m_originY = int(std::lround(m_lineHeight * n + m_originY));
}

void Utskrift::PenWidth(int n) {
    if (!m_surface)
        return;
    CanvasPen p = m_surface->pen();
    // A third of the scale is taken first and cut to a whole number: at scale 23 a width of 2 is
    // 14 pixels, at scale 5 it is 2. Below scale 3 the product is 0 and the floor of 1 applies.
    p.width = std::max(1, n * (m_scale / 3));
    m_surface->setPen(p);
}

int Utskrift::FontSize(int pt) const {
    // The printer gets the point size as it is; the preview size follows the zoom, so 10 points at
    // scale 5 become 13.
    if (m_printing)
        return pt;
    return std::max(1, int(std::lround(pt / 3.85 * m_scale)));
}

void Utskrift::measureLine() {
    // The division cuts off the fraction, so 1 mm is added to keep lines apart: 23 pixels at scale
    // 5 give 4 + 1. Callers must have checked the surface.
    m_lineHeight = m_surface->textHeight(kMeasure) / m_scale + 1;
}

void Utskrift::Font(const QString& name, int pt) {
    if (!m_surface)
        return;
    CanvasFont f = m_surface->font();
    f.name = name;
    f.size = FontSize(pt);
    m_surface->setFont(f);
    measureLine();
}

void Utskrift::Text(int x, int y, const QString& text) {
    if (!m_surface)
        return;
    m_surface->textOut(px(x), py(y), text);
    measureLine();
    m_widest = std::max(m_widest, m_surface->textWidth(text) / m_scale);
}

void Utskrift::TextLine(const QString& text) {
    Text(1, 0, text);
    if (autoAdvance)
        AdvanceLines(1);
}

void Utskrift::RotatedText(int angle, int x, int y, const QString& text) {
    if (!m_surface)
        return;
    const CanvasFont old = m_surface->font();
    CanvasFont f = old;
    // Tenths of a degree, as the test page's labels show: 900 is a quarter turn.
    f.escapement = angle;
    m_surface->setFont(f);
    Text(x, y, text);
    m_surface->setFont(old);
}

void Utskrift::TextFromRight(int gap, const QString& text) {
    if (!m_surface)
        return;
    // The result is relative to the origin, so the text ends about gap + 1 mm from the frame's
    // right side only with the origin at the left margin; after SetOrigin(10, 0) it stands 10 mm
    // further right.
    const int x = (m_frameRight - m_frameLeft - m_surface->textWidth(text)) / m_scale - gap - 1;
    Text(x, 0, text);
}

void Utskrift::SourceNote(const QString& text) {
    if (!m_surface)
        return;
    CanvasFont f = m_surface->font();
    f.name = st::ReadString(QStringLiteral("Skriver_Font"));
    if (f.name.isEmpty())
        f.name = QStringLiteral("Arial");
    f.size = FontSize(8);
    f.bold = f.italic = f.underline = f.strikeOut = false;
    f.color = colours::kBlack;
    m_surface->setFont(f);
    const int n = m_halfWidth * m_scale - m_surface->textWidth(text) / 2;
    // Placed from the frame and not from the origin, so SetOrigin has no effect on it. The font
    // set above stays in use afterwards.
    m_surface->textOut(m_frameLeft + 5 * m_scale,
                       m_frameBottom - m_surface->textHeight(kMeasure) - 10,
                       QString::number(n) + QStringLiteral("-") + text);
}

// dx and dy are lengths, not an end point: Line(20, 100, 140, 0) runs level from 20 to 160.
void Utskrift::Line(int x, int y, int dx, int dy) {
    if (m_surface)
        m_surface->line(px(x), py(y), px(x + dx), py(y + dy));
}

void Utskrift::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (m_surface)
        m_surface->arc(px(x1), py(y1), px(x2), py(y2), px(x3), py(y3), px(x4), py(y4));
}

void Utskrift::Ellipse(int x1, int y1, int x2, int y2) {
    if (m_surface)
        m_surface->ellipse(px(x1), py(y1), px(x2), py(y2));
}

// Direction 3 points right and 5 points down; other values draw nothing. BlockArrow(113, 10, 2, 3)
// has a shaft from 113 to 115 across and 9 to 11 down, and its tip at 118. The outline ends on its
// first point, which closes it.
void Utskrift::BlockArrow(int x, int y, int s, int direction) {
    if (!m_surface)
        return;
    const int h = s / 2;
    QList<QPoint> mm;
    if (direction == 3)
        mm = {{x + s, y - h},     {x, y - h},         {x, y + h},         {x + s, y + h},
              {x + s, y + h + s}, {x + 2 * s + h, y}, {x + s, y - h - s}, {x + s, y - h}};
    else if (direction == 5)
        mm = {{x - h, y + s},         {x - h, y},         {x - h + s, y},     {x - h + s, y + s},
              {x - h + 2 * s, y + s}, {x, y + 2 * s + h}, {x - h - s, y + s}, {x - h, y + s}};
    else
        return;
    QList<QPoint> pts;
    for (const QPoint& p : mm)
        pts.append(QPoint(px(p.x()), py(p.y())));
    m_surface->polygon(pts);
}

void Utskrift::HatchedBox(int x1, int y1, int x2, int y2, int style) {
    if (!m_surface)
        return;
    CanvasPen p = m_surface->pen();
    p.color = colours::kWhite;
    m_surface->setPen(p);
    m_surface->setBrush({colours::kBlack, HatchStyle(style)});
    m_surface->rectangle(px(x1), py(y1), px(x2), py(y2));
    // Pen and brush end up black and solid white whatever they were before; a caller with other
    // colours sets them again.
    p.color = colours::kBlack;
    m_surface->setPen(p);
    m_surface->setBrush({colours::kWhite, Qt::SolidPattern});
}

void Utskrift::PageFrame() {
    if (!m_surface)
        return;
    PenWidth(2);
    CanvasPen p = m_surface->pen();
    p.color = colours::kBlack;
    m_surface->setPen(p);
    m_surface->rectangle(m_frameLeft, m_frameTop, m_frameRight, m_frameBottom);
}

void Utskrift::Grid(int step, const QColor& colour) {
    // A step of zero or less would never reach the end of the loops below.
    if (!m_surface || step <= 0)
        return;
    const CanvasPen old = m_surface->pen();
    m_surface->setPen({colour, 1, Qt::SolidLine});
    // The loop counts from the sheet's edge, as m_originX and m_rightMm do; px() would add the
    // origin a second time.
    for (int x = m_originX; x <= m_rightMm; x += step)
        m_surface->line(x * m_scale, m_originY * m_scale, x * m_scale, m_bottomMm * m_scale);
    for (int y = m_originY; y <= m_bottomMm; y += step)
        m_surface->line((m_originX + 1) * m_scale, y * m_scale, m_rightMm * m_scale, y * m_scale);
    CanvasPen p = m_surface->pen();
    p.color = old.color;
    m_surface->setPen(p);
}

void Utskrift::TitleBlock(const QString& title) {
    if (!m_surface)
        return;
    auto s = [](const char* key) { return st::ReadString(QString::fromLatin1(key)); };
    PageFrame();
    // The grid starts 5 mm inside the frame and 5 mm under the 20 mm heading. Grid takes no end
    // arguments, so the right and bottom limits are drawn in by 5 mm for this call and then put
    // back.
    SetOrigin(5, 25);
    m_rightMm -= 5;
    m_bottomMm -= 5;
    Grid(4, colours::kGrid);
    m_rightMm += 5;
    m_bottomMm += 5;
    SetOrigin(0, 0);

    PenWidth(2);
    CanvasPen p = m_surface->pen();
    p.color = colours::kBlack;
    m_surface->setPen(p);
    const int rule = m_frameTop + 20 * m_scale;
    m_surface->line(m_frameLeft, rule, m_frameRight, rule);

    m_surface->setBrush({colours::kGreen, Qt::SolidPattern});
    m_surface->roundRect((m_halfWidth + m_originX + 1) * m_scale, m_frameTop + 1 * m_scale,
                         m_frameRight - 1 * m_scale, m_frameTop + 19 * m_scale, 5 * m_scale,
                         5 * m_scale);
    Font(QStringLiteral("Arial"), 20);
    CanvasFont f = m_surface->font();
    f.color = colours::kWhite;
    m_surface->setFont(f);
    Text(m_halfWidth + 4, 2, title);

    m_surface->setBrush({colours::kWhite, Qt::SolidPattern});
    f = m_surface->font();
    // Font() does not touch colour or style, so the title's white would otherwise carry over to
    // the company name.
    f.color = colours::kBlack;
    f.bold = f.italic = f.underline = f.strikeOut = false;
    m_surface->setFont(f);
    const QString face = s("Skriver_HeaderFont");
    Font(face.isEmpty() ? QStringLiteral("Arial") : face, 20);
    Text(4, 2, s("Firma_Navn"));
    Font(QStringLiteral("Arial"), 12);
    Text(4, 14, s("Firma_PostNr") + QStringLiteral(" ") + s("Firma_PostSted"));

    Font(QStringLiteral("Arial"), 6);
    SetOrigin(60, 3);
    autoAdvance = true;
    // The labels are measured as they are printed: if the widest is 8 mm, the values start at 8 +
    // 62 = 70, leaving 2 mm between the columns.
    m_widest = 0;
    for (const char* label : {"e-post:", "telefon:", "telefax:", "mobiltlf.:", "org.nr.:"})
        TextLine(QString::fromLatin1(label));
    SetOrigin(m_widest + 62, 3);
    // Same order and font as the labels, and an empty setting still advances one line, so each
    // value stays beside its label.
    for (const char* key :
         {"Firma_Epost", "Firma_Telefon", "Firma_Telefax", "Firma_Mobil", "Firma_OrgNr"})
        TextLine(s(key));
    SetOrigin(0, 0);
    PenWidth(1);
}

void Utskrift::TestPage() {
    TitleBlock(QStringLiteral("Test utskrift"));
    PenWidth(1);
    SetOrigin(10, 40);
    Line(20, 0, 140, 0);
    Line(20, 100, 140, 0);
    Arc(0, 0, 40, 100, 20, 0, 20, 100);
    Ellipse(140, 0, 180, 100);
    Ellipse(143, 5, 177, 95);
    Font(QStringLiteral("Arial"), 10);
    BlockArrow(113, 10, 2, 3);
    SetOrigin(10, 170);
    Line(100, 0, 0, 30);
    Font(QStringLiteral("Arial Black"), 12);
    Text(10, 0, QStringLiteral("TESTING"));
    HatchedBox(21, 11, 29, 19, 7);
    HatchedBox(21, 26, 29, 34, 7);
    for (const char* t : {"Test 123", "Ny linje under", "Skal være på", "Samme vertikale linje"}) {
        TextFromRight(100, QString::fromUtf8(t));
        AdvanceLines(1);
    }
    Font(QStringLiteral("Arial"), 10);
    Text(38, 24, QStringLiteral("Testing 1234"));
    SourceNote(QStringLiteral("tegningskilde: TEST"));
    Font(QStringLiteral("Courier New"), 10);
    SetOrigin(0, 0);
    Text(1, 21,
         QStringLiteral("12345678901234567890123456789012345678901234567890123456789012345678901234"
                        "567890123456789012"));
    Font(QStringLiteral("Arial"), 22);
    Text(1, 31, QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 ÆØÅ"));
    Font(QStringLiteral("Times New Roman"), 16);
    Text(
        1, 41,
        QStringLiteral(
            "Dette er en test 123 ÆØÅ xxxx Dette er en test 123 xxx ÆØÅ Dette er en test 123 ÆØÅ"));
    Font(QStringLiteral("Arial"), 12);
    // Steps of ten degrees, 100 to 3600 tenths, make a full circle round one point.
    for (int i = 1; i <= 36; ++i)
        RotatedText(i * 100, 100, 250, QStringLiteral("Rotert tekst, %1 grader").arg(10 * i));
}

} // namespace orvika::core::printing
