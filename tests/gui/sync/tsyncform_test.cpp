// The synchronisation window on real folders: its counters against a count of our own, the
// run's totals over two runs, and "&Avbryt" pressed during a run.

#include "support/tempprofile.h"

#include "sync/tsyncform.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvika::test;
namespace sy = orvika::core::sync;
using orvika::gui::sync::TSyncForm;

namespace {

// Each test builds two folders with put(), runs the window on them and compares its labels and
// outcome with what find and diff see on disk. The counters belong to the whole program run, not
// to one window, so the expected figures are added to the values read at the start.
int countByFind(const QString& root, const char* type) {
    QProcess p;
    p.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QString::fromLatin1(type)});
    p.waitForFinished(60000);
    // find prints one path per line and includes the root itself: folder a with m0, m1 and m2
    // gives 4 directories. If find can't be started, the count is 0.
    return int(p.readAllStandardOutput().count('\n'));
}

// A failed ASSERT leaves only this function; the calling test goes on.
void put(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(QByteArray(size, 'x')), size);
}

QString panel(TSyncForm& w, const char* name) {
    return w.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

TEST(TSyncFormTest, CountersMatchOurCountAndAddUpOverRuns) {
    TempProfile profile;
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    for (int i = 0; i < 3; ++i)
        put(a + QStringLiteral("/m%1/f.bin").arg(i), 600 * 1024);
    put(b + QStringLiteral("/x/y/z.txt"), 10);
    // Folder a is counted before the run, since the run adds z.txt and its folders to it.
    const int dirsA = countByFind(a, "d"), filesA = countByFind(a, "f");
    const sy::SyncCounters start = sy::RunCounters();

    QWidget main;
    TSyncForm w(&main);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kopla synkronisering 4.98"));
    const sy::SyncOutcome outcome = w.Run(a, b);
    ASSERT_TRUE(outcome.complete());
    // isVisibleTo() asks whether the button would show if the window did, so the answer does not
    // depend on the window being open after the run.
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("Avbryt"))->isVisibleTo(&w));
    // Folder b is counted after the run, when it holds both sides: 4 folders in a and 6 in b make
    // 10, and 3 files and 4 files make 7.
    const qint64 folders = dirsA + countByFind(b, "d");
    const qint64 files = filesA + countByFind(b, "f");
    EXPECT_EQ(panel(w, "Mapper"), QString::number(start.folders + folders) + " mapper");
    EXPECT_EQ(panel(w, "Filer"), QString::number(start.files + files) + " filer");
    EXPECT_EQ(panel(w, "Kopiert"), QString::number(start.copied + 4) + " kopiert");
    EXPECT_EQ(panel(w, "Bytes"), sy::BytesText(start.bytes + 3 * 600 * 1024 + 10));
    EXPECT_EQ(QProcess::execute(QStringLiteral("diff"), {QStringLiteral("-r"), a, b}), 0);

    // A second window of the same program run goes on from the same totals.
    TSyncForm again(&main);
    EXPECT_EQ(panel(again, "Filer"), QString::number(start.files + files) + " filer");
    ASSERT_TRUE(again.Run(a, b).complete());
    // The sides are now equal, so the second run copies nothing, but it still visits 4 files on
    // each side and brings the file total to 15 above the start.
    EXPECT_EQ(panel(again, "Kopiert"), QString::number(start.copied + 4) + " kopiert");
    EXPECT_EQ(panel(again, "Filer"),
              QString::number(start.files + files + countByFind(a, "f") + countByFind(b, "f")) +
                  " filer");
}

TEST(TSyncFormTest, AvbrytStopsTheRun) {
    TempProfile profile;
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    for (int i = 0; i < 5; ++i)
        put(a + QStringLiteral("/f%1.txt").arg(i), 1);
    put(b + QStringLiteral("/bare-b.txt"), 1);
    QWidget main;
    TSyncForm w(&main);
    auto* avbryt = w.findChild<QPushButton*>(QStringLiteral("Avbryt"));
    // Pressed as soon as the window handles input, after the first entry.
    QMetaObject::invokeMethod(avbryt, &QPushButton::click, Qt::QueuedConnection);
    // The queued click arrives only when Run() handles events. A run that did not would copy all
    // six files, five to b and one to a.
    const sy::SyncOutcome outcome = w.Run(a, b);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.copied, 1);
    EXPECT_FALSE(QFileInfo::exists(a + QStringLiteral("/bare-b.txt")));
    EXPECT_FALSE(w.isVisible());
}

} // namespace
