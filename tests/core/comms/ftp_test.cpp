// Transfers against the loopback vsftpd servers (plain FTP and explicit FTPS).

#include "comms/configtransfer.h"
#include "comms/ftptransfer.h"
#include "database/login/configserver.h"
#include "database/login/login.h"
#include "environment/environment.h"
#include "ftpserver.h"
#include "settings/settings.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orvika::core::comms;
namespace ce = orvika::core::environment;
namespace st = orvika::core::settings;
namespace db = orvika::core::database;
using orvika::test::FtpServer;
using orvika::test::TempProfile;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A missing file gives a marker instead of empty bytes, so it cannot pass for an empty file in
    // a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray randomBytes(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator gen(4711);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = static_cast<char>(gen.generate() & 0xff);
    return b;
}

// Stops an upload once it is under way, as a server dying in the middle would.
class CancellingView : public TransferView {
public:
    explicit CancellingView(qint64 after) : m_after(after) {}
    void begin(const QString&, const QString&) override {}
    void setMaximum(qint64) override {}
    void setState(const QString& text) override { states << text; }
    void setBytes(qint64 b) override { m_bytes = b; }
    void end() override {}
    // With a limit of 1048576 the answer turns true at the first progress report of at least that
    // many bytes. A negative limit never cancels.
    bool cancelRequested() override { return m_after >= 0 && m_bytes >= m_after; }
    QStringList states;

private:
    qint64 m_after;
    qint64 m_bytes = 0;
};

// Runs every test once per server named by the parameter. The server's root is a local directory,
// so the tests lay out and inspect remote files directly on disk, in a folder of their own, while
// the code under test reaches them over the connection.
class FtpTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The skip leaves SetUp before m_folder is set, and TearDown still runs. It relies on the
        // empty name to see that there is nothing to remove.
        if (!orvika::test::FindFtpServer(QString::fromStdString(GetParam()), &m_server))
            GTEST_SKIP() << "no FTP test server";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder =
            QStringLiteral("t-%1-%2")
                .arg(QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('-')))
                .arg(::getpid());
        QDir().mkpath(remotePath(QString()));
        // The settings carry the port and folder of this run, so they are written before the
        // profile starts.
        m_profile.writeMainSettings(settingsText(m_server.tls, m_server.caFile));
        m_profile.start();
    }
    void TearDown() override {
        // The view factory and the fetcher are set outside the fixture and would outlive it, so a
        // cancelling view could break off the transfers of the next test.
        SetTransferViewFactory({});
        db::SetSettingsFileFetcher(nullptr);
        // With an empty folder name remotePath would give the server's root itself, and the
        // removal would take everything below it.
        if (!m_folder.isEmpty() && !m_server.root.isEmpty())
            QDir(remotePath(QString())).removeRecursively();
    }
    // Also used to set up the second machine in the command line test, which is why the text is
    // built apart from SetUp.
    QString settingsText(bool tls, const QString& ca) const {
        return QStringLiteral("[STANDARD]\nLogToFile=1\n[SERVER-SETTING-FTP]\nname=Test\n"
                              "server=127.0.0.1\nport=%1\nfolder=%2\nusername=anonymous\n"
                              "tls=%3\ncafile=%4\n")
            .arg(m_server.port)
            .arg(m_folder)
            .arg(tls ? 1 : 0)
            .arg(ca);
    }
    QString remotePath(const QString& name) const {
        return m_server.root + QLatin1Char('/') + m_folder + QLatin1Char('/') + name;
    }
    QString etc(const QString& name) const { return ce::env().etcFolder + name; }
    bool logHas(const QString& line) const { return m_profile.logLines().contains(line); }

    FtpServer m_server;
    QString m_folder;
    TempProfile m_profile{{}, false};
};

