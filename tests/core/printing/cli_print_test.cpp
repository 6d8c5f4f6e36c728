// orvika-cli print on a register in the profile: the real binary, its PDF read back.

#include "printfixture.h"

#include "database/catalogue/catalogue.h"
#include "environment/environment.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/pdftext.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace orvika::test;
namespace cs = orvika::core::storage;
namespace ce = orvika::core::environment;

namespace {

// Seeds an embedded database in a temporary profile, then starts the command-line program as a
// separate process for each case and checks its exit code, the PDF it wrote and the postings it
// left. The two processes share just what lies on disk, so the company table is closed and the
// settings flushed before a run, and the ledger is opened anew to be counted afterwards. The
// database is not reset between cases, so their order matters.
class CliPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_out.isValid());
        auto db = cs::Database::openEmbedded(ce::brattolipath(QStringLiteral("etc")));
        db->addAlias(QStringLiteral("Vindral"), ce::brattolipath(QStringLiteral("data\\ff2")));
        // Both tables must exist before a run: the companies are filled in below, while the
        // posting table stays empty so that the count starts at 0.
        for (const char* c : {"FirmaTable", "PosteringTable"})
            db->createTable(QStringLiteral("Vindral"),
                            *orvika::core::database::CatalogueTable(QString::fromLatin1(c)));
        cs::Table t(*db, *orvika::core::database::CatalogueTable(QStringLiteral("FirmaTable")));
        t.setDatabaseName(QStringLiteral("Vindral"));
        t.open();
        // Gives 12001 Kunde01 to 12025 Kunde25. The two-digit padding keeps the text searches
        // exact: an unpadded Kunde2 would also be found inside Kunde25.
        for (int i = 0; i < 25; ++i)
            add(t, 12001 + i, QStringLiteral("Kunde%1").arg(i + 1, 2, 10, QLatin1Char('0')), true);
        for (int i = 0; i < 3; ++i)
            add(t, 20001 + i, QStringLiteral("Leverandor%1").arg(i + 1), false);
        t.close();
        // The program runs in another process and cannot see settings that are still held in this
        // one's memory.
        orvika::core::settings::FlushSettings();
    }
    // Kunde and Leverandor get opposite values, so a filter on either one splits the register
    // cleanly into 25 and 3 companies.
    static void add(cs::Table& t, int nr, const QString& name, bool customer) {
        t.append();
        t.field(QStringLiteral("Nr")).setAsInteger(nr);
        t.field(QStringLiteral("Navn")).setAsString(name);
        t.field(QStringLiteral("Postnr")).setAsString(QStringLiteral("0150"));
        t.field(QStringLiteral("Poststed")).setAsString(QStringLiteral("Oslo"));
        t.field(QStringLiteral("Kunde")).setAsBoolean(customer);
        t.field(QStringLiteral("Leverandor")).setAsBoolean(!customer);
        t.post();
    }
    int run(const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(ORVIKA_CLI), QStringList{QStringLiteral("print")} + args);
        // A run longer than two minutes is recorded as a failure but does not stop the method; the
        // exit code returned below means something only once the process has ended.
        EXPECT_TRUE(p.waitForFinished(120000));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    }
    QString file(const char* name) const { return m_out.filePath(QString::fromLatin1(name)); }
    // Opens its own connection for each count, so the number comes from what the finished process
    // stored and not from a table kept open here.
    int postings() {
        auto db = cs::Database::openEmbedded(ce::brattolipath(QStringLiteral("etc")));
        cs::Table t(*db, *orvika::core::database::CatalogueTable(QStringLiteral("PosteringTable")));
        t.setDatabaseName(QStringLiteral("Vindral"));
        t.open();
        const int n = t.recordCount();
        t.close();
        return n;
    }

    TempProfile m_profile;
    QTemporaryDir m_out;
};

TEST_F(CliPrintTest, ListsLabelsAndGiroIntoPdf) {
    struct Case {
        const char* name;
        QStringList args;
        int exit;
        // -1 stands for a run that must leave no PDF at all; a positive number also turns on the
        // text checks.
        int pages;
        // An empty string skips that check.
        QString present, absent;
        // The running total in the ledger after the case, not the number the case adds.
        int postings;
    };
    // The posted giro case takes the total from 0 to 3, one for each supplier, and the cases after
    // it must leave it at 3. A case moved across that point needs a new total. The first case
    // needs two pages because 25 labels do not fit on a sheet of 24, so Kunde25 proves that the
    // second page was printed.
    const Case cases[] = {
        {"labels of the customers",
         {"etiketter", "--kind", "1", "--pdf", file("a.pdf")},
         0,
         2,
         "Kunde25",
         "Leverandor1",
         0},
        {"phone list with a filter",
         {"telefonliste", "--filter", "Leverandor=TRUE", "--pdf", file("b.pdf")},
         0,
         1,
         "Leverandor3",
         "Kunde01",
         0},
        {"envelope of the first company",
         {"konvolutt", "--pdf", file("c.pdf")},
         0,
         1,
         "Kunde01",
         "Kunde02",
         0},
        {"giro slips without postings",
         {"giro", "--amount", "250,00", "--mode", "2", "--filter", "Leverandor=TRUE", "--pdf",
          file("d.pdf")},
         0,
         3,
         "250.00",
         "Kunde01",
         0},
        {"giro slips posted",
         {"giro", "--amount", "99,50", "--mode", "3", "--filter", "Leverandor=TRUE", "--post",
          "--pdf", file("e.pdf")},
         0,
         3,
         "99.50",
         "",
         3},
        {"a bad amount prints nothing",
         {"giro", "--amount", "12a,00", "--pdf", file("f.pdf")},
         1,
         -1,
         "",
         "",
         3},
        {"a table as a list",
         {"tabell", "Lever", "--filter", "Kunde=TRUE", "--pdf", file("h.pdf")},
         0,
         1,
         "Kunde25",
         "Leverandor2",
         3},
        {"unknown table", {"tabell", "Finnesikke", "--pdf", file("i.pdf")}, 1, -1, "", "", 3},
        {"unknown option", {"etiketter", "--bogus", "--pdf", file("g.pdf")}, 2, -1, "", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.args), c.exit);
        // Relies on the PDF path being the last argument of each case, so a new case must keep
        // --pdf at the end.
        const QString pdf = c.args.last();
        EXPECT_EQ(PdfPageCount(pdf), c.pages);
        if (c.pages > 0) {
            const QString text = PdfText(pdf);
            if (!c.present.isEmpty()) {
                // The start of the extracted text is shown on failure, since the PDF itself goes
                // away with the temporary directory.
                EXPECT_TRUE(text.contains(c.present)) << text.left(400).toStdString();
            }
            if (!c.absent.isEmpty()) {
                EXPECT_FALSE(text.contains(c.absent));
            }
        } else {
            EXPECT_FALSE(QFile::exists(pdf));
        }
        EXPECT_EQ(postings(), c.postings);
    }
}

} // namespace
