// The data module's idle close seen from the windows: any mouse press, wheel turn or key in
// one of the program's windows restarts the idle time, not only keys in a table view. Real
// events go through the application to a company list and an edit on the offscreen
// platform; the idle time runs on a clock of the test's own, so nothing waits.

#include "database/datafiler/tdatafiler.h"
#include "datafilerfixture.h"
#include "storage/table.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

namespace cd = orvika::core::database;
namespace gw = orvika::gui::widgets;
using orvika::test::DataFilerTest;

namespace {

struct Window {
    QWidget frame;
    gw::DataGrid* list = nullptr;
    QLineEdit* edit = nullptr;
};

void wheel(QWidget* w, bool spontaneous) {
    const QPointF at(w->rect().center());
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    if (spontaneous) {
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(w, &e);
    } else {
        QApplication::sendEvent(w, &e);
    }
}

struct ActivityCase {
    const char* name;
    std::function<void(Window&)> act;
    bool restarts;
};

class IdleActivityTest : public DataFilerTest,
                         public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(IdleActivityTest, RestartsTheIdleTimeOrNot) {
    const ActivityCase& c = GetParam();
    start({QStringLiteral("Database_Firma_Åpnes=1"), QStringLiteral("DataBase_AutoLukk=1"),
           QStringLiteral("DataBase_AutoTimerSekund=60")},
          {QStringLiteral("-autologon")});
    cd::TDataFiler& df = create();
    qint64 clock = 0;
    df.setClock([&clock] { return clock; });
    df.SjekkAutoTimer();
    orvika::core::storage::Table& firma = *df.table(QStringLiteral("FirmaTable"));
    ASSERT_TRUE(firma.active());

    Window w;
    auto* layout = new QVBoxLayout(&w.frame);
    w.list = new gw::DataGrid;
    w.list->setDataSource(firma.dataSource());
    w.edit = new QLineEdit;
    layout->addWidget(w.list);
    layout->addWidget(w.edit);
    w.frame.resize(300, 300);
    w.frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.frame));

    clock = 50'000;
    c.act(w);
    // The minute since the timer started has passed; the user was busy 10 s ago.
    clock = 60'000;
    df.FileTimerTimer();
    if (!c.restarts) {
        EXPECT_FALSE(firma.active());
        return;
    }
    EXPECT_TRUE(firma.active());
    ASSERT_TRUE(df.fileTimer().isActive());
    EXPECT_EQ(df.fileTimer().interval(), 50'000); // the rest of the minute from the activity
    // A whole minute without anything since: the tables close and the timer keeps its minute.
    clock = 110'000;
    df.FileTimerTimer();
    EXPECT_FALSE(firma.active());
    EXPECT_TRUE(df.fileTimer().isActive());
    EXPECT_EQ(df.fileTimer().interval(), 60'000);
}

INSTANTIATE_TEST_SUITE_P(
    Events, IdleActivityTest,
    ::testing::Values(
        ActivityCase{"ClickInTheList",
                     [](Window& w) { QTest::mouseClick(w.list->viewport(), Qt::LeftButton); },
                     true},
        ActivityCase{"RightClickInTheEdit",
                     [](Window& w) { QTest::mouseClick(w.edit, Qt::RightButton); }, true},
        ActivityCase{"DoubleClickInTheList",
                     [](Window& w) { QTest::mouseDClick(w.list->viewport(), Qt::LeftButton); },
                     true},
        ActivityCase{"WheelOverTheList", [](Window& w) { wheel(w.list->viewport(), true); }, true},
        ActivityCase{"KeyInAnEdit", [](Window& w) { QTest::keyClick(w.edit, Qt::Key_A); }, true},
        // Neither hovering nor the program's own events are the user at work.
        ActivityCase{"MouseMoveOnly",
                     [](Window& w) {
                         QTest::mouseMove(w.list->viewport(), w.list->viewport()->rect().center());
                     },
                     false},
        ActivityCase{"WheelSentByTheProgram", [](Window& w) { wheel(w.list->viewport(), false); },
                     false},
        ActivityCase{"Nothing", [](Window&) {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
