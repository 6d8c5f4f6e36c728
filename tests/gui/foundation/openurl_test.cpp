// Opening a file, folder or address through the desktop: a desktop without a program for it
// is told to the user in Norwegian instead of failing unseen.

#include "foundation/qtui.h"
#include "support/tempprofile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace cf = orvika::core::foundation;
namespace gf = orvika::gui::foundation;

namespace {

// Collects message boxes in a list instead of opening them, so a failed open cannot leave the test
// waiting for a click.
class RecordingQtUi : public gf::QtUi {
public:
    void messageBox(const QString& title, const QString& text) override {
        // Title and text become one string, so a single comparison covers both and the number of
        // boxes as well.
        shown << title + QLatin1Char('|') + text;
    }
    QStringList shown;
};

struct OpenCase {
    const char* name;
    int openerExit; // the desktop opener's exit status; -1: there is none
    bool ok;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenUrlTest : public ::testing::TestWithParam<OpenCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_bin.isValid());
        m_path = qgetenv("PATH");
        const OpenCase& c = GetParam();
        // With -1 no script is written, so the search path leads to an empty folder and no opener
        // can be found.
        if (c.openerExit >= 0) {
            QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // The script notes its first argument before it exits. It still runs with the narrowed
            // PATH below, because /bin/sh is an absolute path and echo is built into the shell.
            script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n")
                             .arg(m_bin.filePath(QStringLiteral("asked")))
                             .arg(c.openerExit)
                             .toUtf8());
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
        }
        // Only this folder: the machine's own opener stays out of it.
        qputenv("PATH", QFile::encodeName(m_bin.path()));
        cf::setUi(&m_ui);
    }
    void TearDown() override {
        // The shared pointer is cleared here because m_ui is destroyed together with the fixture,
        // after this method.
        cf::setUi(nullptr);
        qputenv("PATH", m_path);
    }

    orvika::test::TempProfile m_profile;
    QTemporaryDir m_bin;
    QByteArray m_path;
    RecordingQtUi m_ui;
};

TEST_P(OpenUrlTest, AFailedOpenIsToldInNorwegian) {
    const OpenCase& c = GetParam();
    const QString folder = m_bin.filePath(QStringLiteral("Nord AS"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Two flags, so that an open that failed is told apart from a result that never came.
    bool finished = false, ok = false;
    m_ui.setOpenFinished([&](const QUrl&, bool result) {
        finished = true;
        ok = result;
    });
    // The space in the folder name matters: the script keeps only $1, so a path split in two would
    // show up below as a shortened one.
    cf::ui().openUrl(QUrl::fromLocalFile(folder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
        EXPECT_TRUE(m_ui.shown.isEmpty());
    } else {
        EXPECT_EQ(
            m_ui.shown,
            QStringList{
                QStringLiteral("FEIL|Kan ikke åpne \"") + folder +
                QStringLiteral("\": det finnes ikke noe program på maskinen som kan åpne dette.")});
    }
    if (c.openerExit >= 0) {
        QFile asked(m_bin.filePath(QStringLiteral("asked")));
        ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
        // The opener gets a plain local path, not a file: URL. trimmed() takes off the newline
        // echo adds.
        EXPECT_EQ(QString::fromUtf8(asked.readAll()).trimmed(), folder);
    }
}

// Exit statuses 3 and 4 and a missing opener end in the same message; only status 0 counts as
// opened.
INSTANTIATE_TEST_SUITE_P(
    Desktops, OpenUrlTest,
    ::testing::Values(OpenCase{"Opened", 0, true}, OpenCase{"NoProgramForIt", 3, false},
                      OpenCase{"ActionFailed", 4, false}, OpenCase{"NoOpener", -1, false}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

} // namespace
