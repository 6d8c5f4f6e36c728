// orvika-cli hours and timeliste on hours in the profile's database: the real binary, its
// lines and its PDF against plain SQL over the same file.

#include "database/catalogue/catalogue.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/backend.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/pdftext.h"
#include "support/tempprofile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvika::test;
namespace cs = orvika::core::storage;
namespace ce = orvika::core::environment;

namespace {

// Each test starts from an embedded database with one company and forty hours rows, which SetUp
// fills through the table layer. run() starts the command line program as a child process and
// returns its exit code and, on request, its output. sql() gets the expected figures over the
// connection the fixture keeps open, so counts and sums are worked out apart from the program's
// own totals. Rows and settings must be written out before the first run, because the child can't
// see what this process holds in memory.
class CliHoursTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_out.isValid());
        m_db = cs::Database::openEmbedded(ce::brattolipath(QStringLiteral("etc")));
        m_db->addAlias(QStringLiteral("Vindral"), ce::brattolipath(QStringLiteral("data\\ff2")));
        for (const char* c : {"FirmaTable", "TidTable"})
            m_db->createTable(QStringLiteral("Vindral"),
                              *orvika::core::database::CatalogueTable(QString::fromLatin1(c)));
        cs::Table firma(*m_db,
                        *orvika::core::database::CatalogueTable(QStringLiteral("FirmaTable")));
        firma.setDatabaseName(QStringLiteral("Vindral"));
        firma.open();
        firma.append();
        // 12001 is the number the tests ask for, and the name stored here must come back in the
        // statement's title line.
        firma.field(QStringLiteral("Nr")).setAsInteger(12001);
        firma.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Kunde AS"));
        firma.post();
        firma.close();
        cs::Table t(*m_db, *orvika::core::database::CatalogueTable(QStringLiteral("TidTable")));
        t.setDatabaseName(QStringLiteral("Vindral"));
        t.open();
        // The rows run day by day from 1 March to 9 April 2026, so a period of March takes 31 of
        // them and leaves nine outside. The different cycle lengths below mix company, overtime
        // and read state. All amounts are multiples of 0.25, which a double holds exactly, so the
        // sums carry no rounding error.
        for (int i = 0; i < 40; ++i) {
            t.append();
            t.field(QStringLiteral("DATO"))
                .setAsDateTime(QDateTime(QDate(2026, 3, 1).addDays(i), QTime(0, 0)));
            // Every fourth row goes to 12002, which leaves 30 rows for 12001. A statement that
            // ignored the company would count 40.
            t.field(QStringLiteral("REG_NR")).setAsFloat(i % 4 == 0 ? 12002 : 12001);
            t.field(QStringLiteral("INITIALER")).setAsString(QStringLiteral("OLA"));
            t.field(QStringLiteral("TIMER")).setAsFloat(1 + (i % 7) * 0.75);
            // Zero is written rather than left out: in SQL a NULL in TIMER + OVERTID_50 +
            // OVERTID_10 makes the whole row's sum NULL, and SUM would then skip that row.
            t.field(QStringLiteral("OVERTID_50")).setAsFloat(i % 3 == 0 ? 1.5 : 0);
            t.field(QStringLiteral("OVERTID_10")).setAsFloat(i % 5 == 0 ? 0.25 : 0);
            // Seven rows are marked as read, and three of them (i = 6, 18 and 30) belong to 12001.
            // Its views therefore hold 27 unread, 3 read and 30 rows in all.
            t.field(QStringLiteral("AVLEST")).setAsBoolean(i % 6 == 0);
            t.field(QStringLiteral("EKSTERN")).setAsBoolean(false);
            t.field(QStringLiteral("TEKST")).setAsString(QStringLiteral("jobb %1").arg(i));
            t.post();
        }
        t.close();
        orvika::core::settings::WriteString(QStringLiteral("Firma_Navn"),
                                            QStringLiteral("Eget AS"));
        orvika::core::settings::FlushSettings();
    }
    // A program that can't start, or that runs for more than two minutes, fails the expectation
    // here. Pass out when the printed lines matter; exit code 0 stands for success in these tests
    // and 2 for refused arguments.
    int run(const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(ORVIKA_CLI), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    }
    // Both arguments are pasted into the statement as they stand, so column names must come quoted
    // from the caller. TIMER is here the name of the table, while inside the callers' expressions
    // it is a column.
    double sql(const QString& what, const QString& where) {
        auto& b = cs::raw::backend(*m_db);
        auto st = b.prepare(QStringLiteral("SELECT ") + what + QStringLiteral(" FROM ") +
                            b.tableRef(QStringLiteral("Vindral"), QStringLiteral("TIMER")) +
                            QStringLiteral(" WHERE ") + where);
        st->execute();
        // SUM over no rows gives NULL, which is turned into 0 so that an empty selection compares
        // as a zero total.
        const double v = st->next() && !st->isNull(0) ? st->columnDouble(0) : 0;
        st->reset();
        return v;
    }

    // Members are destroyed in reverse order, so the database is closed before the output
    // directory and the profile go away.
    TempProfile m_profile;
    QTemporaryDir m_out;
    std::unique_ptr<cs::Database> m_db;
};

