// Stepping through a company's pictures in "Bilder" as a user does (the navigator's next
// button, the picture shown stretched in the window) against QImage loading the same files.
// The pictures are 12-megapixel JPEGs (4000 × 3000), each one different, made once into a
// cache folder and kept there: making them takes about a minute.

#include "picturestepping.h"

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "documents/tbildedialog.h"
#include "storage/database.h"
#include "storage/table.h"
#include "widgets/datanavigator.h"
#include "widgets/datapicture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QToolButton>
#include <cstdio>

using namespace orvika;
namespace cs = core::storage;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// Bumped when the pictures change, so an old cache is made again.
constexpr const char* kCacheVersion = "1";

// A picture with the traits that make a photo's JPEG what it is: smooth areas, edges, and
// the sensor's grain all over (without grain a JPEG is a fraction of a camera's).
QImage makePicture(int n) {
    // The seed follows the picture number, so the pictures get different colours and shapes.
    QRandomGenerator rng(quint32(0x5eed0000 + n));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // grain is written straight into the scan lines below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, kHeight);
        sky.setColorAt(0, QColor::fromHsv(int(rng.bounded(360)), 120, 230));
        sky.setColorAt(1, QColor::fromHsv(int(rng.bounded(360)), 160, 90));
        p.fillRect(image.rect(), sky);
        // The shapes are half transparent (alpha 60 to 239) and overlap, which gives many edges
        // and mixed colours. Positions start 300 pixels outside the left and top edges, so some
        // shapes are cut off by the border.
        for (int i = 0; i < 120; ++i) {
            const QColor c = QColor::fromHsv(int(rng.bounded(360)), int(rng.bounded(256)),
                                             int(rng.bounded(256)), 60 + int(rng.bounded(180)));
            p.setPen(QPen(c.darker(130), 2 + rng.bounded(12)));
            p.setBrush(c);
            const QRectF r(rng.bounded(kWidth) - 300, rng.bounded(kHeight) - 300,
                           80 + rng.bounded(900), 80 + rng.bounded(900));
            // bounded(3) gives 0, 1 or 2; the last lands in `default` and draws a curve between
            // the corners of the rectangle.
            switch (rng.bounded(3)) {
            case 0:
                p.drawEllipse(r);
                break;
            case 1:
                p.drawRect(r);
                break;
            default: {
                QPainterPath path(r.topLeft());
                path.cubicTo(r.topRight(), r.bottomLeft(), r.bottomRight());
                p.drawPath(path);
            }
            }
        }
        QFont f = p.font();
        f.setPixelSize(180);
        p.setFont(f);
        p.setPen(Qt::white);
        // The number counts from 1, as the file name does: n = 0 is "Bilde 1" in `bilde001.jpg`.
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Bilde %1").arg(n + 1));
    }
    // State of a xorshift generator, which can never leave zero. For n = 0 the product is 0, and
    // the + 1 gives it a usable start. A plain local integer is used since this runs 12 million
    // times for a picture.
    quint32 x = quint32(n) * 2654435761u + 1u;
    for (int y = 0; y < kHeight; ++y) {
        // The cast needs a format of 32 bits a pixel, which Format_RGB32 above provides.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int i = 0; i < kWidth; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // A remainder of 0 to 12 becomes a shift of -6 to 6. The same shift goes to red, green
            // and blue, so the grain changes brightness rather than colour. The bounds matter near
            // the ends: red 252 with a shift of 6 stops at 255 and does not wrap round.
            const int d = int(x % 13) - 6;
            const QRgb v = line[i];
            line[i] = qRgb(qBound(0, qRed(v) + d, 255), qBound(0, qGreen(v) + d, 255),
                           qBound(0, qBlue(v) + d, 255));
        }
    }
    return image;
}

