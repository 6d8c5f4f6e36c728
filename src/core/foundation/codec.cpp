/*
 * Converts text to and from the bytes of a code page, and rewrites single bytes between code pages
 * without going through QString. Windows-1252 uses the table below, UTF-8 uses QString itself, and
 * the other two go through Qt's converters, with Latin-1 as the fallback.
 */
#include "codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace orvika::core::foundation {

namespace {
const char* codecName(CodePage cp) {
    switch (cp) {
    case CodePage::Windows1252:
        return "windows-1252";
    case CodePage::Ibm865:
        return "IBM865";
    case CodePage::MacRoman:
        return "macintosh";
    case CodePage::Utf8:
        return "UTF-8";
    }
    return "windows-1252";
}

// Each byte is looked up once by its original value and bytes without a pair stay as they are. The
// break matters where tables chain: OemToAnsi has 155 to 248 and 248 to 176, and a 155 must end as
// 248.
QByteArray mapBytes(const QByteArray& s, const unsigned char (*pairs)[2], int n) {
    QByteArray out = s;
    for (auto& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        for (int i = 0; i < n; ++i) {
            if (pairs[i][0] == c) {
                ch = static_cast<char>(pairs[i][1]);
                break;
            }
        }
    }
    return out;
}

// Windows-1252 is done here rather than through ICU so that the five bytes the code page
// leaves undefined survive a read and a write unchanged (they map to the C1 controls).
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One byte gives one character. Only 0x80 to 0x9F need the table: 0x80 takes entry 0, U+20AC,
// while 0xE5 is U+00E5 directly.
QString decode1252(const QByteArray& bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return out;
}

QByteArray encode1252(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    // The uninitialised buffer is filled completely, since its capacity equals the text's length.
    Encode1252Into(text, out.data(), out.size());
    return out;
}
} // namespace

// Writes no terminating zero, so the caller must use the returned count. A character the code page
// lacks becomes '?', and one stored as a surrogate pair becomes two of them.
qsizetype Encode1252Into(QStringView text, char* out, qsizetype capacity) {
    const qsizetype n = std::min(text.size(), capacity);
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out[i] = static_cast<char>(u);
            continue;
        }
        char mapped = '?';
        // Searches the decoding table backwards: U+2122 is entry 25, so it becomes 0x80 + 25 =
        // 0x99.
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] == u) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out[i] = mapped;
    }
    return n;
}

QByteArray encode(const QString& text, CodePage cp) {
    if (cp == CodePage::Utf8)
        return text.toUtf8();
    if (cp == CodePage::Windows1252)
        return encode1252(text);
    QStringEncoder enc(codecName(cp), QStringConverter::Flag::Default);
    // The converter is invalid when this Qt has none under that name; Latin-1 then keeps at least
    // the characters up to U+00FF.
    if (!enc.isValid())
        return text.toLatin1();
    QByteArray out = enc(text);
    return out;
}

QString decode(const QByteArray& bytes, CodePage cp) {
    if (cp == CodePage::Utf8)
        return QString::fromUtf8(bytes);
    if (cp == CodePage::Windows1252)
        return decode1252(bytes);
    QStringDecoder dec(codecName(cp), QStringConverter::Flag::Default);
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec(bytes);
}

// Only these seven values change. A byte that already holds a result, such as 134, passes through,
// so 229 and 134 both come out as 134 and the step cannot be undone for every input.
QByteArray AnsiToOem(const QByteArray& s) {
    static const unsigned char t[][2] = {{176, 248}, {197, 143}, {198, 146}, {216, 157},
                                         {229, 134}, {230, 145}, {248, 155}};
    return mapBytes(s, t, 7);
}

// The same seven pairs the other way round.
QByteArray OemToAnsi(const QByteArray& s) {
    static const unsigned char t[][2] = {{134, 229}, {143, 197}, {145, 230}, {146, 198},
                                         {155, 248}, {157, 216}, {248, 176}};
    return mapBytes(s, t, 7);
}

QByteArray MacToAnsi(const QByteArray& s) {
    static const unsigned char t[][2] = {{129, 197}, {140, 229}, {174, 198},
                                         {175, 216}, {190, 230}, {191, 248}};
    return mapBytes(s, t, 6);
}

} // namespace orvika::core::foundation
