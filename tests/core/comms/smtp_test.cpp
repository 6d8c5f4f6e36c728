// The own mail window's sending, against the loopback SMTP server of scripts/test, which
// keeps every message it receives in a maildir. The messages are read back with Python's
// e-mail parser, an independent reader.

#include "comms/smtp.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "support/servers.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace orvika::core::comms;
namespace ce = orvika::core::environment;
using orvika::test::TempProfile;

namespace {

// Python runs this through -c, so argv[1] is the message file. It prints one JSON object with the
// decoded headers that are present, the names of all headers, the plain text body and a name and
// content pair for each attachment. json.dumps escapes letters outside ASCII, so the output does
// not depend on the locale.
const char* kReader = R"(
import email, json, sys
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)
out = {k: str(m[k]) for k in ('From', 'To', 'Cc', 'Subject') if m[k] is not None}
out['headers'] = sorted(set(m.keys()))
out['body'] = m.get_body(preferencelist=('plain',)).get_content()
out['attachments'] = [[a.get_filename(), a.get_content().decode('utf-8') if isinstance(a.get_content(), bytes) else a.get_content()] for a in m.iter_attachments()]
print(json.dumps(out))
)";

// The message whose subject carries the token, parsed.
QJsonObject receivedWith(const QString& token) {
    const QString maildir = qEnvironmentVariable("ORVIKA_TEST_SMTP_MAILDIR");
    // A maildir delivers into new, and mail readers move messages on to cur, so both are searched.
    // The folders are read once without waiting: the server must have stored the message when
    // SendMail returns.
    for (const QString& sub : {QStringLiteral("new"), QStringLiteral("cur")}) {
        QDir d(maildir + QLatin1Char('/') + sub);
        for (const QString& name : d.entryList(QDir::Files)) {
            QProcess p;
            p.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromLatin1(kReader), d.filePath(name)});
            // A message that Python cannot handle in time is passed over. If the script fails it
            // prints nothing, which parses to an empty object and does not match the token.
            if (!p.waitForFinished(30000))
                continue;
            const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
            if (o.value(QStringLiteral("Subject")).toString().contains(token))
                return o;
        }
    }
    // An empty object tells the caller that no message matched.
    return {};
}

// The fixture is built anew for each test, so a test may change m_settings, such as the port,
// without affecting the others.
class SmtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString port = qEnvironmentVariable("ORVIKA_TEST_SMTP_PORT");
        // The check comes before the port is used, since an empty value would turn into port 0.
        ORVIKA_REQUIRE_SERVER(!port.isEmpty(), "no SMTP test server");
        m_settings.server = QStringLiteral("127.0.0.1");
        m_settings.port = port.toInt();
        m_settings.security = SmtpSecurity::None;
        m_profile.start();
    }
    SmtpSettings m_settings;
    TempProfile m_profile{{}, false};
};

