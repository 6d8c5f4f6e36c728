/*
 * Runs the settings store against throwaway profiles with a settings file on disk. Reads and
 * writes go through free functions that work on one current section shared by the whole process,
 * so tests that change it put it back. Written values stay in memory until a flush; the tests then
 * look at the file's bytes, its inode or the files beside it to see what was really written. Where
 * the file must have given contents, the profile is made unstarted, filled and then started.
 * Passwords take their own path, through the desktop keyring.
 */
#include "environment/environment.h"
#include "foundation/codec.h"
#include "foundation/log.h"
#include "foundation/textutil.h"
#include "settings/keyring.h"
#include "settings/settings.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

using namespace orvika::core::settings;
namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;
using orvika::test::TempProfile;

TEST(SettingsStore, MissingFileGivesEveryDefault) {
    TempProfile p;
    EXPECT_EQ(ReadString("Net_Servernavn"), QString());
    EXPECT_EQ(ReadInteger("Skriver_Index"), 0);
    EXPECT_FALSE(ReadBool("LogToFile"));
    EXPECT_DOUBLE_EQ(ReadFloat("Arbeid_Timepris"), 0.0);
    EXPECT_EQ(DefaultAlias(), "Vindral");
    EXPECT_EQ(LastAccountIn(), 0);
}

TEST(SettingsStore, ValueEncodings) {
    TempProfile p({}, false);
    p.writeMainSettings("[STANDARD]\nA=12,5\nB=12.5\nC=-7\nD=$1F\nE=0x10\nF=abc\nG=2\nH=0\n"
                        "Konto_Sistekontoinn=30000000000001\nNet_Alias=Lager\n");
    p.start();
    EXPECT_DOUBLE_EQ(ReadFloat("a"), 12.5);
    // The comma is the decimal sign, so "12.5" is no number here and reads as 0, not as 12 or 125.
    EXPECT_DOUBLE_EQ(ReadFloat("B"), 0.0);
    EXPECT_EQ(ReadInteger("C"), -7);
    EXPECT_EQ(ReadInteger("D"), 31);
    EXPECT_EQ(ReadInteger("E"), 16);
    EXPECT_EQ(ReadInteger("F"), 0);
    EXPECT_TRUE(ReadBool("G"));
    EXPECT_FALSE(ReadBool("H"));
    EXPECT_FALSE(ReadBool("F"));
    EXPECT_EQ(DefaultAlias(), "Lager");
    EXPECT_EQ(LastAccountIn(),
              0); // first 12 characters overflow nothing: "300000000000" is too big
    // Setting 0 leaves the stored text as it was, so an account that could not be read, and came
    // back as 0, is not wiped when that 0 is written back.
    SetLastAccountIn(0);
    EXPECT_EQ(ReadString("Konto_Sistekontoinn"), "30000000000001");
    SetLastAccountIn(1920);
    SetLastAccountOut(3000);
    EXPECT_EQ(LastAccountIn(), 1920);
    EXPECT_EQ(ReadString("Konto_Sistekontout"), "3000");
    WriteBool("Bool", true);
    WriteInteger("Int", -3);
    EXPECT_EQ(ReadString("Bool"), "1");
    EXPECT_EQ(ReadString("Int"), "-3");
    WriteString("Lang", QString(300, 'y'));
    EXPECT_EQ(ReadString("Lang").size(), 255);
}