TEST_P(FtpTest, DownloadReplacesTheFileAndKeepsThePreviousOne) {
    // Three different contents make each move visible: the server's text must end up in KARI.INI
    // and "lokal" in KARI.old, while "eldre" disappears.
    writeFile(remotePath(QStringLiteral("KARI.INI")), "[STANDARD]\r\nFra=server\r\n");
    writeFile(etc(QStringLiteral("KARI.INI")), "lokal");
    writeFile(etc(QStringLiteral("KARI.old")), "eldre");

    const TransferResult r = FetchFile(etc(QStringLiteral("KARI.INI")));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(readAll(etc(QStringLiteral("KARI.INI"))), "[STANDARD]\r\nFra=server\r\n");
    EXPECT_EQ(readAll(etc(QStringLiteral("KARI.old"))), "lokal");
    // The download arrives under the .tmp name and is renamed when it is complete, as the log line
    // below confirms, so nothing may remain there.
    EXPECT_FALSE(QFile::exists(etc(QStringLiteral("KARI.tmp"))));
    EXPECT_TRUE(logHas(QStringLiteral("FTP: Tilkoblet, henter filen ") + m_folder +
                       QStringLiteral("/KARI.INI")));
    EXPECT_TRUE(logHas(QStringLiteral("FTP: endret navn på ") + etc(QStringLiteral("KARI.tmp")) +
                       QStringLiteral(" til ") + etc(QStringLiteral("KARI.INI"))));
}

