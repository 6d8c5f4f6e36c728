// The connection values and the refusals that need no server.

#include "comms/ftptransfer.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "support/tempprofile.h"

#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace orvika::core::comms;
namespace ce = orvika::core::environment;
namespace st = orvika::core::settings;
using orvika::test::TempProfile;

namespace {

// With only defaultserver set, loading the values also writes name, server, username, port, folder
// and password to the settings. The test checks both the returned values and what was stored.
TEST(FtpSettings, EmptyServerGetsTheSixDefaultsFromTheInstallationHost) {
    TempProfile profile{{}, false};
    profile.writeMainSettings(QStringLiteral(
        "[STANDARD]\nLogToFile=1\n[SERVER-SETTING-FTP]\ndefaultserver=ftp.example.invalid\n"));
    profile.start();
    const auto c = LoadConnectionValues();
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->server, QStringLiteral("ftp.example.invalid"));
    EXPECT_EQ(c->user, QStringLiteral("anonymous"));
    EXPECT_EQ(c->port, 21);
    EXPECT_TRUE(c->folder.isEmpty());
    EXPECT_FALSE(c->password.isEmpty());
    // The section chosen here applies to the reads that follow and stays in force, so it is reset
    // afterwards.
    st::SetSection(QString::fromLatin1(kFtpSection));
    EXPECT_EQ(st::ReadString(QStringLiteral("name")), QStringLiteral("Brattoli FTP-server"));
    EXPECT_EQ(st::ReadString(QStringLiteral("server")), QStringLiteral("ftp.example.invalid"));
    EXPECT_EQ(st::ReadString(QStringLiteral("username")), QStringLiteral("anonymous"));
    EXPECT_EQ(st::ReadInteger(QStringLiteral("port")), 21);
    // The folder is stored as an empty value, which ReadString could not tell from a missing key.
    // ReadRaw can.
    EXPECT_TRUE(st::ReadRaw(QStringLiteral("folder")).has_value());
    EXPECT_EQ(st::ReadSecret(QStringLiteral("password")), QString::fromLatin1(kAnonymousPassword));
    st::ResetSection();
    // Written protected, never in clear.
    st::FlushSettings();
    EXPECT_FALSE(profile.readFile(ce::env().settingsFilePath).contains(kAnonymousPassword));

    // A caller's own values replace server, user and password; empty ones fall back.
    const ServerOverride over{QStringLiteral("konfig.example.invalid"), QString(), QString()};
    const auto o = LoadConnectionValues(&over);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->server, QStringLiteral("konfig.example.invalid"));
    EXPECT_EQ(o->user, QStringLiteral("anonymous"));
    EXPECT_EQ(o->password, QString::fromLatin1(kAnonymousPassword));
}

TEST(FtpSettings, NoHostAnywhereRefusesTheTransfer) {
    TempProfile profile{{}, false};
    profile.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\n"));
    profile.start();
    // The local file exists, so the upload cannot be refused for lack of it and NoServer must come
    // from the missing host.
    const QString local = ce::env().etcFolder + QStringLiteral("x.INI");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    EXPECT_EQ(FetchFile(local).status, NoServer);
    EXPECT_EQ(SendFile(local).status, NoServer);
    st::SetSection(QString::fromLatin1(kFtpSection));
    // A refused transfer must not leave a server key behind, as later loads would take it for a
    // configured host.
    EXPECT_FALSE(st::ReadRaw(QStringLiteral("server")).has_value());
    st::ResetSection();
}

TEST(FtpTransfer, RefusalsWithoutAServer) {
    // A port that answers nothing: a listening socket is taken and closed again.
    int deadPort = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        // The port number is read while the socket is open; the socket closes at the end of the
        // block.
        deadPort = s.serverPort();
    }
    TempProfile profile{{}, false};
    profile.writeMainSettings(
        QStringLiteral("[STANDARD]\nLogToFile=1\n[SERVER-SETTING-FTP]\nserver=127.0.0.1\nport=%1\n")
            .arg(deadPort));
    profile.start();
    const QString local = ce::env().etcFolder + QStringLiteral("y.INI");
    {
        // The block closes the file, so the transfers meet its finished content.
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("lokal");
    }
    // In the first case nobody listens either, yet the status is LocalFileUnreadable: the upload
    // looks at the local file before it connects. The lambdas refer to local, which must outlive
    // the loop.
    const struct {
        const char* name;
        std::function<TransferResult()> run;
        int status;
        const char* logLine;
    } cases[] = {
        {"upload of a missing file",
         [&] { return SendFile(local + QStringLiteral(".finnes-ikke")); }, LocalFileUnreadable,
         "FTP: Kan ikke finne filstørrelse, avbryter."},
        {"download, nobody listening", [&] { return FetchFile(local); }, ConnectForDownloadFailed,
         "FTP: Feil nr. 501, kunne ikke koble til 127.0.0.1 med brukernavn anonymous"},
        {"upload, nobody listening", [&] { return SendFile(local); }, ConnectForUploadFailed,
         "FTP: Feil nr. 502, kunne ikke koble til"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run().status, c.status);
        // The log may hold lines from the cases before, so the expected line is looked for
        // anywhere in it.
        EXPECT_TRUE(profile.logLines().contains(QString::fromUtf8(c.logLine)));
    }
    // A download that fails must leave the existing local file untouched, so its old content is
    // read back.
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "lokal");
    // A host with credentials or a path in it is not a host.
    const ServerOverride bad{QStringLiteral("ola:pw@127.0.0.1"), QString(), QString()};
    // Such a server value ends as a failed connection, not as NoServer, because a value was given.
    EXPECT_EQ(FetchFile(local, &bad).status, ConnectForDownloadFailed);
}

// A slash is added only between a folder that is not empty and does not already end in one: pub
// and pub/ both give pub/a. A leading slash is kept, so an absolute folder stays absolute.
TEST(FtpTransfer, RemoteNames) {
    const struct {
        const char *folder, *file, *want;
    } cases[] = {{"", "BRATTOLI.INI", "BRATTOLI.INI"},
                 {"pub", "BRATTOLI.INI", "pub/BRATTOLI.INI"},
                 {"pub/", "a", "pub/a"},
                 {"/srv/konfig", "a", "/srv/konfig/a"}};
    for (const auto& c : cases)
        EXPECT_EQ(RemoteName(QString::fromLatin1(c.folder), QString::fromLatin1(c.file)),
                  QString::fromLatin1(c.want));
}

} // namespace
