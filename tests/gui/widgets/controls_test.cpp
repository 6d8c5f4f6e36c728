// The bound controls and the navigator over a real SQLite table: they follow the current
// record, typing enters edit state and writes into the record, and a loop with the controls
// disabled costs them nothing.

#include "widgetfixture.h"

#include "widgets/datacheckbox.h"
#include "widgets/datacombobox.h"
#include "widgets/datalineedit.h"
#include "widgets/datalookupcombobox.h"
#include "widgets/datamemo.h"
#include "widgets/datanavigator.h"
#include "widgets/datapicture.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace orvika::core::storage;
using namespace orvika::gui::widgets;

namespace orvika::test {
namespace {

// Binds controls to a table of three companies, Berg, Dal and Fjell, and checks both directions:
// moving the table changes what the controls show, and using a control puts the table in edit
// state and changes the record. Nothing reaches the database until post(), so saved values are
// read through stored(), which opens a second table. Several controls can share the table's one
// data source and thus one pending edit. Where a test emits a control's signal by hand, it stands
// in for what the user would have done.
class ControlsTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        addCompany(QStringLiteral("Berg"), 12001);
        addCompany(QStringLiteral("Dal"), 12002, true);
        addCompany(QStringLiteral("Fjell"), 12003);
        openTable();
    }
    QString stored(const QString& name, const QString& field) {
        Table other(*m_db, firmaDef());
        other.setDatabaseName(m_alias);
        other.open();
        if (!other.findKey(name))
            return QStringLiteral("<none>");
        return other.field(field).asString();
    }
    Table& t() { return *m_table; }
    // `list`: the same companies, keyed by number, shown by `shown`; the lookup bound to
    // Aktiv of the last company, which keeps another company's number (12002) there.
    void bindLookup(DataLookupComboBox& lookup, Table& list, const QString& shown) {
        // The list is a second table on the same data. Its cursor is separate, so filling the
        // lookup does not move the record being edited.
        list.setDatabaseName(m_alias);
        list.open();
        t().last();
        t().edit();
        t().field(QStringLiteral("Aktiv")).setAsInteger(12002);
        t().post();
        lookup.setDataSource(t().dataSource());
        lookup.setDataField(QStringLiteral("Aktiv"));
        lookup.setListSource(list.dataSource(), QStringLiteral("Nr"), shown);
    }
};

TEST_F(ControlsTest, LineEditFollowsTheRecordAndTypingEditsIt) {
    DataLineEdit edit;
    edit.setDataSource(t().dataSource());
    // Written in lower case although the field is "Navn": field names are matched without regard
    // to case.
    edit.setDataField(QStringLiteral("navn"));
    edit.show();
    EXPECT_EQ(edit.text(), "Berg");
    // The limit comes from the bound field, not from the test.
    EXPECT_EQ(edit.maxLength(), 30);
    t().next();
    EXPECT_EQ(edit.text(), "Dal");

    // The keys are added at the end of "Dal". The first one puts the table in edit state, with no
    // call to edit() needed.
    QTest::keyClicks(&edit, QStringLiteral("en"));
    EXPECT_EQ(t().state(), Table::State::Edit);
    EXPECT_EQ(t().field(QStringLiteral("Navn")).asString(), "Dalen");
    EXPECT_EQ(edit.text(), "Dalen");
    t().post();
    EXPECT_EQ(stored(QStringLiteral("Dalen"), QStringLiteral("Nr")), "12002");
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(ControlsTest, NumberEditWritesValidNumbersAndReportsTheRestOnLeaving) {
    DataLineEdit edit;
    edit.setDataSource(t().dataSource());
    edit.setDataField(QStringLiteral("Saldo"));
    edit.show();
    // Away from the focus the amount reads as money; focused, as the plain number.
    EXPECT_EQ(edit.text(), "kr 123" + QString(QChar(0x00A0)) + "010,25");
    // The edit shows a different text when focused, so the test waits for the focus really to
    // arrive before reading it.
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }));
    EXPECT_EQ(edit.text(), "123010,25");
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("12,5"));
    // The value is in the record while the edit still has the focus, with the comma read as the
    // decimal sign.
    EXPECT_DOUBLE_EQ(t().field(QStringLiteral("Saldo")).asFloat(), 12.5);

    DataLineEdit small;
    small.setDataSource(t().dataSource());
    small.setDataField(QStringLiteral("Aktiv")); // Smallint
    small.show();
    // Each key gives a new candidate: 4, 40, 400 and 4000 fit a Smallint, whose highest value is
    // 32767, and 40000 does not.
    QTest::keyClicks(&small, QStringLiteral("40000"));
    // "4000" was a number and went in; "40000" is out of range and is not taken.
    EXPECT_EQ(t().field(QStringLiteral("Aktiv")).asInteger(), 4000);
    EXPECT_TRUE(m_ui.errors.isEmpty()); // ... and no error while typing
    // Sent by hand in place of leaving the edit. This is when the refused text is reported and
    // replaced by the value the record holds.
    emit small.editingFinished();
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 9731);
    EXPECT_EQ(small.text(), "4000");
}

