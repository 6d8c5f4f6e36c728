// "Skriv ut dokument" for real: what the print system reads itself goes through `lp` to the
// CUPS queue scripts/test starts and comes out of its cups-pdf printer as a PDF, read back
// with poppler's tools; anything else reaches the desktop's opener (a recording xdg-open).

#include "../printing/cupsqueue.h"
#include "guifixture.h"
#include "recordingopener.h"

#include "documents/tdokumentdata.h"
#include "support/pdftext.h"
#include "support/servers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <functional>

namespace cf = orvika::core::foundation;
namespace gd = orvika::gui::documents;
using namespace orvika::test;

namespace {

// Programs and the desktop's opener run for real; the questions and messages stay scripted.
class HandOverUi : public ScriptedUi {
public:
    explicit HandOverUi(RecordingOpener& opener) : m_opener(opener) {}
    bool openUrl(const QUrl& url) override {
        openedUrls << url;
        return m_opener.ui().openUrl(url);
    }
    int runProgram(const QString& program, const QStringList& args, QString* error) override {
        startedPrograms << (QStringList{program} + args).join(QLatin1Char(' '));
        return m_opener.ui().runProgram(program, args, error);
    }

private:
    RecordingOpener& m_opener;
};

// A picture of two halves, red and blue, so the printed one can be told apart from any other.
QImage halves() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter(&image).fillRect(32, 0, 32, 48, Qt::blue);
    return image;
}

// The pictures a PDF holds, as poppler's pdfimages writes them out.
QList<QImage> PdfImages(const QString& pdf, const QString& folder) {
    const QString prefix = QDir(folder).filePath(QStringLiteral("bilde"));
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, prefix});
    p.waitForFinished();
    QList<QImage> images;
    for (const QString& f :
         QDir(folder).entryList({QStringLiteral("bilde-*.png")}, QDir::Files, QDir::Name))
        images << QImage(QDir(folder).filePath(f));
    return images;
}

class DocumentPrint : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        ORVIKA_REQUIRE_SERVER(
            m_cups.available(),
            "no CUPS queue (ORVIKA_TEST_CUPS_QUEUE, ORVIKA_TEST_CUPS_OUT, CUPS_SERVER)");
        ASSERT_TRUE(m_opener.ready());
        // lp prints to the server's default printer: the test queue.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        cf::setUi(&m_handOver);
        m_data = std::make_unique<gd::TDokumentData>(*m_dm);
        m_data->show();
    }
    void TearDown() override {
        m_data.reset();
        cf::setUi(&m_ui);
        DocumentWindowTest::TearDown();
    }
    // A document of the company whose file has the name (made unique to this run, as the
    // queue's PDFs are named after the job) and the bytes, printed with the window's button.
    QString print(const QString& stem, const QString& suffix, const QByteArray& bytes) {
        const QString path = write(
            QStringLiteral("%1%2.%3").arg(stem).arg(QCoreApplication::applicationPid()).arg(suffix),
            bytes);
        AddRecord(m_dm->documents(), {{"DOKUMENT", path}, {"NR", 12001.0}});
        m_dm->documents().last();
        m_data->button(QStringLiteral("Skriv ut dokument"))->click();
        return path;
    }
    QString jobWord(const QString& path) const { return QFileInfo(path).completeBaseName(); }

    CupsQueue m_cups;
    RecordingOpener m_opener;
    HandOverUi m_handOver{m_opener};
    std::unique_ptr<gd::TDokumentData> m_data;
};

