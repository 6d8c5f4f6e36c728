// The system facts against the machine's own sources: /proc/meminfo, uname, /etc/os-release
// and the test's own arguments.

#include "support/tempprofile.h"

#include "tools/sysinfo.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace orvika::test;
namespace ct = orvika::core::tools;

namespace {

// Compares the collected facts with what shell commands report on the same machine, and the
// parsing and text helpers with fixed input. The first test starts a profile with its own
// arguments before it collects, then checks those arguments and the settings path that follows
// from them. The second needs no profile, since its functions take their input as arguments. The
// shell helper returns only trimmed standard output, so a command that fails shows up as a
// mismatch.
QString shell(const QString& command) {
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(SystemInfo, FactsAgreeWithTheMachinesOwnSources) {
    // The third argument holds a blank and the last one markup. Both must come back whole and
    // unchanged.
    TempProfile profile({QStringLiteral("--user"), QStringLiteral("kari"),
                         QStringLiteral("ekstra argument"), QStringLiteral("<b>fet</b>")});
    const ct::SystemInfo s = ct::CollectSystemInfo();
    EXPECT_EQ(s.arguments, (QStringList{"--user", "kari", "ekstra argument", "<b>fet</b>"}));
    // The name after --user picks the settings file, in capitals: kari gives KARI.INI.
    EXPECT_TRUE(s.userSettingsFile.endsWith(QStringLiteral("/etc/KARI.INI")))
        << qPrintable(s.userSettingsFile);
    EXPECT_EQ(s.memoryKb, shell("awk '/^MemTotal:/ {print $2}' /proc/meminfo").toLongLong());
    EXPECT_GT(s.memoryKb, qint64(1) << 20); // this machine has more than 1 GB: past 32-bit bytes
    EXPECT_GE(s.memoryLoad, 0);
    EXPECT_LE(s.memoryLoad, 100);
    EXPECT_TRUE(s.platform.contains(shell("uname -r"))) << qPrintable(s.platform);
    // Sourcing the file lets the shell take off the quotes, so the bare name is what must be found
    // in the platform text.
    EXPECT_TRUE(s.platform.contains(shell(". /etc/os-release; echo \"$PRETTY_NAME\"")))
        << qPrintable(s.platform);
    EXPECT_EQ(s.hostsFile, QStringLiteral("/etc/hosts"));
    EXPECT_EQ(s.lmhostsFile, QStringLiteral("/etc/lmhosts"));
    EXPECT_EQ(s.initVersion, QStringLiteral("5.13"));
    EXPECT_EQ(s.buildNumber, QStringLiteral("364"));
    EXPECT_EQ(s.buildDate, QStringLiteral("30.01.2011"));
    EXPECT_EQ(s.fileDbLines.last(), QStringLiteral("Pekerstørrelse (datapointer) 256 bytes"));
}

TEST(SystemInfo, MemoryFiguresAndTexts) {
    struct Case {
        const char* meminfo;
        bool ok;
        qint64 total;
        int load;
    };
    // The load is the part of the total that is not available: (16000000 - 4000000) / 16000000 is
    // 75 %. MemFree plays no part in it. Without a MemAvailable line the load is 0, but without a
    // readable MemTotal the call fails.
    for (const Case& c : std::vector<Case>{
             {"MemTotal:       16000000 kB\nMemFree: 1 kB\nMemAvailable:    4000000 kB\n", true,
              16000000, 75},
             // Far past 32 bits, as a large server shows it.
             {"MemTotal: 8589934592 kB\nMemAvailable: 8589934592 kB\n", true, 8589934592, 0},
             {"MemTotal: 1000 kB\n", true, 1000, 0},
             {"MemFree: 5 kB\n", false, 0, 0},
             {"", false, 0, 0},
             {"MemTotal: x kB\n", false, 0, 0},
         }) {
        qint64 total = 0;
        int load = 0;
        EXPECT_EQ(ct::ReadMemInfo(c.meminfo, &total, &load), c.ok) << c.meminfo;
        // After a failure only the return value is checked, not the two outputs.
        if (c.ok) {
            EXPECT_EQ(total, c.total);
            EXPECT_EQ(load, c.load);
        }
    }
    EXPECT_EQ(ct::MemoryText(16384000), QStringLiteral("16 384 000 KB"));
    EXPECT_EQ(ct::MemoryText(999), QStringLiteral("999 KB"));
    EXPECT_EQ(ct::MemoryText(8589934592), QStringLiteral("8 589 934 592 KB"));
    EXPECT_EQ(ct::MemoryLoadText(37), QStringLiteral("37 %"));
    // The NAME line must not be taken for PRETTY_NAME, and surrounding quotes are removed. A value
    // without quotes is accepted as it is.
    EXPECT_EQ(ct::PrettyName("NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12\"\n"),
              QStringLiteral("Debian GNU/Linux 12"));
    EXPECT_EQ(ct::PrettyName("PRETTY_NAME=Plain\n"), QStringLiteral("Plain"));
    EXPECT_TRUE(ct::PrettyName("NAME=x\n").isEmpty());
}

} // namespace
