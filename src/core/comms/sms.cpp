/*
 * Turns a text message into a drop file of one section and two keys, and refuses input that would
 * change that structure. WriteSmsDrop checks number and message, has SmsDropFile build the bytes,
 * then writes them in one go. messageLines serves both steps, so the lines checked are the lines
 * written. The number is written as passed in; SmsNumber is not called on the way.
 */
#include "sms.h"

#include "foundation/atomicfile.h"
#include "foundation/codec.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>

namespace orvika::core::comms {

namespace s = orvika::core::settings;

QString SmsDropPath() {
    const QString p = s::ReadString(QStringLiteral("PsWinCom_Alarm"));
    return p.isEmpty() ? QDir::homePath() + QStringLiteral("/PsWinCom/alarm.txt") : p;
}

QString SmsNumber(const QString& field) {
    QString n = field.left(30);
    // The length is taken after the cut and with blanks: ten characters with two spaces become
    // eight, while sixteen or more keep theirs.
    if (n.size() < 16)
        n.remove(QLatin1Char(' '));
    return n;
}

namespace {
QStringList messageLines(const QString& message) {
    QString m = message;
    // CR LF goes first; replacing a lone CR before it would turn one break into two.
    m.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return m.split(QLatin1Char('\n'));
}
} // namespace

QByteArray SmsDropFile(const QString& message, const QString& number) {
    const QString text = QStringLiteral("[SENDING]\r\nMelding=") +
                         messageLines(message).join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\nMottakerNr=") + number + QStringLiteral("\r\n");
    return orvika::core::foundation::encode(text);
}

SmsWriteResult WriteSmsDrop(const QString& path, const QString& message, const QString& number) {
    if (number.contains(QLatin1Char('\r')) || number.contains(QLatin1Char('\n')))
        return {SmsWrite::Refused, QStringLiteral("Nummeret kan ikke ha linjeskift.")};
    const QStringList lines = messageLines(message);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString l = lines[i].trimmed();
        // The gateway reads the file as key lines: a line of the text that starts like
        // the recipient line, or a section, would send the message elsewhere.
        if (l.startsWith(QLatin1String("MottakerNr"), Qt::CaseInsensitive) ||
            l.startsWith(QLatin1Char('[')))
            return {SmsWrite::Refused,
                    QStringLiteral("En linje i meldingen kan ikke begynne med \"%1\".")
                        .arg(l.left(12))};
    }
    QString error;
    if (!orvika::core::foundation::WriteFileAtomically(path, SmsDropFile(message, number), &error))
        return {SmsWrite::Failed, error};
    return {SmsWrite::Written, QString()};
}

} // namespace orvika::core::comms