// The cached files, made where missing.
QStringList pictureFiles(const QString& cache, int count) {
    QDir dir(cache);
    dir.mkpath(QStringLiteral("."));
    QFile version(dir.filePath(QStringLiteral("version")));
    // A missing version file fails to open, which skips the read and counts as an old cache.
    const bool current = version.open(QIODevice::ReadOnly) && version.readAll() == kCacheVersion;
    version.close();
    if (!current) {
        // The old pictures go before the new version is written. Were the version written first
        // and the run stopped, old pictures would pass as current.
        for (const QString& f : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files))
            dir.remove(f);
        // The version is stored before any picture is made, so a run that is stopped halfway keeps
        // its finished pictures and the next one makes just the rest.
        version.open(QIODevice::WriteOnly);
        version.write(kCacheVersion);
        version.close();
    }
    QStringList files;
    int made = 0;
    for (int n = 0; n < count; ++n) {
        const QString path =
            dir.filePath(QStringLiteral("bilde%1.jpg").arg(n + 1, 3, 10, QLatin1Char('0')));
        // size() is 0 for a file that does not exist, so this finds the pictures still to be made.
        // Numbers are padded to three digits and simply grow longer from 1000 on.
        if (QFileInfo(path).size() == 0) {
            // Written beside and renamed, so a stopped run leaves no half file in the cache.
            QImageWriter w(path + QStringLiteral(".tmp"), "jpeg");
            w.setQuality(88);
            // The rename is tried only after a successful write. The empty list returned on
            // failure differs from the count asked for, which is how BenchPictureStepping notices
            // it.
            if (!w.write(makePicture(n)) || !QFile::rename(path + QStringLiteral(".tmp"), path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return {};
            }
            ++made;
        }
        files << path;
    }
    if (made)
        std::fprintf(stderr, "made %d pictures in %s\n", made, qPrintable(cache));
    return files;
}

// The data module behind the picture window: six tables created from the catalogue in an empty
// database, opened and kept open for the module's life.
class PictureModule : public core::database::DataModule {
public:
    explicit PictureModule(const QString& folder) {
        const QString alias = QStringLiteral("Firmadata");
        m_db = cs::Database::openEmbedded(folder + QStringLiteral("/etc"));
        m_db->addAlias(alias, folder + QStringLiteral("/firmadata"));
        for (const char* c : {"FirmaTable", "BildeTable", "PersonTable", "ProsjektTable",
                              "Utstyrtable", "JobbTable"}) {
            const cs::TableDef* def = core::database::CatalogueTable(QString::fromLatin1(c));
            m_db->createTable(alias, *def);
            auto t = std::make_unique<cs::Table>(*m_db, *def);
            t->setDatabaseName(alias);
            t->open();
            // The map keeps a plain pointer for lookup while `m_owned` holds the table. Moving the
            // unique_ptr into the vector does not move the table itself, so the pointer stays
            // valid. Names are stored in lower case, and `table` lowers what it is asked for.
            m_tables.insert(QString::fromLatin1(c).toLower(), t.get());
            m_owned.push_back(std::move(t));
        }
        // Comes last because the rules are handed this module: by now each of the six tables can
        // be found through `table`.
        core::database::InstallRecordRules(*this);
    }
    ~PictureModule() override {
        // Tables are closed in the opposite order of opening, while the database is still there.
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
            (*it)->close();
    }
    // An unknown name gives nullptr, the default value of the map.
    cs::Table* table(const QString& name) override { return m_tables.value(name.toLower()); }
    cs::Database& database() override { return *m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const core::database::WorkTimeValues& workTime() const override { return m_work; }

private:
    std::unique_ptr<cs::Database> m_db;
    QHash<QString, cs::Table*> m_tables;
    std::vector<std::unique_ptr<cs::Table>> m_owned;
    core::database::WorkTimeValues m_work;
};

} // namespace

