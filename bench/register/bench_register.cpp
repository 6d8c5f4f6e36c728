// The main window against the raw database on the same file, in one run:
//   bench_register [rows]   (default 1000000 companies; the balance list uses rows/100
//                            companies with rows/10 postings)
// Prints "name ours_ms raw_ms ratio" per figure. "ours" is the window doing it (off screen,
// painted); "raw" is the sqlite3 C API reading one screen of rows in name order by key, with
// no count (what a count would add is printed as a comment line).

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "environment/environment.h"
#include "foundation/ui.h"
#include "register/companyactions.h"
#include "register/tfirmadialog.h"
#include "storage/database.h"
#include "storage/sqlitebackend.h"
#include "storage/table.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace orvika;
namespace cs = core::storage;

namespace {

// Answers nothing and shows nothing: the progress window of the balance list included.
class SilentUi : public core::foundation::Ui {
public:
    void messageBox(const QString&, const QString&) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    // Every question gets a refusing or empty answer at once, so an unattended run cannot stop at
    // a dialog.
    core::foundation::DialogResult askYesNoCancel(const QString&) override {
        return core::foundation::DialogResult::Cancel;
    }
    bool showMessageDialog(const QString&, const QString&, const QString&,
                           core::foundation::MessageKind, QString*) override {
        return false;
    }
    core::foundation::CompanyKindChoice chooseCompanyKind(const QString&, const QString&) override {
        return {};
    }
    void progressShow(const QString&, const QString&, int) override {}
    void progressText(const QString&) override {}
    void progressPosition(int) override {}
    void progressHide() override {}
};

// Owns the database and the three tables, and lends them out as plain references and pointers.
// Whatever holds one of those must be gone before the module is.
class BenchModule : public core::database::DataModule {
public:
    // Creates the tables in the file as well as the objects over them, so a raw connection opened
    // afterwards finds the schema in place and can insert at once.
    explicit BenchModule(const QString& folder) {
        m_db = cs::Database::openEmbedded(folder + QStringLiteral("/etc"));
        m_db->addAlias(kAlias, folder + QStringLiteral("/data"));
        // The order matters: the list is later addressed by position, with FirmaTable at 0 and
        // KontaktTable at 1.
        for (const char* c : {"FirmaTable", "KontaktTable", "PosteringTable"}) {
            const cs::TableDef* def = core::database::CatalogueTable(QString::fromLatin1(c));
            m_db->createTable(kAlias, *def);
            auto t = std::make_unique<cs::Table>(*m_db, *def);
            t->setDatabaseName(kAlias);
            m_tables.push_back(std::move(t));
        }
        m_tables[1]->setMaster(m_tables[0].get(), QStringLiteral("Nr"), QStringLiteral("Nr"));
    }
    // Runs while the database is still alive. The members go after this body in reverse order of
    // declaration, the tables before m_db, which they were built on; keep m_db declared first.
    ~BenchModule() override {
        for (auto& t : m_tables)
            t->close();
    }
    // Names are compared without regard to case, and an unknown name gives null. The module keeps
    // ownership of the table returned.
    cs::Table* table(const QString& name) override {
        for (auto& t : m_tables)
            if (t->componentName().compare(name, Qt::CaseInsensitive) == 0)
                return t.get();
        return nullptr;
    }
    cs::Database& database() override { return *m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const core::database::WorkTimeValues& workTime() const override { return m_work; }
    // Path of the file behind the alias, so the raw connection works on the very data the tables
    // use.
    QByteArray file() { return QFile::encodeName(m_db->databaseFile(kAlias)); }
    static inline const QString kAlias = QStringLiteral("Bench");

private:
    std::unique_ptr<cs::Database> m_db;
    std::vector<std::unique_ptr<cs::Table>> m_tables;
    core::database::WorkTimeValues m_work;
};

// Exactly twenty words: fillCompanies takes its indexes modulo a literal 20, so a change of the
// length must be made there too.
const char* const kWords[] = {"Nord",    "Sør", "Øst",   "Vest",  "Fjord", "Berg", "Dal",
                              "Ås",      "Øy",  "Lille", "Store", "Ny",    "Blå",  "Grønn",
                              "Solheim", "Ærø", "Kyst",  "Fjell", "Skog",  "Havn"};
// Each of these begins at least one word in kWords, so a search for it has names to land on. The
// keystroke averages divide by a literal 10, the length of this list.
const char* const kPrefixes[] = {"Sol",  "Øst", "Ærø", "Berg", "Ny",
                                 "Kyst", "Lil", "Hav", "Dal",  "Fj"};

void fillCompanies(sqlite3* raw, int rows) {
    // One transaction around the whole fill; without it SQLite would commit each insert
    // separately, which is far slower.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        raw,
        "INSERT INTO \"Lever\" (\"Navn\", \"Nr\", \"Kunde\", \"Leverandor\", \"Fastkunde\", "
        "\"Kreditt\", \"Telefon\", \"Bransje\", \"_version\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
        "?8, 1)",
        -1, &st, nullptr);
    for (int i = 0; i < rows; ++i) {
        // Two words and the row number, which makes the name unique: row 45 takes words 5 and 2
        // and becomes "Berg Øst AS 45".
        const QByteArray name =
            (QString::fromUtf8(kWords[i % 20]) + QLatin1Char(' ') +
             QString::fromUtf8(kWords[(i / 20) % 20]) + QStringLiteral(" AS %1").arg(i))
                .toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // Even rows get odd numbers from 12001 and odd rows get even numbers from 20002, so the
        // two series cannot collide however many rows there are: row 0 is 12001, row 1 is 20002,
        // row 8002 is 20003.
        sqlite3_bind_int64(st, 2, i % 2 ? 20001 + i : 12001 + i);
        sqlite3_bind_int(st, 3, i % 2 == 0);
        sqlite3_bind_int(st, 4, i % 2 == 1);
        sqlite3_bind_int(st, 5, i % 7 == 0);
        // One row in eleven, which makes this the narrowest of the filters timed later; the
        // customer and supplier flags split the rows in half.
        sqlite3_bind_int(st, 6, i % 11 == 0);
        sqlite3_bind_text(st, 7, "70012345", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 8, i % 3 ? "Bygg" : "Elektro", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
}

// The count of companies must be above zero and the same as the one given to fillCompanies, since
// the company numbers are worked out again here by the same formula instead of being read back.
void fillPostings(sqlite3* raw, int companies, int postings) {
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO \"POSTER\" (\"REGNR\", \"NR\", \"POSTTYPE\", \"POSTSUM\", "
                       "\"NAVN\", \"_version\") "
                       "VALUES (?1, ?2, ?3, ?4, 'Firma', 1)",
                       -1, &st, nullptr);
    for (int i = 0; i < postings; ++i) {
        // Deals the postings out in rounds, one per company: 100000 postings over 10000 companies
        // is ten rounds, so ten postings each.
        const int c = i % companies;
        sqlite3_bind_double(st, 1, i + 1);
        sqlite3_bind_double(st, 2, c % 2 ? 20001 + c : 12001 + c);
        // The type follows the round: the second of every three rounds is type 5, the others type
        // 0. In ten rounds, 1, 4 and 7 give 5, so a company has three odd and seven even postings.
        // Odd or even decides the sign in the balance.
        sqlite3_bind_double(st, 3, (i / companies) % 3 == 1 ? 5 : 0);
        // Amounts run from 100 to 999 and then start over.
        sqlite3_bind_double(st, 4, 100 + i % 900);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
}

sqlite3* openRaw(const QByteArray& file) {
    sqlite3* raw = nullptr;
    // Without the create flag this opens an existing file only, so the data module must have made
    // it first. The caller closes the handle.
    sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // A collation belongs to one connection, so this one needs it registered before a statement
    // that sorts or compares by it can be prepared.
    cs::registerNorwegianCollation(raw);
    // The storage layer has its own connection to the same file; a lock held there is waited for,
    // up to five seconds, before a statement gives up as busy.
    sqlite3_busy_timeout(raw, 5000);
    return raw;
}

void report(const char* name, double ours, double raw) {
    // The ratio is printed as 0 when the raw time is not positive, which avoids a division by
    // zero.
    std::printf("%s %.2f %.2f %.2f\n", name, ours, raw, raw > 0 ? ours / raw : 0.0);
    std::fflush(stdout);
}

// Volatile, so the compiler must carry out the additions and cannot drop the reading of the rows
// as unused work.
volatile double g_sink = 0;

// One screen of the list the raw way: a keyset query from the key, no count. `counted`
// receives what the count a scroll bar would need costs on top (after a jump: the position
// of the key in the list; else the rows the filter leaves), for the record.
double rawScreen(sqlite3* raw, const char* where, const QByteArray& from, int screenRows,
                 bool position = false, double* counted = nullptr) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    // The filter is either empty or a complete WHERE clause. The key condition therefore starts
    // with WHERE in the first case and AND in the second, as in WHERE "Kunde" = 1 AND "Navn" >=
    // ?1.
    QByteArray sql = QByteArray("SELECT * FROM \"Lever\" ") + where;
    sql += (QByteArray(where).isEmpty() ? " WHERE " : " AND ");
    // Starting at the key avoids the stepping over earlier rows that an OFFSET would need. The
    // _rowid settles the order of equal names.
    sql += "\"Navn\" >= ?1 ORDER BY \"Navn\" COLLATE norsk, _rowid LIMIT " +
           QByteArray::number(screenRows);
    sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr);
    // A default QByteArray still hands over a valid pointer, so it is bound as empty text and the
    // list starts at its first name. A bound NULL would make the comparison match no row.
    sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        // Reads each column and turns text into a QString, so that the raw side also pays for
        // fetching and decoding what a list would show.
        for (int c = 0; c < n; ++c)
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                g_sink = g_sink + QString::fromUtf8(
                                      reinterpret_cast<const char*>(sqlite3_column_text(st, c)))
                                      .size();
    }
    sqlite3_finalize(st);
    // Taken after the finalize, so preparing, reading and releasing the statement are all
    // included; nanoseconds become milliseconds.
    const double screen = double(t.nsecsElapsed()) / 1e6;
    // Timed from a fresh start and kept out of the returned figure. The result is added to what
    // the caller passes, so several calls can be summed, and the variable must start at zero.
    if (counted) {
        t.restart();
        const QByteArray count =
            position ? QByteArray("SELECT count(*) FROM \"Lever\" WHERE \"Navn\" < ?1")
                     : QByteArray("SELECT count(*) FROM \"Lever\" ") + where;
        sqlite3_prepare_v2(raw, count.constData(), -1, &st, nullptr);
        // The other count has no parameter to bind.
        if (position)
            sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            g_sink = g_sink + sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        *counted += double(t.nsecsElapsed()) / 1e6;
    }
    return screen;
}

