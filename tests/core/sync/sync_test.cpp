// Two-way synchronisation on real folders: what ends up on each side (checked with diff -r),
// the counters against a count of our own, refusals, links, a full disk, a cut copy, and
// the power-off that may follow a run.

#include "support/casename.h"
#include "support/scriptedui.h"
#include "support/servers.h"
#include "support/tempprofile.h"

#include "database/catalogue/catalogue.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/table.h"
#include "sync/synccommand.h"
#include "sync/syncrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvika::test;
namespace sy = orvika::core::sync;
namespace ce = orvika::core::environment;

namespace {

const qint64 kBase = 1'700'000'000; // a fixed moment; every file time is an offset from it

void put(const QString& path, const QByteArray& bytes, qint64 secondsAfterBase,
         long nanoseconds = 0) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    const struct timespec t[2] = {{time_t(kBase + secondsAfterBase), nanoseconds},
                                  {time_t(kBase + secondsAfterBase), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), t, 0), 0);
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

qint64 mtimeSeconds(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mtim.tv_sec - kBase : -1;
}

// diff -r's verdict, independent of our own walk.
int diffR(const QString& a, const QString& b, QString* output = nullptr) {
    QProcess p;
    p.start(QStringLiteral("diff"), {QStringLiteral("-r"), a, b});
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    return p.exitCode();
}

int countByFind(const QString& root, const char* type) {
    QProcess p;
    p.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QString::fromLatin1(type)});
    p.waitForFinished(60000);
    return int(p.readAllStandardOutput().count('\n'));
}

QStringList entriesUnder(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_a = m_dir.filePath(QStringLiteral("firma"));
        m_b = m_dir.filePath(QStringLiteral("sync"));
        QDir().mkpath(m_a);
        QDir().mkpath(m_b);
    }
    QString a(const char* rel) const { return m_a + QLatin1Char('/') + QString::fromUtf8(rel); }
    QString b(const char* rel) const { return m_b + QLatin1Char('/') + QString::fromUtf8(rel); }

    QTemporaryDir m_dir;
    QString m_a, m_b;
};

// Records what a window would show.
class RecordingView : public sy::SyncView {
public:
    void showLines(const QString& first, const QString& second, sy::LineColour c1,
                   sy::LineColour c2) override {
        if (c1 == sy::LineColour::Green && c2 == sy::LineColour::Navy)
            copies << first + QStringLiteral(" -> ") + second;
    }
    void showFailure(const QString& text) override { failures << text; }
    void scanStarted() override { ++scans; }
    void processInput() override {
        if (++steps == cancelAfter && run)
            run->cancel();
    }
    QStringList copies, failures;
    int scans = 0, steps = 0, cancelAfter = -1;
    sy::SyncRun* run = nullptr;
};

struct TwoWayCase {
    const char* name;
    // Files before: path, content, time offset; on side A and side B.
    std::vector<std::tuple<const char*, const char*, int>> sideA, sideB;
    // Files after, the same on both sides unless `equalSides` is false.
    std::vector<std::pair<const char*, const char*>> expected;
    int copies;
    bool equalSides = true;
};

class TwoWayTest : public SyncTest, public ::testing::WithParamInterface<TwoWayCase> {};

