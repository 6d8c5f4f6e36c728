/*
 * Drives an INI reader and writer with bytes in memory and with a real file in a temporary
 * directory. Values are looked up or changed, and the result is checked through lookups, through
 * the bytes given back, or through the file on disk after a save that must fail. The last test
 * changes process-wide limits and puts them back.
 */
#include "settings/inifile.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using orvika::core::settings::IniFile;

TEST(IniFile, CaseInsensitiveAndValueIsTheRestAfterTheFirstEquals) {
    IniFile ini;
    ini.loadFromBytes(
        "[Standard]\r\nHovedServer=smb1\r\nUrl=a=b=c\r\n[folders]\r\nx_folder=/p/\r\n");
    EXPECT_EQ(ini.value("STANDARD", "Hovedserver").value(), "smb1");
    EXPECT_EQ(ini.value("standard", "URL").value(), "a=b=c");
    EXPECT_EQ(ini.value("FOLDERS", "X_FOLDER").value(), "/p/");
    EXPECT_FALSE(ini.value("STANDARD", "Mangler").has_value());
    ini.setValue("STANDARD", "hovedserver", "smb2");
    // The new value goes to the entry already there: "hovedserver" matches "HovedServer", so there
    // are still two keys, in their old order and spelling.
    EXPECT_EQ(ini.keys("STANDARD"), QStringList({"HovedServer", "Url"}));
    EXPECT_EQ(ini.value("Standard", "HOVEDSERVER").value(), "smb2");
}

TEST(IniFile, BadInputIsKeptWholeThroughARewrite) {
    QByteArray big(2 * 1024 * 1024, 'v');
    QByteArray in;
    in += "garbage before any section\r\n";
    in += "no equals here\r\n";
    in += "[S]\r\n";
    in += "; a comment\r\n";
    in += "broken line without equals\r\n";
    in += "Key=" + big + "\r\n";
    in += "Odd=\x81\x8D\x90\xFF\r\n";
    in += "=value without key\r\n";
    in += "[]\r\n";
    in += "Last=1"; // no final line end
    IniFile ini;
    ini.loadFromBytes(in);
    EXPECT_EQ(ini.value("S", "Key").value().size(), big.size());
    // 81, 8D and 90 have no character in Windows-1252, yet each byte must give one character, or
    // the rewrite could not put the same four bytes back.
    EXPECT_EQ(ini.value("S", "Odd").value().size(), 4);
    ini.setValue("S", "Ny", "verdi");
    const QByteArray out = ini.toBytes();
    for (const QByteArray& piece :
         {QByteArray("garbage before any section\r\n"), QByteArray("no equals here\r\n"),
          QByteArray("; a comment\r\n"), QByteArray("broken line without equals\r\n"),
          QByteArray("Odd=\x81\x8D\x90\xFF\r\n"), QByteArray("=value without key\r\n"),
          QByteArray("Last=1\r\n"), "Key=" + big + "\r\n", QByteArray("Ny=verdi\r\n")})
        EXPECT_TRUE(out.contains(piece)) << piece.left(40).toStdString();
}

TEST(IniFile, AWriteThatRunsOutOfSpaceLeavesTheOldFileWhole) {
    // A file-size limit makes the write fail the way a full disk does, also for root.
    QTemporaryDir dir;
    const QString path = dir.path() + "/BRATTOLI.INI";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[STANDARD]\r\nA=1\r\n");
    }
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    ini.setValue("STANDARD", "A", QString(4096, 'x'));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write fail with an error that save can report.
    auto prev = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Just the soft limit is lowered, so the old one can be set again without privileges. The new
    // value of 4096 characters cannot fit in 1024 bytes.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    QString err;
    const bool saved = ini.save(&err);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, prev);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(err.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[STANDARD]\r\nA=1\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"BRATTOLI.INI"});
}
