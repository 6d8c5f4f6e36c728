// Output of any table: header and record lines, the printed list, the web page in its
// working folder, the information facts and the three keys of the table views.

#include "companyfixture.h"

#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "exchange/tableoutput.h"
#include "foundation/textutil.h"

#include <QFile>

using namespace orvika::test;
namespace ex = orvika::core::exchange;
namespace cs = orvika::core::storage;

namespace {

class TableOutputTest : public CompanyPrintTest {
protected:
    cs::Table& postings() { return m_dm->poster(); }
    void addPosting(double nr, double sum, const QString& name) {
        postings().append();
        postings().field(QStringLiteral("NR")).setAsFloat(nr);
        postings().field(QStringLiteral("POSTSUM")).setAsFloat(sum);
        postings().field(QStringLiteral("NAVN")).setAsString(name);
        postings().post();
    }
};

// Walks the fields in definition order and cuts both lines at the same offsets, so header and
// record must agree column by column.
TEST_F(TableOutputTest, LinesFollowTheVisibleFieldsLabelsAndWidths) {
    addPosting(12001, 1234.5, QStringLiteral("Firma AS"));
    postings().first();
    const QString header = ex::ColumnHeaderLine(postings());
    const QString record = ex::RecordLine(postings());
    int at = 0;
    for (const cs::FieldDef& f : postings().definition().fields) {
        if (!f.visible || f.unused)
            continue;
        const int w = f.effectiveDisplayWidth();
        EXPECT_EQ(header.mid(at, w + 1),
                  orvika::core::foundation::PadRight(f.displayLabel(), w) + ' ')
            << f.name.toStdString();
        const QString cell = record.mid(at, w);
        if (f.name == QLatin1String("NAVN")) {
            EXPECT_EQ(cell, orvika::core::foundation::PadRight(QStringLiteral("Firma AS"), w));
        }
        if (f.name == QLatin1String("POSTSUM")) { // numbers stand to the right
            // The value 1234.5 is shown with two decimals, so a cell set to the right ends in 50.
            EXPECT_TRUE(cell.endsWith(QStringLiteral("50"))) << cell.toStdString();
        }
        at += w + 1;
    }
    EXPECT_EQ(header.size(), at);
    EXPECT_EQ(record.size(), at);
    EXPECT_FALSE(header.contains(QStringLiteral("mva %"))); // hidden fields stay out
}

TEST_F(TableOutputTest, PrintedListRepeatsItsHeadingOnEveryPage) {
    set("Firma_Navn", QStringLiteral("Eget Firma"));
    // 150 records are meant to fill more than one page, which the page count below confirms before
    // the headings are counted.
    for (int i = 0; i < 150; ++i)
        addPosting(12001 + i, i, QStringLiteral("F%1").arg(i));
    ASSERT_TRUE(ex::PrintTable(postings(), QStringLiteral("POSTER")));
    ASSERT_GE(m_canvas.pages, 2);
    const QString heading = ex::ColumnHeaderLine(postings());
    int headings = 0;
    // The comparison adds 1 for each text equal to the whole heading line, so one heading a page
    // makes the sum equal to the page count.
    for (const DrawOp& op : m_canvas.texts())
        headings += op.text == heading;
    EXPECT_EQ(headings, m_canvas.pages);
    EXPECT_TRUE(m_canvas.findText(QStringLiteral("POSTER")));
    // The table's controls must be enabled again when printing is done.
    EXPECT_FALSE(postings().controlsDisabled());
}

TEST_F(TableOutputTest, WebPageGoesToTheWorkingFolderWithWidthsInPercent) {
    addCustomers(2);
    const QString file = ex::TableToHtml(firma(), QStringLiteral("Firmaliste"));
    // The file is named after the table, while the title given in the call appears only inside the
    // page.
    EXPECT_EQ(file, orvika::core::environment::brattolipath(QStringLiteral("export\\html")) +
                        QStringLiteral("Lever.htm"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("Firmaliste")));
    EXPECT_TRUE(page.contains(QStringLiteral("Firma 02")));
    EXPECT_EQ(m_ui.openedUrls.size(), 1);
    // The widths share out the whole.
    int total = 0;
    for (const cs::FieldDef& d : firma().definition().fields)
        if (d.visible && !d.unused)
            total += d.effectiveDisplayWidth();
    // The width of a column is its share of all visible widths in whole percent. A column of 30
    // out of 240 is 12.5 percent, which lround turns into 13.
    const int navn = firma().definition().field(QStringLiteral("Navn"))->effectiveDisplayWidth();
    EXPECT_TRUE(page.contains(
        QStringLiteral("width=%1 ").arg(int(std::lround(100.0 * navn / total))) +
        QStringLiteral("align=left valign=top bgcolor=#E1E100><p align=left><b>Navn<")));
}

TEST_F(TableOutputTest, ATableWithNoVisibleFieldStillWritesAPage) {
    // The definition is copied, so hiding its fields and renaming it leaves the company table as
    // it was.
    cs::TableDef def = firma().definition();
    for (cs::FieldDef& f : def.fields)
        f.visible = false;
    def.tableName = QStringLiteral("Usynlig");
    m_dm->database().createTable(QStringLiteral("Firmadata"), def);
    cs::Table t(m_dm->database(), def);
    t.setDatabaseName(QStringLiteral("Firmadata"));
    t.open();
    t.append();
    t.field(QStringLiteral("Navn")).setAsString(QStringLiteral("x"));
    t.post();
    // With no visible field the widths add up to 0, and a share in percent has nothing to divide
    // by. The page and the print must still succeed, with an empty heading line.
    EXPECT_FALSE(ex::TableToHtml(t, QStringLiteral("tom")).isEmpty());
    EXPECT_EQ(ex::ColumnHeaderLine(t), QString());
    EXPECT_TRUE(ex::PrintTable(t, QStringLiteral("tom")));
    t.close();
}

TEST_F(TableOutputTest, KeysAndInformation) {
    addCustomers(3);
    // All three customers pass this filter, so the information must show the filter as on and
    // still count 3 records.
    orvika::core::database::SetFilter(firma(), QStringLiteral("Kunde=TRUE"));
    int infos = 0;
    // The callback takes the place of the information window and counts its calls. It holds a
    // reference to the local infos, so the keys must be removed before the test ends.
    const QList<int> ids = ex::InstallTableOutputKeys([&](cs::Table& t) {
        ++infos;
        const ex::TableInfo i = ex::ReadTableInfo(t);
        EXPECT_EQ(i.fileName, QStringLiteral("Lever"));
        EXPECT_EQ(i.fileType, QStringLiteral("SQLite"));
        EXPECT_EQ(i.mode, QStringLiteral("Les/Skriv, Delt"));
        EXPECT_EQ(i.recordCount, QStringLiteral("3"));
        EXPECT_EQ(i.filterStatus, QStringLiteral("PÅ"));
        EXPECT_EQ(i.filter, QStringLiteral("Kunde=TRUE"));
    });
    using orvika::core::database::HandleTableKey;
    EXPECT_TRUE(HandleTableKey(firma(), Qt::Key_F1, Qt::ShiftModifier));
    EXPECT_EQ(infos, 1);
    EXPECT_TRUE(HandleTableKey(firma(), Qt::Key_P, Qt::ControlModifier));
    EXPECT_EQ(m_canvas.documents, 1);
    // The print job takes the table name as its title.
    EXPECT_EQ(m_canvas.jobTitles.last(), QStringLiteral("Lever"));
    HandleTableKey(firma(), Qt::Key_F8, Qt::ControlModifier); // the window may still use it
    EXPECT_TRUE(
        QFile::exists(orvika::core::environment::brattolipath(QStringLiteral("export\\html")) +
                      QStringLiteral("Lever.htm")));
    EXPECT_EQ(m_canvas.documents, 1); // the page is no second print
    ex::RemoveTableOutputKeys(ids);
    // The key may still be handled by others after the removal, so only a second call of the
    // callback counts as an error. The key is tried first and infos is read afterwards.
    EXPECT_FALSE(HandleTableKey(firma(), Qt::Key_F1, Qt::ShiftModifier) && infos == 2);
    EXPECT_FALSE(ex::TableCreateStatements(firma()).isEmpty());
}

} // namespace
