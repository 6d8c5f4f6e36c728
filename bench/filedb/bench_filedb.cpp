// The file database against the disk: `bench_filedb [companies] [contacts per company]`.
// Prints "name ours_ms raw_ms ratio" for
// - the company export against writing the finished file's bytes in large sequential
//   writes and one fdatasync;
// - the same records written with tDataArk directly against the same kind of write;
// - opening and walking the exported file against reading it once, both with the file in
//   the system's cache (as it is right after the export) and both from disk (the file's
//   cached pages dropped before each).

#include "database/catalogue/catalogue.h"
#include "environment/environment.h"
#include "filedb/export/tableexport.h"
#include "filedb/tdataark.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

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

double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The same tree of records the export makes, written as plain data nodes. The phases stay
// out of line, so that a profile of the run shows each on its own.
[[gnu::noinline]] double RecordsMs(const QString& file, int companies, int contacts) {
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
    return Ms(t);
}

// As many bytes as `size`, in writes of 1 MiB, then one fdatasync.
double SequentialWriteMs(const QString& file, qint64 size) {
    QFile::remove(file);
    std::vector<char> block(1 << 20, 'z');
    QElapsedTimer t;
    t.start();
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    for (qint64 done = 0; fd >= 0 && done < size;) {
        const ssize_t n =
            ::write(fd, block.data(), size_t(std::min<qint64>(qint64(block.size()), size - done)));
        if (n <= 0)
            break;
        done += n;
    }
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
    const double ms = Ms(t);
    QFile::remove(file);
    return ms;
}

// Drops what the system caches of the file, so that the next read comes from disk.
void DropCached(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The whole file once, in reads of 1 MiB.
double SequentialReadMs(const QString& file) {
    std::vector<char> block(1 << 20);
    QElapsedTimer t;
    t.start();
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    qint64 sum = 0;
    while (fd >= 0) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n <= 0)
            break;
        sum += block[0];
    }
    if (fd >= 0)
        ::close(fd);
    if (sum == 42)
        std::printf(" ");
    return Ms(t);
}

// Every node of the file: its record, its name and its data, depth first.
[[gnu::noinline]] double WalkMs(const QString& file, qint64& nodes) {
    QElapsedTimer t;
    t.start();
    fdb::tDataArk db;
    db.Open(file, fdb::ReaderOptions());
    std::vector<qint32> pending{0};
    qint64 bytes = 0;
    nodes = 0;
    QByteArray data;
    while (!pending.empty()) {
        const qint32 pos = pending.back();
        pending.pop_back();
        if (db.GoTo(pos) != 0)
            continue;
        ++nodes;
        const fdb::NodeRecord r = db.pointer().record;
        bytes += db.GetName().size();
        if (r.data() != 0 && db.ReadData(data) > 0)
            bytes += data.size();
        if (r.down() != 0)
            pending.push_back(r.down());
        if (r.right() != 0)
            pending.push_back(r.right());
    }
    db.Close();
    if (bytes == 0)
        std::printf("nothing walked\n");
    return Ms(t);
}

void Line(const char* name, double ours, double raw) {
    std::printf("%s %.1f %.1f %.2f\n", name, ours, raw, ours / raw);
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
            lever.field(QStringLiteral("Navn"))
                .setAsString(QStringLiteral("Firma %1").arg(i, 6, 10, QLatin1Char('0')));
            lever.field(QStringLiteral("Nr")).setAsInteger(12001 + i);
            lever.field(QStringLiteral("Poststed")).setAsString(QStringLiteral("Bergen"));
            lever.field(QStringLiteral("Kunde")).setAsBoolean(true);
            lever.field(QStringLiteral("Kredittsum")).setAsFloat(1000.0 + i);
            lever.post();
            for (int k = 0; k < contacts; ++k) {
                kontakt.append();
                kontakt.field(QStringLiteral("Nr")).setAsInteger(12001 + i);
                kontakt.field(QStringLiteral("Kontakt"))
                    .setAsString(QStringLiteral("Person %1").arg(k));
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
    const double exportMs = Ms(t);
    const qint64 exportSize = QFileInfo(file).size();
    Line("export_vs_sequential_write", exportMs,
         SequentialWriteMs(dir.filePath(QStringLiteral("sequential.bin")), exportSize));

    const QString records = dir.filePath(QStringLiteral("records.pdb256"));
    const double recordsMs = RecordsMs(records, companies, contacts);
    Line("records_vs_sequential_write", recordsMs,
         SequentialWriteMs(dir.filePath(QStringLiteral("sequential.bin")),
                           QFileInfo(records).size()));

    const double readMs = SequentialReadMs(file);
    qint64 nodes = 0;
    const double walkMs = WalkMs(file, nodes);
    Line("walk_vs_sequential_read", walkMs, readMs);
    DropCached(file);
    const double diskReadMs = SequentialReadMs(file);
    DropCached(file);
    qint64 diskNodes = 0;
    const double diskWalkMs = WalkMs(file, diskNodes);
    Line("walk_vs_disk_read", diskWalkMs, diskReadMs);
    std::printf("table_walk_only %.1f\n", scanMs);
    std::printf("file_bytes %lld nodes %lld\n", static_cast<long long>(exportSize),
                static_cast<long long>(nodes));
    ce::FinishEnvironment();
    return 0;
}