// Handling an event can post new ones, such as a repaint after a model change, so the queue is run
// several times. Called inside a timed stretch, it makes painting part of the figure.
void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void benchWindow(int rows) {
    // Declared first so that it is removed last, after the window and then the data module have
    // let go of the files in it.
    QTemporaryDir dir;
    auto dm = std::make_unique<BenchModule>(dir.path());
    sqlite3* raw = openRaw(dm->file());
    fillCompanies(raw, rows);
    // Gives the query planner statistics on the rows, so it has to follow the fill.
    sqlite3_exec(raw, "ANALYZE", nullptr, nullptr, nullptr);

    // The window is built and on screen; then it gets its data and opens the tables, as
    // at start-up once the data module is there.
    gui::register_::TFirmadialog w;
    w.show();
    settle();
    // Found by object name, as are the search field and the combo box further down; these strings
    // must match the names the window gives its children.
    auto* grid = w.findChild<gui::widgets::DataGrid*>(QStringLiteral("FirmaGrid"));
    QElapsedTimer t;
    t.start();
    w.setDataModule(dm.get());
    settle();
    const double oursOpen = double(t.nsecsElapsed()) / 1e6;
    // Whole rows that fit in the viewport, at least one; the inner qMax keeps a zero row height
    // from dividing. A height of 610 with rows of 25 gives 24, and the raw open asks for one more
    // to cover the cut-off row.
    const int screenRows =
        qMax(1, grid->viewport()->height() / qMax(1, grid->verticalHeader()->defaultSectionSize()));
    double countOpen = 0;
    const double rawOpen = rawScreen(raw, "", QByteArray(), screenRows + 1, false, &countOpen);
    report("window_open_first_rows", oursOpen, rawOpen);
    std::printf("# a count of the rows would add %.2f ms to the raw open\n", countOpen);
    std::printf("# %d rows on screen, %lld rows held by the list after opening\n", screenRows,
                static_cast<long long>(grid->dataModel()->cachedRows()));

    auto* speed = w.findChild<QLineEdit*>(QStringLiteral("SpeedEdit"));
    double oursKey = 0, rawKey = 0, countKey = 0;
    for (const char* p : kPrefixes) {
        const QString prefix = QString::fromUtf8(p);
        t.restart();
        speed->setText(prefix);
        // setText emits textChanged before it returns, so this covers what directly connected
        // slots do, while the total below also includes events and painting.
        const double typed = double(t.nsecsElapsed()) / 1e6;
        settle();
        oursKey += double(t.nsecsElapsed()) / 1e6;
        if (qEnvironmentVariableIsSet("ORVIKA_BENCH_DETAIL"))
            std::printf("# keystroke %s: %.2f ms moving, %.2f ms in all\n", p, typed,
                        double(t.nsecsElapsed()) / 1e6);
        // The same key on the raw side; its count is of the names before the key, the position a
        // scroll bar would need.
        rawKey += rawScreen(raw, "", prefix.toUtf8(), screenRows, true, &countKey);
    }
    report("quick_search_keystroke", oursKey / 10, rawKey / 10);
    std::printf("# a count of the rows before the key would add %.2f ms to the raw keystroke\n",
                countKey / 10);

    auto* box = w.findChild<QComboBox*>(QStringLiteral("SortBox"));
    struct F {
        int item;
        const char* where;
    };
    // Pairs an index in the combo box with the SQL condition for the raw side. Both must pick the
    // same rows for the ratio to mean anything, and the averages divide by 3, the length of this
    // list.
    const F filters[] = {
        {1, "WHERE \"Kunde\" = 1"}, {2, "WHERE \"Leverandor\" = 1"}, {6, "WHERE \"Kreditt\" = 1"}};
    double oursFilter = 0, rawFilter = 0, countFilter = 0;
    for (const F& f : filters) {
        // Empties the search and lets the list come to rest before the clock starts, so this work
        // stays out of the filter time.
        speed->setText(QString());
        settle();
        t.restart();
        // Qt sends activated when a user picks an item, not when code sets the index, so it is
        // emitted here directly. The box's own current index stays as it was.
        emit box->activated(f.item);
        settle();
        oursFilter += double(t.nsecsElapsed()) / 1e6;
        rawFilter += rawScreen(raw, f.where, QByteArray(), screenRows, false, &countFilter);
    }
    report("filter_first_rows", oursFilter / 3, rawFilter / 3);
    std::printf("# a count of the filtered rows would add %.2f ms to the raw filter change\n",
                countFilter / 3);
    std::printf("# %lld rows held by the list at the end\n",
                static_cast<long long>(grid->dataModel()->cachedRows()));
    w.close();
    sqlite3_close(raw);
}

