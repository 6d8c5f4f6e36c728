// Makes the empty templates the program ships, at build time: the rich text letter from
// the program's own RTF writer, the pictures through Qt or small writers of the plain
// formats Qt cannot write, the OpenOffice.org documents as minimal packages. Usage:
// orvika_make_templates <folder>; every file is written whole or the run fails.

#include "documents/rtf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>
#include <QtEndian>
#include <cstdio>

namespace {

// Builds ten small files in memory, one byte array each, and writes them to the folder given on
// the command line. The put helpers append integers low or high byte first; the GIF, TIFF, Sun
// raster and zip builders lay out their headers field by field with them, so the order of the
// calls is the file layout. The office packages take one more step: their XML parts are joined
// first and then packed as a zip. main builds the whole list before it opens the first output
// file.
constexpr int kSide = 64; // the pictures: a white square

void put16le(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void put32le(QByteArray& b, quint32 v) {
    put16le(b, quint16(v & 0xFFFF));
    put16le(b, quint16(v >> 16));
}
void put32be(QByteArray& b, quint32 v) {
    for (int s = 24; s >= 0; s -= 8)
        b.append(char((v >> s) & 0xFF));
}

// The document has no text but still one empty block, so WriteRtf gives a complete file with one
// paragraph. The default font's family becomes entry 0 of its font table.
QByteArray rtfLetter() {
    QTextDocument doc;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    doc.setDefaultFont(font);
    return orvika::core::documents::WriteRtf(doc);
}

// A failed save, for example when no plugin handles the format, gives an empty array, which main
// reports as an error.
QByteArray qtImage(const char* format) {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return bytes;
}

// GIF with LZW codes that never grow: a clear code before the table would widen them.
QByteArray gif() {
    QByteArray b = "GIF89a";
    put16le(b, kSide);
    put16le(b, kSide);
    b.append(char(0x80)); // global colour table of two entries, 1 bit
    b.append(char(1));    // background: white
    b.append(char(0));
    // The length is passed because the colours start with zero bytes, at which a plain append
    // would stop.
    b.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    b.append(',');
    put16le(b, 0);
    put16le(b, 0);
    put16le(b, kSide);
    put16le(b, kSide);
    b.append(char(0));
    const int minCode = 8;
    b.append(char(minCode));
    const int clear = 1 << minCode, end = clear + 1, width = minCode + 1;
    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    // Packs codes lowest bits first: a new code goes in above the bits still waiting, and full
    // bytes leave from the bottom. The first code, 256, is 9 bits wide, so it gives the byte 00
    // and leaves a single 1 bit waiting.
    auto putCode = [&](int code) {
        acc |= quint32(code) << bits;
        bits += width;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    putCode(clear);
    int run = 0;
    for (int i = 0; i < kSide * kSide; ++i) {
        // After a clear, a decoder adds one table entry for each code but the first, starting at
        // 258. After 250 pixels its last entry is 506, still below 511, where the width would grow
        // to 10 bits.
        if (run == 250) {
            putCode(clear);
            run = 0;
        }
        putCode(1);
        ++run;
    }
    putCode(end);
    if (bits > 0)
        data.append(char(acc & 0xFF));
    // The length in front of each block is a single byte, hence at most 255 bytes of data. The
    // zero length after the loop ends the list.
    for (qsizetype p = 0; p < data.size(); p += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - p);
        b.append(char(n));
        b.append(data.mid(p, n));
    }
    b.append(char(0));
    b.append(';');
    return b;
}

// Baseline grey-scale TIFF, one uncompressed strip.
QByteArray tiff() {
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    // Offsets are worked out beforehand: the 8 byte header, a directory of 2 + 12 * 12 + 4 = 150
    // bytes, two rationals at 158 and the pixels at 174. The parts have to be written in just this
    // order and size.
    const quint32 entries = 12;
    const quint32 ifdSize = 2 + entries * 12 + 4;
    const quint32 rationals = 8 + ifdSize;
    const quint32 pixels = rationals + 16;
    const Entry e[entries] = {
        {256, 3, 1, kSide},
        {257, 3, 1, kSide},
        {258, 3, 1, 8},
        {259, 3, 1, 1},
        {262, 3, 1, 1},
        {273, 4, 1, pixels},
        {277, 3, 1, 1},
        {278, 3, 1, kSide},
        {279, 4, 1, kSide * kSide},
        {282, 5, 1, rationals},
        {283, 5, 1, rationals + 8},
        {296, 3, 1, 2},
    };
    QByteArray b("II*\0", 4);
    put32le(b, 8);
    put16le(b, quint16(entries));
    for (const Entry& x : e) {
        put16le(b, x.tag);
        put16le(b, x.type);
        put32le(b, x.count);
        // A 16 bit value fills the first half of the four byte field and zeros the rest, so the
        // entry keeps its 12 bytes.
        if (x.type == 3) {
            put16le(b, quint16(x.value));
            put16le(b, 0);
        } else {
            put32le(b, x.value);
        }
    }
    put32le(b, 0);
    for (int i = 0; i < 2; ++i) {
        put32le(b, 72);
        put32le(b, 1);
    }
    b.append(QByteArray(kSide * kSide, char(0xFF)));
    return b;
}

// Sun raster, 24 bits, no colour map.
QByteArray sunRaster() {
    QByteArray b;
    put32be(b, 0x59a66a95);
    put32be(b, kSide);
    put32be(b, kSide);
    put32be(b, 24);
    put32be(b, kSide * kSide * 3);
    put32be(b, 1);
    put32be(b, 0);
    put32be(b, 0);
    // Rows of this format have an even length. 64 * 3 = 192 is even already, so no pad bytes are
    // needed; an odd kSide would need one per row.
    b.append(QByteArray(kSide * kSide * 3, char(0xFF)));
    return b;
}

// The checksum zip uses, one table lookup per byte. The table is filled on the first call and kept
// for the later ones.
quint32 crc32(const QByteArray& data) {
    static quint32 table[256];
    static bool made = false;
    if (!made) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        made = true;
    }
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ uchar(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A zip archive of stored entries, the first one "mimetype" as the package format wants.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& files) {
    QByteArray out, central;
    const quint16 dosTime = 0, dosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01
    for (const auto& [name, data] : files) {
        // Taken before the local header is appended, as the central entry has to point at that
        // header and not at the data.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        // Writes both kinds of header, whose shared fields run in the same order. A local header
        // has 30 bytes before the name, so the MIME text of the first entry starts at byte 30 + 8
        // = 38, a fixed place where it can be recognised without unpacking.
        auto header = [&](QByteArray& b, bool centralEntry) {
            put32le(b, centralEntry ? 0x02014b50 : 0x04034b50);
            if (centralEntry)
                put16le(b, 20);
            put16le(b, 10);
            put16le(b, 0);
            put16le(b, 0); // stored
            put16le(b, dosTime);
            put16le(b, dosDate);
            put32le(b, crc);
            put32le(b, quint32(data.size()));
            put32le(b, quint32(data.size()));
            put16le(b, quint16(name.size()));
            put16le(b, 0);
            if (centralEntry) {
                put16le(b, 0);
                put16le(b, 0);
                put16le(b, 0);
                put32le(b, 0);
                put32le(b, offset);
            }
            b.append(name);
        };
        header(out, false);
        out.append(data);
        header(central, true);
    }
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    put32le(out, 0x06054b50);
    put16le(out, 0);
    put16le(out, 0);
    put16le(out, quint16(files.size()));
    put16le(out, quint16(files.size()));
    put32le(out, quint32(central.size()));
    put32le(out, centralOffset);
    put16le(out, 0);
    return out;
}

// The arguments are pasted into the XML as they are, so they have to be valid there already.
// mimetype gets the bare type without a line break.
QByteArray openOffice(const QByteArray& mime, const QByteArray& officeClass,
                      const QByteArray& body) {
    const QByteArray ns = " xmlns:office=\"http://openoffice.org/2000/office\""
                          " xmlns:style=\"http://openoffice.org/2000/style\""
                          " xmlns:text=\"http://openoffice.org/2000/text\""
                          " xmlns:table=\"http://openoffice.org/2000/table\""
                          " xmlns:draw=\"http://openoffice.org/2000/drawing\""
                          " xmlns:presentation=\"http://openoffice.org/2000/presentation\"";
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QByteArray content = head + "<office:document-content" + ns + " office:class=\"" +
                               officeClass + "\" office:version=\"1.0\"><office:body>" + body +
                               "</office:body></office:document-content>\n";
    const QByteArray styles = head + "<office:document-styles" + ns +
                              " office:version=\"1.0\"><office:styles/></office:document-styles>\n";
    const QByteArray meta =
        head + "<office:document-meta xmlns:office=\"http://openoffice.org/2000/office\""
               " office:version=\"1.0\"><office:meta/></office:document-meta>\n";
    const QByteArray manifest =
        head +
        "<manifest:manifest xmlns:manifest=\"http://openoffice.org/2001/manifest\">\n"
        " <manifest:file-entry manifest:media-type=\"" +
        mime +
        "\" manifest:full-path=\"/\"/>\n"
        " <manifest:file-entry manifest:media-type=\"text/xml\" "
        "manifest:full-path=\"content.xml\"/>\n"
        " <manifest:file-entry manifest:media-type=\"text/xml\" "
        "manifest:full-path=\"styles.xml\"/>\n"
        " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"meta.xml\"/>\n"
        "</manifest:manifest>\n";
    return storedZip({{"mimetype", mime},
                      {"content.xml", content},
                      {"styles.xml", styles},
                      {"meta.xml", meta},
                      {"META-INF/manifest.xml", manifest}});
}

} // namespace

int main(int argc, char** argv) {
    // Lets the tool run without a display. It has to come before the QGuiApplication, whose
    // constructor loads the platform plugin; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is made, because its constructor takes Qt's own options out of
    // argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvika_make_templates FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const QList<QPair<const char*, QByteArray>> files = {
        {"richtext.rtf", rtfLetter()},
        {"jpeg.jpg", qtImage("JPG")},
        {"bitmap.bmp", qtImage("BMP")},
        {"graphics_interchange.GIF", gif()},
        {"tag_image_file.tif", tiff()},
        {"sun_rasterfile.ras", sunRaster()},
        {"OOoTxt.sxw", openOffice("application/vnd.sun.xml.writer", "text", "<text:p/>")},
        {"OOoCalc.sxc",
         openOffice("application/vnd.sun.xml.calc", "spreadsheet",
                    "<table:table table:name=\"Ark1\"><table:table-row><table:table-cell/>"
                    "</table:table-row></table:table>")},
        {"OOoDraw.sxd",
         openOffice("application/vnd.sun.xml.draw", "drawing", "<draw:page draw:name=\"Side1\"/>")},
        {"OOoPres.sxi", openOffice("application/vnd.sun.xml.impress", "presentation",
                                   "<draw:page draw:name=\"Side1\"/>")},
    };
    // Stops at the first failure and leaves the files written before it in place. A folder that
    // could not be made shows up here, when the open fails.
    for (const auto& [name, bytes] : files) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(bytes) != bytes.size() || !f.flush()) {
            std::fprintf(stderr, "orvika_make_templates: cannot make %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
