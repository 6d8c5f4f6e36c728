// What reaches the desktop's opener when a document of the register is opened: a recording
// xdg-open first in PATH writes down every argument it gets.

#include "guifixture.h"

#include "documents/tdokumentdata.h"
#include "foundation/qtui.h"

#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>

namespace cf = orvika::core::foundation;
namespace gd = orvika::gui::documents;
using namespace orvika::test;

namespace {

class DesktopOpen : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        ASSERT_TRUE(m_bin.isValid());
        m_record = m_bin.filePath(QStringLiteral("argumenter"));
        const QString script = m_bin.filePath(QStringLiteral("xdg-open"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One line per argument, then a line of its own after the call.
        f.write(
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                           "echo --- >> '%1'\nexit 0\n")
                .arg(m_record)
                .toUtf8());
        f.close();
        ::chmod(QFile::encodeName(script).constData(), 0755);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":/usr/bin:/bin");
        cf::setUi(&m_qt);
    }
    void TearDown() override {
        cf::setUi(&m_ui);
        qputenv("PATH", m_path);
        DocumentWindowTest::TearDown();
    }
    QStringList opened(int calls) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_finished >= calls; }, 10000));
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QTemporaryDir m_bin;
    QString m_record;
    QByteArray m_path;
    orvika::gui::foundation::QtUi m_qt;
    int m_finished = 0;
};

} // namespace

TEST_F(DesktopOpen, APathWithShellCharactersReachesTheOpenerAsOneArgument) {
    m_qt.setOpenFinished([this](const QUrl&, bool) { ++m_finished; });
    const QString hostile =
        write(QStringLiteral("brev $(touch pwned); `id` 'x' & ok.rtf"), "{\\rtf1 x}");
    AddRecord(m_dm->documents(), {{"DOKUMENT", hostile}, {"NR", 12001.0}});
    m_dm->documents().last();
    gd::TDokumentData data(*m_dm);
    ASSERT_EQ(m_dm->documents().field(QStringLiteral("DOKUMENT")).asString(), hostile);
    ASSERT_TRUE(QFileInfo(hostile).isFile());
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty());
    data.RedigerClick();
    EXPECT_EQ(opened(1), (QStringList{hostile, QStringLiteral("---")}));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(m_bin.filePath(QStringLiteral("pwned"))));
}
