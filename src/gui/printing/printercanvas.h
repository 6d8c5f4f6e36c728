#pragma once
// The canvas on a real printer: a QPrinter over CUPS (or a PDF file when named), at the
// fixed printing resolution whatever the printer reports.

#include "printing/paintercanvas.h"

#include <QPrinter>

namespace orvika::gui::printing {

class PrinterCanvas : public core::printing::PainterCanvas {
public:
    PrinterCanvas();
    ~PrinterCanvas() override;

    QPrinter& printer() { return m_printer; }
    // A PDF file instead of the printer queue (empty: the queue again).
    void setOutputFile(const QString& fileName);

    QStringList printerNames() const override;
    int printerIndex() const override { return m_index; }
    bool selectPrinter(int index) override;
    void setLandscape(bool on) override;
    bool landscape() const override;
    int pageWidth() const override;
    int pageHeight() const override;
    bool beginDoc() override;
    void endDoc() override;
    void newPage() override;
    void abortDoc() override;
    bool busy() const override { return m_painter.isActive(); }
    int pageNumber() const override { return busy() ? m_page : 0; }

private:
    QRect fullPage() const;

    QPrinter m_printer;
    QPainter m_painter;
    int m_index = -1;
    int m_page = 0;
};

// The printers of the system, as the settings dialog lists them (index order).
QStringList AvailablePrinters();

} // namespace orvika::gui::printing