TEST_F(SmtpTest, MessagesArriveWithTheirHeadersAndNorwegianLetters) {
    QTemporaryDir dir;
    const QString attachment = dir.filePath(QStringLiteral("prisliste æøå.txt"));
    {
        // The inner block closes the file, so its content is on disk before SendMail reads it.
        QFile file(attachment);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Båtplass: 1200 kr\n");
    }
    // The maildir keeps messages from earlier cases and runs, so a fresh token in the subject
    // makes sure that the message found is the one just sent.
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const struct {
        const char* name;
        OutgoingMail mail;
        // These are the values expected on arrival, which differ from those sent: the semicolon
        // between recipients becomes a comma, while the comma inside the quoted name stays. In the
        // second case CR LF in the subject becomes one space, so the Bcc text remains part of the
        // subject.
        QString subject, to, cc;
        QString body; // text parts travel with CR LF
        QString attachmentName;
    } cases[] = {
        {"letters, two recipients, attachment",
         {QStringLiteral("Kari Nordmann <kari@orvika.test>"),
          QStringLiteral("\"Fjord Båt, AS\" <post@fjord.test>; ola@fjord.test"),
          QStringLiteral("Øystein Å <oy@fjord.test>"),
          QStringLiteral("Tilbud på båtplass – æøå ÆØÅ ") + token,
          QStringLiteral("Hei!\nLinje to med æøå.\n"), attachment},
         QStringLiteral("Tilbud på båtplass – æøå ÆØÅ ") + token,
         QStringLiteral("\"Fjord Båt, AS\" <post@fjord.test>, ola@fjord.test"),
         QStringLiteral("Øystein Å <oy@fjord.test>"),
         QStringLiteral("Hei!\r\nLinje to med æøå.\r\n"),
         QStringLiteral("prisliste æøå.txt")},
        {"a line break in the subject starts no header",
         {QStringLiteral("kari@orvika.test"), QStringLiteral("ola@fjord.test"), QString(),
          QStringLiteral("Hei ") + token + QStringLiteral("\r\nBcc: evil@evil.test"),
          QStringLiteral("Tekst"), QString()},
         QStringLiteral("Hei ") + token + QStringLiteral(" Bcc: evil@evil.test"),
         QStringLiteral("ola@fjord.test"),
         QString(),
         QStringLiteral("Tekst"),
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SendResult r = SendMail(m_settings, c.mail);
        // When sending fails there is nothing to look for, so the test stops and shows the reason.
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const QJsonObject got = receivedWith(c.subject);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.value(QStringLiteral("Subject")).toString(), c.subject);
        EXPECT_EQ(got.value(QStringLiteral("To")).toString(), c.to);
        // A missing Cc header reads as an empty string, which equals the empty value in the second
        // case.
        EXPECT_EQ(got.value(QStringLiteral("Cc")).toString(), c.cc);
        EXPECT_EQ(got.value(QStringLiteral("body")).toString(), c.body);
        // The subject check alone would not show a Bcc header added beside it, so the list of
        // header names is checked too.
        EXPECT_FALSE(
            got.value(QStringLiteral("headers")).toArray().contains(QStringLiteral("Bcc")));
        const QJsonArray att = got.value(QStringLiteral("attachments")).toArray();
        if (c.attachmentName.isEmpty()) {
            EXPECT_TRUE(att.isEmpty());
        } else {
            // The count must hold before the first element is read. Each element is a pair of file
            // name and content.
            ASSERT_EQ(att.size(), 1);
            EXPECT_EQ(att[0].toArray()[0].toString(), c.attachmentName);
            // The line feed stays as it was in the file: attachments keep their bytes, while the
            // body's line breaks arrive as CR LF.
            EXPECT_EQ(att[0].toArray()[1].toString(), QStringLiteral("Båtplass: 1200 kr\n"));
        }
    }
}

// These messages are refused while the settings still point to the running server, so the failure
// comes from the message itself. In the second case the line break would otherwise begin a header
// of its own.
TEST_F(SmtpTest, WhatIsNotAnAddressIsNotSent) {
    const struct {
        const char* name;
        OutgoingMail mail;
    } cases[] = {
        {"no sender",
         {QString(), QStringLiteral("ola@fjord.test"), QString(), QStringLiteral("x"), QString(),
          QString()}},
        {"recipient with a header",
         {QStringLiteral("kari@orvika.test"), QStringLiteral("ola@fjord.test>\r\nBcc: x@evil.test"),
          QString(), QStringLiteral("x"), QString(), QString()}},
        {"missing attachment",
         {QStringLiteral("kari@orvika.test"), QStringLiteral("ola@fjord.test"), QString(),
          QStringLiteral("x"), QString(), QStringLiteral("/finnes/ikke.pdf")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SendResult r = SendMail(m_settings, c.mail);
        EXPECT_FALSE(r.ok);
        // A refusal must carry a text, so that the sender can be told why.
        EXPECT_FALSE(r.message.isEmpty());
    }
    // A server that is not there: an error, not a hang and not a success.
    m_settings.port = 1;
    EXPECT_FALSE(
        SendMail(m_settings, {QStringLiteral("kari@orvika.test"), QStringLiteral("ola@fjord.test"),
                              QString(), QStringLiteral("x"), QString(), QString()})
            .ok);
}

} // namespace
