// The printouts against raw QPdfWriter drawing of the same strings at the same places, in
// one run:
//   bench_printing [companies]   (default 10000)
// Prints "name ours_ms raw_ms ratio" per figure, and the peak memory of a 1,000- and a
// 10,000-label run (each in a child process of its own) as "rss labels peak_kB".

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "environment/environment.h"
#include "printing/giro.h"
#include "printing/labels.h"
#include "printing/pdfcanvas.h"
#include "printing/prnproc.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/sqlitebackend.h"
#include "storage/table.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace orvika;
namespace cs = core::storage;
namespace cp = core::printing;

namespace {

const QString kAlias = QStringLiteral("Bench");

class BenchModule : public core::database::DataModule {
public:
    explicit BenchModule(const QString& folder) {
        m_db = cs::Database::openEmbedded(folder + QStringLiteral("/etc"));
        m_db->addAlias(kAlias, folder + QStringLiteral("/data"));
        for (const char* c : {"FirmaTable", "PosteringTable"}) {
            const cs::TableDef* def = core::database::CatalogueTable(QString::fromLatin1(c));
            if (!m_db->tableExists(kAlias, def->tableName))
                m_db->createTable(kAlias, *def);
            m_tables.push_back(std::make_unique<cs::Table>(*m_db, *def));
            m_tables.back()->setDatabaseName(kAlias);
        }
    }
    ~BenchModule() override {
        for (auto& t : m_tables)
            t->close();
    }
    cs::Table* table(const QString& name) override {
        for (auto& t : m_tables)
            if (t->componentName().compare(name, Qt::CaseInsensitive) == 0)
                return t.get();
        return nullptr;
    }
    cs::Database& database() override { return *m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const core::database::WorkTimeValues& workTime() const override { return m_work; }
    cs::Table& firma() { return *m_tables[0]; }
    cs::Table& poster() { return *m_tables[1]; }

private:
    std::unique_ptr<cs::Database> m_db;
    std::vector<std::unique_ptr<cs::Table>> m_tables;
    core::database::WorkTimeValues m_work;
};

void Fill(cs::Table& t, int n) {
    t.database().beginBatch(1000);
    for (int i = 0; i < n; ++i) {
        t.append();
        t.field(QStringLiteral("Nr")).setAsInteger(12001 + i);
        t.field(QStringLiteral("Navn"))
            .setAsString(QStringLiteral("Firma %1 AS").arg(i, 6, 10, QLatin1Char('0')));
        t.field(QStringLiteral("Kontakt")).setAsString(QStringLiteral("Kari Nordmann"));
        t.field(QStringLiteral("Postadresse")).setAsString(QStringLiteral("Postboks %1").arg(i));
        t.field(QStringLiteral("Gateadresse"))
            .setAsString(QStringLiteral("Storgata %1").arg(i % 200));
        t.field(QStringLiteral("Postnr")).setAsString(QStringLiteral("0150"));
        t.field(QStringLiteral("Poststed")).setAsString(QStringLiteral("Oslo"));
        t.field(QStringLiteral("Telefon")).setAsString(QStringLiteral("22 33 44 55"));
        t.field(QStringLiteral("Kunde")).setAsBoolean(true);
        t.post();
    }
    t.database().endBatch();
}

// The raw baseline: the same strings at the same places straight onto a QPdfWriter.
struct Raw {
    QPdfWriter writer;
    QPainter painter;
    explicit Raw(const QString& file) : writer(file) {
        writer.setResolution(cp::kPrintDpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        painter.begin(&writer);
    }
    QFont font(const char* name, int pt, bool bold) {
        QFont f(QString::fromLatin1(name));
        f.setPixelSize(int(std::lround(pt * double(cp::kPrintDpi) / 72.0)));
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }
};

double LabelsOurs(BenchModule& m, const QString& file) {
    cp::PdfCanvas pdf(file);
    cp::SetPrinter(&pdf);
    cp::LabelRun run;
    run.wholeTable = true;
    m.firma().first();
    QElapsedTimer t;
    t.start();
    cp::PrintLabels(m.firma(), run);
    const double ms = t.nsecsElapsed() / 1e6;
    cp::SetPrinter(nullptr);
    return ms;
}

double LabelsRaw(BenchModule& m, const QString& file) {
    QElapsedTimer t;
    t.start();
    Raw raw(file);
    const QFont plain = raw.font("Arial", 10, false), bold = raw.font("Arial", 10, true);
    const QFontMetrics fm(plain);
    const int unit = raw.writer.width() / 200, h = 67 * unit, v = 37 * unit,
              m1 = fm.horizontalAdvance('M');
    const int pitch = fm.height() + fm.height() / 12;
    int col = 0, row = 0;
    bool page = false;
    cs::Table& c = m.firma();
    for (c.first(); !c.eof(); c.next()) {
        if (page) {
            raw.writer.newPage();
            page = false;
        }
        const int x = 1 + col * h + m1;
        int y = 1 + row * v;
        auto line = [&](const QFont& f, const QString& s) {
            raw.painter.setFont(f);
            raw.painter.drawText(x, y + fm.ascent(), s);
            y += pitch;
        };
        line(bold, c.field(QStringLiteral("Navn")).asString());
        line(plain, QStringLiteral("Att: ") + c.field(QStringLiteral("Kontakt")).asString());
        line(plain, c.field(QStringLiteral("Postadresse")).asString());
        line(plain, c.field(QStringLiteral("Gateadresse")).asString());
        line(bold, c.field(QStringLiteral("Postnr")).asString() + QStringLiteral("  ") +
                       c.field(QStringLiteral("Poststed")).asString());
        if (++col == 3) {
            col = 0;
            if (++row == 8) {
                row = 0;
                page = true;
            }
        }
    }
    raw.painter.end();
    return t.nsecsElapsed() / 1e6;
}

double PhoneOurs(BenchModule& m, const QString& file) {
    cp::PdfCanvas pdf(file);
    cp::SetPrinter(&pdf);
    QElapsedTimer t;
    t.start();
    cp::PrintPhoneList(m.firma(), QStringLiteral("Telefonliste"));
    const double ms = t.nsecsElapsed() / 1e6;
    cp::SetPrinter(nullptr);
    return ms;
}

double PhoneRaw(BenchModule& m, const QString& file) {
    QElapsedTimer t;
    t.start();
    Raw raw(file);
    const QFont body = raw.font("Courier New", 8, false);
    raw.painter.setFont(body);
    const QFontMetrics fm(body);
    const int pitch = fm.height() + fm.height() / 12, limit = raw.writer.height() * 9 / 10;
    int y = 400;
    cs::Table& c = m.firma();
    for (c.first(); !c.eof(); c.next()) {
        y += pitch;
        const QString s =
            QString::number(c.field(QStringLiteral("Nr")).asInteger()).leftJustified(7, ' ', true) +
            c.field(QStringLiteral("Navn")).asString().leftJustified(35, ' ', true) +
            c.field(QStringLiteral("Telefon")).asString().leftJustified(10, ' ', true) +
            QString(30, ' ') + c.field(QStringLiteral("Kontakt")).asString();
        raw.painter.drawText(0, y - fm.height() + fm.ascent(), s);
        if (y >= limit) {
            raw.writer.newPage();
            y = 400;
        }
    }
    raw.painter.end();
    return t.nsecsElapsed() / 1e6;
}

double GiroOurs(BenchModule& m, const QString& file) {
    core::database::InstallRecordRules(m);
    core::database::CurrentRecordRules()->setAskCompanyKind(false);
    if (!m.poster().active())
        m.poster().open();
    cp::PdfCanvas pdf(file);
    cp::SetPrinter(&pdf);
    cp::GiroPrinter giro(m.firma(), &m.poster());
    cp::GiroInput in = cp::DefaultGiroInput();
    in.mode = 2;
    in.account = QStringLiteral("1234.56.78903");
    m.firma().first();
    QElapsedTimer t;
    t.start();
    m.poster().database().beginBatch(1000);
    const auto printed = giro.PrintAlle(in);
    giro.PostFor(in, printed);
    m.poster().database().endBatch();
    const double ms = t.nsecsElapsed() / 1e6;
    cp::SetPrinter(nullptr);
    m.poster().close();
    core::database::RemoveRecordRules();
    return ms;
}

double GiroRaw(BenchModule& m, const QString& file, const QString& dbFile) {
    QElapsedTimer t;
    t.start();
    Raw raw(file);
    const QFont f = raw.font("Courier New", 10, true);
    raw.painter.setFont(f);
    const QFontMetrics fm(f);
    const int pitch = fm.height() + fm.height() / 12;
    sqlite3* db = nullptr;
    sqlite3_open(dbFile.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS p (nr REAL, navn TEXT, sum REAL, tekst TEXT, inn "
                 "REAL, ut REAL, type REAL)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO p VALUES (?,?,100,'',0,0,0)", -1, &st, nullptr);
    cs::Table& c = m.firma();
    bool first = true;
    for (c.first(); !c.eof(); c.next()) {
        if (!first)
            raw.writer.newPage();
        first = false;
        const QString name = c.field(QStringLiteral("Navn")).asString();
        const QStringList rows{name.leftJustified(30) + QStringLiteral("         100.00") +
                                   QString(10, ' ') + QStringLiteral("1234.56.78903"),
                               QStringLiteral("1234.56.78903"),
                               QString(75, ' ') + QStringLiteral("1.1.2027"),
                               QStringLiteral("Kundenummer: 1"),
                               QString(),
                               QString(),
                               QString(),
                               QString(),
                               name.leftJustified(50),
                               QStringLiteral("Postboks"),
                               QStringLiteral("0150 Oslo"),
                               QString(50, ' '),
                               QString(30, ' ') + QStringLiteral("      100    00")};
        int y = 0;
        for (int i = 0; i < rows.size(); ++i) {
            y += pitch * (i == 2 ? 2 : i == 8 ? 3 : i == 12 ? 5 : 1);
            raw.painter.drawText(0, y - fm.height() + fm.ascent(), rows[i]);
        }
        sqlite3_bind_double(st, 1, double(c.field(QStringLiteral("Nr")).asInteger()));
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    raw.painter.end();
    return t.nsecsElapsed() / 1e6;
}

long PeakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void Report(const char* name, double ours, double raw) {
    std::printf("%s %.1f %.1f %.2f\n", name, ours, raw, raw > 0 ? ours / raw : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toUtf8());
    core::environment::InitEnvironment({}, QCoreApplication::applicationFilePath());
    cp::SetPrintDialog([](cp::Canvas&) { return true; }); // no window to answer
    const QStringList args = app.arguments();

    // A child run: labels for n companies, then its peak memory.
    if (args.size() >= 3 && args[1] == QLatin1String("--rss")) {
        const int n = args[2].toInt();
        BenchModule m(dir.path());
        m.firma().open();
        Fill(m.firma(), n);
        LabelsOurs(m, dir.filePath(QStringLiteral("rss.pdf")));
        std::printf("rss %d %ld\n", n, PeakKb());
        std::fflush(stdout);
        m.firma().close();
        core::environment::FinishEnvironment();
        return 0;
    }

    const int n = args.size() >= 2 ? std::max(10, args[1].toInt()) : 10000;
    BenchModule m(dir.path());
    m.firma().open();
    Fill(m.firma(), n);
    Report("labels_pdf", LabelsOurs(m, dir.filePath(QStringLiteral("a.pdf"))),
           LabelsRaw(m, dir.filePath(QStringLiteral("b.pdf"))));
    Report("phone_list_pdf", PhoneOurs(m, dir.filePath(QStringLiteral("c.pdf"))),
           PhoneRaw(m, dir.filePath(QStringLiteral("d.pdf"))));
    m.firma().close();

    // 1,000 slips with their postings, on a table of 1,000 companies.
    QTemporaryDir giroDir;
    {
        BenchModule g(giroDir.path());
        g.firma().open();
        Fill(g.firma(), 1000);
        const double ours = GiroOurs(g, giroDir.filePath(QStringLiteral("e.pdf")));
        const double raw = GiroRaw(g, giroDir.filePath(QStringLiteral("f.pdf")),
                                   giroDir.filePath(QStringLiteral("raw.db")));
        Report("giro_1000_posted", ours, raw);
        g.firma().close();
    }
    core::environment::FinishEnvironment();

    for (int labels : {1000, 10000}) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--rss"), QString::number(labels)});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!child.waitForFinished(600000))
            std::printf("rss %d failed\n", labels);
        std::printf("%s", child.readAllStandardOutput().constData());
        std::fflush(stdout);
    }
    return 0;
}