TEST_P(TwoWayTest, BothSidesEndWithTheNewestOfEachFile) {
    const TwoWayCase& c = GetParam();
    for (const auto& [path, text, t] : c.sideA)
        put(a(path), text, t);
    for (const auto& [path, text, t] : c.sideB)
        put(b(path), text, t);
    sy::SyncCounters counters;
    sy::SyncRun run(counters);
    const sy::SyncOutcome outcome = run.Synchronise(m_a, m_b);
    ASSERT_TRUE(outcome.ran()) << qPrintable(outcome.refusal);
    EXPECT_TRUE(outcome.complete());
    EXPECT_EQ(outcome.copied, c.copies);
    for (const auto& [path, text] : c.expected) {
        EXPECT_EQ(read(a(path)), QByteArray(text)) << "A " << path;
        if (c.equalSides) {
            EXPECT_EQ(read(b(path)), QByteArray(text)) << "B " << path;
        }
    }
    QString diff;
    if (c.equalSides) {
        EXPECT_EQ(diffR(m_a, m_b, &diff), 0) << qPrintable(diff);
        EXPECT_EQ(entriesUnder(m_a), entriesUnder(m_b));
    }
    // A second run finds nothing to do: a copy keeps its time, nothing travels back.
    sy::SyncRun again(counters);
    EXPECT_EQ(again.Synchronise(m_a, m_b).copied, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sync, TwoWayTest,
    ::testing::Values(
        TwoWayCase{"OnlyInCompanyFolder", {{"a.txt", "A", 0}}, {}, {{"a.txt", "A"}}, 1},
        TwoWayCase{"OnlyInSyncFolder", {}, {{"b.txt", "B", 0}}, {{"b.txt", "B"}}, 1},
        TwoWayCase{"NewerInCompanyFolderWins",
                   {{"f.txt", "new", 100}},
                   {{"f.txt", "old", 0}},
                   {{"f.txt", "new"}},
                   1},
        TwoWayCase{"NewerInSyncFolderWins",
                   {{"f.txt", "old", 0}},
                   {{"f.txt", "new", 100}},
                   {{"f.txt", "new"}},
                   1},
        // Equal times decide "nothing to do", whatever the contents.
        TwoWayCase{"EqualTimesDifferentContents",
                   {{"f.txt", "one", 50}},
                   {{"f.txt", "two", 50}},
                   {{"f.txt", "one"}},
                   0,
                   false},
        // FAT keeps two-second steps: one second apart is the same time.
        TwoWayCase{"WithinTheTolerance",
                   {{"f.txt", "one", 51}},
                   {{"f.txt", "two", 50}},
                   {{"f.txt", "one"}},
                   0,
                   false},
        TwoWayCase{"JustPastTheTolerance",
                   {{"f.txt", "one", 53}},
                   {{"f.txt", "two", 50}},
                   {{"f.txt", "one"}},
                   1},
        TwoWayCase{"HiddenFilesAndDeepFolders",
                   {{".skjult", "h", 0}, {"x/y/z/dyp.txt", "d", 0}},
                   {{"x/y/annen.txt", "o", 0}},
                   {{".skjult", "h"}, {"x/y/z/dyp.txt", "d"}, {"x/y/annen.txt", "o"}},
                   3},
        TwoWayCase{"NorwegianAndOddNames",
                   {{"Å æ ø.txt", "n", 0}, {"a\\b 'c\" $d.txt", "q", 0}},
                   {},
                   {{"Å æ ø.txt", "n"}, {"a\\b 'c\" $d.txt", "q"}},
                   2}),
    CaseName([](const TwoWayCase& c) { return QString::fromLatin1(c.name); }));

TEST_F(SyncTest, EmptyFoldersReadOnlyFilesAndDeletedFilesComeAcross) {
    QDir().mkpath(a("tom/undermappe"));
    put(a("lese.txt"), "ro", 0);
    ASSERT_EQ(::chmod(QFile::encodeName(a("lese.txt")).constData(), 0444), 0);
    put(a("slettet.txt"), "s", 0);
    sy::SyncCounters counters;
    ASSERT_TRUE(sy::SyncRun(counters).Synchronise(m_a, m_b).complete());
    EXPECT_TRUE(QFileInfo(b("tom/undermappe")).isDir());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(b("lese.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(mtimeSeconds(b("lese.txt")), 0);

    // Deleted on one side, it comes back from the other at the next run.
    ASSERT_TRUE(QFile::remove(a("slettet.txt")));
    ASSERT_TRUE(sy::SyncRun(counters).Synchronise(m_a, m_b).complete());
    EXPECT_EQ(read(a("slettet.txt")), "s");
    EXPECT_EQ(diffR(m_a, m_b), 0);
}

TEST_F(SyncTest, CountersMatchACountOfOurOwnAndKeepAddingUp) {
    // 3 files of 600 KB: 1 800 KB is past 1 048 576 bytes, so the panel says 1 MB.
    const QByteArray block(600 * 1024, 'x');
    put(a("en.bin"), block, 0);
    put(a("sub/to.bin"), block, 0);
    put(b("sub/tre.bin"), block, 0);
    put(b("sub/dyp/fire.txt"), "4", 0);
    const int dirsA = countByFind(m_a, "d"), filesA = countByFind(m_a, "f");

    RecordingView view;
    sy::SyncCounters counters;
    sy::SyncRun run(counters, &view);
    const sy::SyncOutcome outcome = run.Synchronise(m_a, m_b);
    ASSERT_TRUE(outcome.complete());
    // The first pass walks A as it was; the second walks B, which by then holds everything.
    EXPECT_EQ(counters.folders, dirsA + countByFind(m_b, "d"));
    EXPECT_EQ(counters.files, filesA + countByFind(m_b, "f"));
    EXPECT_EQ(counters.copied, 4);
    EXPECT_EQ(counters.bytes, 3 * block.size() + 1);
    EXPECT_EQ(view.copies.size(), 4);
    EXPECT_EQ(view.scans, counters.folders);
    EXPECT_EQ(sy::BytesText(counters.bytes), QStringLiteral("1 MB"));
    EXPECT_EQ(sy::FoldersText(counters.folders), QString::number(counters.folders) + " mapper");

    // A second run adds to the same counters: nothing copied, everything looked at again.
    const sy::SyncCounters before = counters;
    ASSERT_TRUE(sy::SyncRun(counters, &view).Synchronise(m_a, m_b).complete());
    EXPECT_EQ(counters.copied, before.copied);
    EXPECT_EQ(counters.bytes, before.bytes);
    EXPECT_EQ(counters.files, before.files + countByFind(m_a, "f") + countByFind(m_b, "f"));
    EXPECT_EQ(counters.folders, before.folders + countByFind(m_a, "d") + countByFind(m_b, "d"));
}

TEST(SyncTexts, PanelTextsFollowTheKilobyteAndMegabyteRule) {
    const std::vector<std::pair<qint64, const char*>> cases = {
        {0, "0 KB"},
        {1023, "0 KB"},
        {600 * 1024, "600 KB"},
        {1048575, "1023 KB"},
        {1048576, "1 MB"},
        {3 * 600 * 1024, "1 MB"},
        {qint64(5) * 1024 * 1024 * 1024 * 1024, "5242880 MB"}, // past 32 bits
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(sy::BytesText(bytes), QString::fromLatin1(text)) << bytes;
    EXPECT_EQ(sy::FilesText(7), QStringLiteral("7 filer"));
    EXPECT_EQ(sy::CopiedText(2), QStringLiteral("2 kopiert"));
}

TEST_F(SyncTest, FoldersThatCannotBeSynchronisedAreRefused) {
    QDir().mkpath(a("inni"));
    QFile::link(m_a, m_dir.filePath(QStringLiteral("lenke")));
    put(m_dir.filePath(QStringLiteral("fil")), "f", 0);
    struct Case {
        QString first, second;
        const char* says;
    };
    const std::vector<Case> cases = {
        {m_a, a("inni"), "ligger inne i"},
        {a("inni"), m_a, "ligger inne i"},
        {m_a, m_dir.filePath(QStringLiteral("lenke")), "den samme mappen"},
        {m_a, m_a + QStringLiteral("/./"), "den samme mappen"},
        {m_a, m_dir.filePath(QStringLiteral("borte")), "finnes ikke"},
        {QStringLiteral("relativ/mappe"), m_b, "fullstendig sti"},
        {m_dir.filePath(QStringLiteral("fil")), m_b, "er ikke en mappe"},
        {QString(), m_b, "ikke oppgitt"},
    };
    for (const Case& c : cases) {
        sy::SyncCounters counters;
        const sy::SyncOutcome outcome = sy::SyncRun(counters).Synchronise(c.first, c.second);
        EXPECT_FALSE(outcome.ran()) << qPrintable(c.first + " / " + c.second);
        EXPECT_TRUE(outcome.refusal.contains(QString::fromUtf8(c.says)))
            << qPrintable(outcome.refusal);
        EXPECT_EQ(counters.folders, 0);
    }
    EXPECT_TRUE(entriesUnder(m_b).isEmpty());
}

TEST_F(SyncTest, AFolderOnAFileSystemThatIsNotMountedIsRefused) {
    const QString fstab = m_dir.filePath(QStringLiteral("fstab"));
    const QString mounts = m_dir.filePath(QStringLiteral("mounts"));
    put(fstab,
        "# comment\nUUID=1 / ext4 defaults 0 1\n//nas/felles /mnt/felles\\040disk cifs noauto 0 "
        "0\n/dev/sdb1 /media/usb vfat noauto 0 0\n/dev/sda2 none swap sw 0 0\n",
        0);
    put(mounts, "/dev/vda / ext4 rw 0 0\n/dev/sdb1 /media/usb vfat rw 0 0\n", 0);
    struct Case {
        const char* path;
        const char* unmounted;
    };
    for (const Case& c : std::vector<Case>{{"/mnt/felles disk/firma", "/mnt/felles disk"},
                                           {"/mnt/felles disk", "/mnt/felles disk"},
                                           {"/mnt/felles diskett", ""},
                                           {"/media/usb/firma", ""},
                                           {"/home/kari", ""}})
        EXPECT_EQ(sy::UnmountedMountPoint(QString::fromUtf8(c.path), fstab, mounts),
                  QString::fromUtf8(c.unmounted))
            << c.path;
}

TEST_F(SyncTest, LinksAreNeitherFollowedNorReplaced) {
    put(a("ekte.txt"), "e", 0);
    QDir().mkpath(a("mappe"));
    ASSERT_TRUE(QFile::link(m_a, a("mappe/sirkel")));          // a loop back to the top
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), a("ut"))); // out of the folder
    ASSERT_TRUE(QFile::link(a("ekte.txt"), a("fillenke.txt")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/nowhere"), a("brutt")));
    // On the other side a link stands where a file of A would go.
    put(m_dir.filePath(QStringLiteral("annet.txt")), "annet", 0);
    put(a("kollisjon.txt"), "k", 100);
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("annet.txt")), b("kollisjon.txt")));

    orvika::core::foundation::ResetLog();
    RecordingView view;
    sy::SyncCounters counters;
    sy::SyncRun run(counters, &view);
    const sy::SyncOutcome outcome = run.Synchronise(m_a, m_b);
    ASSERT_TRUE(outcome.ran());
    EXPECT_EQ(outcome.failed, 1); // the file whose counterpart is a link
    EXPECT_EQ(view.failures.size(), 1);
    EXPECT_EQ(read(m_dir.filePath(QStringLiteral("annet.txt"))), "annet");
    EXPECT_TRUE(QFileInfo(b("kollisjon.txt")).isSymLink());
    EXPECT_EQ(entriesUnder(m_b), (QStringList{"ekte.txt", "kollisjon.txt", "mappe"}));
    EXPECT_EQ(counters.folders, 4); // A, A/mappe, B, B/mappe: the loop is never walked
}

