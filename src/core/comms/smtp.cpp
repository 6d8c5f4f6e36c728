/*
 * Keeps the SMTP settings, parses recipient texts, builds a MIME message and hands it to libcurl.
 * SendMail runs the path: it parses sender and recipients, checks server and attachment, lets
 * BuildMessage make the whole message in memory and feeds it to curl through Reader. Header and
 * envelope both use the addresses that ParseRecipients accepts. BuildMessage cannot report a bad
 * list, so the checks in SendMail must come before it. A refusal before the transfer comes back as
 * a text; the outcome of a transfer is also logged.
 */
#include "smtp.h"

#include "environment/environment.h"
#include "foundation/log.h"
#include "settings/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>
#include <curl/curl.h>

namespace orvika::core::comms {

namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace s = orvika::core::settings;

namespace {

constexpr long kConnectSeconds = 20;
// Ends a transfer that stays under 1 byte a second for 60 seconds. The total time has no limit, so
// a large attachment on a slow line can still finish.
constexpr long kStallSeconds = 60;

// The mail settings live in the user's own file, section "Smtp".
struct UserSection {
    // Declared first so that the user's file is selected before the section is opened; members are
    // destroyed in reverse order.
    ce::UserSettingsScope user;
    s::SettingsSection section{QStringLiteral("Smtp")};
};

bool plainAddress(const QString& a) {
    // Both sides of the single @ must be non-empty and free of blanks, control characters,
    // brackets, quotes and separators, because an accepted address is later put unquoted between
    // angle brackets.
    static const QRegularExpression re(
        QStringLiteral("^[^\\s@<>()\\[\\]\\\\,;:\"'\\x00-\\x1f\\x7f]+@[^\\s@<>()\\[\\]\\\\,;:\"'"
                       "\\x00-\\x1f\\x7f]+$"));
    return re.match(a).hasMatch();
}

// One line, whatever the user typed: a line break in a header value would start a header.
QString oneLine(const QString& v) {
    QString out = v;
    // A run of these characters becomes one space, so CR LF gives one blank, not two. A tab is
    // left in; isAscii then rejects it and the value goes out as encoded words.
    out.replace(QRegularExpression(QStringLiteral("[\\r\\n\\x00-\\x08\\x0b\\x0c\\x0e-\\x1f]+")),
                QStringLiteral(" "));
    return out.trimmed();
}

bool isAscii(const QString& v) {
    for (QChar c : v)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            return false;
    return true;
}

// RFC 2047 encoded words, cut on character boundaries so each stays within the limits.
QByteArray encodedWords(const QString& v) {
    QByteArray out;
    QString chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // The words are separated by a folded line break. A decoder drops the blank between
        // adjacent encoded words, so the split adds no space to the text.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (QChar c : v) {
        // 38 bytes plus a character of three make 41, which is 56 characters in base64 and 68 with
        // the 12 of the frame, below the 75 that RFC 2047 allows for one word.
        if (chunk.toUtf8().size() >= 39)
            flush();
        chunk += c;
    }
    flush();
    return out;
}

QByteArray headerText(const QString& v) {
    const QString line = oneLine(v);
    return isAscii(line) ? line.toLatin1() : encodedWords(line);
}

QByteArray mailboxText(const Mailbox& m) {
    if (m.name.isEmpty())
        return m.address.toLatin1();
    const QString name = oneLine(m.name);
    QByteArray n;
    if (isAscii(name)) {
        QString q = name;
        // Backslashes are doubled first; done second, this would also double the ones added in
        // front of the quotes.
        q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        n = '"' + q.toLatin1() + '"';
    } else {
        n = encodedWords(name);
    }
    return n + " <" + m.address.toLatin1() + '>';
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b = data.toBase64();
    QByteArray out;
    // 100 bytes give 136 base64 characters, so one line of 76 and one of 60. The last line ends in
    // CR LF too, which lets a boundary follow directly.
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

QByteArray mailboxList(const QList<Mailbox>& list) {
    QByteArray out;
    for (const auto& m : list) {
        if (!out.isEmpty())
            out += ",\r\n ";
        out += mailboxText(m);
    }
    return out;
}

struct Reader {
    QByteArray data;
    qsizetype pos = 0;
    static size_t read(char* buf, size_t size, size_t n, void* user) {
        auto* r = static_cast<Reader*>(user);
        const qsizetype want = static_cast<qsizetype>(size * n);
        // Never more than what is left, so after the last byte the call returns 0, which libcurl
        // takes as the end of the message.
        const qsizetype got = qMin(want, r->data.size() - r->pos);
        memcpy(buf, r->data.constData() + r->pos, static_cast<size_t>(got));
        r->pos += got;
        return static_cast<size_t>(got);
    }
};

} // namespace

SmtpSettings ReadSmtpSettings() {
    SmtpSettings out;
    {
        UserSection scope;
        out.server = s::ReadString(QStringLiteral("Server")).trimmed();
        out.port = s::ReadInteger(QStringLiteral("Port"));
        const QString sec = s::ReadString(QStringLiteral("Sikkerhet"));
        // An empty or unknown value ends as STARTTLS; an unencrypted connection needs exactly
        // "Ingen".
        out.security = sec == QLatin1String("Ingen") ? SmtpSecurity::None
                       : sec == QLatin1String("TLS") ? SmtpSecurity::Tls
                                                     : SmtpSecurity::StartTls;
        out.user = s::ReadString(QStringLiteral("Bruker"));
        out.password = s::ReadSecret(QStringLiteral("Passord"));
        out.from = s::ReadString(QStringLiteral("Avsender"));
        out.caFile = s::ReadString(QStringLiteral("CaFil"));
    }
    // Read after the scope above has closed, because the company address is not part of the user's
    // "Smtp" section.
    if (out.from.isEmpty())
        out.from = s::ReadString(QStringLiteral("Firma_Epost"));
    return out;
}

void WriteSmtpSettings(const SmtpSettings& v) {
    UserSection scope;
    s::WriteString(QStringLiteral("Server"), v.server);
    s::WriteInteger(QStringLiteral("Port"), v.port);
    s::WriteString(QStringLiteral("Sikkerhet"),
                   v.security == SmtpSecurity::None  ? QStringLiteral("Ingen")
                   : v.security == SmtpSecurity::Tls ? QStringLiteral("TLS")
                                                     : QStringLiteral("STARTTLS"));
    s::WriteString(QStringLiteral("Bruker"), v.user);
    s::WriteSecret(QStringLiteral("Passord"), v.password);
    s::WriteString(QStringLiteral("Avsender"), v.from);
    s::WriteString(QStringLiteral("CaFil"), v.caFile);
}

std::optional<QList<Mailbox>> ParseRecipients(const QString& text) {
    QList<Mailbox> out;
    QString cur;
    bool quoted = false;
    QStringList parts;
    for (QChar c : text) {
        // Quotes are kept in the part and only switch the splitting off, so a comma inside a
        // quoted name does not end the recipient.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    for (const QString& raw : parts) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        Mailbox m;
        const qsizetype lt = p.lastIndexOf(QLatin1Char('<'));
        if (lt >= 0 && p.endsWith(QLatin1Char('>'))) {
            // With "<" at index 4 of a text of 9 characters, 9 - 4 - 2 = 3 characters are taken
            // from index 5, leaving out both brackets.
            m.address = p.mid(lt + 1, p.size() - lt - 2).trimmed();
            m.name = p.left(lt).trimmed();
            if (m.name.size() >= 2 && m.name.startsWith(QLatin1Char('"')) &&
                m.name.endsWith(QLatin1Char('"')))
                m.name = m.name.mid(1, m.name.size() - 2);
        } else {
            m.address = p;
        }
        // One bad address rejects the whole text, so nobody is dropped silently. A blank text
        // gives an empty list instead, which SendMail tests separately.
        if (!plainAddress(m.address))
            return std::nullopt;
        out << m;
    }
    return out;
}

QByteArray BuildMessage(const OutgoingMail& mail, const QDateTime& date, const QString& idHost) {
    const auto from = ParseRecipients(mail.from).value_or(QList<Mailbox>{});
    const auto to = ParseRecipients(mail.to).value_or(QList<Mailbox>{});
    const auto cc = ParseRecipients(mail.cc).value_or(QList<Mailbox>{});
    QByteArray m;
    // The offset is in minutes, and the sign is taken before dividing: -30 gives "-0030", where
    // the hours alone would be 0 and lose the minus.
    const int offset = date.offsetFromUtc() / 60;
    m += "Date: " +
         QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
         QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', qAbs(offset) / 60,
                           qAbs(offset) % 60)
             .toLatin1() +
         "\r\n";
    if (!from.isEmpty())
        m += "From: " + mailboxText(from.first()) + "\r\n";
    m += "To: " + mailboxList(to) + "\r\n";
    if (!cc.isEmpty())
        m += "Cc: " + mailboxList(cc) + "\r\n";
    m += "Subject: " + headerText(mail.subject) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
         idHost.toLatin1() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    QString body = mail.body;
    // Existing CR LF is reduced first; otherwise its LF would be expanded again and give CR CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Carries its own headers and the blank line after them, so it can end the message headers
    // directly or serve as the first part of a multipart message.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n" +
                                base64Lines(body.toUtf8());
    if (mail.attachment.isEmpty()) {
        m += textPart;
        return m;
    }
    QFile file(mail.attachment);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The underscore does not occur in standard base64, so the boundary cannot turn up inside the
    // encoded parts.
    const QByteArray boundary = "=_orvika_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const QString fileName = QFileInfo(mail.attachment).fileName();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n" + textPart;
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/octet-stream\r\n";
    // RFC 2231: the file name in UTF-8, percent-encoded.
    m += "Content-Disposition: attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(fileName) +
         "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n" + base64Lines(data);
    m += "--" + boundary + "--\r\n";
    return m;
}