// Making the pictures, filling the database and opening the window all happen before the first
// clock starts. Two figures are then taken one after the other: the steps through the window, and
// plain loading of the same files.
bool BenchPictureStepping(const QString& cache, const QString& work, int count) {
    const QStringList files = pictureFiles(cache, count);
    if (files.size() != count)
        return false;
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    // Goes to stderr, so that stdout carries nothing but the figure line.
    std::fprintf(stderr, "%d pictures of %dx%d, %.1f MB of JPEG\n", count, kWidth, kHeight,
                 double(bytes) / 1e6);

    PictureModule dm(work);
    cs::Table& company = *dm.table(QStringLiteral("FirmaTable"));
    // The current rules are there because the constructor of PictureModule installed them. The
    // setting is changed before the company is posted.
    core::database::CurrentRecordRules()->setAskCompanyKind(false);
    company.append();
    // The pictures below carry the same number, which ties them to this company.
    company.field(QStringLiteral("Nr")).setAsFloat(12001);
    company.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Fjellvind AS"));
    company.post();
    cs::Table& pictures = *dm.table(QStringLiteral("BildeTable"));
    dm.database().beginBatch();
    for (int n = 0; n < count; ++n) {
        QFile f(files[n]);
        f.open(QIODevice::ReadOnly);
        pictures.append();
        pictures.field(QStringLiteral("nr")).setAsFloat(12001);
        pictures.field(QStringLiteral("Tekst")).setAsString(QStringLiteral("Bilde %1").arg(n + 1));
        pictures.field(QStringLiteral("strekk")).setAsBoolean(true);
        // The JPEG goes in as it is in the file, still compressed, so decoding is left to the
        // stepping that is being measured.
        pictures.field(QStringLiteral("bilde")).setAsBytes(f.readAll());
        pictures.post();
    }
    dm.database().endBatch();

    auto* window = gui::documents::TBildeDialog::OpenForCompany(dm, company, nullptr);
    window->resize(760, 620);
    // Lets the new size take effect before `step` compares the pixmap with the size of the picture
    // widget.
    QApplication::processEvents();
    gui::widgets::DataNavigator* nav = window->navigator();
    gui::widgets::DataPicture* picture = window->picture();
    // Each step ends with the picture painted, as the user sees it.
    int shown = 0;
    // One press of a navigator button, with everything that follows from it. Pending events are
    // handled first, then repaint() paints at once instead of leaving it for later, so the time of
    // a step includes the drawing.
    auto step = [&](gui::widgets::DataNavigator::Button b) {
        nav->click(b);
        QApplication::processEvents();
        picture->repaint();
        // What the label shows, scaled to the window, not the whole picture.
        const QPixmap on = picture->pixmap();
        // A step counts when there is a pixmap and it fits inside the widget. A full 4000 × 3000
        // picture would not fit in this 760 × 620 window.
        if (!on.isNull() && on.width() <= picture->width() && on.height() <= picture->height())
            ++shown;
    };
    // An untimed step to the last row, so that going to the first is a real move when there is
    // more than one picture. The counter is then cleared, since this step is not part of the
    // figure.
    step(gui::widgets::DataNavigator::Last);
    shown = 0;
    QElapsedTimer timer;
    timer.start();
    // One step to the first row and count - 1 to the next make exactly `count` steps: 1 + 199 for
    // 200 pictures.
    step(gui::widgets::DataNavigator::First);
    for (int n = 1; n < count; ++n)
        step(gui::widgets::DataNavigator::Next);
    const qint64 ours = timer.elapsed();
    // Read before the window closes. It must equal `count`, which shows that the steps went
    // through to the last row.
    const int recNo = pictures.recNo();
    window->close();
    // What the closing leaves in the event queue is handled before the second clock starts.
    QApplication::processEvents();

    int loaded = 0;
    timer.restart();
    for (const QString& f : files) {
        QImage image;
        if (image.load(f))
            ++loaded;
    }
    const qint64 raw = timer.elapsed();

    // No figure is printed unless each step showed a picture, each file loaded and the stepping
    // ended on the last row; a time from a partial run would look too good.
    if (shown != count || loaded != count || recNo != count) {
        std::fprintf(stderr, "shown %d, loaded %d, ended on row %d of %d\n", shown, loaded, recNo,
                     count);
        return false;
    }
    std::printf("pictures_%d_12MP_step_vs_qimage_load %lld %lld %.2f\n", count,
                static_cast<long long>(ours), static_cast<long long>(raw),
                raw > 0 ? double(ours) / double(raw) : 0.0);
    std::fflush(stdout);
    return true;
}
