/*
 * Keeps the table of document formats and moves template files from the program's resources to the
 * working folder, and from any source file to a new document. The index into the table is the key
 * shared by the template functions, which check it before use. InstallTemplates fills the folder
 * from the resources, and CopyDocumentFile copies a file given by path. Both write through
 * replaceFile, so a destination name never shows a half-written file.
 */
#include "templates.h"

#include "environment/environment.h"
#include "foundation/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace orvika::core::documents {

// A row's position is the index the other functions take: 18 is "richtext.rtf". Rows and
// kFormatCount must change together, since too few rows would leave null pointers at the end of
// the array.
const std::array<DocumentFormat, kFormatCount>& DocumentFormats() {
    static const std::array<DocumentFormat, kFormatCount> formats = {{
        {"Ami Pro tekstbehandling", "amipro.sam", "sam"},
        {"Exel regneark", "exel.xls", "xls"},
        {"GIF", "graphics_interchange.GIF", "gif"},
        {"JPEG - JPG", "jpeg.jpg", "jpg"},
        {"Lotus 123 arbeidsbok", "lotus123bok.123", "123"},
        {"Lotus 123 regneark (WK4)", "lotus.wk4", "wk4"},
        {"Lotus Freelance Graphics", "freelance.prz", "prz"},
        {"Lotus WordPro", "wordpro.lwp", "lwp"},
        {"MS Word", "winword.doc", "doc"},
        {"MS Works database", "msworks.wdb", "wdb"},
        {"MS Works kommunikasjon", "msworks.wcm", "wcm"},
        {"MS Works regneark", "msworks.wks", "wks"},
        {"MS Works tekstbehandling", "msworks.wps", "wps"},
        {"OpenOffice.org Presentasjon", "OOoPres.sxi", "sxi"},
        {"OpenOffice.org Regneark", "OOoCalc.sxc", "sxc"},
        {"OpenOffice.org Tegning", "OOoDraw.sxd", "sxd"},
        {"OpenOffice.org Tekstdokument", "OOoTxt.sxw", "sxw"},
        {"Quattro regneark", "quattro.wb2", "wb2"},
        {"Rich Text Format", "richtext.rtf", "rtf"},
        {"StarCalc", "starcalc.sdc", "sdc"},
        {"StarChart", "starchart.sds", "sds"},
        {"StarDraw", "stardraw.sda", "sda"},
        {"StarImpress", "starimpress.sdd", "sdd"},
        {"StarMath", "starmath.smf", "smf"},
        {"StarWriter", "starwriter.sdw", "sdw"},
        {"StarWriter Master dokument", "starwriter_master.sgl", "sgl"},
        {"Sun Rasterfil", "sun_rasterfile.ras", "ras"},
        {"Tag Image File (TIF)", "tag_image_file.tif", "tif"},
        {"Windows Bitmap", "bitmap.bmp", "bmp"},
        {"Word Perfect", "wordpfct.wpg", "wpg"},
    }};
    return formats;
}

// The "." is looked for in the name alone, so dots in the folder do not matter. Folder "/brev",
// name "svar" and extension "rtf" give "/brev/svar.rtf", while "svar.2" keeps its name as it is.
QString FullDocumentName(const QString& folder, const QString& name, const QString& extension) {
    QString full = folder;
    if (!full.endsWith(QLatin1Char('/')) && !full.endsWith(QLatin1Char('\\')))
        full += QLatin1Char('/');
    full += name;
    if (!name.contains(QLatin1Char('.')))
        full += QLatin1Char('.') + extension;
    return full;
}

namespace {
// Does not check the index; callers must have passed it through validIndex.
QString shippedPath(int index) {
    return QStringLiteral(":/orvika/templates/") +
           QString::fromLatin1(DocumentFormats()[size_t(index)].templateFile);
}
bool validIndex(int index) {
    return index >= 0 && index < kFormatCount;
}
} // namespace

QString TemplatePath(int index) {
    if (!validIndex(index))
        return {};
    // The file name is joined on directly, with no separator added here.
    return environment::brattolipath(QStringLiteral("maler\\docs")) +
           QString::fromLatin1(DocumentFormats()[size_t(index)].templateFile);
}

bool HasShippedTemplate(int index) {
    // The index test must come first, as it keeps shippedPath from reading outside the table.
    return validIndex(index) && QFile::exists(shippedPath(index));
}

QByteArray ShippedTemplate(int index) {
    if (!HasShippedTemplate(index))
        return {};
    QFile f(shippedPath(index));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. A call
// interrupted by a signal is tried again; a result of 0 counts as failure, or the loop might never
// end.
bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Writes the destination through a temporary beside it; `fill` writes the contents.
bool replaceFile(const QString& destination, const std::function<bool(int fd)>& fill) {
    const QByteArray target = QFile::encodeName(destination);
    // The temporary lies in the destination's folder because rename() cannot cross file systems.
    // For "a.doc" in process 1234 it is "a.doc.1234.tmp".
    const QByteArray temp = target + '.' + QByteArray::number(::getpid()) + ".tmp";
    // O_EXCL makes this fail if the temporary already exists, so another writer's file is not
    // overwritten.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = fill(fd);
    // The call stands before "&& ok" here and on the next line so that both run even after a
    // failed fill; otherwise the descriptor would leak. Syncing before the rename puts the
    // contents on disk before the name points to them.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

} // namespace

bool CopyDocumentFile(const QString& source, const QString& destination, QString* error) {
    QFile in(source);
    const QFileInfo info(source);
    // The source is opened before any temporary is made. Folders are refused by isFile.
    if (!info.isFile() || !in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Kan ikke åpne fil ") + QDir::toNativeSeparators(source);
        return false;
    }
    bool readFailed = false;
    const bool ok = replaceFile(destination, [&](int fd) {
        char block[8192];
        for (;;) {
            const qint64 n = in.read(block, sizeof block);
            // The flag lets the error message below name the source rather than the destination.
            if (n < 0) {
                readFailed = true;
                return false;
            }
            if (n > 0 && !writeAll(fd, block, n))
                return false;
            // A short block must be the end of the file. 20000 bytes come as 8192, 8192 and 3616;
            // 16384 bytes come as two full blocks and then an empty one.
            if (n < qint64(sizeof block))
                return in.atEnd();
        }
    });
    if (!ok && error)
        *error =
            readFailed
                ? QStringLiteral("Kan ikke åpne fil ") + QDir::toNativeSeparators(source)
                : QStringLiteral("Kan ikke lage ny fil ") + QDir::toNativeSeparators(destination);
    return ok;
}

int InstallTemplates() {
    const QString folder = environment::brattolipath(QStringLiteral("maler\\docs"));
    if (!QDir().mkpath(folder))
        return 0;
    int written = 0;
    for (int i = 0; i < kFormatCount; ++i) {
        if (!HasShippedTemplate(i))
            continue;
        const QString target = TemplatePath(i);
        // exists() follows links and is false for one whose target is gone; isSymLink keeps such a
        // link from being replaced too.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        const QByteArray bytes = ShippedTemplate(i);
        if (bytes.isEmpty())
            continue;
        // A template that cannot be written is logged and the loop goes on to the next, so the
        // count may be lower than the number missing.
        if (replaceFile(target,
                        [&](int fd) { return writeAll(fd, bytes.constData(), bytes.size()); }))
            ++written;
        else
            foundation::WriteLog(QStringLiteral("FEIL: kan ikke lage malen ") + target);
    }
    return written;
}

} // namespace orvika::core::documents
