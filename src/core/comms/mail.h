#pragma once
// Writing an e-mail: the user's mail program is started with the recipient (and subject,
// body and attachment where it takes them), or the program's own mail window is shown.
// Programs get argument lists, never a shell; every value reaches them as inert text.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvika::core::comms {

struct MailMessage {
    QString to;      // an address, or a name immediately followed by "<address>"
    QString subject; // may be empty
    std::optional<QString> body;
    std::optional<QString> attachment; // a local file path
};

// Section "Smtp" of the per-user settings file.
struct MailSettings {
    bool externalProgram = false; // "ExternalProgram"
    QString mailProgram;          // "MailProgram", at most 30 characters
};
MailSettings ReadMailSettings();

// What starting a mail amounts to, decided without starting anything.
struct MailLaunch {
    enum Kind { OwnWindow, Program, Refused } kind = Refused;
    QString program;
    QStringList arguments;
    QString refusal; // for the user, when refused
};
MailLaunch PlanMail(const MailSettings& settings, const MailMessage& message);

// The parts of the compose argument of the Mozilla family ("to='…',subject='…',…").
// nullopt when the address cannot be passed safely.
std::optional<QString> ComposeArgument(const MailMessage& message);
// "mailto:" + the address, percent-encoded, so nothing in it can add a header.
QString MailtoUrl(const QString& address);
// A file URL ("file:///…"), percent-encoded.
QString FileUrl(const QString& path);

// Shows the own mail window or starts the program; a program that cannot start, or an
// address that cannot be passed, is told to the user. False then.
bool StartMail(const QString& address, const QString& subject = QString(),
               const std::optional<QString>& body = std::nullopt,
               const std::optional<QString>& attachment = std::nullopt);

// The program's own mail window, installed by the windows layer.
using MailWindowRunner = std::function<void(const MailMessage&)>;
void SetMailWindow(MailWindowRunner runner);

} // namespace orvika::core::comms
