// The lazy list model over a real SQLite table: order, columns, formats, row looks, and
// that it reads only the pages it is asked for.

#include "widgetfixture.h"

#include "widgets/datagrid.h"
#include "widgets/datatablemodel.h"

#include "storage/datasource.h"

#include <QFont>
#include <QSignalSpy>
#include <functional>

using namespace orvika::core::storage;
using namespace orvika::gui::widgets;

namespace orvika::test {
namespace {

class ModelTest : public WidgetTest {};

QStringList column(DataTableModel& m, int col) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, col)).toString();
    return out;
}

TEST_F(ModelTest, ShowsTheRowsInIndexOrderWithTheFieldsHeadingsAndFormats) {
    addCompany(QStringLiteral("Østfold Bygg"), 12003);
    addCompany(QStringLiteral("alfa Data"), 12001);
    addCompany(QStringLiteral("Ålesund Fisk"), 12004);
    addCompany(QStringLiteral("Zeta Sko"), 12002);
    addCompany(QStringLiteral("Ærlig Regnskap"), 12005);
    Table& t = openTable();
    DataTableModel m(t.dataSource());

    // Hidden fields (the memo and the picture) are not columns.
    ASSERT_EQ(m.columnCount(), 7);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Firmanavn");
    EXPECT_EQ(m.headerData(4, Qt::Horizontal).toString(), "Saldo");
    EXPECT_EQ(column(m, 0), QStringList({"alfa Data", "Zeta Sko", "Ærlig Regnskap", "Østfold Bygg",
                                         "Ålesund Fisk"}));
    const QString nb = QString(QChar(0x00A0));
    EXPECT_EQ(m.data(m.index(0, 4)).toString(), "kr 123" + nb + "010,25"); // 12001 * 10.25
    EXPECT_EQ(m.data(m.index(3, 4)).toString(), "kr 123" + nb + "030,75");
    EXPECT_EQ(m.data(m.index(0, 5)).toString(), "4000,33"); // 12001 / 3 as "0.00"
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), "Nei");     // "Ja;Nei"
    EXPECT_EQ(m.data(m.index(0, 3)).toString(), "False");
    EXPECT_EQ(m.data(m.index(0, 6)).toString(), ""); // unwritten
    EXPECT_EQ(m.currentRow(), 0);

    // A filter on the table is a new set of rows for the list.
    t.setFilterText(QStringLiteral("Nr >= 12003"));
    t.setFiltered(true);
    EXPECT_EQ(column(m, 0), QStringList({"Ærlig Regnskap", "Østfold Bygg", "Ålesund Fisk"}));
    // Named columns, in the order named.
    m.setColumns({QStringLiteral("nr"), QStringLiteral("NAVN")});
    EXPECT_EQ(column(m, 0), QStringList({"12005", "12003", "12004"}));
}

TEST_F(ModelTest, ListWhoseTableIsGoneShowsNothing) {
    addCompany(QStringLiteral("Alfa"), 12001);
    Table& t = openTable();
    DataTableModel m(t.dataSource());
    ASSERT_EQ(m.rowCount(), 1);
    m_table.reset();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(m.data(m.index(0, 0)).isValid());
}

