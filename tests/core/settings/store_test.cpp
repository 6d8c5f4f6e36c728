#include "foundation/codec.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/textutil.h"
#include "settings/keyring.h"
#include "settings/settings.h"
#include "support/tempprofile.h"

#include <QFile>
#include <gtest/gtest.h>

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
    EXPECT_DOUBLE_EQ(ReadFloat("B"), 0.0);
    EXPECT_EQ(ReadInteger("C"), -7);
    EXPECT_EQ(ReadInteger("D"), 31);
    EXPECT_EQ(ReadInteger("E"), 16);
    EXPECT_EQ(ReadInteger("F"), 0);
    EXPECT_TRUE(ReadBool("G"));
    EXPECT_FALSE(ReadBool("H"));
    EXPECT_FALSE(ReadBool("F"));
    EXPECT_EQ(DefaultAlias(), "Lager");
    EXPECT_EQ(LastAccountIn(), 0); // first 12 characters overflow nothing: "300000000000" is too big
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

TEST(SettingsStore, SectionsCurrentAndPrevious) {
    TempProfile p;
    EXPECT_EQ(CurrentSection(), "STANDARD");
    SetSection("SERVER-SETTING-FTP");
    WriteString("server", "ftp.example");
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
    EXPECT_TRUE(bytes.contains("Firma_Navn=\xC6rlig \xD8vre \xC5s\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n"));
}

namespace {
bool keyringExpected() { return qEnvironmentVariable("ORVIKA_TEST_KEYRING") == "1"; }
} // namespace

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
    p.restart();
    EXPECT_EQ(ReadSecret("Net_Passord"), "nytt passord");
}

TEST(Secrets, WithoutAKeyringTheSecretLivesForTheRunOnlyAndIsNeverWrittenInClear) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvika-no-bus");
    keyring::resetState();
    TempProfile p({}, false);
    p.writeMainSettings("[STANDARD]\nLogToFile=1\n");
    p.start();
    WriteSecret("Net_Passord", "hemmelig");
    EXPECT_EQ(ReadSecret("Net_Passord"), "hemmelig");
    FlushSettings();
    FlushSettings();
    EXPECT_FALSE(p.readFile(ce::env().settingsFilePath).contains("hemmelig"));
    EXPECT_EQ(ReadSecret("Net_Passord"), "hemmelig");
    int warnings = 0;
    for (const QString& l : p.logLines())
        if (l.startsWith("ADVARSEL: Nøkkelringen er ikke tilgjengelig"))
            ++warnings;
    EXPECT_EQ(warnings, 1);
}
