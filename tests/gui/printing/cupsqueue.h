#pragma once
// The CUPS queue scripts/test starts: a cups-pdf printer whose PDFs land in a folder. A test
// prints through the program's printer canvas and waits for the file.

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace orvika::test {

struct CupsQueue {
    QString queue = qEnvironmentVariable("ORVIKA_TEST_CUPS_QUEUE");
    QString outDir = qEnvironmentVariable("ORVIKA_TEST_CUPS_OUT");
    bool available() const {
        return !queue.isEmpty() && !outDir.isEmpty() && qEnvironmentVariableIsSet("CUPS_SERVER");
    }

    QSet<QString> files() const {
        const QStringList l = QDir(outDir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        return QSet<QString>(l.begin(), l.end());
    }
    // The PDF of the next job whose title holds `titleWord` (cups-pdf names its files after
    // the job title; tests run side by side): a file not in `before` whose size has settled.
    // Empty after two minutes without one.
    QString waitForPdf(const QSet<QString>& before, const QString& titleWord) const {
        QString found;
        qint64 lastSize = -1;
        for (int i = 0; i < 1200; ++i) {
            for (const QString& f : files())
                if (!before.contains(f) && f.contains(titleWord))
                    found = QDir(outDir).filePath(f);
            if (!found.isEmpty()) {
                const qint64 size = QFileInfo(found).size();
                if (size > 0 && size == lastSize)
                    return found;
                lastSize = size;
            }
            QTest::qWait(100);
        }
        return found;
    }
};

} // namespace orvika::test
