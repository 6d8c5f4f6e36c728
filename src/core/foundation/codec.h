#pragma once
// Code-page conversions used by files. Text in memory is QString; files are bytes in the
// code page their format names.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace orvika::core::foundation {

enum class CodePage { Windows1252, Ibm865, MacRoman, Utf8 };

QByteArray encode(const QString& text, CodePage cp = CodePage::Windows1252);
QString decode(const QByteArray& bytes, CodePage cp = CodePage::Windows1252);
// The first `capacity` characters of `text` in Windows-1252, one byte each, written to
// `out` without building a byte array; the count written.
qsizetype Encode1252Into(QStringView text, char* out, qsizetype capacity);

// Byte-level rules on encoded single-byte text.
QByteArray AnsiToOem(const QByteArray& s); // Windows-1252 -> 865 (Norwegian letters)
QByteArray OemToAnsi(const QByteArray& s); // 865 -> Windows-1252
QByteArray MacToAnsi(const QByteArray& s); // Mac Roman -> Windows-1252

} // namespace orvika::core::foundation
