#pragma once
// A recording xdg-open first in PATH: every argument it gets is written down, one a line,
// with "---" after each call; it opens nothing. The real Ui's hand-over runs it.

#include "foundation/qtui.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace orvika::test {

class RecordingOpener {
public:
    RecordingOpener() {
        m_record = m_bin.filePath(QStringLiteral("argumenter"));
        const QString script = m_bin.filePath(QStringLiteral("xdg-open"));
        QFile f(script);
        if (!m_bin.isValid() || !f.open(QIODevice::WriteOnly))
            return;
        f.write(
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                           "echo --- >> '%1'\nexit 0\n")
                .arg(m_record)
                .toUtf8());
        f.close();
        m_ready = ::chmod(QFile::encodeName(script).constData(), 0755) == 0;
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":/usr/bin:/bin");
        m_qt.setOpenFinished([this](const QUrl&, bool) { ++m_finished; });
    }
    ~RecordingOpener() { qputenv("PATH", m_path); }
    bool ready() const { return m_ready; }
    QString folder() const { return m_bin.path(); }
    // The Ui whose hand-over reaches the recording opener.
    gui::foundation::QtUi& ui() { return m_qt; }
    int calls() const { return m_finished; }
    // The lines written once `calls` calls have ended.
    QStringList opened(int calls) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_finished >= calls; }, 10000));
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_bin;
    QString m_record;
    QByteArray m_path;
    bool m_ready = false;
    int m_finished = 0;
    gui::foundation::QtUi m_qt;
};

} // namespace orvika::test
