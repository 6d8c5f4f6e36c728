// The company export into the file database against writing the same records with
// tDataArk directly: `bench_filedb [companies] [contacts per company]`.
// Prints "name ours_ms raw_ms ratio".

#include "database/catalogue/catalogue.h"
#include "filedb/export/tableexport.h"
#include "filedb/tdataark.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace fdb = orvika::core::filedb;
namespace st = orvika::core::storage;
namespace dbs = orvika::core::database;
namespace ce = orvika::core::environment;
namespace set = orvika::core::settings;

namespace {

const QString kAlias = QStringLiteral("Bench");

int PayloadSize(const QString& tableName) {
    int size = 0;
    for (const auto& fd : dbs::CatalogueTable(tableName)->fields)
        size += fdb::ExportDescriptor(fd).size;
    return size;
}

// The same tree of records the export makes, written as plain data nodes.
double RawMs(const QString& file, int companies, int contacts) {
    QFile::remove(file);
    QElapsedTimer t;
    t.start();
    fdb::tDataArk db;
    fdb::OpenOptions options;
    options.autoCreate = true;
    db.Open(file, options);
    const QByteArray company(PayloadSize(QStringLiteral("Lever")), 'x');
    const QByteArray contact(PayloadSize(QStringLiteral("Kontakt")), 'y');
    db.AddNode(fdb::DirDown, QStringLiteral("Firmaer"));
    db.setDirection(fdb::DirRight);
    for (int i = 0; i < companies; ++i) {
        db.AddDataNode(company);
        db.Push();
        db.setDirection(fdb::DirRight);
        for (int k = 0; k < contacts; ++k) {
            db.AddDataNode(contact);
            db.setDirection(fdb::DirDown);
        }
        db.PopGo();
        db.setDirection(fdb::DirDown);
    }
    db.Close();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int companies = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int contacts = argc > 2 ? std::atoi(argv[2]) : 2;
    QTemporaryDir dir;
    qputenv("APPDATA", dir.path().toLocal8Bit());
    ce::InitEnvironment({}, dir.filePath(QStringLiteral("bin/orvika")));
    set::SetSection(QStringLiteral("RAVNHOLT-SERVER"));
    set::WriteBool(QStringLiteral("AutoCreateDatabase"), true);
    set::ResetSection();

    auto db = st::Database::openEmbedded(dir.filePath(QStringLiteral("etc")));
    db->addAlias(kAlias, dir.filePath(QStringLiteral("bench")));
    db->createTable(kAlias, *dbs::CatalogueTable(QStringLiteral("Lever")));
    db->createTable(kAlias, *dbs::CatalogueTable(QStringLiteral("Kontakt")));
    {
        st::Table lever(*db, *dbs::CatalogueTable(QStringLiteral("Lever")));
        st::Table kontakt(*db, *dbs::CatalogueTable(QStringLiteral("Kontakt")));
        lever.setDatabaseName(kAlias);
        kontakt.setDatabaseName(kAlias);
        lever.open();
        kontakt.open();
        st::Batch batch(*db, 5000);
        for (int i = 0; i < companies; ++i) {
            lever.append();
            lever.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Firma %1").arg(i, 6, 10, QLatin1Char('0')));
            lever.field(QStringLiteral("Nr")).setAsInteger(12001 + i);
            lever.field(QStringLiteral("Poststed")).setAsString(QStringLiteral("Bergen"));
            lever.field(QStringLiteral("Kunde")).setAsBoolean(true);
            lever.field(QStringLiteral("Kredittsum")).setAsFloat(1000.0 + i);
            lever.post();
            for (int k = 0; k < contacts; ++k) {
                kontakt.append();
                kontakt.field(QStringLiteral("Nr")).setAsInteger(12001 + i);
                kontakt.field(QStringLiteral("Kontakt")).setAsString(QStringLiteral("Person %1").arg(k));
                kontakt.post();
            }
        }
        batch.commit();
    }

    // What the storage layer alone costs: the same walk through companies and contacts.
    QElapsedTimer scan;
    scan.start();
    {
        st::Table lever(*db, *dbs::CatalogueTable(QStringLiteral("Lever")));
        st::Table kontakt(*db, *dbs::CatalogueTable(QStringLiteral("Kontakt")));
        lever.setDatabaseName(kAlias);
        kontakt.setDatabaseName(kAlias);
        lever.open();
        kontakt.open();
        kontakt.setMaster(&lever, QStringLiteral("Nr"), QStringLiteral("Nr"));
        qint64 n = 0;
        for (lever.first(); !lever.eof(); lever.next())
            for (kontakt.first(); !kontakt.eof(); kontakt.next())
                n += kontakt.field(QStringLiteral("Kontakt")).asString().size();
        kontakt.setMaster(nullptr, QString(), QString());
        if (n == 0)
            std::printf("no contacts\n");
    }
    const double scanMs = double(scan.nsecsElapsed()) / 1e6;

    const QString file = dir.filePath(QStringLiteral("vindral.pdb256"));
    QElapsedTimer t;
    t.start();
    fdb::ExportRavnholtDatabase(*db, kAlias, file);
    const double ours = double(t.nsecsElapsed()) / 1e6;
    const double raw = RawMs(dir.filePath(QStringLiteral("raw.pdb256")), companies, contacts);
    std::printf("export_companies_%d_contacts_%d %.1f %.1f %.2f\n", companies, companies * contacts, ours, raw,
                ours / raw);
    std::printf("table_walk_only %.1f\n", scanMs);
    ce::FinishEnvironment();
    return 0;
}