TEST_F(ControlsTest, CheckBoxShowsAndTogglesTheField) {
    DataCheckBox box(QStringLiteral("Fast kunde"));
    box.setDataSource(t().dataSource());
    box.setDataField(QStringLiteral("Fastkunde"));
    EXPECT_FALSE(box.isChecked());
    t().next();
    EXPECT_TRUE(box.isChecked());
    // One click both starts the edit and writes the new value. It is saved by the post() below.
    box.click();
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(t().state(), Table::State::Edit);
    t().post();
    EXPECT_EQ(stored(QStringLiteral("Dal"), QStringLiteral("Fastkunde")), "False");
}

TEST_F(ControlsTest, ReadOnlyTableKeepsTheControlsFromWriting) {
    // SetUp has already opened the table, so it is closed while the read-only mark is set and then
    // opened again.
    m_table->close();
    m_table->setReadOnly(true);
    m_table->open();
    DataCheckBox box;
    box.setDataSource(t().dataSource());
    box.setDataField(QStringLiteral("Fastkunde"));
    DataLineEdit edit;
    edit.setDataSource(t().dataSource());
    edit.setDataField(QStringLiteral("Navn"));
    box.click();
    EXPECT_FALSE(box.isChecked());
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(t().state(), Table::State::Browse);
}

TEST_F(ControlsTest, MemoComboAndPictureWriteIntoTheRecord) {
    DataMemo memo;
    memo.setDataSource(t().dataSource());
    memo.setDataField(QStringLiteral("Notat"));
    DataComboBox combo;
    combo.setDataSource(t().dataSource());
    combo.setDataField(QStringLiteral("Navn"));
    combo.setChoices({QStringLiteral("Berg"), QStringLiteral("Bergen")});
    DataPicture picture;
    picture.setDataSource(t().dataSource());
    picture.setDataField(QStringLiteral("Bilde"));

    EXPECT_EQ(combo.currentText(), "Berg");
    memo.setPlainText(QStringLiteral("linje 1\nlinje 2"));
    EXPECT_EQ(t().state(), Table::State::Edit);
    // Emitting the signal is enough to write the choice; the test does not select it in the list
    // first.
    combo.textActivated(QStringLiteral("Bergen")); // as a pick from the list does

    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    ASSERT_TRUE(picture.setPictureData(png));
    // One post saves the memo, the name and the picture, as the three controls wrote into the same
    // pending edit.
    t().post();

    EXPECT_EQ(stored(QStringLiteral("Bergen"), QStringLiteral("Notat")), "linje 1\nlinje 2");
    // Still the same company: "Bergen" sorts before "Dal". The record after it has neither picture
    // nor note, so both controls must empty themselves.
    t().first();
    EXPECT_EQ(picture.picture().size(), QSize(4, 3));
    t().next();
    EXPECT_TRUE(picture.picture().isNull());
    EXPECT_EQ(memo.toPlainText(), "");
}

