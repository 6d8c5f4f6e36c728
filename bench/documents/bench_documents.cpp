// The documents' file work against Qt's own in one run:
//   bench_documents [pictures]
// Prints "name ours_ms raw_ms ratio": a 2 MB letter written and read as RTF against
// QTextDocument writing and reading the same content as HTML; a 10,000-line inbox file
// posted against the same rows inserted through the storage layer in one batch; stepping
// through `pictures` (200) rows of 12-megapixel pictures in "Bilder" against QImage loading
// the same files.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "documents/inbox.h"
#include "documents/rtf.h"
#include "environment/environment.h"
#include "foundation/codec.h"
#include "picturestepping.h"
#include "storage/database.h"
#include "storage/table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace orvika;
namespace cs = core::storage;

namespace {

// The alias, the table creation and the table's database name have to use the same string, so it
// is kept in one place.
const QString kAlias = QStringLiteral("Bench");

// A data module with one table in it, enough to run the inbox code without the program's full set.
// The constructor creates the table from its catalogue definition and leaves it open; the
// destructor closes it while the database still exists.
class BenchModule : public core::database::DataModule {
public:
    explicit BenchModule(const QString& folder) {
        m_db = cs::Database::openEmbedded(folder + QStringLiteral("/etc"));
        m_db->addAlias(kAlias, folder + QStringLiteral("/data"));
        const cs::TableDef* def = core::database::CatalogueTable(QStringLiteral("DokumentTable"));
        m_db->createTable(kAlias, *def);
        m_table = std::make_unique<cs::Table>(*m_db, *def);
        m_table->setDatabaseName(kAlias);
        m_table->open();
    }
    ~BenchModule() override { m_table->close(); }
    // Case does not matter in the name. Other tables give nullptr, so a caller asking for one must
    // be ready for that.
    cs::Table* table(const QString& name) override {
        return name.compare(QLatin1String("DokumentTable"), Qt::CaseInsensitive) == 0
                   ? m_table.get()
                   : nullptr;
    }
    cs::Database& database() override { return *m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const core::database::WorkTimeValues& workTime() const override { return m_work; }

private:
    // Declared before the table, which was built on this database: members are destroyed in
    // reverse order, so the table goes first.
    std::unique_ptr<cs::Database> m_db;
    std::unique_ptr<cs::Table> m_table;
    core::database::WorkTimeValues m_work;
};

// A raw time of 0 ms gives the ratio 0.00 instead of a division by zero. The flush puts each
// figure out at once, before the next, possibly long, measurement.
void report(const char* name, qint64 ours, qint64 raw) {
    std::printf("%s %lld %lld %.2f\n", name, static_cast<long long>(ours),
                static_cast<long long>(raw), raw > 0 ? double(ours) / double(raw) : 0.0);
    std::fflush(stdout);
}

// Fills the document until the text reaches 2 × 1024 × 1024 characters. The size counts UTF-16
// units, not bytes in a file. A line is 88 characters plus the digits of its number, which makes
// about 22,700 paragraphs.
void letter(QTextDocument& doc) {
    QTextCursor c(&doc);
    QTextCharFormat plain, bold;
    bold.setFontWeight(QFont::Bold);
    int size = 0;
    for (int i = 0; size < 2 * 1024 * 1024; ++i) {
        const QString line = QStringLiteral("Avsnitt %1: Tromsø og Ålesund får æ, ø og å i brevet, "
                                            "med litt tekst som fyller linjen ut.")
                                 .arg(i);
        // A new document already holds one empty block, so the first line goes into that and a
        // block is added from the second line on.
        if (i)
            c.insertBlock();
        // Two formats in a paragraph make the writers and readers handle a format change inside
        // each line, not just plain text.
        c.insertText(line.left(20), bold);
        c.insertText(line.mid(20), plain);
        size += int(line.size());
    }
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is constructed, so this must come first. With
    // "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the lower bound turns that, or a negative
    // count, into 1.
    const int pictures = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    qputenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toUtf8());
    core::environment::InitEnvironment({}, dir.filePath(QStringLiteral("bin/orvika")));

