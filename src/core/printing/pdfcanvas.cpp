/*
 * Writes an A4 PDF with a QPdfWriter and a QPainter that live from beginDoc to endDoc or abortDoc;
 * busy() is true as long as the painter exists. Orientation and title are handed to the writer in
 * beginDoc, so they must be set before it.
 */
#include "pdfcanvas.h"

#include <QFile>

namespace orvika::core::printing {

PdfCanvas::PdfCanvas(const QString& fileName, int dpi) : PainterCanvas(dpi), m_fileName(fileName) {}

PdfCanvas::~PdfCanvas() {
    if (busy())
        endDoc();
}

int PdfCanvas::pageWidth() const {
    const QSize s = QPageSize(QPageSize::A4).sizePixels(dpi());
    return m_landscape ? s.height() : s.width();
}

int PdfCanvas::pageHeight() const {
    const QSize s = QPageSize(QPageSize::A4).sizePixels(dpi());
    return m_landscape ? s.width() : s.height();
}

bool PdfCanvas::beginDoc() {
    if (busy())
        return false;
    m_writer = std::make_unique<QPdfWriter>(m_fileName);
    m_writer->setResolution(dpi());
    m_writer->setPageSize(QPageSize(QPageSize::A4));
    m_writer->setPageOrientation(m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_writer->setTitle(jobTitle());
    m_writer->setCreator(QStringLiteral("Orvika"));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        // Both are dropped so that busy() stays false and beginDoc can be tried again.
        m_painter.reset();
        m_writer.reset();
        return false;
    }
    setPainter(m_painter.get());
    m_page = 1;
    return true;
}

void PdfCanvas::endDoc() {
    if (!busy())
        return;
    // The painter has to finish while its writer still exists, and the base class must let go of
    // its bare pointer before the painter is destroyed.
    m_painter->end();
    setPainter(nullptr);
    m_painter.reset();
    m_writer.reset();
    m_pagesWritten = m_page;
    m_page = 0;
}

void PdfCanvas::newPage() {
    if (!busy())
        return;
    m_writer->newPage();
    ++m_page;
}

void PdfCanvas::abortDoc() {
    if (!busy())
        return;
    m_painter->end();
    setPainter(nullptr);
    m_painter.reset();
    m_writer.reset();
    m_page = 0;
    // The half-written file goes, while m_pagesWritten keeps the count of the last document ended.
    QFile::remove(m_fileName);
}

} // namespace orvika::core::printing