TEST_P(FtpTest, FailedDownloadsLeaveTheLocalFilesWhole) {
    const struct {
        const char* name;
        const char* remote; // nullptr: no such file on the server
        int status;
    } cases[] = {
        {"missing", nullptr, RemoteFileMissing},
        {"empty", "", RemoteFileEmpty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString local = etc(QString::fromLatin1(c.name) + QStringLiteral(".INI"));
        const QString old = etc(QString::fromLatin1(c.name) + QStringLiteral(".old"));
        // A null pointer leaves the server without the file, while the empty string creates one of
        // zero bytes. The two must give different status codes.
        if (c.remote)
            writeFile(remotePath(QFileInfo(local).fileName()), c.remote);
        writeFile(local, "lokal");
        writeFile(old, "eldre");
        const TransferResult r = FetchFile(local);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(readAll(local), "lokal");
        // The previous copy must survive too. Had the local file been moved aside before the
        // download was known to be good, "lokal" would stand here.
        EXPECT_EQ(readAll(old), "eldre");
        EXPECT_FALSE(QFile::exists(etc(QString::fromLatin1(c.name) + QStringLiteral(".tmp"))));
    }
    EXPECT_TRUE(logHas(QStringLiteral("FTP: finner ikke filen ") + m_folder +
                       QStringLiteral("/missing.INI, avbryter forbindelse")));
}

TEST_P(FtpTest, UploadReplacesTheRemoteFileOnlyWhenComplete) {
    writeFile(remotePath(QStringLiteral("stor.bin")), "gammel");
    // At 24 MiB the file is far larger than the 1 MiB limit of the cancelling view, so the upload
    // is broken off well before its end.
    const QByteArray big = randomBytes(24 * 1024 * 1024);
    writeFile(etc(QStringLiteral("stor.bin")), big);

    // Broken off after the first megabyte: the old file on the server is untouched and
    // nothing under the real name is partial.
    SetTransferViewFactory([] { return std::make_unique<CancellingView>(1024 * 1024); });
    TransferResult r = SendFile(etc(QStringLiteral("stor.bin")));
    EXPECT_EQ(r.status, UploadFailed);
    EXPECT_EQ(readAll(remotePath(QStringLiteral("stor.bin"))), "gammel");

    SetTransferViewFactory({});
    r = SendFile(etc(QStringLiteral("stor.bin")));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Compared inside EXPECT_TRUE so that a mismatch does not print 24 MiB of bytes.
    EXPECT_TRUE(readAll(remotePath(QStringLiteral("stor.bin"))) == big);
    // The listing also shows that neither the broken upload nor the finished one left a file
    // behind under another name.
    EXPECT_EQ(QDir(remotePath(QString())).entryList(QDir::Files),
              QStringList{QStringLiteral("stor.bin")});
    EXPECT_TRUE(logHas(QStringLiteral("FTP: Kobler fra.")));
}

TEST_P(FtpTest, PasswordIsInNoLogLine) {
    const QString secret = QStringLiteral("Hemmelig-æøå-4711");
    writeFile(remotePath(QStringLiteral("a.txt")), "innhold");
    writeFile(etc(QStringLiteral("a.txt")), "lokal");
    // Anonymous accepts any password; a named user is refused by this server.
    const ServerOverride good{QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), secret};
    // Differs from the accepted login in the user name alone, so the password passes through both
    // the successful and the failing paths.
    const ServerOverride refused{QStringLiteral("127.0.0.1"), QStringLiteral("ola"), secret};
    EXPECT_TRUE(FetchFile(etc(QStringLiteral("a.txt")), &good).ok());
    EXPECT_TRUE(SendFile(etc(QStringLiteral("a.txt")), &good).ok());
    EXPECT_EQ(FetchFile(etc(QStringLiteral("a.txt")), &refused).status, ConnectForDownloadFailed);
    EXPECT_EQ(SendFile(etc(QStringLiteral("a.txt")), &refused).status, ConnectForUploadFailed);

    const QStringList lines = m_profile.logLines();
    // These lines prove that the failed connections were logged. Without them the search for the
    // password below could pass on an empty log.
    EXPECT_TRUE(lines.contains(
        QStringLiteral("FTP: Feil nr. 501, kunne ikke koble til 127.0.0.1 med brukernavn ola")));
    EXPECT_TRUE(lines.contains(QStringLiteral("FTP: Feil nr. 502, kunne ikke koble til")));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

TEST_P(FtpTest, LoginFetchesTheSettingsFilesThroughTheTransfer) {
    // The user name decides which personal settings file belongs to the login, here OLA.INI.
    ce::SetUserName(QStringLiteral("OLA"));
    writeFile(remotePath(QStringLiteral("BRATTOLI.INI")),
              "[STANDARD]\r\nNet_Servernavn=fra_server@127.0.0.1\r\n");
    writeFile(remotePath(QStringLiteral("OLA.INI")), "[STANDARD]\r\nNet_Alias=Ola\r\n");
    writeFile(remotePath(QStringLiteral("hosts")), "127.0.0.1\tff_server\n");
    writeFile(remotePath(QStringLiteral("lmhosts")), "\n");
    // Connects the login code to the transfer code. TearDown takes the fetcher out again.
    InstallSettingsFileFetcher();
    db::LoginFields fields;
    fields.userName = QStringLiteral("anonymous");
    fields.useConfigServer = true;
    fields.configServer = QStringLiteral("127.0.0.1");

    EXPECT_TRUE(db::FetchSettingsFromConfigServer(fields));
    // A fresh object is filled from the settings, so the server name checked below can only have
    // come through the fetched file, not from the fields passed in.
    db::LoginFields loaded;
    db::LoadLogin(loaded);
    EXPECT_EQ(loaded.server, QStringLiteral("fra_server@127.0.0.1"));
    EXPECT_EQ(readAll(etc(QStringLiteral("hosts"))), "127.0.0.1\tff_server\n");
}

TEST_P(FtpTest, SendThenFetchTheSettingsFiles) {
    ce::SetUserName(QStringLiteral("KARI"));
    // Left unflushed on purpose: the checks below require that sending writes pending settings to
    // disk first.
    st::WriteString(QStringLiteral("Firma_Navn"), QStringLiteral("Fjordbåt AS"));
    writeFile(etc(QStringLiteral("KARI.INI")), "[STANDARD]\r\nBrukernavn=KARI\r\n");
    ConfigTransferOptions options;
    options.server = {QStringLiteral("127.0.0.1"), QString(), QString()};
    options.userFile = true;

    ConfigTransferReport sent = SendSettingsToServer(options);
    ASSERT_TRUE(sent.ok()) << sent.failureLines().join(QLatin1Char('\n')).toStdString();
    // What was set but not yet flushed went with the file.
    const QByteArray mainBytes = readAll(ce::env().settingsFilePath);
    // The settings file holds one byte per character, so å is the single byte e5 and not the two
    // bytes of UTF-8. The escape ends there because t is no hex digit.
    EXPECT_TRUE(mainBytes.contains("Firma_Navn=Fjordb\xe5t AS\r\n"));
    EXPECT_EQ(readAll(remotePath(QStringLiteral("BRATTOLI.INI"))), mainBytes);
    EXPECT_EQ(readAll(remotePath(QStringLiteral("KARI.INI"))), "[STANDARD]\r\nBrukernavn=KARI\r\n");

    // Both local files are changed after sending, so the old values can only return by way of the
    // server.
    st::WriteString(QStringLiteral("Firma_Navn"), QStringLiteral("Endret"));
    st::FlushSettings();
    writeFile(etc(QStringLiteral("KARI.INI")), "endret");
    options.hostsFiles = true; // not on the server: reported per file, the rest still comes
    ConfigTransferReport fetched = FetchSettingsFromServer(options);
    EXPECT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.failureLines().size(), 2);
    // Fetching replaces the file under the open settings store. It must be open again afterwards
    // and, as the next check shows, give the fetched value instead of the one it held before.
    EXPECT_TRUE(st::Store().isOpen());
    EXPECT_EQ(st::ReadString(QStringLiteral("Firma_Navn")), QStringLiteral("Fjordbåt AS"));
    EXPECT_EQ(readAll(etc(QStringLiteral("KARI.INI"))), "[STANDARD]\r\nBrukernavn=KARI\r\n");
}

