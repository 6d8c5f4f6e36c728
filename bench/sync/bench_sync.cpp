// Two folders that each hold half of N files in 100 subfolders, synchronised both ways: the
// program's run against `rsync -a --update` one way and then the other, on a copy of the same
// data in the same run (and against rsync followed by `sync -f`, which makes its copies as
// durable as the program's); then the same again with nothing left to do.
// Prints "name ours_ms raw_ms ratio". Arguments: [files] [kilobytes per file].

#include "sync/syncrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace sy = orvika::core::sync;

namespace {

void fill(const QString& root, int files, int kilobytes, int side) {
    QByteArray block(kilobytes * 1024, Qt::Uninitialized);
    for (int i = 0; i < files; ++i) {
        if (i % 2 != side)
            continue;
        const QString folder = root + QStringLiteral("/mappe%1").arg(i % 100, 3, 10, QChar('0'));
        QDir().mkpath(folder);
        for (int j = 0; j < block.size(); j += 64)
            block[j] = char(i + j);
        QFile f(folder + QStringLiteral("/fil%1.dat").arg(i, 5, 10, QChar('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(block) != block.size()) {
            std::fprintf(stderr, "bench_sync: cannot write %s\n", qPrintable(f.fileName()));
            std::exit(1);
        }
    }
}

qint64 ours(const QString& a, const QString& b, bool* ok) {
    sy::SyncCounters counters;
    sy::SyncRun run(counters);
    QElapsedTimer t;
    t.start();
    *ok = run.Synchronise(a, b).complete() && *ok;
    return t.elapsed();
}

// With `durable`, `sync -f` after each direction: rsync then keeps what it copied through a
// power cut as the program does.
qint64 rsync(const QString& a, const QString& b, bool* ok, bool durable = false) {
    QElapsedTimer t;
    t.start();
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        QProcess p;
        p.start(QStringLiteral("rsync"),
                {QStringLiteral("-a"), QStringLiteral("--update"), from + '/', to + '/'});
        *ok = p.waitForFinished(-1) && p.exitCode() == 0 && *ok;
        if (durable) {
            QProcess s;
            s.start(QStringLiteral("sync"), {QStringLiteral("-f"), to});
            *ok = s.waitForFinished(-1) && s.exitCode() == 0 && *ok;
        }
    }
    return t.elapsed();
}

void line(const char* name, qint64 mine, qint64 raw) {
    std::printf("%s %lld %lld %.2f\n", name, static_cast<long long>(mine),
                static_cast<long long>(raw), raw > 0 ? double(mine) / double(raw) : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int kilobytes = argc > 2 ? std::atoi(argv[2]) : 30;
    QTemporaryDir dir;
    const QString a1 = dir.filePath("a1"), b1 = dir.filePath("b1");
    const QString a2 = dir.filePath("a2"), b2 = dir.filePath("b2");
    const QString a3 = dir.filePath("a3"), b3 = dir.filePath("b3");
    for (const auto& [root, side] : {std::pair{a1, 0}, std::pair{b1, 1}, std::pair{a2, 0},
                                     std::pair{b2, 1}, std::pair{a3, 0}, std::pair{b3, 1}})
        fill(root, files, kilobytes, side);
    // Nothing of the test data waits to be written when the runs begin.
    QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), dir.path()});
    bool ok = true;
    const qint64 rawFirst = rsync(a2, b2, &ok);
    const qint64 durableFirst = rsync(a3, b3, &ok, true);
    const qint64 oursFirst = ours(a1, b1, &ok);
    const qint64 rawAgain = rsync(a2, b2, &ok);
    const qint64 oursAgain = ours(a1, b1, &ok);
    line("sync_first_run", oursFirst, rawFirst);
    line("sync_first_run_vs_rsync_and_sync", oursFirst, durableFirst);
    line("sync_nothing_to_do", oursAgain, rawAgain);
    if (!ok)
        std::fprintf(stderr, "bench_sync: a run failed\n");
    return ok ? 0 : 1;
}
