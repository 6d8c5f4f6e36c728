/*
 * Reads PDF files back for tests by running the pdfinfo and pdftotext command-line tools and
 * parsing what they print. The public functions all go through Run, which turns any failure into
 * empty output. Each then gives its own empty answer: -1 pages, no words or an empty string.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace orvika::test {

namespace {
// Covers a program that cannot start, one that runs past 60 seconds, a crash and a non-zero exit
// code. Arguments go as a list without a shell, so paths with spaces need no quoting.
QByteArray Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}
} // namespace

int PdfPageCount(const QString& path) {
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {path}));
    // Multiline mode lets ^ match at the start of any line, since the page count is not on the
    // first one.
    const auto m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QList<PdfWord> PdfWords(const QString& path) {
    QList<PdfWord> out;
    QXmlStreamReader xml(
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    // The size of the latest page element is carried over to the words that follow it; pages count
    // from 1.
    int page = 0;
    double width = 0, height = 0;
    // Empty or broken XML sets the reader's error state, which also ends the loop, so words read
    // before the error are kept.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
            width = xml.attributes().value(QLatin1String("width")).toDouble();
            height = xml.attributes().value(QLatin1String("height")).toDouble();
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord w;
            w.page = page;
            w.pageWidth = width;
            w.pageHeight = height;
            const auto a = xml.attributes();
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            // This moves the reader on to the closing tag, so the attributes are taken first.
            w.text = xml.readElementText();
            out.append(w);
        }
    }
    return out;
}

QString PdfText(const QString& path, int page) {
    QStringList args{QStringLiteral("-layout")};
    // Giving the same number as first and last page limits the text to that page; zero or less
    // takes the whole document.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    // The final "-" sends the text to standard output, where Run collects it, instead of to a
    // file.
    args << path << QStringLiteral("-");
    return QString::fromUtf8(Run(QStringLiteral("pdftotext"), args));
}

} // namespace orvika::test
