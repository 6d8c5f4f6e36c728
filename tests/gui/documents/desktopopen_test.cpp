// What reaches the desktop's opener when a document of the register is opened: a recording
// xdg-open first in PATH writes down every argument it gets.

#include "guifixture.h"
#include "recordingopener.h"

#include "documents/tdokumentdata.h"

#include <QStandardPaths>

namespace cf = orvika::core::foundation;
namespace gd = orvika::gui::documents;
using namespace orvika::test;

namespace {

class DesktopOpen : public DocumentWindowTest {
protected:
    // The base sets up its own Ui, so this one is installed after it; in the other order the base
    // would put its own back on top.
    void SetUp() override {
        DocumentWindowTest::SetUp();
        ASSERT_TRUE(m_opener.ready());
        cf::setUi(&m_opener.ui());
    }
    // The base's Ui is restored before m_opener is destroyed with the fixture.
    void TearDown() override {
        cf::setUi(&m_ui);
        DocumentWindowTest::TearDown();
    }
    RecordingOpener m_opener;
};

} // namespace

TEST_F(DesktopOpen, APathWithShellCharactersReachesTheOpenerAsOneArgument) {
    const QString hostile =
        write(QStringLiteral("brev $(touch pwned); `id` 'x' & ok.rtf"), "{\\rtf1 x}");
    AddRecord(m_dm->documents(), {{"DOKUMENT", hostile}, {"NR", 12001.0}});
    m_dm->documents().last();
    gd::TDokumentData data(*m_dm);
    ASSERT_EQ(m_dm->documents().field(QStringLiteral("DOKUMENT")).asString(), hostile);
    ASSERT_TRUE(QFileInfo(hostile).isFile());
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty());
    data.RedigerClick();
    // The whole path is one entry, followed by the mark "---". Split at its spaces, it would have
    // given several entries before the mark.
    EXPECT_EQ(m_opener.opened(1), (QStringList{hostile, QStringLiteral("---")}));
    // A shell would create pwned in its working directory, so the three likely folders are looked
    // through.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(m_opener.folder()).filePath(QStringLiteral("pwned"))));
}