// A section taken for a scope is given back however the scope ends, nested ones one by one,
// and what was written inside stays in the section it was written to.
TEST(SettingsStore, ASectionScopeGivesBackTheSectionBeforeItEvenAfterAnError) {
    TempProfile p;
    // The second pass throws inside the inner scope, so both destructors run during unwinding,
    // from INDRE back to MIDT and then to YTRE, before the handler is reached.
    for (const bool fails : {false, true}) {
        SetSection("YTRE");
        try {
            const SettingsSection outer("MIDT");
            {
                const SettingsSection inner("INDRE");
                EXPECT_EQ(CurrentSection(), "INDRE");
                WriteString("nokkel", fails ? "feilet" : "gikk");
                if (fails)
                    throw std::runtime_error("avbrutt");
            }
            EXPECT_EQ(CurrentSection(), "MIDT");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(CurrentSection(), "YTRE") << fails;
        EXPECT_EQ(ReadString("nokkel"), QString()) << fails;
        ResetSection();
    }
    // The second pass wrote over "gikk", so "feilet" shows that a value written before the throw
    // is kept.
    SetSection("INDRE");
    EXPECT_EQ(ReadString("nokkel"), "feilet");
    ResetSection();
}

TEST(SettingsStore, SectionsCurrentAndPrevious) {
    TempProfile p;
    EXPECT_EQ(CurrentSection(), "STANDARD");
    SetSection("SERVER-SETTING-FTP");
    WriteString("server", "ftp.example");
    // Both ways of changing section record the one left: after the set it is STANDARD, after the
    // reset it is SERVER-SETTING-FTP.
    EXPECT_EQ(Store().previousSection(), "STANDARD");
    ResetSection();
    EXPECT_EQ(ReadString("server"), QString());
    EXPECT_EQ(Store().previousSection(), "SERVER-SETTING-FTP");
    SetSection("server-setting-ftp");
    EXPECT_EQ(ReadString("SERVER"), "ftp.example");
    ResetSection();
}

TEST(SettingsStore, WritesReachTheDiskOnlyAtAFlushAndInWindows1252) {
    TempProfile p;
    const QString path = ce::env().settingsFilePath;
    WriteString("Firma_Navn", "Ærlig Øvre Ås");
    EXPECT_FALSE(p.readFile(path).contains("Firma_Navn"));
    FlushSettings();
    const QByteArray bytes = p.readFile(path);
    // In Windows-1252 Æ, Ø and Å are one byte each, C6, D8 and C5; UTF-8 would give two bytes for
    // each of them.
    EXPECT_TRUE(bytes.contains("Firma_Navn=\xC6rlig \xD8vre \xC5s\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n"));
}

namespace {
bool keyringExpected() {
    return qEnvironmentVariable("ORVIKA_TEST_KEYRING") == "1";
}
} // namespace

// The file starts with one password in clear and two scrambled. All three must read as plain text,
// and after the flush neither the clear nor the scrambled form may be left in the file;
// Net_Passord then holds a "keyring:" marker.
TEST(Secrets, OldClearAndScrambledValuesAreReadAndMovedToTheKeyring) {
    if (!keyringExpected())
        GTEST_SKIP() << "no keyring session (scripts/test runs this under one)";
    TempProfile p({}, false);
    const QString scrambled = f::ScramblePassword("gammelt");
    QString text = "[STANDARD]\nConfigPassord=klartekst\nNet_Passord=" + scrambled +
                   "\n[SERVER-SETTING-FTP]\npassword=" + scrambled + "\n";
    p.writeMainSettings(text);
    // writeMainSettings writes Latin-1; the markers are Latin-1 characters.
    p.start();
    EXPECT_EQ(ReadSecret("ConfigPassord"), "klartekst");
    EXPECT_EQ(ReadSecret("Net_Passord"), "gammelt");
    SetSection("SERVER-SETTING-FTP");
    EXPECT_EQ(ReadSecret("password"), "gammelt");
    ResetSection();
    FlushSettings();
    const QByteArray bytes = p.readFile(ce::env().settingsFilePath);
    EXPECT_FALSE(bytes.contains("klartekst"));
    EXPECT_FALSE(bytes.contains(f::encode(scrambled)));
    EXPECT_TRUE(bytes.contains("Net_Passord=keyring:"));

    // A later run reads them back from the keyring.
    p.restart();
    EXPECT_EQ(ReadSecret("ConfigPassord"), "klartekst");
    WriteSecret("Net_Passord", "nytt passord");
    FlushSettings();
    EXPECT_FALSE(p.readFile(ce::env().settingsFilePath).contains("nytt passord"));
    // The restart ends the run that had the new password in memory, and the file was just seen not
    // to hold it, so the value read next must come from the keyring.
    p.restart();
    EXPECT_EQ(ReadSecret("Net_Passord"), "nytt passord");
}

TEST(Secrets, WithoutAKeyringTheSecretLivesForTheRunOnlyAndIsNeverWrittenInClear) {
    // No socket exists at this address, so the session bus, and with it the keyring, cannot be
    // reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvika-no-bus");
    keyring::resetState();
    TempProfile p({}, false);
    p.writeMainSettings("[STANDARD]\nLogToFile=1\n");
    p.start();
    WriteSecret("Net_Passord", "hemmelig");
    EXPECT_EQ(ReadSecret("Net_Passord"), "hemmelig");
    FlushSettings();
    // The second flush is there for the warning count below: the missing keyring is reported once
    // in a run, not at each flush.
    FlushSettings();
    EXPECT_FALSE(p.readFile(ce::env().settingsFilePath).contains("hemmelig"));
    EXPECT_EQ(ReadSecret("Net_Passord"), "hemmelig");
    int warnings = 0;
    for (const QString& l : p.logLines())
        if (l.startsWith("ADVARSEL: Nøkkelringen er ikke tilgjengelig"))
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

namespace {
// The inode tells whether a save took place, since a save puts a new file in place of the old one.
// 0 means that the file could not be looked up.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
QStringList temporariesBeside(const QString& file) {
    const QFileInfo fi(file);
    return QDir(fi.absolutePath())
        .entryList({fi.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::System);
}
void setAge(const QString& path, int seconds) {
    const struct timeval past[2] = {{std::time(nullptr) - seconds, 0},
                                    {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), past), 0);
}
} // namespace

TEST(SettingsStore, AFileThatCannotBeReadRunsOnDefaultsAndIsNeverWritten) {
    // An I/O failure (the kernel's EIO, through a link to a file whose reads fail) and,
    // where the test is not root, a permission failure on a write-only file.
    struct Case {
        const char* name;
        bool link;
    } cases[] = {{"I/O", true}, {"permission", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.link && ::geteuid() == 0)
            continue; // root reads every file
        TempProfile p({}, false);
        p.writeMainSettings("[STANDARD]\nNet_Alias=Lager\n");
        const QString ini = p.maker() + "etc/BRATTOLI.INI";
        if (c.link) {
            QFile::remove(ini);
            ASSERT_TRUE(QFile::link("/proc/self/mem", ini));
        } else {
            QFile::setPermissions(ini, QFileDevice::WriteOwner);
        }
        const QByteArray before = c.link ? QFile::symLinkTarget(ini).toUtf8() : p.readFile(ini);
        // Made before the start, so that the box shown during the start is caught and can be
        // counted.
        orvika::test::ScriptedUi ui;
        p.start();
        EXPECT_EQ(DefaultAlias(), "Vindral");
        ASSERT_EQ(ui.shown.size(), 1);
        EXPECT_TRUE(ui.shown[0].startsWith("FEIL|Kan ikke lese innstillingsfilen " + ini))
            << ui.shown[0].toStdString();
        // From here several steps could make the program write: the flush, closing the user
        // settings, a folder lookup and the end of the run. None may, since the program holds
        // defaults and would replace the user's own settings with them.
        WriteString("Net_Alias", "Endret");
        FlushSettings();
        ce::CloseUserSettings(); // reopens the main file: no second box
        ce::brattolipath("export");
        p.finish();
        EXPECT_EQ(ui.shown.size(), 1);
        if (c.link) {
            EXPECT_TRUE(QFileInfo(ini).isSymLink());
            EXPECT_EQ(QFile::symLinkTarget(ini).toUtf8(), before);
        } else {
            QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_EQ(p.readFile(ini), before);
        }
        EXPECT_TRUE(temporariesBeside(ini).isEmpty());
    }
}

TEST(SettingsStore, AFlushWithNothingChangedLeavesTheFileAlone) {
    TempProfile p;
    // Ends the first run, so that what it has to record is on disk before the inode is taken as
    // the mark to compare with.
    p.finish();
    const QString ini = p.maker() + "etc/BRATTOLI.INI";
    const ino_t first = inodeOf(ini);
    ASSERT_NE(first, ino_t(0));
    // A second start on the same profile, folder lookups and a window-state round trip
    // record only what is there already: every one of their flushes is skipped.
    p.restart();
    for (const QString& name : ce::FolderTree())
        ce::brattolipath(name);
    ce::WindowGeometry g{0, 0, 100, 100};
    ce::RestoreWindowState(g, "TEST", 10, 800, 600);
    FlushSettings();
    EXPECT_EQ(inodeOf(ini), first);
    // A real change is written at the next flush, and only once.
    WriteString("Net_Alias", "Lager");
    WriteString("Net_Alias", "Lager");
    FlushSettings();
    const ino_t changed = inodeOf(ini);
    EXPECT_NE(changed, first);
    EXPECT_TRUE(p.readFile(ini).contains("Net_Alias=Lager\r\n"));
    FlushSettings();
    p.finish();
    EXPECT_EQ(inodeOf(ini), changed);
}

// A file goes when three things hold: its name is the settings file's with a dot and six
// characters after it, it was last written long enough ago, and nobody has it locked. "bak" and
// "abc12" have three and five characters, and the KARI.INI one belongs to another settings file,
// so they stay although they are two hours old.
TEST(SettingsStore, StaleTemporariesGoAtStartUpUnlessARunningCopyHoldsThem) {
    TempProfile p;
    p.finish();
    const QString etc = p.maker() + "etc/";
    struct Case {
        const char* name;
        int age;     // seconds since the last write
        bool locked; // held by a save in progress
        bool stays;
    } cases[] = {
        {"BRATTOLI.INI.aB3dE9", 7200, false, false}, {"BRATTOLI.INI.Zz0000", 7200, true, true},
        {"BRATTOLI.INI.fresh1", 0, false, true},     {"BRATTOLI.INI.bak", 7200, false, true},
        {"BRATTOLI.INI.abc12", 7200, false, true},   {"KARI.INI.aB3dE9", 7200, false, true},
    };
    std::vector<int> locks;
    for (const Case& c : cases) {
        QFile f(etc + c.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[STANDARD]\r\n");
        f.close();
        // Set after the close, because writing out the text would bring the time back to now.
        setAge(f.fileName(), c.age);
        if (c.locked) {
            // The descriptor is kept open past the restart, since closing it drops the lock. A
            // flock lock belongs to the open file, not to the process, so an attempt through
            // another open of the file meets it even from this same process.
            const int fd = ::open(QFile::encodeName(f.fileName()).constData(), O_RDONLY);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            locks.push_back(fd);
        }
    }
    p.restart();
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(etc + c.name), c.stays) << c.name;
    for (int fd : locks)
        ::close(fd);
}

TEST(SettingsStore, ASettingsFileThatIsALinkIsWrittenThroughTheLink) {
    TempProfile p({}, false);
    const QString real = p.appData() + "/shared/brattoli.ini";
    QDir().mkpath(p.appData() + "/shared");
    QDir().mkpath(p.maker() + "etc");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[STANDARD]\r\nNet_Alias=Lager\r\n");
    }
    const QString ini = p.maker() + "etc/BRATTOLI.INI";
    // The target is relative to the folder of the link, not to the working directory: two steps up
    // from etc is the folder that holds shared.
    ASSERT_EQ(::symlink("../../shared/brattoli.ini", QFile::encodeName(ini).constData()), 0);
    p.start();
    EXPECT_EQ(DefaultAlias(), "Lager");
    WriteString("Net_Alias", "Endret");
    FlushSettings();
    p.finish();
    // A save that renamed its new file onto the link's name would leave a plain file here and the
    // shared one unchanged.
    ASSERT_TRUE(QFileInfo(ini).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(ini), real);
    EXPECT_TRUE(p.readFile(real).contains("Net_Alias=Endret\r\n"));
    EXPECT_TRUE(temporariesBeside(real).isEmpty());
    EXPECT_TRUE(temporariesBeside(ini).isEmpty());
}