TEST_F(ControlsTest, AStretchedPictureIsShownAtTheLabelsSizeAndCopiedWhole) {
    // Left half red, right half blue, so a scaled picture can be told from a cut-out one.
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    for (const char* format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buf, format));
        DataPicture picture;
        picture.setDataSource(t().dataSource());
        picture.setDataField(QStringLiteral("Bilde"));
        picture.resize(200, 100);
        picture.setStretch(true);
        ASSERT_TRUE(picture.setPictureData(bytes));
        EXPECT_TRUE(picture.hasPicture());
        EXPECT_EQ(picture.pictureSize(), QSize(1600, 1200));
        // The scaled pixmap is read after the events have run, so that work put off until then is
        // included.
        QApplication::processEvents();
        const QImage shown = picture.pixmap().toImage();
        // The proportions are kept and the tighter side decides: 100 / 1200 is smaller than 200 /
        // 1600, so the width becomes 1600 / 12, or 133.
        ASSERT_EQ(shown.size(), QSize(133, 100));
        // Columns 10 and 122 lie on either side of the middle, near 66. A piece cut from the top
        // left corner would be red at both. The limits leave room for JPEG loss and smoothing.
        EXPECT_GT(qRed(shown.pixel(10, 50)), 200) << "red on the left";
        EXPECT_LT(qBlue(shown.pixel(10, 50)), 60);
        EXPECT_GT(qBlue(shown.pixel(122, 50)), 200) << "blue on the right";
        EXPECT_LT(qRed(shown.pixel(122, 50)), 60);
        // In its own size, and whole when asked for (copy, print).
        picture.setStretch(false);
        QApplication::processEvents();
        EXPECT_EQ(picture.pixmap().size(), QSize(1600, 1200));
        EXPECT_EQ(picture.picture().size(), QSize(1600, 1200));
        picture.setStretch(true);
        picture.resize(400, 400);
        QApplication::processEvents();
        // Now the width decides: 400 / 1600 is 0.25, and 1200 * 0.25 is 300.
        EXPECT_EQ(picture.pixmap().size(), QSize(400, 300)) << "follows the label's size";
        // Drops the edit that setPictureData() began, so the next format starts from a record in
        // browse state.
        t().cancel();
    }
    // Bytes that are no picture: nothing shown, nothing to copy.
    DataPicture broken;
    broken.setDataSource(t().dataSource());
    broken.setDataField(QStringLiteral("Bilde"));
    broken.setStretch(true);
    // Accepted all the same: the bytes are taken into the field without being a picture, and the
    // control simply has nothing to show.
    ASSERT_TRUE(broken.setPictureData("ikke et bilde"));
    QApplication::processEvents();
    EXPECT_FALSE(broken.hasPicture());
    EXPECT_TRUE(broken.pixmap().isNull());
    EXPECT_TRUE(broken.picture().isNull());
    t().cancel();
}

TEST_F(ControlsTest, LookupShowsTheListTextOfTheKeyAndWritesTheChosenKey) {
    Table list(*m_db, firmaDef());
    DataLookupComboBox lookup;
    bindLookup(lookup, list, QStringLiteral("Navn"));
    EXPECT_EQ(lookup.currentText(), "Dal");
    // Stands in for the user picking the first row, Berg. The key 12001 is written to Aktiv, not
    // the name shown in the box.
    lookup.activated(0);
    EXPECT_EQ(t().field(QStringLiteral("Aktiv")).asInteger(), 12001);
    t().post();
    EXPECT_EQ(stored(QStringLiteral("Fjell"), QStringLiteral("Aktiv")), "12001");
    t().first();
    // The first company's Aktiv matches no row in the list, so the box has no current item.
    EXPECT_EQ(lookup.currentIndex(), -1);
}

TEST_F(ControlsTest, ALookupOfTwoFieldsListsBothAndShowsAKeyItDoesNotKnow) {
    Table list(*m_db, firmaDef());
    DataLookupComboBox lookup;
    // Semicolons separate the fields. Their order matters, as the first one supplies the text of
    // the closed box.
    bindLookup(lookup, list, QStringLiteral("Nr;Navn"));
    // The closed box shows the first field, the open list both side by side.
    EXPECT_EQ(lookup.currentText(), "12002");
    auto* view = qobject_cast<QTableView*>(lookup.view());
    ASSERT_TRUE(view);
    ASSERT_EQ(view->model()->columnCount(), 2);
    // Row 1 is the second company and column 1 the second field, so this is Dal's name beside the
    // number 12002.
    EXPECT_EQ(view->model()->index(1, 1).data().toString(), "Dal");
    lookup.activated(2);
    EXPECT_EQ(t().field(QStringLiteral("Aktiv")).asInteger(), 12003);
    t().post();
    // A key the list does not hold stays in sight, greyed; an empty one shows nothing.
    t().edit();
    t().field(QStringLiteral("Aktiv")).setAsInteger(12999);
    t().post();
    EXPECT_EQ(lookup.currentIndex(), -1);
    EXPECT_EQ(lookup.placeholderText(), "12999");
    t().first();
    EXPECT_EQ(lookup.currentIndex(), -1);
    EXPECT_EQ(lookup.placeholderText(), "");
}

