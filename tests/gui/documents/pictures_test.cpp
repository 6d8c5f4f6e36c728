// "Bilder" off screen: one window for any company, the scanner, the clipboard, the print.

#include "guifixture.h"

#include "../../core/documents/sanetestdevice.h"
#include "documents/tbildedialog.h"
#include "settings/settings.h"
#include "widgets/datapicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QToolButton>
#include <sys/stat.h>

namespace cs = orvika::core::settings;
namespace gd = orvika::gui::documents;
using namespace orvika::test;
using orvika::core::storage::Table;

namespace {

// Drives the picture window against real tables and checks what it leaves in them, on the
// clipboard and in the printed PDF. A test first moves the company table to the wanted row, since
// OpenForCompany is handed that table, then calls the window's click methods directly and reads
// the current picture record. There is one window at a time, so a test that needs a new one closes
// the old and runs the event loop first. Error boxes and started programs are read from the
// scripted Ui.
class Pictures : public DocumentWindowTest {
protected:
    // The window was opened on *m_dm, so it has to be gone before the base class resets the data
    // module. Its release is expected once events have run after close(), hence the extra
    // processEvents() ahead of the base TearDown.
    void TearDown() override {
        if (gd::TBildeDialog* w = gd::TBildeDialog::Instance())
            w->close();
        QApplication::processEvents();
        DocumentWindowTest::TearDown();
    }
    Table& pics() { return m_dm->pictures(); }
    // Callers assert on the result: if the key is not found, the window would open for some other
    // company and the later checks would mislead.
    bool gotoCompany(const char* name) {
        return m_dm->companies().findKey(QString::fromUtf8(name));
    }
};

} // namespace

TEST_F(Pictures, OneWindowRefilteredForAnotherCompany) {
    AddRecord(pics(), {{"nr", 12001.0}, {"Tekst", QStringLiteral("Fjellvind")}});
    AddRecord(pics(), {{"nr", 12002.0}, {"Tekst", QStringLiteral("Havbris 1")}});
    AddRecord(pics(), {{"nr", 12002.0}, {"Tekst", QStringLiteral("Havbris 2")}});
    ASSERT_TRUE(gotoCompany("Fjellvind AS"));
    // A QPointer turns null when its object is deleted, so it can show both that the second call
    // returns the same window and that closing destroys it.
    QPointer<gd::TBildeDialog> first =
        gd::TBildeDialog::OpenForCompany(*m_dm, m_dm->companies(), nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Bilder til 12001 Fjellvind AS"));
    ASSERT_TRUE(gotoCompany("Havbris AS"));
    gd::TBildeDialog* second = gd::TBildeDialog::OpenForCompany(*m_dm, m_dm->companies(), nullptr);
    EXPECT_EQ(second, first.data()) << "no second window";
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Bilder til 12002 Havbris AS"));
    // Walking the table respects the window's filter: of the three rows added, the two with nr
    // 12002 are counted and the one with 12001 is passed over.
    int n = 0;
    for (pics().first(); !pics().eof(); pics().next())
        ++n;
    EXPECT_EQ(n, 2);
    second->close();
    QApplication::processEvents();
    EXPECT_FALSE(first) << "released on close";
    EXPECT_FALSE(gd::TBildeDialog::Instance());
    EXPECT_FALSE(pics().filtered()) << "the filter goes with the window";
    EXPECT_TRUE(pics().active()) << "it was open before the window";
}

TEST_F(Pictures, TheScannerButtonFollowsTheSetting) {
    ASSERT_TRUE(gotoCompany("Fjellvind AS"));
    // The setting is written before each window is opened, so the test does not rely on an open
    // window noticing a change.
    cs::WriteString(QStringLiteral("ScannerProgram"), QString());
    gd::TBildeDialog* w = gd::TBildeDialog::OpenForCompany(*m_dm, m_dm->companies(), nullptr);
    EXPECT_FALSE(w->button(QStringLiteral("Scan"))->isEnabled());
    w->close();
    QApplication::processEvents();

    const QString program = write(QStringLiteral("skann"), "#!/bin/sh\n");
    ::chmod(QFile::encodeName(program).constData(), 0755);
    // The first path names no file, the second an executable script. The button is enabled for
    // both: a missing program is reported by ScanClick, not by a disabled button.
    for (const QString& setting : {m_dir.filePath(QStringLiteral("finnes-ikke")), program}) {
        cs::WriteString(QStringLiteral("ScannerProgram"), setting);
        w = gd::TBildeDialog::OpenForCompany(*m_dm, m_dm->companies(), nullptr);
        EXPECT_TRUE(w->button(QStringLiteral("Scan"))->isEnabled());
        // Emptied just before the click, so that the comparisons below see this pass alone and
        // nothing left from the one before.
        m_ui.shown.clear();
        m_ui.startedPrograms.clear();
        w->ScanClick();
        if (setting == program) {
            EXPECT_EQ(m_ui.startedPrograms, QStringList{program});
            EXPECT_TRUE(m_ui.shown.isEmpty());
        } else {
            EXPECT_TRUE(m_ui.startedPrograms.isEmpty());
            EXPECT_EQ(m_ui.shown,
                      QStringList{QStringLiteral("FEIL|Finner ikke skannerprogrammet ") + setting +
                                  QLatin1Char('.')});
        }
        w->close();
        QApplication::processEvents();
    }
}

TEST_F(Pictures, PasteMakesTheRowFirstThenCopyAndCut) {
    ASSERT_TRUE(gotoCompany("Havbris AS"));
    gd::TBildeDialog* w = gd::TBildeDialog::OpenForCompany(*m_dm, m_dm->companies(), nullptr);
    ASSERT_TRUE(pics().isEmpty());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    // One red pixel on a blue ground: lossy compression would blend it with its neighbours, so an
    // exact match after the round trip shows that the stored format keeps each value.
    image.setPixel(3, 4, qRgb(255, 0, 0));
    QGuiApplication::clipboard()->setImage(image);
    w->LimInnClick();
    ASSERT_FALSE(pics().isEmpty()) << "a company without a picture row gets one";
    // Browse means the new row has been posted; a row still being edited could be lost when the
    // table moves.
    EXPECT_EQ(pics().state(), Table::State::Browse);
    EXPECT_EQ(pics().field(QStringLiteral("nr")).asFloat(), 12002.0);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(pics().field(QStringLiteral("bilde")).asBytes()));
    EXPECT_EQ(stored.size(), image.size());
    EXPECT_EQ(stored.pixel(3, 4), qRgb(255, 0, 0)) << "stored without loss";

    // With the clipboard emptied, the red pixel read next can only have come from the stored
    // picture.
    QGuiApplication::clipboard()->clear();
    w->KopierClick();
    EXPECT_EQ(QGuiApplication::clipboard()->image().pixel(3, 4), qRgb(255, 0, 0));
    w->KlippUtClick();
    EXPECT_TRUE(pics().field(QStringLiteral("bilde")).isNull());
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
}