    {
        QTextDocument doc;
        letter(doc);
        QElapsedTimer t;
        t.start();
        // Writing and reading back are timed as one figure. The HTML side below starts from the
        // same `doc`, not from the copy read back from RTF.
        const QByteArray rtf = core::documents::WriteRtf(doc);
        QTextDocument back;
        core::documents::ReadRtf(rtf, &back);
        const qint64 ours = t.elapsed();
        t.restart();
        const QString html = doc.toHtml();
        QTextDocument backHtml;
        backHtml.setHtml(html);
        const qint64 raw = t.elapsed();
        report("letter_2MB_rtf_vs_html", ours, raw);
    }
    {
        BenchModule dm(dir.filePath(QStringLiteral("db")));
        // Installed before both timed runs, so that the two work under the same rules.
        core::database::InstallRecordRules(dm);
        cs::Table& t = *dm.table(QStringLiteral("DokumentTable"));
        QStringList lines;
        int records = 0;
        // A record is eight lines, from the start mark to the initials, so the loop stops at 1,250
        // records and exactly 10,000 lines.
        while (lines.size() < 10000) {
            lines << QStringLiteral("*START*")
                  << QStringLiteral("/home/kari/dok/brev%1.rtf").arg(records)
                  << QStringLiteral("12") << QStringLiteral("3")
                  << QStringLiteral("Brev nr %1").arg(records) << QStringLiteral("7")
                  << QStringLiteral("1") << QStringLiteral("KN");
            ++records;
        }
        const QString inbox = dir.filePath(QStringLiteral("DOKUMENT.LOG"));
        QFile f(inbox);
        f.open(QIODevice::WriteOnly);
        f.write(
            core::foundation::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        // Closed before the clock starts, so the buffered lines are in the file when ReadInbox
        // opens it.
        f.close();
        QElapsedTimer timer;
        timer.start();
        core::documents::ReadInbox(t, inbox);
        const qint64 ours = timer.elapsed();
        // The rows from the inbox are cleared between the two measurements; the clock is restarted
        // afterwards, so the clearing counts in neither.
        t.emptyTable();
        timer.restart();
        dm.database().beginBatch();
        for (int r = 0; r < records; ++r) {
            t.append();
            // The fields repeat the inbox lines value for value: record 5 gets `brev5.rtf`, 12, 3,
            // "Brev nr 5", 7, 1 and "KN". A change to one side has to be made to the other, or the
            // ratio compares different work.
            t.field(QStringLiteral("DOKUMENT"))
                .setAsString(QStringLiteral("/home/kari/dok/brev%1.rtf").arg(r));
            t.field(QStringLiteral("PROSJEKTNR")).setAsFloat(12);
            t.field(QStringLiteral("SYSTEMNR")).setAsFloat(3);
            t.field(QStringLiteral("TEKST")).setAsString(QStringLiteral("Brev nr %1").arg(r));
            t.field(QStringLiteral("UTSTYRNR")).setAsFloat(7);
            t.field(QStringLiteral("UTSTYRDEL")).setAsFloat(1);
            t.field(QStringLiteral("INITIALER")).setAsString(QStringLiteral("KN"));
            t.post();
        }
        // Ended before the clock is read, so the cost of closing the batch belongs to the
        // baseline.
        dm.database().endBatch();
        const qint64 raw = timer.elapsed();
        report("inbox_10000_lines_vs_batch_insert", ours, raw);
    }
    // The cache path is joined to a macro from the build and lies outside the temporary folder, so
    // the pictures outlive the run. The database goes into the temporary folder.
    const bool picturesOk = BenchPictureStepping(QStringLiteral(ORVIKA_BENCH_CACHE "/pictures12mp"),
                                                 dir.filePath(QStringLiteral("bilder")), pictures);
    core::environment::FinishEnvironment();
    return picturesOk ? 0 : 1;
}
