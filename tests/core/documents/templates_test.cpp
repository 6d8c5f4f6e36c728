/*
 * Checks the table of document formats, the joining of folder and file name, the installing of
 * shipped templates into a profile's maler\docs folder, and the file copy. The installed templates
 * are then opened by independent readers: unrtf, ImageMagick's identify, Python's zipfile and XML
 * parser, and Qt. Each fixture test works in its own temporary profile, so installing starts from
 * a known folder.
 */
#include "documentfixture.h"
#include "documents/rtf.h"
#include "documents/templates.h"
#include "environment/environment.h"
#include "outsidetool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace cd = orvika::core::documents;
using namespace orvika::test;

TEST(Templates, TheFormatTable) {
    // The fixed positions 0, 18 and 29 pin the order of the table, so a row inserted or moved
    // shows up here.
    const auto& f = cd::DocumentFormats();
    EXPECT_STREQ(f[0].displayName, "Ami Pro tekstbehandling");
    EXPECT_STREQ(f[18].templateFile, "richtext.rtf");
    EXPECT_STREQ(f[29].extension, "wpg");
    QSet<QString> files;
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_LE(qstrlen(f[i].templateFile), 30u);
        EXPECT_LE(qstrlen(f[i].extension), 5u);
        EXPECT_TRUE(QString::fromLatin1(f[i].templateFile)
                        .endsWith(QLatin1Char('.') + QString::fromLatin1(f[i].extension),
                                  Qt::CaseInsensitive));
        // Collects the names so that a duplicate shows as a set smaller than 30.
        files.insert(QString::fromLatin1(f[i].templateFile));
        if (i > 0) { // the list is shown sorted, and is already in that order
            // Strictly less than zero, so two names that differ only in case fail as well as two
            // in the wrong order.
            EXPECT_LT(QString::compare(QString::fromUtf8(f[i - 1].displayName),
                                       QString::fromUtf8(f[i].displayName), Qt::CaseInsensitive),
                      0);
        }
    }
    EXPECT_EQ(files.size(), 30);
}

TEST(Templates, FullFileName) {
    struct Case {
        const char *folder, *name, *ext, *full;
    };
    // A separator is added only when the folder does not end in a slash or a backslash. The
    // extension is added only when the name has none, so "brev.txt" with "rtf" stays "brev.txt".
    // An empty folder still gets its slash, giving "/brev.sxw".
    const Case cases[] = {
        {"/home/kari/dok", "NyttDokument", "rtf", "/home/kari/dok/NyttDokument.rtf"},
        {"/home/kari/dok/", "NyttDokument", "rtf", "/home/kari/dok/NyttDokument.rtf"},
        {"C:\\data\\", "brev", "doc", "C:\\data\\brev.doc"},
        {"/home/kari/dok", "brev.txt", "rtf", "/home/kari/dok/brev.txt"},
        {"", "brev", "sxw", "/brev.sxw"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cd::FullDocumentName(QString::fromUtf8(c.folder), QString::fromUtf8(c.name),
                                       QString::fromUtf8(c.ext)),
                  QString::fromUtf8(c.full));
}

class TemplateInstall : public ::testing::Test {
protected:
    TempProfile m_profile;
    ScriptedUi m_ui;
};

TEST_F(TemplateInstall, ShippedTemplatesGoInWhenMissingAndTheUsersOwnStay) {
    const QString folder = orvika::core::environment::brattolipath(QStringLiteral("maler\\docs"));
    QDir().mkpath(folder);
    // The folder path already ends in a separator, so file names are appended directly.
    const QString own = folder + QStringLiteral("richtext.rtf");
    QFile f(own);
    // The user's own template must be in place before the install, and is closed so that its bytes
    // are on disk when the install looks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 egen mal\\par}");
    f.close();
    const int written = cd::InstallTemplates();
    int shipped = 0;
    for (int i = 0; i < cd::kFormatCount; ++i) {
        // A format without a shipped template must not leave a file behind, not even an empty one.
        if (!cd::HasShippedTemplate(i)) {
            EXPECT_FALSE(QFileInfo::exists(cd::TemplatePath(i)))
                << cd::TemplatePath(i).toStdString();
            continue;
        }
        ++shipped;
        EXPECT_TRUE(QFileInfo(cd::TemplatePath(i)).size() > 0);
    }
    EXPECT_EQ(shipped, 10);
    // Ten templates are shipped and richtext.rtf was already there, so 10 - 1 = 9 are written. A
    // second install finds them all in place and writes 0.
    EXPECT_EQ(written, 9);
    EXPECT_EQ(m_profile.readFile(own), QByteArray("{\\rtf1 egen mal\\par}"));
    EXPECT_EQ(cd::InstallTemplates(), 0);
    for (const char* none : {"winword.doc", "exel.xls", "wordpfct.wpg", "starwriter.sdw"})
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1String(none))) << none;
}