TEST_F(SyncTest, AFolderWhereTheOtherSideHasAFileFailsAndTheRestGoesOn) {
    put(a("navn/inni.txt"), "i", 0);
    put(b("navn"), "fil", 0);
    put(a("annen.txt"), "a", 0);
    sy::SyncCounters counters;
    const sy::SyncOutcome outcome = sy::SyncRun(counters).Synchronise(m_a, m_b);
    EXPECT_EQ(outcome.failed, 1); // counted once, though both passes meet the pair
    EXPECT_FALSE(outcome.complete());
    EXPECT_EQ(read(b("annen.txt")), "a");
    EXPECT_EQ(read(b("navn")), "fil");
    EXPECT_EQ(read(a("navn/inni.txt")), "i");
}

TEST_F(SyncTest, AWriteProtectedOlderFileIsNotReplacedAndCountsAsFailed) {
    put(a("f.txt"), "ny", 100);
    put(b("f.txt"), "gammel", 0);
    ASSERT_EQ(::chmod(QFile::encodeName(b("f.txt")).constData(), 0444), 0);
    sy::SyncCounters counters;
    const sy::SyncOutcome outcome = sy::SyncRun(counters).Synchronise(m_a, m_b);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(counters.copied, 0);
    EXPECT_EQ(read(b("f.txt")), "gammel");
}

