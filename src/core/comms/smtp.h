#pragma once
// The program's own mail: a message built as MIME and sent through the user's SMTP server
// with libcurl (plain, STARTTLS or TLS from the start; the peer verified under TLS).

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orvika::core::comms {

enum class SmtpSecurity { None = 0, StartTls = 1, Tls = 2 };

// Section "Smtp" of the per-user settings file; the password is kept in the keyring.
struct SmtpSettings {
    QString server;
    int port = 0; // 0: the usual port of the security mode (25, 587, 465)
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString user; // empty: no log-in
    QString password;
    QString from; // empty: the own company's "Firma_Epost"
    QString caFile;
};
SmtpSettings ReadSmtpSettings();
void WriteSmtpSettings(const SmtpSettings& settings);

struct OutgoingMail {
    QString from;
    QString to; // one or more recipients, "," or ";" between them, each "Name <address>" or
                // an address
    QString cc;
    QString subject;
    QString body;
    QString attachment; // a local file; empty: none
};

// Recipient texts split into "Name" and "address"; nullopt when one is not an address.
struct Mailbox {
    QString name;
    QString address;
};
std::optional<QList<Mailbox>> ParseRecipients(const QString& text);

// The message as sent: UTF-8 throughout, headers encoded so that no value can start a
// header of its own.
QByteArray BuildMessage(const OutgoingMail& mail, const QDateTime& date, const QString& idHost);

struct SendResult {
    bool ok = false;
    QString message; // for the user when it failed
};
SendResult SendMail(const SmtpSettings& settings, const OutgoingMail& mail);

} // namespace orvika::core::comms
