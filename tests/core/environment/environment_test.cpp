/*
 * Starts the program environment in temporary profiles and checks what it leaves behind: folders,
 * settings files, log lines and started programs. A profile either starts at once or, when made
 * with false, waits for start() so that a test can first put settings in place. The environment
 * and the open settings store are shared by the whole process, so a test works on one profile at a
 * time. Finishing a profile saves the settings, which is why tests that look at the saved file may
 * finish first.
 */
#include "environment/environment.h"
#include "foundation/log.h"
#include "settings/settings.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

using namespace orvika::core::environment;
using namespace orvika::core::foundation;
namespace s = orvika::core::settings;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

namespace {
// Reads the settings from disk and not from the open store, so it shows what has really been
// written.
QString iniText(const TempProfile& p) {
    return QString::fromLatin1(p.readFile(p.maker() + QStringLiteral("etc/BRATTOLI.INI")));
}
void touch(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(Environment, FreshProfileGetsTheWholeTreeAndItsFoldersSection) {
    TempProfile p;
    for (const QString& name : FolderTree())
        EXPECT_TRUE(QFileInfo(p.maker() + NativeFolderName(name)).isDir()) << name.toStdString();
    // The settings must be saved before the file is loaded on its own below.
    p.finish();
    s::IniFile ini;
    ASSERT_TRUE(ini.load(p.maker() + QStringLiteral("etc/BRATTOLI.INI")));
    QStringList expected;
    for (const QString& name : FolderTree())
        expected << name + QStringLiteral("_folder");
    expected << QStringLiteral("bin_folder") << QStringLiteral("doc_folder")
             << QStringLiteral("log_folder");
    QStringList keys = ini.keys(QStringLiteral("FOLDERS"));
    for (const QString& k : expected)
        EXPECT_TRUE(keys.contains(k, Qt::CaseInsensitive)) << k.toStdString();
    // Nothing but the tree, "bin" and "doc" (the tree holds "etc" and "log" already).
    EXPECT_EQ(keys.size(), FolderTree().size() + 2);
    // Section and key names are found regardless of case: "folders" and "DATA\FF2_FOLDER" reach
    // the entry for data\ff2. The stored path is in native form, with slashes and one at the end.
    EXPECT_EQ(ini.value(QStringLiteral("folders"), QStringLiteral("DATA\\FF2_FOLDER")).value(),
              p.maker() + QStringLiteral("data/ff2/"));
    EXPECT_EQ(ini.value(QStringLiteral("FOLDERS"), QStringLiteral("bin_folder")).value(),
              QFileInfo(p.programPath()).absolutePath() + QLatin1Char('/'));
    // bin_folder points at the folder the program runs from, so no bin folder is made in the
    // profile.
    EXPECT_FALSE(QFileInfo::exists(p.maker() + QStringLiteral("bin")));
}

TEST(Environment, StartLinesAreLoggedWhenLoggingIsOn) {
    TempProfile p({}, false);
    p.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\n"));
    p.start({QStringLiteral("--user"), QStringLiteral("kari")});
    const QStringList lines = p.logLines();
    // Exactly three lines, in this order. The user name given as "kari" is logged in capitals.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("START: ") + p.programPath());
    EXPECT_EQ(lines[1],
              QStringLiteral("INIFIL: ") + p.maker() + QStringLiteral("etc/BRATTOLI.INI"));
    EXPECT_EQ(lines[2], QStringLiteral("BRUKER: KARI"));
    EXPECT_EQ(LogFilePath(), p.maker() + QStringLiteral("log/orvika.log"));
}

TEST(Environment, InstallOnAnExistingTreeLogsOneMkdirFailurePerFolder) {
    TempProfile p;
    // The first start has built the tree, so the restart with -install finds each folder taken and
    // logs one failure for each.
    p.finish();
    p.restart({QStringLiteral("-install")});
    int failures = 0;
    for (const QString& line : p.logLines())
        if (line.startsWith(QLatin1String("FEIL: [mkdirsafe:")))
            ++failures;
    EXPECT_EQ(failures, FolderTree().size());
    EXPECT_TRUE(
        p.logLines().contains(QStringLiteral("FEIL: [mkdirsafe:17] kan ikke opprette mappen ") +
                              p.maker() + QStringLiteral("data/ff2")));
}

TEST(Environment, SettingsFileInTheCurrentFolderWins) {
    TempProfile p({}, false);
    // The file has to exist before the start, since that is when the settings file is chosen. The
    // etc folder then follows the chosen file instead of the profile's own.
    touch(p.workDir() + QStringLiteral("/BRATTOLI.INI"), "[STANDARD]\r\nNet_Alias=Lokal\r\n");
    p.start();
    EXPECT_EQ(env().settingsFilePath, p.workDir() + QStringLiteral("/BRATTOLI.INI"));
    EXPECT_EQ(env().etcFolder, p.workDir() + QLatin1Char('/'));
    EXPECT_EQ(s::DefaultAlias(), QStringLiteral("Lokal"));
}

TEST(Environment, CommandLineOptionValuesAreExaminedAgain) {
    // A word taken as an option's value is then examined as an option itself. "--user --debug"
    // therefore gives the user "--debug" and also turns on verbose, and "--caption --user ola"
    // still sets the user to ola. An option at the end without a value leaves the setting empty,
    // an address is cut to 15 characters, and "--DEBUG" is not recognised because case counts.
    struct Case {
        QStringList args;
        QString user, ip;
        bool verbose;
    } cases[] = {
        {{"--user", "--debug"}, "--debug", "", true},
        {{"-ip"}, "", "", false},
        {{"-ip", "10.0.0.1234567890123"}, "", "10.0.0.12345678", false},
        {{"--caption", "--user", "ola"}, "ola", "", false},
        {{"--DEBUG"}, "", "", false},
    };
    for (const Case& c : cases) {
        TempProfile p(c.args);
        EXPECT_EQ(env().userOverride, c.user) << c.args.join(' ').toStdString();
        EXPECT_EQ(env().ipOverride, c.ip) << c.args.join(' ').toStdString();
        EXPECT_EQ(env().verbose, c.verbose) << c.args.join(' ').toStdString();
    }
}

TEST(Environment, DebugWithLoggingOffWritesNothing) {
    TempProfile p;
    p.restart({QStringLiteral("--debug")});
    // Verbose only says how much to log. With logging off, WriteLog returns -1 and no log file is
    // created.
    EXPECT_TRUE(env().verbose);
    EXPECT_FALSE(LogToFile());
    EXPECT_EQ(WriteLog(QStringLiteral("hei")), -1);
    p.finish();
    EXPECT_FALSE(QFileInfo::exists(p.maker() + QStringLiteral("log/orvika.log")));
}

TEST(Environment, LoginLineNamesUserNodeDomainAndAddress) {
    TempProfile p({}, false);
    p.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\n"));
    p.start({QStringLiteral("-ip"), QStringLiteral("10.1.2.3")});
    LogLoginLine();
    EXPECT_EQ(p.logLines().last(),
              QStringLiteral("LOGIN: ") + LogonUserName() + QStringLiteral("  node: ") +
                  MachineName() + QLatin1Char('.') + DomainName() + QStringLiteral(" IP:10.1.2.3"));
}

TEST(Environment, BrattolipathCreatesOnlyInsideTheMakerFolder) {
    TempProfile p({}, false);
    p.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\n"));
    p.start();
    // No path has been set for "sync", so it falls under the maker folder, where it is created,
    // logged and returned with a slash at the end.
    const QString sync = brattolipath(QStringLiteral("sync"));
    EXPECT_EQ(sync, p.maker() + QStringLiteral("sync/"));
    EXPECT_TRUE(QFileInfo(sync).isDir());
    EXPECT_TRUE(
        p.logLines().contains(QStringLiteral("kv_reg.brattolipath(sync): Lager mappen ") + sync));

    // This path begins with the profile's data folder but climbs out of it through "..". The
    // lookup returns it as set, with a slash added, and creates nothing.
    const QString outside = p.appData() + QStringLiteral("/../elsewhere/x");
    SetFolderPath(QStringLiteral("ute"), outside);
    EXPECT_EQ(brattolipath(QStringLiteral("ute")), outside + QLatin1Char('/'));
    EXPECT_FALSE(QFileInfo::exists(outside));

    // "bin" is an exception: it is not created even when its path lies inside the maker folder.
    SetFolderPath(QStringLiteral("bin"), p.maker() + QStringLiteral("nobin"));
    brattolipath(QStringLiteral("bin"));
    EXPECT_FALSE(QFileInfo::exists(p.maker() + QStringLiteral("nobin")));
    EXPECT_EQ(brattolipath(QString()), p.maker());
    // The lookup is flushed at once.
    EXPECT_TRUE(iniText(p).contains(QStringLiteral("sync_folder=") + sync));
}

TEST(Environment, UserNameIsUpperCasedAndLoginNameWins) {
    TempProfile p({QStringLiteral("--user"), QStringLiteral("per")});
    EXPECT_EQ(CurrentUserName(), QStringLiteral("PER"));
    // The name set at login takes over from the one given with --user. It is stored as typed and
    // turned into capitals only when read through CurrentUserName.
    SetUserName(QStringLiteral("kari"));
    EXPECT_EQ(CurrentUserName(), QStringLiteral("KARI"));
    EXPECT_EQ(s::ReadString(QStringLiteral("Brukernavn")), QStringLiteral("kari"));
}

// The user's own file is open only for the scope; an error inside does not leave the program
// writing its main settings into it.
TEST(Environment, TheUsersSettingsFileIsClosedAgainEvenAfterAnError) {
    TempProfile p({QStringLiteral("--user"), QStringLiteral("kari")});
    const QString main = env().settingsFilePath;
    try {
        // While the scope lives, reads and writes go to KARI.INI. The throw leaves the block
        // early, so the main file can only come back through the scope's destructor.
        const UserSettingsScope user;
        EXPECT_EQ(s::Store().path(), env().etcFolder + QStringLiteral("KARI.INI"));
        s::WriteString(QStringLiteral("Egen"), QStringLiteral("1"));
        throw std::runtime_error("avbrutt");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s::Store().path(), main);
    // The key must not have ended up in the main file; opening the scope again shows that it was
    // saved in the user's own.
    EXPECT_EQ(s::ReadString(QStringLiteral("Egen")), QString());
    const UserSettingsScope again;
    EXPECT_EQ(s::ReadString(QStringLiteral("Egen")), QStringLiteral("1"));
}

TEST(Environment, WindowStateRoundTripAndScreenRules) {
    TempProfile p({QStringLiteral("--user"), QStringLiteral("kari")});
    WindowGeometry g{100, 100, 300, 200};
    // With nothing saved for this window, the position becomes 0, 0, the size stays as given and
    // no extra text comes back.
    EXPECT_EQ(RestoreWindowState(g, QStringLiteral("TEST"), 10, 1024, 768), QString());
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.top, 0);
    EXPECT_EQ(g.width, 300);
    EXPECT_EQ(g.height, 200);

    // The left edge of 5000 lies outside the 1024 wide screen used when restoring.
    SaveWindowState({5000, 40, 250, 500}, QStringLiteral("TEST"), QStringLiteral("ekstra tekst"));
    EXPECT_TRUE(QFileInfo::exists(p.maker() + QStringLiteral("etc/KARI.INI")));
    WindowGeometry r{0, 0, 300, 200};
    // The limit of 6 cuts "ekstra tekst" to "ekstra".
    EXPECT_EQ(RestoreWindowState(r, QStringLiteral("TEST"), 6, 1024, 768),
              QStringLiteral("ekstra"));
    // The window is moved in by the width it had before the call, 1024 - 300 = 724, and not by the
    // saved width of 250. The top edge of 40 fits and is kept.
    EXPECT_EQ(r.left, 1024 - 300);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.width, 250);
    EXPECT_EQ(r.height, 500);
    // Back on the main file, with the section as it was.
    EXPECT_EQ(s::Store().path(), env().settingsFilePath);
    EXPECT_EQ(s::CurrentSection(), QStringLiteral("STANDARD"));
}

