#pragma once
// The list engine: running text line by line on the printer page, with a page header, tab
// columns, yellow bands behind lines, and page numbers. Every list and report of the program
// prints through it; labels and envelopes borrow its unit, fonts and line feed.
//
// One job at a time, in one module-wide instance (`ListEngine()`), on the printer canvas
// (`Printer()`). Positions are device pixels; the line position is the bottom of the current
// line, so text hangs above it. Values are kept in plain ints: a large font at a high
// resolution has a pitch far beyond a byte.

#include "canvas.h"

#include <QString>
#include <array>

namespace orvika::core::printing {

class Prnproc {
public:
    static constexpr int kStops = 21; // stops 0..20
    static constexpr int kMaxMarginMm = 100;

    // Printer, optional print dialog, orientation, a running job. False: print nothing.
    bool PrinterSetup();
    // Resets the job state and starts the document. False (after the message) when the
    // printer canvas cannot be taken; nothing is then drawn and no job is running.
    bool BeginListJob(const QString& headerText, const QString& titleText);
    void PrintPageHeader();
    void PrintHeadingLine(const QString& text);
    // One line feed, then the text; TAB characters split it into columns. False when the
    // page is full after this line (the line itself is printed).
    bool PrintLine(const QString& text);
    void NewListPage();
    // The same page break without the header: for pages that print their own, or none.
    void NewPageWithoutHeader();
    void EndListJob();
    void LineFeed(double count);
    bool PageFull() const;
    bool PrintInColumn(int column, const QString& text);
    // Kind 0 device pixels, 1 nominal millimetres, 3 widths of "M", 4 page fractions;
    // index 0 makes an equally spaced set.
    void SetTabStops(int index, int amount, int kind);
    void MarkBand(int fromStop, int toStop, bool framed);
    void UseBodyFont();
    void UseArialFont(int size);
    void SetBold(bool on);
    // Device pixels per nominal millimetre: page width div 200 (div 300 in landscape).
    int PrintUnit() const;

    // The next printed line lies on a band.
    bool StripeRow = false;

    Canvas* canvas() const;
    bool jobRunning() const { return m_running; }
    int linePosition() const { return m_linePos; }
    void setLinePosition(int y) { m_linePos = y; }
    int cursorX() const { return m_cursorX; }
    int columnIndex() const { return m_column; }
    int tabStop(int index) const { return m_stops[size_t(index)]; }
    int textHeight() const { return m_textHeight; }
    int linePitch() const { return m_pitch; }
    int leftMargin() const { return m_left; }
    int topMargin() const { return m_top; }
    int bottomMargin() const { return m_bottom; }
    int rightMargin() const; // read from the settings each time
    int bottomLimit() const;
    const QString& companyLine() const { return m_companyLine; }
    // A report may print another line under the header (after BeginListJob, which sets it).
    void setCompanyLine(const QString& line) { m_companyLine = line; }
    const QString& headerText() const { return m_header; }
    const QString& titleText() const { return m_title; }

private:
    void printPageNumber();
    int measure(); // height of "ABCJabcj" in the current font

    bool m_running = false;
    int m_left = 0, m_top = 0, m_bottom = 0;
    int m_linePos = 0;
    int m_cursorX = 0; // -1: past the last stop, the rest of the line is not printed
    int m_column = 0;
    std::array<int, kStops> m_stops{};
    int m_textHeight = 50;
    int m_pitch = 0;
    int m_bodySize = 8;
    bool m_bandFramed = false;
    bool m_pageBreakSeen = false;
    QString m_header;
    QString m_title;
    QString m_companyLine;
};

Prnproc& ListEngine();

// A nominal-millimetre setting clamped to what fits on a page.
int MarginSetting(const QString& key);

// The message of a printer canvas that cannot be taken.
inline constexpr const char* kNoCanvasText = "Kan ikke opprette nytt printcanvas";

} // namespace orvika::core::printing
