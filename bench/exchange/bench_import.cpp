// The imports against a raw baseline measured in the same run:
//   bench_import [register companies] [imported rows]
// Ours: read the file, parse it, check every company for duplicates (indexed lookups), and
// write it through the table operations with the record rules, as the menu does. Raw: read
// the same file and insert the same rows with one prepared statement in one transaction on
// the same connection (so the same indexes and collation). Both for vCards and for CSV.
// Also prints the memory the duplicate check takes on a small and on the large register.
// Prints "name ours_ms raw_ms ratio".

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "exchange/addressimport.h"
#include "storage/backend.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace ex = orvika::core::exchange;
namespace st = orvika::core::storage;
namespace cd = orvika::core::database;

namespace {

const QString kAlias = QStringLiteral("Bench");

class Module : public cd::DataModule {
public:
    Module(const QString& dir, const QString& name) {
        m_db = st::Database::openEmbedded(dir + QStringLiteral("/etc-") + name);
        m_db->addAlias(kAlias, dir + QLatin1Char('/') + name);
        for (const char* t : {"Lever", "Kontakt"}) {
            const st::TableDef* def = cd::CatalogueTable(QString::fromLatin1(t));
            m_db->createTable(kAlias, *def);
            m_tables.push_back(std::make_unique<st::Table>(*m_db, *def));
            m_tables.back()->setDatabaseName(kAlias);
        }
        m_tables[1]->setMaster(m_tables[0].get(), QStringLiteral("Nr"), QStringLiteral("Nr"));
    }
    ~Module() override {
        cd::RemoveRecordRules();
        m_tables[1]->setMaster(nullptr, QString(), QString());
        for (auto& t : m_tables)
            t->close();
    }
    st::Table* table(const QString& name) override {
        for (auto& t : m_tables)
            if (t->componentName().compare(name, Qt::CaseInsensitive) == 0)
                return t.get();
        return nullptr;
    }
    st::Database& database() override { return *m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const cd::WorkTimeValues& workTime() const override { return m_work; }
    st::Table& lever() { return *m_tables[0]; }

private:
    std::unique_ptr<st::Database> m_db;
    std::vector<std::unique_ptr<st::Table>> m_tables;
    cd::WorkTimeValues m_work;
};

void Fill(Module& m, int companies) {
    st::Table t(m.database(), *cd::CatalogueTable(QStringLiteral("Lever")));
    t.setDatabaseName(kAlias);
    t.open();
    st::Batch batch(m.database(), 20000);
    for (int i = 0; i < companies; ++i) {
        t.append();
        t.field(QStringLiteral("Navn"))
            .setAsString(QStringLiteral("Firma %1 AS").arg(i, 7, 10, QLatin1Char('0')));
        t.field(QStringLiteral("Nr")).setAsInteger(20001 + i);
        t.field(QStringLiteral("Postnr")).setAsString(QStringLiteral("%1").arg(1000 + i % 9000));
        t.field(QStringLiteral("E_Mail")).setAsString(QStringLiteral("post%1@firma.no").arg(i));
        t.field(QStringLiteral("OrgNr")).setAsString(QString::number(900000000 + i));
        t.field(QStringLiteral("Leverandor")).setAsBoolean(true);
        t.post();
    }
    batch.commit();
    t.close();
}

struct Incoming {
    QString name, contact, phone, mail, street, postnr, town;
};

std::vector<Incoming> Rows(int n) {
    std::vector<Incoming> rows;
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        rows.push_back({QStringLiteral("Ny %1 AS").arg(i, 7, 10, QLatin1Char('0')),
                        QStringLiteral("Kari Nordmann %1").arg(i), QStringLiteral("22 33 44 55"),
                        // every 50th shares an e-mail address with the register
                        i % 50 == 0 ? QStringLiteral("post%1@firma.no").arg(i)
                                    : QStringLiteral("ny%1@ny.no").arg(i),
                        QStringLiteral("Storgata %1").arg(i % 200), QStringLiteral("0150"),
                        QStringLiteral("Oslo")});
    return rows;
}

QByteArray VCards(const std::vector<Incoming>& rows) {
    QByteArray b;
    for (const Incoming& r : rows)
        b += ("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + r.contact +
              "\r\nN:" + r.contact.section(QLatin1Char(' '), 1) + ";" +
              r.contact.section(QLatin1Char(' '), 0, 0) + ";;;\r\nORG:" + r.name +
              "\r\nADR;TYPE=WORK:;;" + r.street + ";" + r.town + ";;" + r.postnr +
              ";\r\nTEL;TYPE=WORK,VOICE:" + r.phone + "\r\nEMAIL;TYPE=INTERNET:" + r.mail +
              "\r\nEND:VCARD\r\n")
                 .toUtf8();
    return b;
}

QByteArray Csv(const std::vector<Incoming>& rows) {
    QByteArray b = "Navn;E-postadresse;Adresse, arbeid;Postnummer;Postnummer;Poststed;Poststed;"
                   "Telefon, arbeid;Firma\r\n";
    for (const Incoming& r : rows)
        b += (r.contact + ";" + r.mail + ";" + r.street + ";;" + r.postnr + ";;" + r.town + ";" +
              r.phone + ";" + r.name + "\r\n")
                 .toUtf8();
    return b;
}

long RssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Read, parse, check, write as the menu does.
double Ours(Module& m, ex::ImportFormat f, const QString& file) {
    QElapsedTimer t;
    t.start();
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    ex::ParseResult parsed = ex::ParseImport(f, in);
    ex::ImportPlan plan = ex::PlanImport(f, std::move(parsed), m.lever());
    plan.fileName = file;
    const ex::ImportOutcome out = ex::RunImport(plan, m, {});
    if (!out.ok)
        std::fprintf(stderr, "import failed: %s\n", qPrintable(out.error));
    return double(t.nsecsElapsed()) / 1e6;
}

// Read the file and insert the same rows with one prepared statement in one transaction.
double Raw(Module& m, const std::vector<Incoming>& rows, const QString& file, qint64 firstNr) {
    QElapsedTimer t;
    t.start();
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    st::Backend& b = st::raw::backend(m.database());
    auto s = b.prepare(QStringLiteral("INSERT INTO %1 (\"Navn\", \"Kontakt\", \"Telefon\", "
                                      "\"E_Mail\", \"Gateadresse\", \"Postnr\", \"Poststed\", "
                                      "\"Nr\", \"Leverandor\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)")
                           .arg(b.tableRef(kAlias, QStringLiteral("Lever"))));
    b.begin();
    qint64 nr = firstNr;
    for (const Incoming& r : rows) {
        s->bindText(1, r.name);
        s->bindText(2, r.contact);
        s->bindText(3, r.phone);
        s->bindText(4, r.mail);
        s->bindText(5, r.street);
        s->bindText(6, r.postnr);
        s->bindText(7, r.town);
        s->bindInt(8, nr++);
        s->execute();
        s->reset();
    }
    b.commit();
    if (bytes.isEmpty())
        std::fprintf(stderr, "empty file\n");
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int companies = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int imported = argc > 2 ? std::atoi(argv[2]) : 100000;
    orvika::test::TempProfile profile;
    orvika::test::ScriptedUi ui;
    QTemporaryDir dir;

    // The duplicate check's memory on a small and on the large register.
    const std::vector<Incoming> rows = Rows(imported);
    const QString vcf = dir.filePath(QStringLiteral("inn.vcf"));
    const QString csv = dir.filePath(QStringLiteral("inn.csv"));
    {
        QFile f(vcf);
        f.open(QIODevice::WriteOnly);
        f.write(VCards(rows));
        QFile g(csv);
        g.open(QIODevice::WriteOnly);
        g.write(Csv(rows));
    }
    auto checkMemory = [&](Module& m, const char* label) {
        QFile in(vcf);
        in.open(QIODevice::ReadOnly);
        ex::ParseResult parsed = ex::ParseImport(ex::ImportFormat::VCard, in);
        const long before = RssKb();
        QElapsedTimer t;
        t.start();
        ex::ImportPlan plan = ex::PlanImport(ex::ImportFormat::VCard, std::move(parsed), m.lever());
        std::printf("check_%s %.1f ms, rss +%ld kB, %d duplicates\n", label,
                    double(t.nsecsElapsed()) / 1e6, RssKb() - before,
                    plan.count(ex::ImportMatch::Duplicate));
    };
    {
        Module small(dir.path(), QStringLiteral("small"));
        Fill(small, companies / 100);
        small.lever().open();
        checkMemory(small, "small_register");
    }
    Module m(dir.path(), QStringLiteral("large"));
    Fill(m, companies);
    // As the program does: the rules before the tables open (opening makes their indexes).
    cd::InstallRecordRules(m);
    m.lever().open();
    m.table(QStringLiteral("KontaktTable"))->open();
    checkMemory(m, "large_register");

    const double oursV = Ours(m, ex::ImportFormat::VCard, vcf);
    const double rawV = Raw(m, rows, vcf, 5000000);
    std::printf("vcard %.1f %.1f %.2f\n", oursV, rawV, oursV / rawV);
    const double oursC = Ours(m, ex::ImportFormat::OutlookCsv, csv);
    const double rawC = Raw(m, rows, csv, 6000000);
    std::printf("csv %.1f %.1f %.2f\n", oursC, rawC, oursC / rawC);
    return 0;
}