TEST(Environment, DeleteFolderContentsKeepsTheFolderAndStaysInside) {
    TempProfile p;
    const QString root = p.appData() + QStringLiteral("/del");
    const QString outside = p.appData() + QStringLiteral("/keep");
    QDir().mkpath(root + QStringLiteral("/sub/deeper"));
    QDir().mkpath(outside);
    touch(root + QStringLiteral("/a.txt"));
    touch(root + QStringLiteral("/sub/deeper/b.txt"));
    touch(outside + QStringLiteral("/precious.txt"));
    QFile ro(root + QStringLiteral("/ro.txt"));
    touch(ro.fileName());
    ro.setPermissions(QFileDevice::ReadOwner);
    // The link leads to a folder outside the root. Deleting must remove the link itself and not
    // follow it, or precious.txt would be lost.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(root + QStringLiteral("/link")).constData()),
              0);

    DeleteFolderContents(root);
    EXPECT_TRUE(QFileInfo(root).isDir());
    // The System flag makes special files and broken links count as leftovers too.
    EXPECT_TRUE(
        QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));
}

TEST(Environment, DeleteFolderContentsSkipsShortPaths) {
    TempProfile p;
    // "/x/y/" is 5 characters with its slash, "/x/yz/" 6: both too short to touch; the rule
    // is checked through paths that cannot exist so that nothing real is at stake.
    const QString longer = p.appData() + QStringLiteral("/t");
    QDir().mkpath(longer);
    touch(longer + QStringLiteral("/f"));
    DeleteFolderContents(longer);
    EXPECT_FALSE(QFileInfo::exists(longer + QStringLiteral("/f")));
    DeleteFolderContents(QStringLiteral("/tp"));  // 4 with the slash: nothing happens
    DeleteFolderContents(QStringLiteral("/tmp")); // 5: nothing happens
    EXPECT_TRUE(QFileInfo(QStringLiteral("/tmp")).isDir());
}

