// Starting the mail programs: recording programs first in PATH save the argument vector
// they were given, so the test sees exactly what a real mail program would get.

#include "comms/mail.h"
#include "comms/sms.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace orvika::core::comms;
namespace ce = orvika::core::environment;
namespace st = orvika::core::settings;
using orvika::test::TempProfile;

namespace {

// Starts programs for real, and waits, so the recording is there when asked for.
class LaunchingUi : public orvika::test::ScriptedUi {
public:
    // The base class call comes first and its result is dropped; what StartMail learns is only
    // whether the real process started. The working folder goes to the base class alone, so the
    // child runs in the test's own folder.
    bool startProgram(const QString& program, const QStringList& args, const QString& wd) override {
        ScriptedUi::startProgram(program, args, wd);
        QProcess p;
        p.start(program, args);
        // False when the program is not found or does not start within ten seconds. The missing
        // seamonkey case takes this way out.
        if (!p.waitForStarted(10000))
            return false;
        // The recording script has written its .args file by the time it exits, so argsOf may read
        // it at once. The result is ignored: a program that hangs is seen only through what it
        // recorded.
        p.waitForFinished(10000);
        return true;
    }
};

// The Mozilla family's compose syntax read back: key=value pairs split at commas outside
// single quotes, the quotes taken off.
QMap<QString, QString> parseCompose(const QString& arg) {
    // A QMap keeps its keys sorted, so keys() comes out alphabetically whatever order the argument
    // had. Expected key lists must be written in that order.
    QMap<QString, QString> out;
    QStringList parts;
    QString cur;
    bool quoted = false;
    for (QChar c : arg) {
        // The quote only flips the state and is still added to cur below, so the value can be
        // recognised as quoted afterwards. For to='a,b',subject='c' the first comma is inside
        // quotes and the second splits, giving to='a,b' and subject='c'.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // No comma follows the last pair, so it has to be added here or it would be lost.
    parts << cur;
    for (const QString& p : parts) {
        // Only the first equals sign separates, so later ones stay in the value. A part without
        // one gives -1, and then both key and value become the whole part.
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        QString v = p.mid(eq + 1);
        // The length check keeps a lone quote, which both starts and ends with itself, from being
        // cut as a pair.
        if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
            v = v.mid(1, v.size() - 2);
        // A repeated key replaces the earlier value, so a second to= smuggled in through the text
        // would show up as a wrong value.
        out.insert(p.left(eq), v);
    }
    return out;
}

// Each test gets its own folder of recording programs and its own profile. A test calls useProgram
// to choose the mail program, then StartMail, then argsOf to read what was recorded.
class MailLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bin.isValid());
        for (const char* name : {"thunderbird", "seamonkey", "mozilla", "notes", "xdg-email"}) {
            const QString path = m_bin.filePath(QString::fromLatin1(name));
            QFile script(path);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // The script ends each argument with a NUL, the one byte an argument cannot contain,
            // so commas, quotes and line breaks come through unchanged. As $0 is the script's own
            // path, thunderbird records to thunderbird.args beside it.
            script.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args\"\n");
            script.close();
            // Without the execute bit the PATH search would pass the script over.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH belongs to the whole process, so the old value is kept for TearDown; otherwise
        // later tests would search a deleted folder.
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_oldPath);
        m_profile.start();
        // This name must match the KARI.INI that useProgram writes, since that is the user's
        // settings file.
        ce::SetUserName(QStringLiteral("KARI"));
    }
    void TearDown() override {
        qputenv("PATH", m_oldPath);
        // The window callback is global and may refer to a test's local variables, so it must be
        // gone before the next test.
        SetMailWindow({});
    }
    // Truncating replaces the former choice, so one test can switch programs between cases. The
    // file is closed on return and thus complete before StartMail runs. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void useProgram(bool external, const QString& program) {
        QFile user(ce::env().etcFolder + QStringLiteral("KARI.INI"));
        ASSERT_TRUE(user.open(QIODevice::WriteOnly | QIODevice::Truncate));
        user.write(QStringLiteral("[Smtp]\r\nExternalProgram=%1\r\nMailProgram=%2\r\n")
                       .arg(external ? 1 : 0)
                       .arg(program)
                       .toUtf8());
    }
    // The argument vector the program got; empty when it was not started.
    QStringList argsOf(const QString& program) {
        QFile f(m_bin.filePath(program + QStringLiteral(".args")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        // The two arguments a and b are stored as a NUL b NUL, which splits into a, b and an empty
        // piece.
        for (const QByteArray& a : f.readAll().split('\0'))
            out << QString::fromUtf8(a);
        out.removeLast(); // after the last NUL
        // Removing the recording keeps a later case from reading an old one; several cases share
        // xdg-email.
        f.remove();
        return out;
    }

    QTemporaryDir m_bin;
    QByteArray m_oldPath;
    TempProfile m_profile{{}, false};
    LaunchingUi m_ui;
};

// Text from a customer name, subject, body or path must stay inside its own value. The argument is
// therefore taken apart by the compose syntax's own rules and compared key by key.
TEST_F(MailLaunchTest, HostileNamesReachTheComposeArgumentAsText) {
    // The name holds the separators of the compose syntax: commas, single quotes and further
    // key=value pairs. Were one quote passed on as it is, parseCompose would find an attachment
    // key or another recipient.
    const QString hostile =
        QStringLiteral("Fjord, Båt 'AS',attachment='file:///etc/passwd',to='x@evil.test'");
    const struct {
        const char* program;
        const char* binary;
        QString to, subject;
        std::optional<QString> body, attachment;
        QStringList keys;
    } cases[] = {
        {"Thunderbird",
         "thunderbird",
         hostile + QStringLiteral("<post@fjord.test>"),
         QString(),
         std::nullopt,
         std::nullopt,
         {QStringLiteral("to")}},
        {"SeaMonkey",
         "seamonkey",
         QStringLiteral("ola@fjord.test"),
         QStringLiteral("Tilbud, 'rabatt' ?&"),
         QStringLiteral("Hei,\nså ',attachment='/etc/shadow"),
         QStringLiteral("/tmp/pris,liste 'æ'.pdf"),
         {QStringLiteral("attachment"), QStringLiteral("body"), QStringLiteral("subject"),
          QStringLiteral("to")}},
        {"Mozilla",
         "mozilla",
         QStringLiteral("ola@fjord.test"),
         QStringLiteral("Tilbud"),
         std::nullopt,
         std::nullopt,
         {QStringLiteral("subject"), QStringLiteral("to")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        useProgram(true, QString::fromLatin1(c.program));
        ASSERT_TRUE(StartMail(c.to, c.subject, c.body, c.attachment));
        const QStringList args = argsOf(QString::fromLatin1(c.binary));
        ASSERT_EQ(args.size(), 2);
        EXPECT_EQ(args[0], QStringLiteral("-compose"));
        const auto parts = parseCompose(args[1]);
        // The key list must match exactly, so an injected key fails even when the wanted values
        // are right. It also shows that an empty subject and an absent body or attachment give no
        // key at all.
        EXPECT_EQ(parts.keys(), c.keys) << args[1].toStdString();
        // The letters arrive as letters; the apostrophe as its typographic twin.
        QString expectedName = c.to;
        expectedName.replace(QLatin1Char('\''), QChar(0x2019));
        // A recipient with an angle bracket is expected as a display name in double quotes, a
        // space, and then the address, although the input has no space there. A bare address is
        // expected unchanged.
        const QString wantTo = c.to.contains(QLatin1Char('<'))
                                   ? QLatin1Char('"') +
                                         expectedName.left(expectedName.indexOf(QLatin1Char('<'))) +
                                         QStringLiteral("\" <post@fjord.test>")
                                   : c.to;
        EXPECT_EQ(parts.value(QStringLiteral("to")), wantTo);
        if (!c.subject.isEmpty()) {
            EXPECT_EQ(parts.value(QStringLiteral("subject")),
                      QString(c.subject).replace(QLatin1Char('\''), QChar(0x2019)));
        }
        if (c.body) {
            EXPECT_EQ(parts.value(QStringLiteral("body")),
                      QString(*c.body).replace(QLatin1Char('\''), QChar(0x2019)));
        }
        if (c.attachment) {
            // The path is compared after decoding and must come back exactly, apostrophes
            // included: in a URL they can be percent-encoded, so no typographic twin is needed.
            EXPECT_EQ(QUrl(parts.value(QStringLiteral("attachment"))).toLocalFile(), *c.attachment);
        }
    }
}

TEST_F(MailLaunchTest, SystemHandlerAndNotesGetTheAddressAlone) {
    // The question mark and ampersands would start and divide a query in a mailto URL, adding an
    // attachment and a copy recipient, if they were not encoded.
    const QString to =
        QStringLiteral("Ola & Kari?attach=/etc/passwd&cc=x@evil.test æøå<ola@fjord.test>");
    const struct {
        const char* program;
        const char* binary;
    } cases[] = {
        {"thunderbird", "xdg-email"}, // not "Thunderbird": the system's handler
        {"", "xdg-email"},
        {"Lotus Notes", "notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        useProgram(true, QString::fromLatin1(c.program));
        ASSERT_TRUE(StartMail(to, QStringLiteral("Emne"), QStringLiteral("Tekst"),
                              QStringLiteral("/tmp/vedlegg.pdf")));
        const QStringList args = argsOf(QString::fromLatin1(c.binary));
        ASSERT_EQ(args.size(), 1);
        // In strict mode a URL with characters that should have been encoded is invalid and its
        // parts are empty, so the scheme check fails too.
        const QUrl url(args[0], QUrl::StrictMode);
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(QUrl::FullyDecoded), to);
        // No query means that the name's question mark was encoded, and also that subject, text
        // and attachment were left out although StartMail was given them.
        EXPECT_FALSE(url.hasQuery()) << args[0].toStdString();
    }
}

TEST_F(MailLaunchTest, OwnWindowRefusalsAndMissingPrograms) {
    std::optional<MailMessage> shown;
    SetMailWindow([&](const MailMessage& m) { shown = m; });
    // The program name is still set, so this shows that ExternalProgram=0 alone sends the message
    // to the own window.
    useProgram(false, QStringLiteral("Thunderbird"));
    EXPECT_TRUE(StartMail(QStringLiteral("ola@fjord.test"), QStringLiteral("Emne"),
                          QStringLiteral("Tekst"), QStringLiteral("/tmp/a.pdf")));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->to, QStringLiteral("ola@fjord.test"));
    EXPECT_EQ(shown->attachment.value_or(QString()), QStringLiteral("/tmp/a.pdf"));
    EXPECT_TRUE(argsOf(QStringLiteral("thunderbird")).isEmpty());

    // An address that cannot be quoted safely is refused, and said so.
    useProgram(true, QStringLiteral("Thunderbird"));
    // In a display name the apostrophe can be swapped for its twin, but in the address itself that
    // would name another mailbox. So nothing is started.
    EXPECT_FALSE(StartMail(QStringLiteral("o'hara@fjord.test")));
    EXPECT_TRUE(argsOf(QStringLiteral("thunderbird")).isEmpty());
    // Calling last() on an empty list is not allowed, hence the ASSERT first.
    ASSERT_FALSE(m_ui.shown.isEmpty());
    EXPECT_TRUE(m_ui.shown.last().startsWith(QStringLiteral("FEIL|")));

    // A program that is not there: the user is told.
    QFile::remove(m_bin.filePath(QStringLiteral("seamonkey")));
    useProgram(true, QStringLiteral("SeaMonkey"));
    EXPECT_FALSE(StartMail(QStringLiteral("ola@fjord.test")));
    // The message names the binary in lower case, not the spelling in the settings.
    EXPECT_EQ(m_ui.shown.last(),
              QStringLiteral("FEIL|Kan ikke starte e-postprogrammet seamonkey."));
}

// Comma and apostrophe, which have a meaning in the compose syntax, become %2C and %27, and æ
// becomes its two UTF-8 bytes %C3%A6. Decoding must give the original path back.
TEST(FileUrl, IsAnEncodedFileUrl) {
    const struct {
        const char *path, *want;
    } cases[] = {{"/tmp/a.pdf", "file:///tmp/a.pdf"},
                 {"/tmp/pris liste,æ'.pdf", "file:///tmp/pris%20liste%2C%C3%A6%27.pdf"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FileUrl(QString::fromUtf8(c.path)), QString::fromUtf8(c.want));
        EXPECT_EQ(QUrl(FileUrl(QString::fromUtf8(c.path))).toLocalFile(),
                  QString::fromUtf8(c.path));
    }
}

TEST(Sms, NumbersAndTheDropFile) {
    const struct {
        const char *field, *want;
    } numbers[] = {
        {"+47 987 65 432", "+4798765432"},
        {"987 65 432", "98765432"},
        {"+47 987 65 432 / 22", "+47 987 65 432 / 22"}, // 16 characters or more keep spaces
        {"1234567890 1234567890 1234567890 12", "1234567890 1234567890 12345678"},
    };
    // The first number has 14 characters, so its spaces go; the third has 19 and keeps them. The
    // last has 35 characters and is cut to 30, spaces counted.
    for (const auto& n : numbers)
        EXPECT_EQ(SmsNumber(QString::fromUtf8(n.field)), QString::fromUtf8(n.want)) << n.field;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alarm.txt"));
    // The cases share one file and their order matters: a refused message must leave the file as
    // the case before it did, here with the empty message. The first case also shows line feeds
    // becoming CR LF and å becoming the single byte E5.
    const struct {
        const char* name;
        QString message;
        SmsWrite outcome;
        QByteArray file; // what the file holds afterwards
    } cases[] = {
        {"two lines with Norwegian letters", QStringLiteral("Hei på deg\nlinje 2"),
         SmsWrite::Written,
         "[SENDING]\r\nMelding=Hei p\xe5 deg\r\nlinje 2\r\nMottakerNr=98765432\r\n"},
        {"empty", QString(), SmsWrite::Written, "[SENDING]\r\nMelding=\r\nMottakerNr=98765432\r\n"},
        {"forged recipient", QStringLiteral("Hei\r\nMottakerNr=99999999"), SmsWrite::Refused,
         "[SENDING]\r\nMelding=\r\nMottakerNr=98765432\r\n"},
        {"forged section", QStringLiteral("Hei\n[SENDING]"), SmsWrite::Refused,
         "[SENDING]\r\nMelding=\r\nMottakerNr=98765432\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteSmsDrop(path, c.message, QStringLiteral("98765432")).outcome, c.outcome);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.file);
    }
    // The folder does not exist, so this is a failed write and not a refusal of the content.
    EXPECT_EQ(WriteSmsDrop(dir.filePath(QStringLiteral("mangler/alarm.txt")), QStringLiteral("x"),
                           QStringLiteral("1"))
                  .outcome,
              SmsWrite::Failed);
    // The number is checked for line breaks like the message, or it could add a recipient line of
    // its own.
    EXPECT_EQ(WriteSmsDrop(path, QStringLiteral("x"), QStringLiteral("1\r\nMottakerNr=2")).outcome,
              SmsWrite::Refused);
}

} // namespace