TEST_F(SyncTest, CancelStopsTheRunAndTheSecondPassDoesNotStart) {
    for (int i = 0; i < 10; ++i)
        put(a(qPrintable(QStringLiteral("f%1.txt").arg(i))), "x", 0);
    put(b("bare-i-sync.txt"), "b", 0);
    RecordingView view;
    sy::SyncCounters counters;
    sy::SyncRun run(counters, &view);
    view.run = &run;
    view.cancelAfter = 3;
    const sy::SyncOutcome outcome = run.Synchronise(m_a, m_b);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.complete());
    EXPECT_EQ(outcome.copied, 3);
    EXPECT_FALSE(QFileInfo::exists(a("bare-i-sync.txt")));
    // The next run clears the flag and finishes.
    view.cancelAfter = -1;
    EXPECT_TRUE(run.Synchronise(m_a, m_b).complete());
    EXPECT_EQ(diffR(m_a, m_b), 0);
}

TEST_F(SyncTest, ADryRunCountsWhatItWouldDoAndChangesNothing) {
    put(a("x/f.txt"), "1", 0);
    put(b("g.txt"), "2", 0);
    QDir().mkpath(a("tom"));
    const QStringList beforeA = entriesUnder(m_a), beforeB = entriesUnder(m_b);
    sy::SyncCounters counters;
    sy::SyncRun run(counters);
    run.setDryRun(true);
    const sy::SyncOutcome outcome = run.Synchronise(m_a, m_b);
    EXPECT_TRUE(outcome.complete());
    EXPECT_EQ(outcome.copied, 2);
    EXPECT_EQ(counters.bytes, 2);
    EXPECT_EQ(entriesUnder(m_a), beforeA);
    EXPECT_EQ(entriesUnder(m_b), beforeB);
}