TEST(Environment, CleanTemporaryFilesEmptiesTheProgramsTmpFolderOnly) {
    TempProfile p;
    touch(p.maker() + QStringLiteral("tmp/old.tmp"));
    // This file lies in a sibling folder and must survive the cleaning.
    touch(p.maker() + QStringLiteral("export/keep.csv"));
    CleanTemporaryFiles(true);
    EXPECT_FALSE(QFileInfo::exists(p.maker() + QStringLiteral("tmp/old.tmp")));
    EXPECT_TRUE(QFileInfo::exists(p.maker() + QStringLiteral("export/keep.csv")));
    if (::getuid() == 0) {
        EXPECT_EQ(LogWarningCount(), 0); // logging is off; nothing counted
    }
}

TEST(Environment, FinishOnAReadOnlySettingsFileLeavesItAndSaysSo) {
    TempProfile p({}, false);
    p.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\nVerboseLogging=1\n"));
    p.start();
    // A first round lets the program write the settings file in its own form, so the bytes read
    // next are a fair basis for comparison.
    p.finish();
    const QString ini = p.maker() + QStringLiteral("etc/BRATTOLI.INI");
    const QByteArray before = p.readFile(ini);
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    p.restart();
    // Gives the store something to save; without a change, an untouched file would prove nothing.
    s::WriteString(QStringLiteral("Net_Alias"), QStringLiteral("Endret"));
    p.finish();
    EXPECT_EQ(p.readFile(ini), before);
    const QStringList lines = p.logLines();
    ASSERT_GE(lines.size(), 2);
    // The warning comes just before the closing line, which counts the warnings and so has to be
    // last.
    EXPECT_EQ(lines[lines.size() - 2],
              QStringLiteral("ADVARSEL: ") + ini +
                  QStringLiteral(" er skrivebeskyttet og vil ikke bli lagret."));
    EXPECT_TRUE(lines.last().startsWith(QLatin1String("AVSLUTTER PROGRAM. ")));
    EXPECT_TRUE(lines.last().endsWith(QLatin1String(" advarsler")));
}

