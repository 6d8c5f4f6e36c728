#pragma once
// The pieces of a simple web page with one table. Each piece is one line; every text put
// into a piece is escaped, so a value never turns into markup.

#include "foundation/codec.h"

#include <QIODevice>
#include <QString>

namespace orvika::core::exchange {

QString HtmlEscape(const QString& text); // & < > "

QString HtmlPageHead(const QString& title);
QString HtmlHeading(const QString& text);
QString HtmlTableStart(bool border);
QString HtmlRowStart();
QString HtmlRowEnd();
QString HtmlHeaderCell(const QString& label, int width);
QString HtmlCell(const QString& text);
QString HtmlTableEnd();
QString HtmlPageEnd();

// Writes one piece as a line (CR LF) in the page's code page; false when the device
// took less than the whole line.
bool WriteHtmlLine(QIODevice& out, const QString& piece,
                   foundation::CodePage cp = foundation::CodePage::Windows1252);

} // namespace orvika::core::exchange