// A small file system of its own: the copy runs out of room in the middle.
TEST_F(SyncTest, AFullDiskLeavesTheOldFileWholeAndNoTemporary) {
    const QString small = m_dir.filePath(QStringLiteral("liten"));
    QDir().mkpath(small);
    const bool mounted =
        ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=1m") == 0;
    ORVIKA_REQUIRE_SERVER(mounted, "a small tmpfs cannot be mounted here (needs root)");
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(small)};
    const QByteArray old(400 * 1024, 'o');
    const QByteArray fresh(700 * 1024, 'n');
    put(small + QStringLiteral("/stor.bin"), old, 0);
    put(a("stor.bin"), fresh, 100);
    put(a("liten.txt"), "l", 0);

    orvika::core::foundation::ResetLog();
    RecordingView view;
    sy::SyncCounters counters;
    const sy::SyncOutcome outcome = sy::SyncRun(counters, &view).Synchronise(m_a, small);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_FALSE(outcome.complete());
    EXPECT_EQ(counters.copied, 1); // the small file got through
    EXPECT_EQ(counters.bytes, 1);
    ASSERT_EQ(view.failures.size(), 1);
    EXPECT_TRUE(view.failures.first().contains(QStringLiteral("stor.bin")))
        << qPrintable(view.failures.first());
    EXPECT_EQ(read(small + QStringLiteral("/stor.bin")), old);
    EXPECT_EQ(entriesUnder(small), (QStringList{"liten.txt", "stor.bin"}));
    // The company side keeps its newer file.
    EXPECT_EQ(read(a("stor.bin")), fresh);
}

// The program killed in the middle of a copy (as by a power cut): the target keeps its old
// contents, and the next run neither takes the half temporary for a file nor leaves it.
TEST_F(SyncTest, ACopyCutOffLeavesNoHalfFileThatLooksSynchronised) {
    const QByteArray big(64 * 1024 * 1024, 'b');
    put(a("stor.bin"), big, 100);

    // The kill lands while the copy is under way unless the machine holds the test back for
    // the whole copy; then the copy went through and the cut is tried again.
    bool cut = false;
    for (int attempt = 0; attempt < 5 && !cut; ++attempt) {
        put(b("stor.bin"), "gammel", 0);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(m_b).constData(), IN_CREATE), 0);
        QProcess cli;
        cli.setProgram(QStringLiteral(ORVIKA_CLI));
        cli.setArguments({QStringLiteral("sync"), QStringLiteral("--folders"), m_a, m_b});
        cli.start();
        ASSERT_TRUE(cli.waitForStarted());
        // The temporary's creation in B is the moment the copy is under way.
        alignas(inotify_event) char buf[4096];
        struct pollfd pfd {
            watch, POLLIN, 0
        };
        ssize_t n = -1;
        if (::poll(&pfd, 1, 60000) == 1) // a guard against a hang, not a measurement
            n = ::read(watch, buf, sizeof buf);
        ::kill(pid_t(cli.processId()), SIGKILL);
        cli.waitForFinished();
        ::close(watch);
        ASSERT_GT(n, 0);
        const auto* ev = reinterpret_cast<const inotify_event*>(buf);
        ASSERT_TRUE(QByteArray(ev->name).startsWith(sy::kTemporaryPrefix)) << ev->name;
        const QStringList left = entriesUnder(m_b);
        cut = left.size() == 2; // the old file and the temporary
        // Whichever way it went, the target is never a mix.
        const QByteArray now = read(b("stor.bin"));
        EXPECT_TRUE(cut ? now == "gammel" : now == big) << now.size();
    }
    ASSERT_TRUE(cut) << "the copy always finished before the kill";

    sy::SyncCounters counters;
    EXPECT_TRUE(sy::SyncRun(counters).Synchronise(m_a, m_b).complete());
    EXPECT_EQ(entriesUnder(m_b), QStringList{"stor.bin"});
    EXPECT_EQ(entriesUnder(m_a), QStringList{"stor.bin"});
    EXPECT_EQ(read(b("stor.bin")), big);
}

