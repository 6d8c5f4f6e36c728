#pragma once
// Runs an independent program of the test machine (unrtf, pandoc, identify, Python) on a
// file. Under ORVIKA_TEST_SERVERS=1 a missing program fails the test; elsewhere it skips.

#include "support/servers.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace orvika::test {

struct ToolRun {
    int exitCode = -1;
    QString out; // as UTF-8
    QString err;
    QByteArray rawOut;
};

inline QString FindTool(const QString& name) {
    // Debian's own tools first: another python3 may stand earlier in PATH.
    const QString system = QStringLiteral("/usr/bin/") + name;
    if (QFile::exists(system))
        return system;
    return QStandardPaths::findExecutable(name);
}

inline ToolRun RunTool(const QString& program, const QStringList& args,
                       const QByteArray& input = {}) {
    ToolRun r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(20000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.rawOut = p.readAllStandardOutput();
    r.out = QString::fromUtf8(r.rawOut);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Ends the test (failed under CI, skipped elsewhere) when the machine lacks the program.
#define REQUIRE_TOOL(var, name)                                                                    \
    const QString var = ::orvika::test::FindTool(QStringLiteral(name));                            \
    ORVIKA_REQUIRE_SERVER(!var.isEmpty(), "the test machine lacks " name)

} // namespace orvika::test
