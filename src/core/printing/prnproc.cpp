/*
 * Lays out lists line by line on the canvas that Printer() gives. The order is PrinterSetup,
 * BeginListJob, which resets the state and opens the document, PrintPageHeader, then the lines,
 * and EndListJob. PrintLine and PrintInColumn return false on a full page, and the caller then
 * starts a new one. They share m_linePos, the bottom edge of the current line; text is drawn one
 * text height above it. LineFeed measures the font of the moment, so a font must be chosen before
 * the line it is for.
 */
#include "prnproc.h"

#include "database/tableops/tableops.h"
#include "foundation/log.h"
#include "foundation/ui.h"
#include "settings/settings.h"

#include <algorithm>
#include <cmath>

namespace orvika::core::printing {

namespace st = orvika::core::settings;
using foundation::WriteLog;

namespace {
const QString kMeasure = QStringLiteral("ABCJabcj");
const QChar kTab = QLatin1Char('\t');
} // namespace

// One engine for the whole program, made at the first call. Its state outlives a job, which is why
// BeginListJob resets it.
Prnproc& ListEngine() {
    static Prnproc engine;
    return engine;
}

int MarginSetting(const QString& key) {
    return std::clamp(st::ReadInteger(key), 0, Prnproc::kMaxMarginMm);
}

Canvas* Prnproc::canvas() const {
    return Printer();
}

int Prnproc::PrintUnit() const {
    Canvas* c = canvas();
    if (!c)
        return 1;
    // A nominal millimetre: the page width in 200 parts upright or 300 in landscape, rounded down,
    // so 4960 pixels give 24. At least 1, or margins and tab stops would all collapse to 0 on a
    // very narrow page.
    return std::max(1, c->pageWidth() / (c->landscape() ? 300 : 200));
}

// Read from the settings at each use, while the left, top and bottom margins are fixed when the
// job begins.
int Prnproc::rightMargin() const {
    return MarginSetting(QStringLiteral("Skriver_HoyreMarg")) * PrintUnit();
}

int Prnproc::bottomLimit() const {
    Canvas* c = canvas();
    return (c ? c->pageHeight() : 0) - m_bottom;
}

// Stores the height of the current font for the lines that follow. The canvas is not tested here;
// callers must have done that.
int Prnproc::measure() {
    m_textHeight = canvas()->textHeight(kMeasure);
    return m_textHeight;
}

bool Prnproc::PrinterSetup() {
    Canvas* c = canvas();
    if (!c) {
        foundation::ui().messageBox(QStringLiteral("FEIL"), QString::fromLatin1(kNoCanvasText));
        return false;
    }
    const int index = st::ReadInteger(QStringLiteral("Skriver_Index"));
    if (!c->selectPrinter(index)) {
        WriteLog(QStringLiteral("ADVARSEL: skriver nr. %1 finnes ikke, bruker standardskriveren")
                     .arg(index));
        // -1 asks for the default printer.
        c->selectPrinter(-1);
    }
    bool go = true;
    // The stored value 1 leaves the dialog out, and the run then goes ahead unasked.
    if (st::ReadInteger(QStringLiteral("Skriver_VisDialog")) != 1)
        go = ShowPrintDialog(*c);
    // Set after the dialog, so the stored orientation has the last word.
    c->setLandscape(st::ReadInteger(QStringLiteral("Skriver_Orientering")) == 1);
    if (c->busy()) {
        if (database::AskYesNo(QStringLiteral("En utskrift pågår allerede, vil du avbryte denne ?"),
                               true)) {
            c->abortDoc();
            m_running = false;
        } else {
            // The old job keeps the printer: starting another one on it would fail midway.
            return false;
        }
    }
    return go;
}

bool Prnproc::BeginListJob(const QString& headerText, const QString& titleText) {
    Canvas* c = canvas();
    m_linePos = 0;
    m_column = 0;
    m_cursorX = 0;
    StripeRow = false;
    m_bandFramed = false;
    m_pageBreakSeen = false;
    m_running = false;
    if (!c) {
        foundation::ui().messageBox(QStringLiteral("FEIL"), QString::fromLatin1(kNoCanvasText));
        return false;
    }
    const int unit = PrintUnit();
    m_left = MarginSetting(QStringLiteral("Skriver_VenstreMarg")) * unit;
    m_top = MarginSetting(QStringLiteral("Skriver_ToppMarg")) * unit;
    m_bottom = MarginSetting(QStringLiteral("Skriver_BunnMarg")) * unit;
    // Starting values only, giving a pitch of 50 + 4 = 54; the first LineFeed replaces both with
    // those of the font in use.
    m_textHeight = 50;
    m_pitch = m_textHeight + m_textHeight / 12;
    m_bodySize = 8;
    // Counted from the page's left edge, not from the margin.
    for (int i = 1; i < kStops; ++i)
        m_stops[size_t(i)] = i * unit * 10;

    auto s = [](const char* key) { return st::ReadString(QString::fromLatin1(key)); };
    m_companyLine =
        s("Firma_PostNr") + QStringLiteral(" ") + s("Firma_PostSted") +
        QStringLiteral("   e-post: ") + s("Firma_Epost") + QStringLiteral("   telefon: ") +
        s("Firma_Telefon") + QStringLiteral("   telefax: ") + s("Firma_Telefax") +
        QStringLiteral("   mobiltlf.: ") + s("Firma_Mobil") + QStringLiteral("   org.nr.: ") +
        s("Firma_OrgNr") + QStringLiteral("   kontonr.: ") + s("Firma_KontoNr");

    c->setBrush({colours::kWhite, Qt::SolidPattern});
    c->setPen({colours::kBlack, 1, Qt::SolidLine});
    // Must come before beginDoc, where the PDF canvas writes the title into its file.
    c->setJobTitle(titleText);
    if (!c->beginDoc()) {
        WriteLog(QStringLiteral("FEIL: ") + QString::fromLatin1(kNoCanvasText));
        foundation::ui().messageBox(QStringLiteral("FEIL"), QString::fromLatin1(kNoCanvasText));
        return false;
    }
    m_running = true;
    // A bottom margin of 0 becomes a tenth of the page height, which also leaves room for the page
    // number below the list.
    if (m_bottom == 0)
        m_bottom = c->pageHeight() / 10;
    m_header = headerText;
    m_title = titleText;
    return true;
}

void Prnproc::PrintPageHeader() {
    Canvas* c = canvas();
    if (!c)
        return;
    SetBold(false);
    if (st::ReadInteger(QStringLiteral("Skriver_Fortrykt")) == 1) {
        // The paper carries the letterhead.
        UseArialFont(30);
        c->textOut(m_left, m_top, m_title);
        m_linePos += measure() + m_top;
    } else {
        CanvasFont f = c->font();
        f.name = QStringLiteral("Times New Roman");
        f.size = 20;
        c->setFont(f);
        c->textOut(m_left, m_top, m_header);
        const int right = c->pageWidth() - rightMargin();
        // Right-aligned by its measured width, so the font set above must still be current.
        c->textOut(right - c->textWidth(m_title), m_top, m_title);
        m_linePos = measure() + m_top;
        c->line(m_left, m_linePos, right, m_linePos);
        UseArialFont(6);
        // PrintLine feeds by the height of the small font just chosen, which puts the company line
        // right below the rule.
        PrintLine(m_companyLine);
    }
    // This font prints nothing; its height sets the gap of two lines before the list, which then
    // goes on in the body font.
    UseArialFont(12);
    LineFeed(2);
    UseBodyFont();
}

// Moves down by count lines of the current font, fractions allowed. A text height of 60 gives a
// pitch of 60 + 5 = 65, so 2 lines move 130 pixels.
void Prnproc::LineFeed(double count) {
    Canvas* c = canvas();
    if (!c)
        return;
    measure();
    m_pitch = m_textHeight + m_textHeight / 12;
    m_linePos += int(std::lround(m_pitch * count));
    m_column = 0;
    m_cursorX = m_left;
    CanvasBrush b = c->brush();
    // Ends the yellow of a marked band; otherwise the text cells of the next line would still be
    // filled with it.
    b.color = colours::kWhite;
    c->setBrush(b);
}

bool Prnproc::PageFull() const {
    return m_linePos >= bottomLimit();
}

// Each tab ends a column: "A\tB\tC" puts A and B in columns 0 and 1 through PrintInColumn, and C
// at the cursor it leaves, stop 2. The line is printed even when the answer is false; false means
// that the next one needs a new page.
bool Prnproc::PrintLine(const QString& text) {
    Canvas* c = canvas();
    if (!c)
        return false;
    LineFeed(1);
    // Drawn after the feed, which sets its position and height, and before the text, which it
    // would otherwise cover.
    if (StripeRow)
        MarkBand(0, 0, m_bandFramed);
    QString rest = text;
    for (qsizetype tab = rest.indexOf(kTab); tab >= 0; tab = rest.indexOf(kTab)) {
        PrintInColumn(m_column, rest.left(tab));
        rest.remove(0, tab + 1);
    }
    // The cursor is -1 once the stops are used up, and the remaining text is then left out.
    if (m_cursorX >= 0)
        c->textOut(m_cursorX, m_linePos - m_textHeight, rest);
    return !PageFull();
}

// Prints on the line last fed without moving down, so LineFeed has to come first when it is called
// on its own.
bool Prnproc::PrintInColumn(int column, const QString& text) {
    Canvas* c = canvas();
    const bool full = PageFull();
    if (!c)
        return false;
    // Columns past the last stop have no place on the line: they stay blank.
    if (column >= 0 && column < kStops)
        c->textOut(m_stops[size_t(column)], m_linePos - m_textHeight, text);
    m_column = column + 1;
    m_cursorX = (m_column >= 0 && m_column < kStops) ? m_stops[size_t(m_column)] : -1;
    return !full;
}

// Sets one stop at a distance from the left margin, by kind: 0 pixels, 1 print units, 3 widths of
// an M, 4 eighths of the page width, or twelfths in landscape. Other kinds change nothing. M
// widths depend on the font current at the call.
void Prnproc::SetTabStops(int index, int amount, int kind) {
    Canvas* c = canvas();
    if (!c || index < 0 || index >= kStops)
        return;
    int added = 0;
    switch (kind) {
    case 0:
        added = amount;
        break;
    case 1:
        added = amount * PrintUnit();
        break;
    case 3:
        added = amount * c->textWidth(QStringLiteral("M"));
        break;
    case 4:
        added = amount * (c->landscape() ? c->pageWidth() / 12 : c->pageWidth() / 8);
        break;
    default:
        return;
    }
    m_stops[size_t(index)] = m_left + added;
    // Index 0 spreads all the stops evenly: 20 units of 24 pixels give 480, so stop 3 lies 1440
    // from the margin. It overwrites single stops, so it must be set before them.
    if (index == 0) {
        const int w = m_stops[0] - m_left;
        for (int i = 1; i < kStops; ++i)
            m_stops[size_t(i)] = m_left + i * w;
        m_stops[0] = m_left;
    }
}

// Marks the line last fed, between two stops or, when both are 0, from margin to margin. The
// yellow brush stays on the canvas so that text cells printed on the band match it, until the next
// LineFeed.
void Prnproc::MarkBand(int fromStop, int toStop, bool framed) {
    Canvas* c = canvas();
    if (!c)
        return;
    CanvasBrush b = c->brush();
    b.color = colours::kYellow;
    b.style = Qt::SolidPattern;
    c->setBrush(b);
    int x1, x2;
    if (fromStop != 0 || toStop != 0) {
        x1 = m_stops[size_t(std::clamp(fromStop, 0, kStops - 1))];
        x2 = m_stops[size_t(std::clamp(toStop, 0, kStops - 1))];
    } else {
        x1 = m_left - 1;
        x2 = c->pageWidth() - rightMargin();
    }
    const int y1 = m_linePos - m_pitch;
    const int y2 = m_linePos + 1;
    if (framed)
        c->rectangle(x1, y1, x2, y2);
    else
        c->fillRect(x1, y1, x2, y2);
}

void Prnproc::PrintHeadingLine(const QString& text) {
    SetBold(true);
    StripeRow = true;
    m_bandFramed = true;
    PrintLine(text);
    // Switched off whatever it was before; a caller striping its rows has to set it again.
    StripeRow = false;
    m_bandFramed = false;
    SetBold(false);
}

void Prnproc::NewListPage() {
    if (!canvas())
        return;
    NewPageWithoutHeader();
    PrintPageHeader();
}

void Prnproc::NewPageWithoutHeader() {
    Canvas* c = canvas();
    if (!c)
        return;
    // Has to come before newPage, while the canvas still counts and draws on the old page.
    printPageNumber();
    m_pageBreakSeen = true;
    m_linePos = 0;
    m_column = 0;
    c->newPage();
}

void Prnproc::EndListJob() {
    Canvas* c = canvas();
    if (!c)
        return;
    // The last page gets its number only if there was a page break, so a list of one page carries
    // none.
    if (m_pageBreakSeen)
        printPageNumber();
    c->endDoc();
    m_running = false;
}

void Prnproc::printPageNumber() {
    if (st::ReadInteger(QStringLiteral("Skriver_Sidenummer")) != 1)
        return;
    Canvas* c = canvas();
    // The body font remains current afterwards, so a caller of NewPageWithoutHeader must choose
    // its font again.
    UseBodyFont();
    const int h = c->textHeight(kMeasure);
    // Placed five text heights below the list's limit, inside the bottom margin, and starting at
    // the middle of the page.
    c->textOut(c->pageWidth() / 2, bottomLimit() + 5 * h,
               QStringLiteral("-%1-").arg(c->pageNumber()));
}

void Prnproc::UseBodyFont() {
    Canvas* c = canvas();
    if (!c)
        return;
    // Changes a copy of the current font, so bold and colour carry over; only SetBold turns bold
    // on or off.
    CanvasFont f = c->font();
    f.name = QStringLiteral("Courier New");
    f.size = m_bodySize;
    c->setFont(f);
}

void Prnproc::UseArialFont(int size) {
    Canvas* c = canvas();
    if (!c)
        return;
    CanvasFont f = c->font();
    f.name = QStringLiteral("Arial");
    f.size = size;
    c->setFont(f);
}

void Prnproc::SetBold(bool on) {
    Canvas* c = canvas();
    if (!c)
        return;
    CanvasFont f = c->font();
    f.bold = on;
    // Also clears the other styles, so each call gives plain or bold text whatever was set before.
    f.italic = f.underline = f.strikeOut = false;
    c->setFont(f);
}

} // namespace orvika::core::printing
