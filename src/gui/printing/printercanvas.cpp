/*
 * Runs print jobs by opening a QPainter on a QPrinter and lending it to the base canvas from
 * beginDoc() until endDoc() or abortDoc(). The active painter is itself the busy state, which each
 * of these calls checks first. Printer, orientation and output file are settings of the same
 * QPrinter, to be chosen before a job begins.
 */
#include "printercanvas.h"

#include "foundation/log.h"

#include <QPageLayout>
#include <QPrinterInfo>

namespace orvika::gui::printing {

namespace cp = orvika::core::printing;

QStringList AvailablePrinters() {
    return QPrinterInfo::availablePrinterNames();
}

PrinterCanvas::PrinterCanvas()
    : cp::PainterCanvas(cp::kPrintDpi), m_printer(QPrinter::HighResolution) {
    m_printer.setResolution(cp::kPrintDpi);
    m_printer.setFullPage(true);
    m_printer.setPageSize(QPageSize(QPageSize::A4));
    selectPrinter(-1);
}

PrinterCanvas::~PrinterCanvas() {
    // A job still open is finished here, not aborted.
    if (busy())
        endDoc();
}

void PrinterCanvas::setOutputFile(const QString& fileName) {
    if (fileName.isEmpty()) {
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        // Selecting the remembered index again restores the queue's name, the resolution and the
        // full-page setting.
        selectPrinter(m_index);
    } else {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(fileName);
    }
}

QStringList PrinterCanvas::printerNames() const {
    return AvailablePrinters();
}

bool PrinterCanvas::selectPrinter(int index) {
    const QStringList names = AvailablePrinters();
    // -1 stands for the system's default printer: with three queues -1 to 2 are accepted, and a
    // refused index leaves the former choice in place.
    if (index < -1 || index >= names.size())
        return false;
    m_index = index;
    const QString name = index == -1 ? QPrinterInfo::defaultPrinterName() : names.at(index);
    if (!name.isEmpty()) {
        m_printer.setPrinterName(name);
    } else if (!names.isEmpty()) {
        // No default chosen on this system: the first queue.
        m_printer.setPrinterName(names.first());
    }
    // Set again after each change of queue, because page sizes in pixels are worked out from this
    // resolution.
    m_printer.setResolution(cp::kPrintDpi);
    m_printer.setFullPage(true);
    return true;
}

void PrinterCanvas::setLandscape(bool on) {
    m_printer.setPageOrientation(on ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PrinterCanvas::landscape() const {
    return m_printer.pageLayout().orientation() == QPageLayout::Landscape;
}

QRect PrinterCanvas::fullPage() const {
    return m_printer.pageLayout().fullRectPixels(m_printer.resolution());
}

int PrinterCanvas::pageWidth() const {
    return fullPage().width();
}
int PrinterCanvas::pageHeight() const {
    return fullPage().height();
}

bool PrinterCanvas::beginDoc() {
    if (busy())
        return false;
    m_printer.setDocName(jobTitle());
    if (!m_painter.begin(&m_printer)) {
        core::foundation::WriteLog(QStringLiteral("FEIL: skriveren %1 tar ikke imot utskriften")
                                       .arg(m_printer.printerName()));
        return false;
    }
    setPainter(&m_painter);
    m_page = 1;
    return true;
}

void PrinterCanvas::endDoc() {
    if (!busy())
        return;
    m_painter.end();
    setPainter(nullptr);
    m_page = 0;
}

void PrinterCanvas::newPage() {
    // The number rises only when the printer did start a new page.
    if (busy() && m_printer.newPage())
        ++m_page;
}

void PrinterCanvas::abortDoc() {
    if (!busy())
        return;
    // Aborts while the painter is still active; ending it first would close the job as a finished
    // one.
    m_printer.abort();
    m_painter.end();
    setPainter(nullptr);
    m_page = 0;
}

} // namespace orvika::gui::printing