// orvika-cli does the same without windows: send on one machine, fetch on another, a
// failure in the exit status.
TEST_P(FtpTest, CommandLineSendAndFetch) {
    st::WriteString(QStringLiteral("ConfigServer"), QStringLiteral("127.0.0.1"));
    st::WriteString(QStringLiteral("Firma_Navn"), QStringLiteral("Sendt fra maskin 1"));
    // The program runs as a separate process and sees only what is on disk, so the values must be
    // flushed before it starts.
    st::FlushSettings();
    auto cli = [&](const QStringList& args, QString* errText = nullptr) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("APPDATA"), m_profile.appData());
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(ORVIKA_CLI), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (errText)
            *errText = QString::fromUtf8(p.readAllStandardError());
        // A crash gives -1, so it cannot be taken for an exit code of 0.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    EXPECT_EQ(
        cli({QStringLiteral("settings"), QStringLiteral("send"), QStringLiteral("--no-user-file")}),
        0);
    EXPECT_TRUE(readAll(remotePath(QStringLiteral("BRATTOLI.INI")))
                    .contains("Firma_Navn=Sendt fra maskin 1\r\n"));

    // Another machine with only the server settings fetches the file.
    QTemporaryDir other;
    const QString otherMain = other.path() + QStringLiteral("/Brattoli/etc/BRATTOLI.INI");
    QString otherText = settingsText(m_server.tls, m_server.caFile);
    // Adds the address of the server to fetch from. Firma_Navn is left out of this file, so
    // finding it there after the fetch proves that it came from the first machine.
    otherText.replace(QStringLiteral("[STANDARD]\n"),
                      QStringLiteral("[STANDARD]\nConfigServer=127.0.0.1\n"));
    // replace changes otherText in place and returns it, so the text written has Windows line
    // ends.
    writeFile(otherMain, otherText.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
    auto otherCli = [&](const QStringList& args, QString* errText) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("APPDATA"), other.path());
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(ORVIKA_CLI), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        *errText = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString err;
    EXPECT_EQ(otherCli({QStringLiteral("settings"), QStringLiteral("fetch"),
                        QStringLiteral("--no-user-file")},
                       &err),
              0)
        << err.toStdString();
    EXPECT_TRUE(readAll(otherMain).contains("Firma_Navn=Sendt fra maskin 1\r\n"));
    // A file the server does not have fails the run and names the file.
    EXPECT_NE(
        otherCli({QStringLiteral("settings"), QStringLiteral("fetch"), QStringLiteral("--hosts")},
                 &err),
        0);
    // This test never put a hosts file on the server, so the command must fail on it by name.
    EXPECT_TRUE(err.contains(QStringLiteral("FEIL: hosts: "))) << err.toStdString();
}

