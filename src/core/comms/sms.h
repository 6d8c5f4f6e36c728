#pragma once
// Text messages go through the SMS gateway's drop file: the gateway program picks the
// file up and sends it.

#include <QString>

namespace orvika::core::comms {

// Where the gateway looks ("PsWinCom_Alarm"; a folder of the user's home when empty).
QString SmsDropPath();
// The number as the gateway wants it: at most 30 characters; a short one (under 16)
// without spaces.
QString SmsNumber(const QString& field);
// The three parts of the drop file, CR LF, Windows-1252.
QByteArray SmsDropFile(const QString& message, const QString& number);

enum class SmsWrite { Written, Refused, Failed };
struct SmsWriteResult {
    SmsWrite outcome = SmsWrite::Failed;
    QString reason; // why it was refused or failed
};
// Writes the drop file whole (temporary file, then rename). A number or a message line
// that would make a recipient line or a section of its own is refused.
SmsWriteResult WriteSmsDrop(const QString& path, const QString& message, const QString& number);

} // namespace orvika::core::comms
