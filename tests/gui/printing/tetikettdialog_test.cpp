// The label window on the offscreen platform: captions, the sketch, the whole-table switch,
// and the values it stores on closing.

#include "core/register/registerfixture.h"
#include "environment/environment.h"
#include "printing/tetikettdialog.h"
#include "settings/settings.h"
#include "widgets/datanavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

using namespace orvika::test;
namespace gp = orvika::gui::printing;
namespace st = orvika::core::settings;
namespace ce = orvika::core::environment;

namespace {

// Adds nothing to the register fixture, which supplies firma(); it only gives these tests a suite
// name of their own.
class EtikettDialogTest : public RegisterTest {};

TEST_F(EtikettDialogTest, APositionSavedNearTheBottomOfALargerScreenComesBackOntoThisOne) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Saved before the dialog is made, under the name the dialog restores from. With 213 in height
    // and only 60 left above the bottom, the window has to move up.
    ce::SaveWindowState({area.left() + 10, area.bottom() - 60, 492, 213}, QStringLiteral("ETIKETT"),
                        QString());
    gp::TEtikettDialog d(firma());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(area.contains(d.frameGeometry()));
    // Only the direction that did not fit is corrected; the saved left edge is kept.
    EXPECT_EQ(d.frameGeometry().left(), area.left() + 10);
}

TEST_F(EtikettDialogTest, ControlsSketchAndStoredValues) {
    // The three settings become the captions of the kind boxes. Settings count from 1 and boxes
    // from 0, so FirmaDef3 belongs to kindBox(2).
    st::WriteString(QStringLiteral("FirmaDef1"), QStringLiteral("Medlemmer"));
    st::WriteString(QStringLiteral("FirmaDef2"), QStringLiteral("Leverandører"));
    st::WriteString(QStringLiteral("FirmaDef3"), QStringLiteral("Utstyr"));
    st::WriteString(QStringLiteral("Etikett_Venstremarg"), QStringLiteral("4"));
    gp::TEtikettDialog d(firma());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Utskrift av adresse-etiketter"));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.width(), 492);
    EXPECT_EQ(d.kindBox(0)->text(), QStringLiteral("Medlemmer"));
    EXPECT_EQ(d.kindBox(2)->text(), QStringLiteral("Utstyr"));
    // The test has written no value for the number across or the vertical pitch, so 3 and 37 are
    // what the window starts with.
    EXPECT_EQ(d.acrossEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(d.pitchYEdit()->text(), QStringLiteral("37"));
    EXPECT_EQ(d.leftSlider()->value(), 4);
    EXPECT_TRUE(d.fromStartBox()->isChecked());

    // One company: no kinds, the navigator picks the company.
    EXPECT_FALSE(d.kindGroup()->isVisible());
    EXPECT_TRUE(d.navigator()->isEnabled());
    // Noted before the switch, because showing the kinds has to make the window taller.
    const int small = d.height();
    d.wholeTableBox()->setChecked(true);
    EXPECT_TRUE(d.kindGroup()->isVisible());
    // With the whole table chosen there is no single company to pick.
    EXPECT_FALSE(d.navigator()->isEnabled());
    EXPECT_GE(d.height(), 333);
    EXPECT_GT(d.height(), small);

    d.topSlider()->setValue(6);
    d.bottomSlider()->setValue(10); // margin 15 - 10
    // Left, top and bottom margin. The bottom slider runs the other way, so its value 10 means a
    // margin of 5.
    EXPECT_EQ(d.marginLabel()->text(), QStringLiteral("4x6x5"));
    const QRect paper = d.sketch()->paperRect();
    // The sketch draws one pixel per unit. The right side has no margin, so the width loses only
    // the 4 on the left, while the height loses both 6 and 5.
    EXPECT_EQ(d.sketch()->innerRect(),
              QRect(paper.left() + 4, paper.top() + 6, paper.width() - 4, paper.height() - 6 - 5));

    d.acrossEdit()->setText(QStringLiteral("9")); // more than a sheet holds
    d.pitchXEdit()->setText(QStringLiteral("70"));
    d.startAtBox()->setValue(4);
    const auto run = d.labelRun();
    // The 9 typed in is brought down to 5, the most the window allows across.
    EXPECT_EQ(run.sheet.across, 5);
    EXPECT_TRUE(run.wholeTable);
    EXPECT_EQ(run.startAt, 4);
    d.reject(); // "Avbryt" stores as well
    const QStringList stored = {st::ReadString(QStringLiteral("Etikett_X")),
                                st::ReadString(QStringLiteral("Etikett_Y")),
                                st::ReadString(QStringLiteral("Etikett_HorX")),
                                st::ReadString(QStringLiteral("Etikett_VertY")),
                                st::ReadString(QStringLiteral("Etikett_Venstremarg")),
                                st::ReadString(QStringLiteral("Etikett_Toppmarg")),
                                st::ReadString(QStringLiteral("Etikett_Bunnmarg"))};
    // The limited 5 is stored, not the 9 typed. The 8 was never touched and is written all the
    // same. The last value is the slider's 10, not the margin of 5 worked out from it.
    EXPECT_EQ(stored, (QStringList{"5", "8", "70", "37", "4", "6", "10"}));
}

TEST_F(EtikettDialogTest, ASheetFromTheCatalogueFillsTheValues) {
    // The folder is needed only while the dialog is constructed. The variable is removed straight
    // afterwards so that later tests in the same process do not pick up this catalogue.
    qputenv("ORVIKA_LABEL_TEMPLATES", ORVIKA_TEST_DATA "/labels");
    gp::TEtikettDialog d(firma());
    qunsetenv("ORVIKA_LABEL_TEMPLATES");
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_TRUE(d.sheetBox()->isVisible());
    const int item = d.sheetBox()->findText(QStringLiteral("Orvika T-round"));
    // findText gives -1 for a missing name, and 0 would be the first entry, so a sheet from the
    // catalogue must come after that.
    ASSERT_GT(item, 0);
    EXPECT_GT(d.sheetBox()->findText(QStringLiteral("Orvika T-4x20 (tilpasset)")),
              0); // beyond the window's range
    // Called directly with the entry's number, so the test does not depend on the box sending its
    // own signal.
    d.ArktypeChange(item);
    const auto s = d.sheet();
    // The catalogue sheet replaces all seven values at once, the bottom margin included, which is
    // asked for through a method.
    EXPECT_EQ(QList<int>({s.across, s.down, s.pitchX, s.pitchY, s.leftMargin, s.topMargin,
                          s.bottomMargin()}),
              QList<int>({4, 6, 48, 47, 10, 15, 7}));
    d.reject();
}

} // namespace
