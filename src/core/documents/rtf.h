#pragma once
// Rich Text Format for the letters: a writer and a reader of the program's own over
// QTextDocument (Qt reads and writes no RTF). What a letter uses survives both ways:
// paragraphs, bold, italic, underline, font names and sizes, colours, alignment, indents and
// tab stops, bulleted paragraphs. Text is written as Windows-1252 with "\'hh" escapes, and
// "\uN" for what that code page lacks. The reader skips the groups it does not know (style
// sheets, pictures, fields' instructions, "\*" destinations) without reading into them, and
// walks the text without recursion, so no nesting depth or number can break it.

#include <QByteArray>

class QTextDocument;

namespace orvika::core::documents {

QByteArray WriteRtf(const QTextDocument& document);

// Replaces the document's contents. False when the bytes do not start an RTF document
// ("{\rtf"); the document is then left as it was.
bool ReadRtf(const QByteArray& bytes, QTextDocument* document);

// Whether a file name names rich text: its upper-cased name contains ".RTF".
bool IsRtfName(const QString& fileName);

} // namespace orvika::core::documents