// The values are also the names FindFtpServer looks up. Using them as test name suffixes gives
// names ending in /ftp and /ftps.
INSTANTIATE_TEST_SUITE_P(Servers, FtpTest,
                         ::testing::Values(std::string("ftp"), std::string("ftps")),
                         [](const auto& info) { return info.param; });

// The peer of an FTPS connection is checked: a certificate no CA vouches for is refused,
// and a server without TLS is refused when TLS is asked for.
TEST(FtpsPeer, UnverifiedServersAreRefused) {
    FtpServer tls, plain;
    // Both servers are needed, because one case asks for TLS from the server that does not offer
    // it.
    if (!orvika::test::FindFtpServer(QStringLiteral("ftps"), &tls) ||
        !orvika::test::FindFtpServer(QStringLiteral("ftp"), &plain))
        GTEST_SKIP() << "no FTP test server";
    const QString folder = QStringLiteral("peer-%1").arg(::getpid());
    // The three refusals each break one condition. The last case uses the same TLS server with the
    // right CA and must succeed, which shows that the refusals come from the check of the peer and
    // not from a faulty setup.
    const struct {
        const char* name;
        const FtpServer* server;
        QString caFile;
        bool ok;
    } cases[] = {
        {"self-signed, no CA given", &tls, QString(), false},
        {"another CA", &tls, QStringLiteral("/etc/ssl/certs/ca-certificates.crt"), false},
        {"server without TLS", &plain, tls.caFile, false},
        {"its own CA", &tls, tls.caFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(c.server->root + QLatin1Char('/') + folder);
        writeFile(c.server->root + QLatin1Char('/') + folder + QStringLiteral("/f.txt"), "server");
        // A new profile for each case keeps the CA file of one case from reaching the next.
        TempProfile profile{{}, false};
        profile.writeMainSettings(
            QStringLiteral(
                "[SERVER-SETTING-FTP]\nserver=127.0.0.1\nport=%1\nfolder=%2\ntls=1\ncafile=%3\n")
                .arg(c.server->port)
                .arg(folder, c.caFile));
        profile.start();
        const QString local = ce::env().etcFolder + QStringLiteral("f.txt");
        writeFile(local, "lokal");
        const TransferResult down = FetchFile(local);
        EXPECT_EQ(down.ok(), c.ok) << down.message.toStdString();
        // The contents are checked as well as the result: a refused peer must not have replaced
        // the local file.
        EXPECT_EQ(readAll(local), c.ok ? "server" : "lokal");
        // New contents tell the upload apart from the download. After a refusal the server must
        // still hold "server", after a success "ny".
        writeFile(local, "ny");
        const TransferResult up = SendFile(local);
        EXPECT_EQ(up.ok(), c.ok) << up.message.toStdString();
        EXPECT_EQ(readAll(c.server->root + QLatin1Char('/') + folder + QStringLiteral("/f.txt")),
                  c.ok ? "ny" : "server");
        // The cases share one folder name, so it is removed before the next case writes its own
        // file.
        QDir(c.server->root + QLatin1Char('/') + folder).removeRecursively();
    }
}

} // namespace
