#pragma once
// Reads a PDF back with poppler's own tools (pdfinfo, pdftotext -bbox): the page count and
// every word with its box in PDF points, so print tests check real output.

#include <QList>
#include <QString>

namespace orvika::test {

struct PdfWord {
    int page = 0; // 1-based
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double pageWidth = 0, pageHeight = 0; // of its page
    QString text;
};

// -1 when pdfinfo cannot read the file.
int PdfPageCount(const QString& path);
QList<PdfWord> PdfWords(const QString& path);
// The words of one page as text lines, words joined by blanks (pdftotext -layout).
QString PdfText(const QString& path, int page = 0);

} // namespace orvika::test