TEST_F(CliHoursTest, TheStatementTotalsWhatTheDatabaseSumsForEachView) {
    struct {
        const char* view;
        const char* where;
    } cases[] = {
        {"ikke-avlest", "\"REG_NR\" = 12001 AND \"AVLEST\" = 0"},
        {"avlest", "\"REG_NR\" = 12001 AND \"AVLEST\" = 1"},
        {"alle", "\"REG_NR\" = 12001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        QString out;
        ASSERT_EQ(run({QStringLiteral("hours"), QStringLiteral("--company"),
                       QStringLiteral("12001"), QStringLiteral("--view"),
                       QString::fromLatin1(c.view), QStringLiteral("--overtid")},
                      &out),
                  0);
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("Timer til Kunde AS"));
        const QString where = QString::fromLatin1(c.where);
        // Three lines are not records: the title, the column heading and the total. For avlest
        // that means 6 lines for 3 rows.
        EXPECT_EQ(lines.size() - 3, int(sql(QStringLiteral("COUNT(*)"), where)));
        // Collapsing the padding leaves seven words. For avlest they are ----, totalt, 12.00,
        // 4.50, 0.25, 16.75 and ----, so indexes 2 to 5 hold ordinary hours, the two overtime sums
        // and the sum of all three.
        const QStringList total = lines.last().simplified().split(QLatin1Char(' '));
        ASSERT_EQ(total.size(), 7) << lines.last().toStdString();
        EXPECT_EQ(total[2], QString::number(sql(QStringLiteral("SUM(\"TIMER\")"), where), 'f', 2));
        EXPECT_EQ(total[3],
                  QString::number(sql(QStringLiteral("SUM(\"OVERTID_50\")"), where), 'f', 2));
        EXPECT_EQ(total[4],
                  QString::number(sql(QStringLiteral("SUM(\"OVERTID_10\")"), where), 'f', 2));
        EXPECT_EQ(total[5], QString::number(sql(QStringLiteral("SUM(\"TIMER\" + \"OVERTID_50\" + "
                                                               "\"OVERTID_10\")"),
                                                where),
                                            'f', 2));
    }
    const QString pdf = m_out.filePath(QStringLiteral("spes.pdf"));
    // No view is given here, and the figure expected below is that of the unread rows, so this
    // also pins the default view. Without --overtid the total line carries a single sum, 96.50.
    ASSERT_EQ(run({QStringLiteral("hours"), QStringLiteral("--company"), QStringLiteral("12001"),
                   QStringLiteral("--pdf"), pdf}),
              0);
    const QString text = PdfText(pdf);
    const double sum = sql(QStringLiteral("SUM(\"TIMER\" + \"OVERTID_50\" + \"OVERTID_10\")"),
                           QStringLiteral("\"REG_NR\" = 12001 AND \"AVLEST\" = 0"));
    // The sum may be padded to a column width in the PDF, so the text is also tried with its runs
    // of blanks collapsed.
    EXPECT_TRUE(
        text.contains(QStringLiteral("---- totalt ") + QString::number(sum, 'f', 2)) ||
        text.simplified().contains(QStringLiteral("---- totalt ") + QString::number(sum, 'f', 2)))
        << text.toStdString();
    // A company that is not a number must end with exit code 2.
    EXPECT_EQ(run({QStringLiteral("hours"), QStringLiteral("--company"), QStringLiteral("x")}), 2);
}

TEST_F(CliHoursTest, TheTimeListOfAPeriodHasItsRecordsAndGrandTotal) {
    QString out;
    ASSERT_EQ(run({QStringLiteral("timeliste"), QStringLiteral("--from"),
                   QStringLiteral("1.3.2026"), QStringLiteral("--to"), QStringLiteral("31.3.2026")},
                  &out),
              0);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The upper bound is the day after the period and is exclusive, so all of 31 March counts
    // whatever its time of day. There is no company condition: the time list covers both
    // companies.
    const QString where = QStringLiteral("\"DATO\" >= '2026-03-01' AND \"DATO\" < '2026-04-01'");
    // Four lines are not records, the last of them being the grand total. March gives 31 rows,
    // hence 35 lines.
    EXPECT_EQ(lines.size() - 4, int(sql(QStringLiteral("COUNT(*)"), where)));
    // The list rounds to one decimal where the statement uses two. March adds up to 96.25
    // ordinary, 16.5 and 1.75 overtime hours, so the line reads 114.5 timer totalt.
    EXPECT_EQ(lines.last().simplified(),
              QString::number(
                  sql(QStringLiteral("SUM(\"TIMER\" + \"OVERTID_50\" + \"OVERTID_10\")"), where),
                  'f', 1) +
                  QStringLiteral(" timer totalt"));
    const QString pdf = m_out.filePath(QStringLiteral("liste.pdf"));
    ASSERT_EQ(
        run({QStringLiteral("timeliste"), QStringLiteral("--from"), QStringLiteral("1.3.2026"),
             QStringLiteral("--to"), QStringLiteral("31.3.2026"), QStringLiteral("--pdf"), pdf}),
        0);
    const QList<PdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.isEmpty());
    EXPECT_GT(words.first().pageWidth, words.first().pageHeight); // landscape
    // A period that ends before it begins is refused with exit code 2 instead of giving an empty
    // list.
    EXPECT_EQ(
        run({QStringLiteral("timeliste"), QStringLiteral("--from"), QStringLiteral("31.3.2026"),
             QStringLiteral("--to"), QStringLiteral("1.3.2026")}),
        2);
}

} // namespace