void benchBalanceList(int companies, int postings) {
    QTemporaryDir dir;
    auto dm = std::make_unique<BenchModule>(dir.path());
    sqlite3* raw = openRaw(dm->file());
    fillCompanies(raw, companies);
    fillPostings(raw, companies, postings);
    // Built before either side is timed, so both can use it to find a company's postings.
    sqlite3_exec(raw, "CREATE INDEX IF NOT EXISTS \"POSTER_NR\" ON \"POSTER\" (\"NR\")", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(raw, "ANALYZE", nullptr, nullptr, nullptr);

    cs::Table& firma = *dm->table(QStringLiteral("FirmaTable"));
    cs::Table& poster = *dm->table(QStringLiteral("PosteringTable"));
    // Opened ahead of the timer, so the figure holds the balance update alone.
    firma.open();
    poster.open();
    QElapsedTimer t;
    t.start();
    core::register_::UpdateBalanceList(firma, poster);
    const double ours = double(t.nsecsElapsed()) / 1e6;
    // Closed before the raw run, which writes to the same company rows through its own connection.
    firma.close();
    poster.close();

    // Raw: the balances of all companies by one aggregate, written back in one transaction.
    t.restart();
    sqlite3_stmt* agg = nullptr;
    // Odd types add to the balance and even ones subtract: 100 of type 5 and 250 of type 0 give
    // -150, with 100 and 250 as the separate sums. The LEFT JOIN keeps companies without postings;
    // their NULL balance is read as 0.
    sqlite3_prepare_v2(
        raw,
        "SELECT l._rowid, l.\"Kunde\", l.\"Leverandor\", "
        "sum(CASE WHEN CAST(p.\"POSTTYPE\" AS INTEGER) % 2 = 1 THEN p.\"POSTSUM\" ELSE "
        "-p.\"POSTSUM\" END), "
        "sum(CASE WHEN CAST(p.\"POSTTYPE\" AS INTEGER) % 2 = 1 THEN p.\"POSTSUM\" ELSE 0 END), "
        "sum(CASE WHEN CAST(p.\"POSTTYPE\" AS INTEGER) % 2 = 0 THEN p.\"POSTSUM\" ELSE 0 END) "
        "FROM \"Lever\" l LEFT JOIN \"POSTER\" p ON p.\"NR\" = l.\"Nr\" GROUP BY l._rowid",
        -1, &agg, nullptr);
    sqlite3_stmt* upd = nullptr;
    sqlite3_prepare_v2(raw,
                       "UPDATE \"Lever\" SET \"Saldo\" = ?1, \"Omsetning\" = ?2 WHERE _rowid = ?3",
                       -1, &upd, nullptr);
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    // Rows are updated while the query is still being read. The update sets only Saldo and
    // Omsetning, which the query does not use.
    while (sqlite3_step(agg) == SQLITE_ROW) {
        // A customer's turnover is the odd sum, a supplier's the even one; a company marked as
        // both gets the two added, and one marked as neither gets 0.
        const double turnover = (sqlite3_column_int(agg, 1) ? sqlite3_column_double(agg, 4) : 0) +
                                (sqlite3_column_int(agg, 2) ? sqlite3_column_double(agg, 5) : 0);
        sqlite3_bind_double(upd, 1, sqlite3_column_double(agg, 3));
        sqlite3_bind_double(upd, 2, turnover);
        sqlite3_bind_int64(upd, 3, sqlite3_column_int64(agg, 0));
        sqlite3_step(upd);
        sqlite3_reset(upd);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(agg);
    sqlite3_finalize(upd);
    const double rawMs = double(t.nsecsElapsed()) / 1e6;
    report("balance_list", ours, rawMs);
    sqlite3_close(raw);
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is built, since that is when Qt loads its platform plugin. A
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir profile;
    // Points APPDATA at a throwaway folder before the environment starts, so that whatever is
    // looked up through it stays out of the user's profile.
    qputenv("APPDATA", profile.path().toUtf8());
    QApplication app(argc, argv);
    // Text that is not a number is read as 0 and raised to 100, enough for every first word in
    // kWords to occur.
    const int rows = argc > 1 ? qMax(100, std::atoi(argv[1])) : 1000000;
    SilentUi ui;
    core::foundation::setUi(&ui);
    core::environment::InitEnvironment({});
    benchWindow(rows);
    // The floors apply to small runs: 500 rows would give 5 companies and 50 postings, and become
    // 10 and 100.
    benchBalanceList(qMax(10, rows / 100), qMax(100, rows / 10));
    core::environment::FinishEnvironment();
    // The interface object lives on this stack, so the global pointer is cleared before it goes,
    // and after the environment has shut down.
    core::foundation::setUi(nullptr);
    return 0;
}
