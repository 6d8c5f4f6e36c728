// Fetching the settings files through the seam the file-transfer module fills: which
// files, where they go, and the store opened again on the fetched main file.

#include "database/login/configserver.h"
#include "database/login/login.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvika::core::database;
namespace ce = orvika::core::environment;
namespace st = orvika::core::settings;
using orvika::test::TempProfile;

namespace {

// A configuration server that is a folder: a file present there is fetched.
class FolderServer : public SettingsFileFetcher {
public:
    explicit FolderServer(QString folder) : m_folder(std::move(folder)) {}
    // Copies the named file from the folder to localPath, and returns false without touching
    // localPath when the folder lacks it. Each call is logged first, so failed requests are
    // recorded too.
    bool fetchFile(const ConfigServerLogin& login, const QString& remoteName,
                   const QString& localPath) override {
        // The three login parts are joined into one text, so a test can compare them all at once.
        logins << login.server + QLatin1Char('|') + login.userName + QLatin1Char('|') +
                      login.password;
        requested << remoteName;
        // Once the store has been seen open during a fetch the flag stays true, whatever later
        // calls find.
        storeOpenDuringFetch = storeOpenDuringFetch || st::Store().isOpen();
        const QString source = QDir(m_folder).filePath(remoteName);
        if (!QFile::exists(source))
            return false;
        // QFile::copy refuses to overwrite, so the old local file has to go first. This comes
        // after the check of the source, which is why a missing file leaves the local one in
        // place.
        QFile::remove(localPath);
        return QFile::copy(source, localPath);
    }
    QStringList logins, requested;
    bool storeOpenDuringFetch = false;

private:
    QString m_folder;
};

// A failed ASSERT leaves only this helper, not the calling test, which then goes on without the
// file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Starts each test with a main file whose server is "lokal" and with OLA as the current user, and
// fills in a login that asks for the configuration server. The profile is not started by its
// constructor, so that the settings can be written first.
class ConfigServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_profile.writeMainSettings(QStringLiteral("[STANDARD]\nNet_Servernavn=lokal\n"));
        m_profile.start();
        ce::SetUserName(QStringLiteral("OLA"));
        ASSERT_TRUE(m_server.isValid());
        m_fields.userName = QStringLiteral("OLA");
        m_fields.password = QStringLiteral("pw");
        m_fields.useConfigServer = true;
        m_fields.configServer = QStringLiteral("konfig.example");
    }
    // The fetcher is installed as a plain pointer to an object local to the test, which is gone by
    // now, so the pointer must not stay behind.
    void TearDown() override { SetSettingsFileFetcher(nullptr); }

    TempProfile m_profile{{}, false};
    QTemporaryDir m_server;
    LoginFields m_fields;
};

TEST_F(ConfigServerTest, FetchesTheFourFilesAndReopensTheMainFile) {
    // The server name differs from the local "lokal", so a later read shows whether the fetched
    // file or the old one is in use.
    writeFile(m_server.filePath(QStringLiteral("BRATTOLI.INI")),
              "[STANDARD]\r\nNet_Servernavn=fra_server@127.0.0.1\r\nNet_Protokoll=TCP/IP\r\n");
    writeFile(m_server.filePath(QStringLiteral("OLA.INI")), "[STANDARD]\r\nNet_Alias=Ola\r\n");
    writeFile(m_server.filePath(QStringLiteral("hosts")), "127.0.0.1\tff_server\n");
    writeFile(m_server.filePath(QStringLiteral("lmhosts")), "\n");
    FolderServer server(m_server.path());
    SetSettingsFileFetcher(&server);

    EXPECT_TRUE(FetchSettingsFromConfigServer(m_fields));
    // The second name follows the user: OLA asks for OLA.INI. The order of the requests is part of
    // the check.
    EXPECT_EQ(server.requested,
              (QStringList{QStringLiteral("BRATTOLI.INI"), QStringLiteral("OLA.INI"),
                           QStringLiteral("hosts"), QStringLiteral("lmhosts")}));
    EXPECT_EQ(server.logins.front(), QStringLiteral("konfig.example|OLA|pw"));
    // The main file is replaced during the fetch, so the store must be closed until all the files
    // have been handled.
    EXPECT_FALSE(server.storeOpenDuringFetch);

    EXPECT_EQ(st::Store().path(), ce::env().settingsFilePath);
    LoginFields loaded;
    LoadLogin(loaded);
    EXPECT_EQ(loaded.server, QStringLiteral("fra_server@127.0.0.1"));
    // The alias stands only in the fetched OLA.INI, so this value proves that the user's file
    // arrived as well.
    LoadUserLogin(loaded);
    EXPECT_EQ(loaded.alias, QStringLiteral("Ola"));
    // Kept beside the settings, never over the system's own file.
    EXPECT_TRUE(QFile::exists(ce::env().etcFolder + QStringLiteral("hosts")));
}

TEST_F(ConfigServerTest, MissingFileKeepsTheLocalOne) {
    // The folder is empty, so every request is refused.
    FolderServer server(m_server.path());
    SetSettingsFileFetcher(&server);
    EXPECT_FALSE(FetchSettingsFromConfigServer(m_fields));
    // The store has to be usable after a failed fetch too, and it still gives the server name from
    // the local file.
    EXPECT_TRUE(st::Store().isOpen());
    EXPECT_EQ(st::ReadString(QStringLiteral("Net_Servernavn")), QStringLiteral("lokal"));
}

TEST_F(ConfigServerTest, WithoutTransferNothingIsTouched) {
    // With no fetcher the function must return false before it closes the store.
    SetSettingsFileFetcher(nullptr);
    st::WriteString(QStringLiteral("Ulagret"), QStringLiteral("1"));
    EXPECT_FALSE(FetchSettingsFromConfigServer(m_fields));
    // The store was not closed: what was not yet flushed is still there.
    EXPECT_EQ(st::ReadString(QStringLiteral("Ulagret")), QStringLiteral("1"));
}

} // namespace