TEST_F(TemplateInstall, EveryShippedTemplateIsReadByItsFormatsOwnReader) {
    REQUIRE_TOOL(unrtf, "unrtf");
    REQUIRE_TOOL(identify, "identify-im6.q16");
    REQUIRE_TOOL(python, "python3");
    cd::InstallTemplates();
    const QString folder = orvika::core::environment::brattolipath(QStringLiteral("maler\\docs"));
    const ToolRun rtf = RunTool(unrtf, {QStringLiteral("--text"), folder + "richtext.rtf"});
    EXPECT_EQ(rtf.exitCode, 0) << rtf.err.toStdString();
    EXPECT_FALSE(rtf.err.contains(QStringLiteral("error"), Qt::CaseInsensitive));
    QTextDocument doc;
    // The program's own RTF reader must accept the same file that unrtf accepted.
    EXPECT_TRUE(cd::ReadRtf(m_profile.readFile(folder + "richtext.rtf"), &doc));

    struct Picture {
        const char* file;
        const char* magick;
    };
    for (const Picture p : {Picture{"graphics_interchange.GIF", "GIF"}, Picture{"jpeg.jpg", "JPEG"},
                            Picture{"bitmap.bmp", "BMP3"}, Picture{"tag_image_file.tif", "TIFF"},
                            Picture{"sun_rasterfile.ras", "SUN"}}) {
        const QString path = folder + QLatin1String(p.file);
        // The format as the reader sees it, and the pixels it decodes: all white.
        const ToolRun id = RunTool(
            identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h %[fx:minima]"), path});
        EXPECT_EQ(id.exitCode, 0) << p.file << id.err.toStdString();
        // The last number is the lowest channel value on a scale from 0 to 1, so 1 means that no
        // pixel is darker than full white. The error stream is checked as well, because identify
        // can print a warning and still exit with 0.
        EXPECT_EQ(id.out.trimmed(), QLatin1String(p.magick) + QStringLiteral(" 64 64 1")) << p.file;
        EXPECT_TRUE(id.err.isEmpty()) << p.file << id.err.toStdString();
    }
    QImage gif(folder + QStringLiteral("graphics_interchange.GIF"));
    ASSERT_FALSE(gif.isNull());
    // The bottom right pixel of the 64 x 64 picture, so picture data that stops early would show
    // here.
    EXPECT_EQ(gif.pixel(63, 63), qRgb(255, 255, 255));

    // Python reads this script from standard input because its first argument is "-"; the paths
    // follow as sys.argv[1:]. The mimetype entry has to come first and be stored without
    // compression, which lets a reader recognise the type from the raw start of the file. The last
    // three letters of the path choose the expected type, and a failed assert ends Python with a
    // non-zero exit code.
    const QByteArray check =
        "import sys, zipfile, xml.dom.minidom\n"
        "want = {'sxw': 'writer', 'sxc': 'calc', 'sxd': 'draw', 'sxi': 'impress'}\n"
        "for path in sys.argv[1:]:\n"
        "    z = zipfile.ZipFile(path)\n"
        "    assert z.testzip() is None, path\n"
        "    first = z.infolist()[0]\n"
        "    assert first.filename == 'mimetype' and first.compress_type == zipfile.ZIP_STORED\n"
        "    assert z.read('mimetype') == b'application/vnd.sun.xml.' + want[path[-3:]].encode()\n"
        "    for name in ('content.xml', 'styles.xml', 'meta.xml', 'META-INF/manifest.xml'):\n"
        "        xml.dom.minidom.parseString(z.read(name))\n"
        "    print('ok', path[-3:])\n";
    QStringList args = {QStringLiteral("-")};
    for (const char* p : {"OOoTxt.sxw", "OOoCalc.sxc", "OOoDraw.sxd", "OOoPres.sxi"})
        args << folder + QLatin1String(p);
    const ToolRun zip = RunTool(python, args, check);
    EXPECT_EQ(zip.exitCode, 0) << zip.err.toStdString();
    EXPECT_EQ(zip.out.count(QStringLiteral("ok ")), 4) << zip.out.toStdString();
}

TEST_F(TemplateInstall, CopyReplacesWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("mal.rtf"));
    // 100000 bytes are 12 blocks of 8192 and a rest of 1696, so the copy has to handle a short
    // last block. Every 97th byte gets a letter that varies with its position, so lost or swapped
    // blocks do not compare equal.
    QByteArray big(100000, 'x');
    for (int i = 0; i < big.size(); i += 97)
        big[i] = char('a' + i % 26);
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(big);
    f.close();
    const QString dst = dir.filePath(QStringLiteral("brev.rtf"));
    QString error;
    ASSERT_TRUE(cd::CopyDocumentFile(src, dst, &error)) << error.toStdString();
    EXPECT_EQ(m_profile.readFile(dst), big);
    // An exact multiple of the block size ends too.
    QFile g(src);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
    g.write(QByteArray(8192 * 2, 'y'));
    g.close();
    ASSERT_TRUE(cd::CopyDocumentFile(src, dst, &error));
    EXPECT_EQ(m_profile.readFile(dst), QByteArray(8192 * 2, 'y'));

    // The failing copies aim at the existing brev.rtf, whose 16384 bytes must be the same
    // afterwards. A missing source is reported with the source's name.
    EXPECT_FALSE(cd::CopyDocumentFile(dir.filePath(QStringLiteral("mangler.doc")), dst, &error));
    EXPECT_EQ(error,
              QStringLiteral("Kan ikke åpne fil ") + dir.filePath(QStringLiteral("mangler.doc")));
    EXPECT_FALSE(cd::CopyDocumentFile(dir.path(), dst, &error)) << "a folder is no template";
    EXPECT_EQ(m_profile.readFile(dst), QByteArray(8192 * 2, 'y'));

    const QString closed = dir.filePath(QStringLiteral("lukket"));
    QDir().mkpath(closed);
    ::chmod(QFile::encodeName(closed).constData(), 0500);
    // Root may write in a folder despite mode 0500, so the refusal can only be tested as another
    // user.
    const bool root = ::geteuid() == 0;
    if (!root) {
        EXPECT_FALSE(cd::CopyDocumentFile(src, closed + QStringLiteral("/brev.rtf"), &error));
        EXPECT_EQ(error,
                  QStringLiteral("Kan ikke lage ny fil ") + closed + QStringLiteral("/brev.rtf"));
    }
    // The copy does not create missing parent folders; it fails with the message that names the
    // new file.
    EXPECT_FALSE(
        cd::CopyDocumentFile(src, dir.filePath(QStringLiteral("finnes/ikke/brev.rtf")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Kan ikke lage ny fil ")));
    // Nothing left behind beside the files.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    // Only the two files made on purpose may remain, so a temporary file left by a successful or
    // failed copy would lengthen this list.
    EXPECT_EQ(left, (QStringList{QStringLiteral("brev.rtf"), QStringLiteral("mal.rtf")}));
}
