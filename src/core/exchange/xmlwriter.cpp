/*
 * Builds an XML document line by line on a device, either the caller's own or a memory buffer that
 * close() turns into a file. A document runs from create through openElement, valueElement and
 * closeElement to close, and the writer can then be used for another. Write errors on the way are
 * only remembered, and close reports them. The free functions at the end drive one shared writer,
 * so their calls belong to one document at a time.
 */
#include "xmlwriter.h"

#include "environment/environment.h"
#include "foundation/atomicfile.h"
#include "foundation/log.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>

namespace orvika::core::exchange {

namespace {
constexpr int kMaxShort = 255;
constexpr int kMaxTabs = 11;

QString shortText(const QString& s) {
    // Opening and closing tags both cut their names here, so a name over 255 characters still
    // matches itself.
    return s.left(kMaxShort);
}

void defaultHook(int code, const QString& message) {
    if (environment::env().verbose)
        foundation::WriteLog(QStringLiteral("XML: %1 %2").arg(code).arg(message));
}

// Whether a new file can be made at `path`: the folder takes a file, and what stands there
// already is a file we may replace.
bool canCreate(const QString& path) {
    const QFileInfo fi(path);
    if (fi.exists() && !fi.isFile())
        return false;
    // The probe file is removed when it goes out of scope. The target itself is not touched, so an
    // existing file keeps its contents until close().
    QTemporaryFile probe(fi.absolutePath() + QStringLiteral("/.xml-XXXXXX"));
    return probe.open();
}
} // namespace

XmlWriter::XmlWriter() : m_hook(defaultHook) {}

void XmlWriter::setErrorHook(ErrorHook hook) {
    m_hook = hook ? std::move(hook) : ErrorHook(defaultHook);
}

void XmlWriter::fail(int code, const QString& message) {
    m_hook(code, message);
}

QByteArray XmlWriter::escapeValue(const QString& value) {
    // Control characters have no place in an XML 1.0 document, not even as references.
    QString clean = value;
    clean.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
    });
    QByteArray out = clean.toUtf8();
    // The ampersand goes first: "<" becomes "&lt;", and a later pass over "&" would turn that into
    // "&amp;lt;".
    out.replace('&', "&amp;");
    out.replace('<', "&lt;");
    out.replace('>', "&gt;");
    return out;
}

bool XmlWriter::create(QIODevice* device, const QString& root, const QString& styleSheet) {
    m_device = device;
    m_fileName.clear();
    m_root.clear();
    m_current.clear();
    m_depth = 0;
    m_writeFailed = false;
    // The request counts for one create only. m_root stays empty here, which is also what keeps
    // close() from writing a root end tag.
    if (m_skipHeader) {
        m_skipHeader = false;
        return true;
    }
    m_root = shortText(root);
    writeLine(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"),
              false);
    if (!styleSheet.isEmpty())
        writeLine("<?xml-stylesheet href=\"" + shortText(styleSheet).toUtf8() +
                      "\" type=\"text/css\" ?>",
                  false);
    writeLine('<' + m_root.toUtf8() + '>', false);
    m_attributes.clear();
    return true;
}

bool XmlWriter::create(const QString& fileName, const QString& root, const QString& styleSheet) {
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    if (!canCreate(absolute)) {
        m_device = nullptr;
        m_skipHeader = false;
        fail(7002, QStringLiteral("Kan ikke lage ") + absolute);
        return false;
    }
    m_bytes.clear();
    // QBuffer ignores setBuffer while it is open, so a document that was never closed has to be
    // ended first.
    m_buffer.close();
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::WriteOnly);
    const bool ok = create(&m_buffer, root, styleSheet);
    // Set after the inner create, which clears it; close() tells a file from a caller's device by
    // this name.
    m_fileName = absolute;
    return ok;
}

void XmlWriter::writeLine(const QByteArray& line, bool indented) {
    if (!m_device)
        return;
    QByteArray bytes;
    // The root's lines have no indentation. A record at depth 0 gets one tab and its fields at
    // depth 1 get two; deeper levels stop at eleven tabs.
    if (indented)
        bytes.fill('\t', std::clamp(m_depth + 1, 1, kMaxTabs));
    bytes += line;
    bytes += "\r\n";
    // A short write counts as a failure too. Later lines are still tried, but the flag stays set
    // until the next create.
    if (m_device->write(bytes) != bytes.size())
        m_writeFailed = true;
}

QByteArray XmlWriter::openTag(const QString& name) {
    QByteArray tag = '<' + shortText(name).toUtf8();
    if (!m_attributes.isEmpty())
        tag += ' ' + m_attributes.toUtf8();
    tag += '>';
    m_attributes.clear();
    return tag;
}

void XmlWriter::openElement(const QString& name) {
    m_current = shortText(name);
    writeLine(openTag(name), true);
    ++m_depth;
}

void XmlWriter::closeElement(const QString& name) {
    // The depth drops before the line is written, so the end tag lines up with its opening tag. An
    // extra close stays at depth 0.
    m_depth = std::max(0, m_depth - 1);
    // Only one name is remembered, and it is cleared below. An outer element therefore needs its
    // name passed once an inner one has been opened.
    const QString n = name.isEmpty() ? m_current : shortText(name);
    writeLine("</" + n.toUtf8() + '>', true);
    m_current.clear();
}

void XmlWriter::valueElement(const QString& name, const QString& value) {
    writeLine(openTag(name) + escapeValue(value) + "</" + shortText(name).toUtf8() + '>', true);
}

bool XmlWriter::close() {
    if (!m_device)
        return false;
    if (!m_root.isEmpty())
        writeLine("</" + m_root.toUtf8() + '>', false);
    bool ok = !m_writeFailed;
    if (!m_fileName.isEmpty()) {
        m_buffer.close();
        QString error;
        // After a write error the atomic write is skipped, so a file already standing there is
        // left as it was.
        if (!ok || !foundation::WriteFileAtomically(m_fileName, m_bytes, &error)) {
            ok = false;
            fail(7004, QStringLiteral("Feil under lukking av fil"));
        }
        m_bytes.clear();
    } else if (!ok) {
        fail(7004, QStringLiteral("Feil under lukking av fil"));
    }
    m_device = nullptr;
    m_root.clear();
    m_depth = 0;
    return ok;
}

void XmlWriter::setAttributes(const QString& text) {
    m_attributes = shortText(text);
}

void XmlWriter::skipHeader() {
    m_skipHeader = true;
}

XmlWriter& ProcessXmlWriter() {
    static XmlWriter writer;
    return writer;
}

bool XmlCreate(const QString& fileName, const QString& root, const QString& styleSheet) {
    return ProcessXmlWriter().create(fileName, root, styleSheet);
}
void XmlOpenElement(const QString& name) {
    ProcessXmlWriter().openElement(name);
}
void XmlCloseElement(const QString& name) {
    ProcessXmlWriter().closeElement(name);
}
void XmlValueElement(const QString& name, const QString& value) {
    ProcessXmlWriter().valueElement(name, value);
}
bool XmlClose() {
    return ProcessXmlWriter().close();
}
void XmlSetAttributes(const QString& text) {
    ProcessXmlWriter().setAttributes(text);
}
void XmlSkipHeader() {
    ProcessXmlWriter().skipHeader();
}

} // namespace orvika::core::exchange
