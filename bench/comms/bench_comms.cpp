// A 100 MB file up and down over FTPS on loopback: the program's transfer against the curl
// command on the same server in the same run. Needs the servers of scripts/test (run it
// with ORVIKA_TEST_FTPS_PORT, ORVIKA_TEST_FTPS_ROOT and ORVIKA_TEST_FTPS_CA set).
// Prints "name ours_ms raw_ms ratio".

#include "comms/ftptransfer.h"
#include "environment/environment.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace cc = orvika::core::comms;
namespace ce = orvika::core::environment;

namespace {
// Runs the callback once and returns its wall time in whole milliseconds. The callback stands
// first in the `&&`, so a transfer is still run and timed after an earlier one has failed, while
// `ok`, once false, stays false for the rest of the series.
qint64 timeIt(const std::function<bool()>& run, bool* ok) {
    QElapsedTimer t;
    t.start();
    *ok = run() && *ok;
    return t.elapsed();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString port = qEnvironmentVariable("ORVIKA_TEST_FTPS_PORT");
    const QString root = qEnvironmentVariable("ORVIKA_TEST_FTPS_ROOT");
    const QString ca = qEnvironmentVariable("ORVIKA_TEST_FTPS_CA");
    // Exit code 2 tells a missing setup apart from a failed transfer, which ends in 1.
    if (port.isEmpty() || root.isEmpty()) {
        std::fprintf(stderr, "bench_comms: no FTPS server (ORVIKA_TEST_FTPS_PORT)\n");
        return 2;
    }
    QTemporaryDir dir;
    // The variable and the INI file are both in place before InitEnvironment is called.
    qputenv("APPDATA", QFile::encodeName(dir.filePath(QStringLiteral("appdata"))));
    QDir().mkpath(dir.filePath(QStringLiteral("appdata/Brattoli/etc")));
    {
        QFile ini(dir.filePath(QStringLiteral("appdata/Brattoli/etc/BRATTOLI.INI")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[SERVER-SETTING-FTP]\r\nserver=127.0.0.1\r\nport=%1\r\nfolder="
                                 "bench\r\ntls=1\r\ncafile=%2\r\n")
                      .arg(port, ca)
                      .toUtf8());
    }
    ce::InitEnvironment({}, dir.filePath(QStringLiteral("bin/orvika")));
    // The folder is made straight on the disk under the server's root. Its name has to agree with
    // `folder=bench` in the INI and with the path in the curl address.
    QDir().mkpath(root + QStringLiteral("/bench"));
    const qint64 size = 100LL * 1024 * 1024;
    const QString local = ce::env().etcFolder + QStringLiteral("stor.bin");
    {
        QFile f(local);
        f.open(QIODevice::WriteOnly);
        // The block may start uninitialised because each byte is overwritten before it is written
        // out. 100 MiB is a whole number of 1 MiB blocks, so the loop runs 100 times and ends
        // exactly on `size`. The fixed seed gives the same content in each run.
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator gen(7);
        for (qint64 done = 0; done < size; done += block.size()) {
            for (auto& c : block)
                c = static_cast<char>(gen.generate());
            f.write(block);
        }
    }
    // True when curl ends within ten minutes with exit code 0. `--ssl-reqd` makes it fail rather
    // than fall back to an unencrypted transfer, and its process start counts in the raw figure.
    auto curl = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("curl"),
                QStringList{QStringLiteral("-sS"), QStringLiteral("--ssl-reqd"),
                            QStringLiteral("--cacert"), ca} +
                    args);
        return p.waitForFinished(600000) && p.exitCode() == 0;
    };
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/bench/").arg(port);
    const QString rawFile = dir.filePath(QStringLiteral("raw.bin"));
    bool ok = true;
    const int rounds = 3;
    qint64 upOurs = 0, upRaw = 0, downOurs = 0, downRaw = 0;
    for (int i = 0; i < rounds; ++i) {
        // Within a round the uploads come before the downloads, since curl fetches the `raw.bin`
        // it has just sent.
        upRaw += timeIt(
            [&] {
                return curl({QStringLiteral("-T"), local, url + QStringLiteral("raw.bin")});
            },
            &ok);
        upOurs += timeIt([&] { return cc::SendFile(local).ok(); }, &ok);
        downRaw += timeIt(
            [&] {
                return curl({url + QStringLiteral("raw.bin"), QStringLiteral("-o"), rawFile});
            },
            &ok);
        downOurs += timeIt([&] { return cc::FetchFile(local).ok(); }, &ok);
    }
    // The times are averages in whole milliseconds, but the ratio comes from the undivided sums:
    // 3100 and 2900 over three rounds print as 1033, 966 and 1.07.
    std::printf("ftps_upload_100MB %lld %lld %.2f\n", static_cast<long long>(upOurs / rounds),
                static_cast<long long>(upRaw / rounds),
                static_cast<double>(upOurs) / static_cast<double>(upRaw));
    std::printf("ftps_download_100MB %lld %lld %.2f\n", static_cast<long long>(downOurs / rounds),
                static_cast<long long>(downRaw / rounds),
                static_cast<double>(downOurs) / static_cast<double>(downRaw));
    // This folder lies under the server's root, not in the temporary folder, so it has to be
    // removed by hand.
    QDir(root + QStringLiteral("/bench")).removeRecursively();
    ce::FinishEnvironment();
    return ok ? 0 : 1;
}
