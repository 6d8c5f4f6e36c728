#include "mail.h"

#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/ui.h"
#include "settings/settings.h"

#include <QRegularExpression>
#include <QUrl>

namespace orvika::core::comms {

namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace s = orvika::core::settings;

namespace {
MailWindowRunner g_mailWindow;

// The address part must be a plain address: nothing that ends a quoted value, separates
// recipients or starts a header.
bool plainAddress(const QString& a) {
    static const QRegularExpression bad(QStringLiteral("[\\s'\",;<>()\\\\?&=%\\x00-\\x1f\\x7f]"));
    return !a.isEmpty() && !a.contains(bad);
}

// Inside a quoted value the apostrophe would end it; the typographic one reads the same.
QString quotedValue(const QString& v) {
    QString out = v;
    out.replace(QLatin1Char('\''), QChar(0x2019));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// "Name<address>" -> the name (may be empty) and the address.
void splitRecipient(const QString& to, QString* name, QString* address) {
    const qsizetype lt = to.lastIndexOf(QLatin1Char('<'));
    if (lt >= 0 && to.endsWith(QLatin1Char('>'))) {
        *name = to.left(lt).trimmed();
        *address = to.mid(lt + 1, to.size() - lt - 2).trimmed();
    } else {
        name->clear();
        *address = to.trimmed();
    }
}
} // namespace

MailSettings ReadMailSettings() {
    MailSettings m;
    const ce::UserSettingsScope user;
    const s::SettingsSection section(QStringLiteral("Smtp"));
    m.mailProgram = s::ReadString(QStringLiteral("MailProgram")).left(30);
    m.externalProgram = s::ReadBool(QStringLiteral("ExternalProgram"));
    return m;
}

QString FileUrl(const QString& path) {
    // The compose syntax's own delimiters are encoded as well, so a folder named with an
    // apostrophe or a comma cannot end the value.
    QString u = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
    u.replace(QLatin1Char('\''), QStringLiteral("%27"));
    u.replace(QLatin1Char(','), QStringLiteral("%2C"));
    return u;
}

QString MailtoUrl(const QString& address) {
    QUrl u;
    u.setScheme(QStringLiteral("mailto"));
    u.setPath(address, QUrl::DecodedMode);
    QString text = QString::fromLatin1(u.toEncoded(QUrl::FullyEncoded));
    // Qt encodes a "?" in the path itself; "&" too, so that no handler that splits the
    // text on it finds a header of its own ("&attach=…").
    text.replace(QLatin1Char('&'), QStringLiteral("%26"));
    return text;
}

std::optional<QString> ComposeArgument(const MailMessage& m) {
    QString name, address;
    splitRecipient(m.to, &name, &address);
    if (!plainAddress(address))
        return std::nullopt;
    QString recipient = address;
    if (!name.isEmpty()) {
        QString n = name;
        n.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        n.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        recipient = QLatin1Char('"') + n + QStringLiteral("\" <") + address + QLatin1Char('>');
    }
    QString arg = QStringLiteral("to=") + quotedValue(recipient);
    if (!m.subject.isEmpty())
        arg += QStringLiteral(",subject=") + quotedValue(m.subject);
    if (m.body)
        arg += QStringLiteral(",body=") + quotedValue(*m.body);
    if (m.attachment)
        // A file URL for all three: a plain path with "," or "'" would break the syntax.
        arg += QStringLiteral(",attachment=") + quotedValue(FileUrl(*m.attachment));
    return arg;
}

MailLaunch PlanMail(const MailSettings& settings, const MailMessage& m) {
    MailLaunch l;
    if (!settings.externalProgram) {
        l.kind = MailLaunch::OwnWindow;
        return l;
    }
    const QString& p = settings.mailProgram;
    if (p == QLatin1String("Lotus Notes")) {
        l.kind = MailLaunch::Program;
        l.program = QStringLiteral("notes");
        l.arguments = {MailtoUrl(m.to)};
        return l;
    }
    if (p == QLatin1String("Mozilla") || p == QLatin1String("Thunderbird") ||
        p == QLatin1String("SeaMonkey")) {
        const auto arg = ComposeArgument(m);
        if (!arg) {
            l.kind = MailLaunch::Refused;
            l.refusal = QStringLiteral("E-postadressen kan ikke brukes: ") + m.to;
            return l;
        }
        l.kind = MailLaunch::Program;
        l.program = p.toLower();
        l.arguments = {QStringLiteral("-compose"), *arg};
        return l;
    }
    // The desktop's mail handler gets the address alone.
    l.kind = MailLaunch::Program;
    l.program = QStringLiteral("xdg-email");
    l.arguments = {MailtoUrl(m.to)};
    return l;
}

bool StartMail(const QString& address, const QString& subject, const std::optional<QString>& body,
               const std::optional<QString>& attachment) {
    const MailMessage m{address.left(255), subject, body, attachment};
    const MailLaunch l = PlanMail(ReadMailSettings(), m);
    switch (l.kind) {
    case MailLaunch::OwnWindow:
        if (g_mailWindow) {
            g_mailWindow(m);
            return true;
        }
        f::ui().messageBox(QStringLiteral("FEIL"),
                           QStringLiteral("E-postvinduet er ikke tilgjengelig."));
        return false;
    case MailLaunch::Refused:
        f::ui().messageBox(QStringLiteral("FEIL"), l.refusal);
        return false;
    case MailLaunch::Program:
        break;
    }
    if (f::ui().startProgram(l.program, l.arguments, QString()))
        return true;
    f::WriteLog(QStringLiteral("FEIL: Kan ikke starte e-postprogrammet ") + l.program);
    f::ui().messageBox(QStringLiteral("FEIL"),
                       QStringLiteral("Kan ikke starte e-postprogrammet %1.").arg(l.program));
    return false;
}

void SetMailWindow(MailWindowRunner runner) {
    g_mailWindow = std::move(runner);
}

} // namespace orvika::core::comms
