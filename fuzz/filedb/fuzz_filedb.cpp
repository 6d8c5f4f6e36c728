// Opens a database file given by the fuzzer and walks it: every node is read, named,
// described and its data and definitions loaded. The first input byte chooses the mode
// (read-only, system-only tree, copy mode, following links, renaming); the rest is the file.

#include "filedb/tdataark.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace fdb = orvika::core::filedb;

namespace {

QString Folder() {
    static const QString dir = [] {
        const QString d =
            QDir::tempPath() + QStringLiteral("/fuzz_filedb_") + QString::number(::getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

void Walk(fdb::tDataArk& db, bool rename) {
    std::vector<qint32> todo{0};
    std::unordered_set<qint32> seen;
    int budget = 512;
    while (!todo.empty() && budget-- > 0) {
        const qint32 pos = todo.back();
        todo.pop_back();
        if (!seen.insert(pos).second || db.GoTo(pos) != 0)
            continue;
        const fdb::NodeRecord r = db.pointer().record;
        db.Describe();
        db.GetComment();
        QByteArray data;
        db.ReadData(data);
        db.DescribeLink();
        if (db.GoTo(pos) == 0) {
            const QString name = db.GetName();
            if (db.LoadDefinitions(name) == 0 && db.SeekData() >= 0 &&
                db.Seek(db.filePosition() + 16)) {
                fdb::FieldDescriptor d;
                for (int i = 0; i < std::min(db.fieldCount(), 64) && db.GetField(i, d); ++i)
                    db.ReadValue(i);
            }
            if (rename && !name.isEmpty())
                db.SetName(name + QLatin1Char('x'));
        }
        db.SeekData();
        for (qint32 next : {r.down(), r.right(), r.up(), r.left(), r.definitions(), r.copySource()})
            if (next != 0)
                todo.push_back(next);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QString path = Folder() + QStringLiteral("/db.pdb256");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    fdb::OpenOptions options;
    options.readOnly = mode & 1;
    options.createMode = (mode & 2) ? 1 : 0;
    // A cache of one page goes to disk on nearly every write.
    options.cacheBytes = (mode & 64) ? (64 << 10) : fdb::DataFile::kDefaultCacheBytes;

    fdb::tDataArk db;
    db.setCopyMode(mode & 4);
    db.Open(path, options);
    if (!db.isOpen())
        return 0;
    db.pointer().followLinks = mode & 8;
    try {
        db.ScanForString(QStringLiteral("Definitions"), true);
        db.ScanForString(QString(), true);
        Walk(db, mode & 16);
        if (db.isOpen() && (mode & 32)) {
            db.LoadDefinitions(QStringLiteral("Database Bruker"));
            db.DescribeRecord();
            db.FollowLink(false);
        }
    } catch (const fdb::InOutError&) {
        // A link may have left the database closed; inserting then ends with this.
    }
    if (db.isOpen())
        db.Close();
    return 0;
}