QByteArray pdfWithText(const QString& text) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter p(&writer);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(14);
    p.setFont(f);
    p.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignLeft, text);
    p.end();
    return bytes;
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST_F(DocumentPrint, WhatThePrintSystemReadsComesOutOfTheQueueWithItsContent) {
    struct Case {
        const char* stem;
        const char* suffix;
        QByteArray bytes;
        std::function<void(const QString& pdf)> check;
    };
    const Case cases[] = {
        {"faktura", "pdf", pdfWithText(QStringLiteral("Fakturagrunnlag 4471 Tromsø")),
         [](const QString& pdf) {
             EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Fakturagrunnlag 4471 Tromsø")))
                 << PdfText(pdf).toStdString();
         }},
        {"notat", "txt", QStringLiteral("Møtereferat 2291\nÆrfugl på Ålesund\n").toUtf8(),
         [](const QString& pdf) {
             const QString text = PdfText(pdf);
             EXPECT_TRUE(text.contains(QStringLiteral("Møtereferat 2291"))) << text.toStdString();
             EXPECT_TRUE(text.contains(QStringLiteral("Ærfugl på Ålesund"))) << text.toStdString();
             EXPECT_EQ(PdfPageCount(pdf), 1);
         }},
        {"bilde", "png", pngBytes(halves()),
         [this](const QString& pdf) {
             const QList<QImage> images = PdfImages(pdf, m_dir.path());
             ASSERT_EQ(images.size(), 1);
             const QImage& image = images.front();
             ASSERT_EQ(image.size(), QSize(64, 48));
             EXPECT_EQ(image.pixelColor(8, 24), QColor(Qt::red));
             EXPECT_EQ(image.pixelColor(56, 24), QColor(Qt::blue));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const auto before = m_cups.files();
        const QString path =
            print(QString::fromLatin1(c.stem), QString::fromLatin1(c.suffix), c.bytes);
        ASSERT_EQ(m_handOver.startedPrograms.size(), 1);
        EXPECT_EQ(m_handOver.startedPrograms.takeFirst(), QStringLiteral("lp -- ") + path);
        EXPECT_TRUE(m_handOver.shown.isEmpty()) << m_handOver.shown.join('\n').toStdString();
        const QString pdf = m_cups.waitForPdf(before, jobWord(path));
        ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue for " << path.toStdString();
        c.check(pdf);
    }
    EXPECT_EQ(m_opener.calls(), 0) << "the desktop's handler was not needed";
}

TEST_F(DocumentPrint, WhatItCannotReadGoesToTheDesktopsHandler) {
    const auto before = m_cups.files();
    const QString sheet = print(QStringLiteral("regneark"), QStringLiteral("sxc"), "PK\x03\x04");
    EXPECT_EQ(m_opener.opened(1), (QStringList{sheet, QStringLiteral("---")}));
    EXPECT_TRUE(m_handOver.startedPrograms.isEmpty());
    // The queue prints in order: once a later job is out, the sheet was never among them.
    const QString text = print(QStringLiteral("etterpaa"), QStringLiteral("txt"), "etterpaa\n");
    ASSERT_FALSE(m_cups.waitForPdf(before, jobWord(text)).isEmpty());
    for (const QString& f : m_cups.files())
        EXPECT_FALSE(f.contains(jobWord(sheet))) << f.toStdString();
    EXPECT_EQ(m_opener.calls(), 1);
}

TEST_F(DocumentPrint, APrinterThatIsNotThereIsToldAndNothingElseTakesTheFile) {
    qputenv("LPDEST", "IngenSlikSkriver");
    const QString path = print(QStringLiteral("avvist"), QStringLiteral("txt"), "avvist\n");
    qunsetenv("LPDEST");
    ASSERT_EQ(m_handOver.shown.size(), 1);
    // The print system's own words come third.
    const QString prefix = QStringLiteral("3|Kan ikke skrive ut dokumentet:|") + path + '|';
    EXPECT_TRUE(m_handOver.shown.front().startsWith(prefix))
        << m_handOver.shown.front().toStdString();
    EXPECT_TRUE(m_handOver.shown.front().mid(prefix.size()).contains(QStringLiteral("lp: Error")))
        << m_handOver.shown.front().toStdString();
    EXPECT_TRUE(m_handOver.openedUrls.isEmpty());
    EXPECT_EQ(m_opener.calls(), 0);
}