SendResult SendMail(const SmtpSettings& st, const OutgoingMail& mail) {
    const auto from = ParseRecipients(mail.from);
    const auto to = ParseRecipients(mail.to);
    const auto cc = ParseRecipients(mail.cc);
    if (!from || from->isEmpty())
        return {false, QStringLiteral("Avsenderen er ikke en e-postadresse: ") + mail.from};
    if (!to || !cc || to->isEmpty())
        return {false, QStringLiteral("Mottakeren er ikke en e-postadresse: ") + mail.to +
                           (mail.cc.isEmpty() ? QString() : QStringLiteral(" / ") + mail.cc)};
    if (st.server.isEmpty())
        return {false, QStringLiteral("Ingen e-postserver (SMTP) er satt opp.")};
    if (!mail.attachment.isEmpty() && !QFileInfo(mail.attachment).isReadable())
        return {false, QStringLiteral("Kan ikke lese vedlegget ") + mail.attachment};

    QUrl u;
    u.setHost(st.server, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return {false, QStringLiteral("Ugyldig e-postserver: ") + st.server};
    const int port = st.port > 0                             ? st.port
                     : st.security == SmtpSecurity::Tls      ? 465
                     : st.security == SmtpSecurity::StartTls ? 587
                                                             : 25;
    QByteArray host = u.host(QUrl::FullyEncoded).toUtf8();
    // QUrl returns an IPv6 address without brackets; without them its colons would run into the
    // port.
    if (host.contains(':'))
        host = '[' + host + ']';
    // For SMTP, libcurl takes the path of the URL as the host name to give in its greeting.
    const QByteArray url = (st.security == SmtpSecurity::Tls ? "smtps://" : "smtp://") + host +
                           ':' + QByteArray::number(port) + "/" +
                           QUrl::toPercentEncoding(QSysInfo::machineHostName());

    // Must outlive curl_easy_perform, since curl gets only a pointer to it.
    Reader reader{BuildMessage(mail, QDateTime::currentDateTime(), QSysInfo::machineHostName()), 0};
    CURL* h = curl_easy_init();
    if (!h)
        return {false, QStringLiteral("Kan ikke sende e-post (intern feil).")};
    char err[CURL_ERROR_SIZE] = {};
    curl_slist* rcpt = nullptr;
    for (const auto& list : {*to, *cc})
        for (const auto& m : list)
            rcpt = curl_slist_append(rcpt, ('<' + m.address.toLatin1() + '>').constData());
    const QByteArray fromAddr = '<' + from->first().address.toLatin1() + '>';
    const QByteArray user = st.user.toUtf8(), pw = st.password.toUtf8();
    const QByteArray ca = QFile::encodeName(st.caFile);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, err);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, where a mere
    // attempt would go on unencrypted.
    if (st.security == SmtpSecurity::StartTls)
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (st.security != SmtpSecurity::None) {
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!st.caFile.isEmpty())
            curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    }
    if (!st.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, pw.constData());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, fromAddr.constData());
    // curl does not copy this list, so it is freed only after the transfer. Cc recipients are in
    // it because the Cc header alone delivers nothing.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &Reader::read);
    curl_easy_setopt(h, CURLOPT_READDATA, &reader);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(reader.data.size()));
    const CURLcode rc = curl_easy_perform(h);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(h);
    if (rc != CURLE_OK) {
        const QString detail =
            err[0] ? QString::fromUtf8(err) : QString::fromUtf8(curl_easy_strerror(rc));
        f::WriteLog(
            QStringLiteral("FEIL: E-post til %1 ble ikke sendt: %2").arg(oneLine(mail.to), detail));
        return {false, QStringLiteral("E-posten ble ikke sendt: ") + detail};
    }
    f::WriteLog(QStringLiteral("E-post sendt til ") + oneLine(mail.to));
    return {true, QString()};
}

} // namespace orvika::core::comms
