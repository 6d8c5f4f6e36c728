#pragma once
// A canvas that prints into a PDF file: A4 at the printing resolution. orvika-cli and the
// tests print through it; each begin starts the file anew.

#include "paintercanvas.h"

#include <QPageSize>
#include <QPdfWriter>

namespace orvika::core::printing {

class PdfCanvas : public PainterCanvas {
public:
    explicit PdfCanvas(const QString& fileName, int dpi = kPrintDpi);
    ~PdfCanvas() override;

    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }

    void setLandscape(bool on) override { m_landscape = on; }
    bool landscape() const override { return m_landscape; }
    int pageWidth() const override;
    int pageHeight() const override;

    bool beginDoc() override;
    void endDoc() override;
    void newPage() override;
    void abortDoc() override;
    bool busy() const override { return m_painter != nullptr; }
    int pageNumber() const override { return m_page; }
    // Pages of the last document ended.
    int pagesWritten() const { return m_pagesWritten; }

private:
    QString m_fileName;
    bool m_landscape = false;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_page = 0;
    int m_pagesWritten = 0;
};

} // namespace orvika::core::printing
