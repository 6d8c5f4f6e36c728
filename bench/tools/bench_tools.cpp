// One push onto a tape of N entries with its recompute and the save of the tape file, against
// summing N values and writing the same lines with a plain QFile, in the same run.
// Prints "name ours_ms raw_ms ratio". Argument: [entries].

#include "tools/calculator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace ct = orvika::core::tools;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = 20;
    QTemporaryDir dir;
    ct::CalculatorTape tape;
    std::vector<double> values;
    for (int i = 0; i < entries; ++i) {
        tape.PushValue(i * 1.25, false);
        values.push_back(i * 1.25);
    }
    const QString ours = dir.filePath(QStringLiteral("liste.kalkulator"));
    const QString raw = dir.filePath(QStringLiteral("raw.txt"));
    qint64 oursMs = 0, rawMs = 0;
    double sink = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        tape.Push(QStringLiteral("12,5"), false);
        sink += tape.Figures({}).sum;
        if (!tape.Save(ours)) {
            std::fprintf(stderr, "bench_tools: save failed\n");
            return 1;
        }
        oursMs += t.elapsed();

        t.restart();
        values.insert(values.begin(), 12.5);
        double sum = 0;
        for (double v : values)
            sum += v;
        sink += sum;
        QFile f(raw);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        QByteArray bytes;
        for (double v : values)
            bytes += '1' + QByteArray::number(v, 'f', 2).rightJustified(14, ' ') + "\r\n";
        f.write(bytes);
        f.close();
        rawMs += t.elapsed();
    }
    std::printf("tape_push_and_save %lld %lld %.2f\n", static_cast<long long>(oursMs),
                static_cast<long long>(rawMs), rawMs > 0 ? double(oursMs) / double(rawMs) : 0.0);
    return sink > 0 ? 0 : 1;
}