TEST_F(Pictures, PrintScalesByResolutionAndFitsThePage) {
    ASSERT_TRUE(gotoCompany("Fjellvind AS"));
    gd::TBildeDialog* w = gd::TBildeDialog::OpenForCompany(*m_dm, m_dm->companies(), nullptr);
    struct Case {
        QSize image;
        bool fits; // drawn in its own size
    };
    for (const Case& c : {Case{{200, 100}, true}, Case{{6000, 3000}, false}}) {
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(Qt::white);
        QGuiApplication::clipboard()->setImage(image);
        w->LimInnClick();
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bilde.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        const QRect r = w->PrintPicture(printer);
        // The picture keeps its screen size on paper. With 1200 dots per inch on the printer and
        // 96 on the screen the scale is 12.5, so the margin of 10 becomes 125 and a width of 200
        // becomes 2500.
        const double scale = printer.resolution() / w->screen()->logicalDotsPerInchX();
        EXPECT_EQ(r.topLeft(), QPoint(int(10 * scale), int(10 * scale)));
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        EXPECT_LE(r.right(), page.width());
        EXPECT_LE(r.bottom(), page.height());
        if (c.fits) {
            EXPECT_EQ(r.width(), int(c.image.width() * scale));
        } else {
            // At that scale 6000 pixels would need 75000, far wider than A4, so the width is cut
            // to what is left beside the margin. The height follows: 3000 / 6000 gives the 0.5
            // below.
            EXPECT_EQ(r.width(), page.width() - r.left()) << "fitted, keeping the aspect";
            EXPECT_NEAR(double(r.height()) / r.width(), 0.5, 0.01);
        }
        EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("bilde.pdf"))).size(), 0);
    }
}

TEST_F(Pictures, AScanFromTheSaneTestDeviceBecomesTheCompanysPicture) {
    auto device = std::make_unique<SaneTestDevice>();
    ASSERT_TRUE(gotoCompany("Havbris AS"));
    gd::TBildeDialog* w = gd::TBildeDialog::OpenForCompany(*m_dm, m_dm->companies(), nullptr);
    EXPECT_TRUE(w->button(QStringLiteral("Skann (SANE)")));
    const bool scanned = w->ScanFromDevice(QStringLiteral("test:0"));
    device.reset();
    ASSERT_TRUE(scanned) << m_ui.shown.join('\n').toStdString();
    EXPECT_EQ(pics().field(QStringLiteral("nr")).asFloat(), 12002.0);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(pics().field(QStringLiteral("bilde")).asBytes()));
    // The tolerance accepts widths from 155 to 159, leaving room for rounding in the scan size.
    EXPECT_NEAR(stored.width(), 157, 2);
    EXPECT_EQ(pics().state(), Table::State::Browse);
}