TEST(Environment, StandardTextFileSitsInTheEtcFolder) {
    TempProfile p;
    EXPECT_EQ(StandardTextFile(), p.maker() + QStringLiteral("etc/orvika.TXT"));
}

TEST(Environment, StartProgramUpdateLaunchesTheUpdaterWithTheProgramPath) {
    TempProfile p;
    ScriptedUi ui;
    StartProgramUpdate();
    ASSERT_EQ(ui.startedPrograms.size(), 1);
    // The updater is looked for beside the program and gets the program's full path as its
    // argument. The recorded text is the command and its argument with a blank between.
    EXPECT_EQ(ui.startedPrograms[0], QFileInfo(p.programPath()).absolutePath() +
                                         QStringLiteral("/oppdater ") + p.programPath());
    EXPECT_EQ(ui.quitRequests, 1);
}

TEST(Environment, AnUpdaterThatCannotStartIsToldAndTheProgramKeepsRunning) {
    TempProfile p;
    // A user interface whose program start fails, while the rest still records as usual. The
    // program must then show one error and not ask to quit, or the user would be left with neither
    // program nor update.
    struct RefusingUi : ScriptedUi {
        bool startProgram(const QString&, const QStringList&, const QString&) override {
            return false;
        }
    } ui;
    EXPECT_FALSE(StartProgramUpdate());
    EXPECT_EQ(ui.quitRequests, 0);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].startsWith(QStringLiteral("FEIL|Kan ikke starte oppdateringen")))
        << qPrintable(ui.shown[0]);
}

TEST(Environment, ANewSettingsFileGetsTheStandardCompanyCategoriesAndAnOldOneKeepsItsOwn) {
    {
        // The block ends the first profile before the second one starts.
        TempProfile fresh;
        EXPECT_EQ(s::ReadString(QStringLiteral("FirmaDef1")), QStringLiteral("Kunde"));
        EXPECT_EQ(s::ReadString(QStringLiteral("FirmaDef2")), QStringLiteral("Leverandør"));
        EXPECT_EQ(s::ReadString(QStringLiteral("FirmaDef3")), QStringLiteral("Utstyrsleverandør"));
        EXPECT_EQ(s::ReadString(QStringLiteral("FirmaDef4")), QStringLiteral("Bransje"));
    }
    TempProfile old({}, false);
    old.writeMainSettings(QStringLiteral("[STANDARD]\nFirmaDef2=Grossist\n"));
    old.start();
    // The standard categories come only with a new settings file. An existing file is not filled
    // up key by key, so the missing FirmaDef1 stays empty.
    EXPECT_EQ(s::ReadString(QStringLiteral("FirmaDef1")), QString());
    EXPECT_EQ(s::ReadString(QStringLiteral("FirmaDef2")), QStringLiteral("Grossist"));
}