// The sync command's questions and texts, and the power-off after it, with a recording
// systemctl first in PATH: the real one is never reached.
class SyncCommandTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        m_record = m_dir.filePath(QStringLiteral("systemctl.args"));
        const QString script = bin + QStringLiteral("/systemctl");
        put(script, "#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(m_record) + "'\n", 0);
        ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0755), 0);
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_oldPath);
        ASSERT_EQ(QStandardPaths::findExecutable(QStringLiteral("systemctl")), script);
    }
    void TearDown() override { qputenv("PATH", m_oldPath); }
    QByteArray recorded() const {
        QFile f(m_record);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void setPowerOff(bool on) {
        const orvika::core::settings::SettingsSection section(QStringLiteral("KOPLA_OPTION"));
        orvika::core::settings::WriteBool(QStringLiteral("SynkStoppPC"), on);
    }

    TempProfile m_profile;
    ScriptedUi m_ui;
    QString m_record;
    QByteArray m_oldPath;
};

TEST_F(SyncCommandTest, PowerOffOnlyAfterACompleteRunWhenTheSettingAsks) {
    struct Case {
        const char* name;
        bool setting;
        bool failed, cancelled;
        bool asks;
    };
    for (const Case& c : std::vector<Case>{{"complete", true, false, false, true},
                                           {"setting off", false, false, false, false},
                                           {"a failure", true, true, false, false},
                                           {"cancelled", true, false, true, false}}) {
        QFile::remove(m_record);
        setPowerOff(c.setting);
        sy::SyncOutcome outcome;
        outcome.failed = c.failed ? 1 : 0;
        outcome.cancelled = c.cancelled;
        EXPECT_EQ(sy::FinishSync(outcome), c.asks) << c.name;
        EXPECT_EQ(recorded(), c.asks ? QByteArray("poweroff\n") : QByteArray()) << c.name;
    }
    // A refused run never powers off either.
    setPowerOff(true);
    QFile::remove(m_record);
    const sy::SyncOutcome refused = sy::SyncRun().Synchronise(m_a, m_a + QStringLiteral("/inni"));
    EXPECT_FALSE(sy::FinishSync(refused));
    EXPECT_TRUE(recorded().isEmpty());
}

TEST_F(SyncCommandTest, TheCommandsTextsAreTheProgramsOwn) {
    EXPECT_EQ(sy::SyncFolder(), ce::brattolipath(QStringLiteral("sync")));
    EXPECT_TRUE(QFileInfo(sy::SyncFolder()).isDir());
    m_ui.answerNo();
    EXPECT_FALSE(sy::ConfirmSync(m_a, sy::SyncFolder()));
    ASSERT_FALSE(m_ui.shown.isEmpty());
    EXPECT_TRUE(m_ui.shown.last().endsWith(QStringLiteral("Synkronisere ") + m_a +
                                           QStringLiteral(" med ") + sy::SyncFolder()))
        << qPrintable(m_ui.shown.last());

    m_ui.answerError(orvika::test::ErrorChoice::Continue);
    EXPECT_FALSE(sy::CheckSyncFolders(m_a, m_a + QStringLiteral("/borte")));
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors.first().code, 3);
    EXPECT_EQ(m_ui.errors.first().message, QStringLiteral("Kan ikke synkronisere mappe"));
}