TEST_F(ModelTest, RowStyleHookMakesRegularCustomersBoldAndCreditLimitedRed) {
    addCompany(QStringLiteral("A Vanlig"), 1);
    addCompany(QStringLiteral("B Fast"), 2, true, false);
    addCompany(QStringLiteral("C Kreditt"), 3, false, true);
    addCompany(QStringLiteral("D Begge"), 4, true, true);
    Table& t = openTable();
    DataTableModel m(t.dataSource());
    m.setRowStyle([](const DataTableModel::RowRecord& r) {
        DataTableModel::RowStyle s;
        s.bold = r.asBoolean(QStringLiteral("FASTKUNDE"));
        if (r.asBoolean(QStringLiteral("Kreditt")))
            s.color = Qt::red;
        return s;
    });
    struct Look {
        bool bold, red;
    };
    const Look expected[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (int r = 0; r < 4; ++r) {
        const QVariant font = m.data(m.index(r, 0), Qt::FontRole);
        EXPECT_EQ(font.isValid() && font.value<QFont>().bold(), expected[r].bold) << r;
        const QVariant colour = m.data(m.index(r, 0), Qt::ForegroundRole);
        EXPECT_EQ(colour.isValid() && colour.value<QColor>() == QColor(Qt::red), expected[r].red)
            << r;
    }
}

TEST_F(ModelTest, HundredThousandRowsAnswerTheLastRowWithoutReadingTheRest) {
    const int rows = 100000;
    fillNumbered(rows);
    Table& t = openTable();
    DataTableModel m(t.dataSource());
    // A list this long is not counted to show its first screen; counted when asked.
    EXPECT_FALSE(m.exact());
    m.makeExact();
    ASSERT_EQ(m.rowCount(), rows);

    const qint64 before = statements();
    EXPECT_EQ(m.data(m.index(rows - 1, 0)).toString(), "Firma 100000");
    EXPECT_EQ(m.data(m.index(rows - 1, 1)).toString(), "100000");
    EXPECT_EQ(statements() - before, 1);
    EXPECT_LE(m.cachedRows(), 128);

    // Scrolling up from there continues from the page already read, a page per query.
    for (int r = rows - 1; r >= rows - 1000; --r)
        ASSERT_EQ(m.data(m.index(r, 0)).toString(),
                  QStringLiteral("Firma %1").arg(r + 1, 6, 10, QLatin1Char('0')));
    EXPECT_LE(statements() - before, 1 + 1000 / 128 + 1);
    // A jump to the middle, and rows around it.
    EXPECT_EQ(m.data(m.index(54321, 0)).toString(), "Firma 054322");
    EXPECT_EQ(m.data(m.index(54400, 0)).toString(), "Firma 054401");
    // The window stays small however far the list has been scrolled.
    for (int r = 0; r < rows; r += 97)
        m.data(m.index(r, 0));
    EXPECT_LE(m.cachedRows(), 32 * 128);
    // The table itself did not move.
    EXPECT_EQ(t.field(QStringLiteral("Navn")).asString(), "Firma 000001");
}

// A search that lands far into a long list, and a filter on it, show their screen by key:
// the work is a small part of what counting the rows before the record costs, and the rows
// around the record are its neighbours. Counted, the rows take their true places.
TEST_F(ModelTest, AJumpInALongListShowsItsScreenWithoutCountingTheList) {
    const int rows = 100000;
    fillNumbered(rows);
    Table& t = openTable();
    DataTableModel m(t.dataSource());
    m.makeExact();
    auto name = [](int n) { return QStringLiteral("Firma %1").arg(n, 6, 10, QLatin1Char('0')); };
    // 17 rows of the list from `row`, and the 17 records they should be from number `n`.
    auto screen = [&](int row) {
        QStringList out;
        for (int r = row; r < row + 17; ++r)
            out << m.data(m.index(r, 0)).toString();
        return out;
    };
    auto records = [&](int n) {
        QStringList out;
        for (int k = n; k < n + 17; ++k)
            out << name(k);
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        int found;                  // the record current afterwards
        int before;                 // screen rows shown above it
        std::function<int()> count; // what a list would count for its scroll bar
        int exactRow, exactCount;
    };
    const Case cases[] = {
        {"search", [&] { t.findNearest(name(54322)); }, 54322, 8, [&] { return t.recNo(); }, 54321,
         rows},
        {"search further on", [&] { t.findNearest(name(87654)); }, 87654, 8,
         [&] { return t.recNo(); }, 87653, rows},
        {"filter",
         [&] {
             t.setFilterText(QStringLiteral("Nr <= 60000"));
             t.setFiltered(true);
         },
         1, 0, [&] { return t.recordCount(); }, 0, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = m_db->stepCount();
        c.act();
        const int row = m.currentRow();
        ASSERT_GE(row, c.before);
        EXPECT_EQ(screen(row - c.before), records(c.found - c.before));
        const qint64 shown = m_db->stepCount() - before;

        const qint64 beforeCount = m_db->stepCount();
        c.count();
        const qint64 counting = m_db->stepCount() - beforeCount;
        EXPECT_LT(shown * 10, counting) << shown << " steps to show, " << counting << " to count";

        m.makeExact();
        EXPECT_TRUE(m.exact());
        EXPECT_EQ(m.currentRow(), c.exactRow);
        EXPECT_EQ(m.rowCount(), c.exactCount);
        EXPECT_EQ(screen(c.exactRow - c.before), records(c.found - c.before));
    }
}

TEST_F(ModelTest, EveryRowShowsItsCalculatedFieldsAndADetailListFollowsItsMaster) {
    addCompany(QStringLiteral("Berg"), 2);
    addCompany(QStringLiteral("Dal"), 4);
    addCompany(QStringLiteral("Fjell"), 4);
    TableDef def = firmaDef();
    FieldDef kode;
    kode.name = QStringLiteral("Kode");
    kode.type = FieldType::String;
    kode.size = 10;
    kode.calculated = true;
    def.fields.push_back(kode);
    Table t(*m_db, def);
    t.setDatabaseName(m_alias);
    t.onCalcFields = [](Table& tt) {
        tt.field(QStringLiteral("Kode"))
            .setAsString(tt.field(QStringLiteral("Navn")).asString().left(1) +
                         tt.field(QStringLiteral("Nr")).asString());
    };
    t.open();
    DataTableModel m(t.dataSource());
    m.setColumns({QStringLiteral("Navn"), QStringLiteral("Kode")});
    EXPECT_EQ(column(m, 1), QStringList({"B2", "D4", "F4"}));

    // A detail linked in code (its definition names no master): the list shows the rows the
    // table shows, and follows the master's moves.
    Table& master = openTable();
    Table detail(*m_db, firmaDef());
    detail.setDatabaseName(m_alias);
    detail.setMaster(&master, QStringLiteral("Navn"), QStringLiteral("Navn"));
    detail.open();
    DataTableModel dm(detail.dataSource());
    EXPECT_EQ(column(dm, 0), QStringList({"Berg"}));
    master.last();
    EXPECT_EQ(column(dm, 0), QStringList({"Fjell"}));
}

TEST_F(ModelTest, GridAndTableMoveTogether) {
    fillNumbered(500);
    Table& t = openTable();
    DataGrid grid;
    grid.setDataSource(t.dataSource());
    grid.resize(300, 200);
    grid.show();

    t.findNearest(QStringLiteral("Firma 000300"));
    EXPECT_EQ(grid.currentIndex().row(), 299);
    EXPECT_EQ(grid.selectionModel()->selectedRows().value(0).row(), 299);

    grid.setCurrentIndex(grid.model()->index(41, 0));
    EXPECT_EQ(t.field(QStringLiteral("Navn")).asString(), "Firma 000042");
    EXPECT_EQ(t.recNo(), 42);

    t.last();
    EXPECT_EQ(grid.currentIndex().row(), 499);
}

TEST_F(ModelTest, ListShowsTheRecordBeingEditedAndTheSavedRowsAfterAPost) {
    addCompany(QStringLiteral("Berg"), 2);
    addCompany(QStringLiteral("Dal"), 4);
    Table& t = openTable();
    DataTableModel m(t.dataSource());
    t.edit();
    t.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Bergli"));
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "Bergli");
    t.cancel();
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "Berg");

    // A new record is a row of its own after the saved ones, showing what is typed.
    t.append();
    t.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Alm"));
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.currentRow(), 2);
    EXPECT_EQ(m.data(m.index(2, 0)).toString(), "Alm");
    EXPECT_EQ(m.rowId(2), 0);
    t.post();
    EXPECT_EQ(column(m, 0), QStringList({"Alm", "Berg", "Dal"}));
    EXPECT_EQ(m.currentRow(), 0);
}

TEST_F(ModelTest, DisabledControlsKeepTheListStillUntilEnabled) {
    fillNumbered(50);
    Table& t = openTable();
    DataTableModel m(t.dataSource());
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&m, &DataTableModel::currentRowChanged);

    t.disableControls();
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.field(QStringLiteral("Aktiv")).setAsInteger(1);
        t.post();
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(m.currentRow(), 0);
    t.enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(m.currentRow(), 49);
    EXPECT_EQ(m.data(m.index(10, 6)).toString(), "1");
}

} // namespace
} // namespace orvika::test