TEST_F(ControlsTest, NavigatorMovesInsertsPostsAndCancels) {
    DataNavigator nav;
    nav.setDataSource(t().dataSource());
    using B = DataNavigator;
    const QStringList hints = {"Første", "Forrige", "Neste", "Siste", "Ny",
                               "Slett",  "Rediger", "Lagre", "Avbryt"};
    // The button values run without gaps from First to Cancel, so they also serve as indexes into
    // hints. Reordering either one breaks the match.
    for (int b = B::First; b <= B::Cancel; ++b) {
        EXPECT_EQ(nav.hint(B::Button(b)), hints[b]);
        EXPECT_TRUE(nav.isButtonVisible(B::Button(b)));
    }
    EXPECT_FALSE(nav.isButtonVisible(B::Refresh));

    EXPECT_FALSE(nav.button(B::First)->isEnabled());
    EXPECT_FALSE(nav.button(B::Post)->isEnabled());
    nav.click(B::Last);
    EXPECT_EQ(t().field(QStringLiteral("Navn")).asString(), "Fjell");
    EXPECT_FALSE(nav.button(B::Next)->isEnabled());
    EXPECT_TRUE(nav.button(B::First)->isEnabled());
    nav.click(B::Prior);
    EXPECT_EQ(t().field(QStringLiteral("Navn")).asString(), "Dal");

    nav.click(B::Insert);
    EXPECT_EQ(t().state(), Table::State::Insert);
    EXPECT_TRUE(nav.button(B::Post)->isEnabled());
    EXPECT_FALSE(nav.button(B::Edit)->isEnabled());
    t().field(QStringLiteral("Navn")).setAsString(QStringLiteral("Alm"));
    nav.click(B::Post);
    EXPECT_EQ(t().state(), Table::State::Browse);
    EXPECT_EQ(t().recordCount(), 4);

    nav.click(B::Edit);
    t().field(QStringLiteral("Navn")).setAsString(QStringLiteral("Almås"));
    nav.click(B::Cancel);
    // Cancel brings back the posted name, and the lookup below confirms that the abandoned one
    // never reached the database.
    EXPECT_EQ(t().field(QStringLiteral("Navn")).asString(), "Alm");
    EXPECT_EQ(stored(QStringLiteral("Almås"), QStringLiteral("Nr")), "<none>");

    // Delete asks nothing of its own.
    nav.click(B::Delete);
    // Alm is the current record, so deleting it leaves the three companies from SetUp.
    EXPECT_EQ(t().recordCount(), 3);
    EXPECT_TRUE(m_ui.shown.isEmpty());

    // A window may stop an action.
    nav.beforeAction = [](B::Button b) { return b != B::Delete; };
    // The hook returns false for Delete, so the click ends there and the count stays at three.
    nav.click(B::Delete);
    EXPECT_EQ(t().recordCount(), 3);
}

TEST_F(ControlsTest, NavigatorShowsTableErrorsInTheErrorWindow) {
    DataNavigator nav;
    nav.setDataSource(t().dataSource());
    // A second database object over the same directory plays the other user. Both tables stand on
    // their first record, so they edit the same company.
    auto db2 = Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
    Table other(*db2, firmaDef());
    other.setDatabaseName(m_alias);
    other.open();
    // Another user saves the record after ours started editing it: our post is refused and
    // the error window says why; the record stays in edit state.
    nav.click(DataNavigator::Edit);
    t().field(QStringLiteral("Nr")).setAsInteger(2);
    // Our edit has already begun at this point. Saving here changes the record underneath it,
    // which is what makes the later post fail.
    other.edit();
    other.field(QStringLiteral("Nr")).setAsInteger(3);
    other.post();
    nav.click(DataNavigator::Post);
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 8708);
    EXPECT_EQ(t().state(), Table::State::Edit);
}

TEST_F(ControlsTest, DisabledControlsRefreshOnceWhenEnabled) {
    DataLineEdit edit;
    edit.setDataSource(t().dataSource());
    edit.setDataField(QStringLiteral("Navn"));
    DataNavigator nav;
    nav.setDataSource(t().dataSource());
    const int before = edit.link().refreshCount();

    t().disableControls();
    t().disableControls(); // nested loops
    // The table runs through all three companies while the edit keeps showing the first one.
    for (t().first(); !t().eof(); t().next())
        EXPECT_EQ(edit.text(), "Berg");
    // Calls are counted: two disables need two enables, so this first one refreshes nothing.
    t().enableControls();
    EXPECT_EQ(edit.link().refreshCount(), before);
    EXPECT_EQ(edit.text(), "Berg");
    t().enableControls();
    // A single refresh covers the whole loop. The table stopped on its last record, so the edit
    // goes straight from Berg to Fjell and Next is disabled.
    EXPECT_EQ(edit.link().refreshCount(), before + 1);
    EXPECT_EQ(edit.text(), "Fjell");
    EXPECT_FALSE(nav.button(DataNavigator::Next)->isEnabled());
}

} // namespace
} // namespace orvika::test