class SyncCliTest : public SyncTest {
protected:
    int run(const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
        QProcess p;
        p.start(QStringLiteral(ORVIKA_CLI), QStringList{QStringLiteral("sync")} + args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
    TempProfile m_profile;
};

TEST_F(SyncCliTest, FoldersDryRunFailuresAndUsage) {
    put(a("f.txt"), "1", 100);
    put(b("g.txt"), "2", 0);
    QString out, err;
    EXPECT_EQ(run({"--folders", m_a, m_b, "--dry-run"}, &out), 0);
    EXPECT_TRUE(out.contains("2 kopiert\n")) << qPrintable(out);
    EXPECT_FALSE(QFileInfo::exists(b("f.txt")));

    EXPECT_EQ(run({"--folders", m_a, m_b}, &out), 0);
    EXPECT_EQ(out, QStringLiteral("2 mapper\n3 filer\n2 kopiert\n0 KB\n0 feilet\n"));
    EXPECT_EQ(diffR(m_a, m_b), 0);

    // One file that cannot be written: a non-zero exit, and the reason on the error stream.
    put(a("g.txt"), "nyere", 200);
    ASSERT_EQ(::chmod(QFile::encodeName(b("g.txt")).constData(), 0444), 0);
    EXPECT_EQ(run({"--folders", m_a, m_b}, &out, &err), 1);
    EXPECT_TRUE(out.contains("1 feilet\n")) << qPrintable(out);
    EXPECT_TRUE(err.contains("FEIL: kan ikke kopiere") && err.contains("g.txt")) << qPrintable(err);

    EXPECT_EQ(run({"--folders", m_a, m_a + "/x"}, nullptr, &err), 1);
    EXPECT_TRUE(err.contains("Kan ikke synkronisere mappe")) << qPrintable(err);
    for (const QStringList& bad :
         std::vector<QStringList>{{},
                                  {"--folders", m_a},
                                  {"--company", "x"},
                                  {"--company", "1", "--folders", m_a, m_b},
                                  {"--folders", m_a, m_b, "--annet"}})
        EXPECT_EQ(run(bad), 2) << qPrintable(bad.join(' '));
}

TEST_F(SyncCliTest, ACompanysFolderAgainstTheSyncFolder) {
    {
        namespace cs = orvika::core::storage;
        auto db = cs::Database::openEmbedded(ce::brattolipath(QStringLiteral("etc")));
        db->addAlias(QStringLiteral("Vindral"), ce::brattolipath(QStringLiteral("data\\ff2")));
        const cs::TableDef& def =
            *orvika::core::database::CatalogueTable(QStringLiteral("FirmaTable"));
        db->createTable(QStringLiteral("Vindral"), def);
        cs::Table t(*db, def);
        t.setDatabaseName(QStringLiteral("Vindral"));
        t.open();
        for (const auto& [nr, folder] : std::vector<std::pair<int, QString>>{
                 {12001, m_a}, {12002, QString()}, {12003, m_a + QStringLiteral("/borte")}}) {
            t.append();
            t.field(QStringLiteral("Nr")).setAsInteger(nr);
            t.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Firma %1").arg(nr));
            t.field(QStringLiteral("FirmaBane")).setAsString(folder);
            t.post();
        }
        t.close();
        orvika::core::settings::FlushSettings();
    }
    put(a("kontrakt.txt"), "k", 0);
    const QString syncFolder = ce::brattolipath(QStringLiteral("sync"));
    put(syncFolder + QStringLiteral("/hjemme.txt"), "h", 0);
    QString out, err;
    EXPECT_EQ(run({"--company", "12001"}, &out, &err), 0) << qPrintable(err);
    EXPECT_TRUE(out.contains("2 kopiert\n")) << qPrintable(out);
    EXPECT_EQ(read(a("hjemme.txt")), "h");
    EXPECT_EQ(diffR(m_a, syncFolder), 0);

    struct Case {
        const char* nr;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{{"12002", "har ingen mappe"},
                                           {"12003", "finnes ikke"},
                                           {"99999", "Finner ikke firma nr. 99999"}}) {
        EXPECT_EQ(run({"--company", c.nr}, &out, &err), 1) << c.nr;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << qPrintable(err);
    }
}

} // namespace
