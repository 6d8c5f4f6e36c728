/*
 * Builds a web page from strings, one function per piece, and encodes each piece as it is written.
 * The functions keep no state and check no nesting, so the caller has to write head, heading,
 * table start, rows with their cells, table end and page end in that order.
 */
#include "html.h"

namespace orvika::core::exchange {

// Works character by character in one pass, so the ampersand of an inserted entity is not escaped
// again: a<b&c becomes a&lt;b&amp;c.
QString HtmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString HtmlPageHead(const QString& title) {
    return QStringLiteral("<html><head><meta Name=\"Generator\" Content=\"Brattoli\"><title>") +
           HtmlEscape(title) + QStringLiteral("</title></head><body bgcolor=\"#FFFFFF\">");
}

QString HtmlHeading(const QString& text) {
    return QStringLiteral("<font size=6><b>") + HtmlEscape(text) + QStringLiteral("</b></font>");
}

QString HtmlTableStart(bool border) {
    return QStringLiteral("<table ") + (border ? QStringLiteral(" border=1 ") : QString()) +
           QStringLiteral("cellpadding=3 width=100%>");
}

QString HtmlRowStart() {
    return QStringLiteral("<tr>");
}
QString HtmlRowEnd() {
    return QStringLiteral("</tr>");
}

// The width is filled in before the label is appended, so a label that contains %1 is left as it
// is.
QString HtmlHeaderCell(const QString& label, int width) {
    return QStringLiteral("<td width=%1 align=left valign=top bgcolor=#E1E100><p align=left><b>")
               .arg(width) +
           HtmlEscape(label) + QStringLiteral("</b></td>");
}

QString HtmlCell(const QString& text) {
    return QStringLiteral("<td align=left valign=top>") + HtmlEscape(text) +
           QStringLiteral(" </td>");
}

QString HtmlTableEnd() {
    return QStringLiteral("</table>");
}
QString HtmlPageEnd() {
    return QStringLiteral("</body></html>");
}

bool WriteHtmlLine(QIODevice& out, const QString& piece, foundation::CodePage cp) {
    // Encoded first, because the device counts bytes and the encoded length may differ from the
    // number of characters.
    const QByteArray bytes = foundation::encode(piece + QStringLiteral("\r\n"), cp);
    return out.write(bytes) == bytes.size();
}

} // namespace orvika::core::exchange
