// Writes a few well-formed database files as the fuzzer's starting corpus: both kinds of
// new file, and one with definitions (one inheriting), records and a link. Each file is
// prefixed with the mode byte the fuzz target reads first.

#include "filedb/tdataark.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdio>

namespace fdb = orvika::core::filedb;

namespace {

fdb::OpenOptions Creating(int mode) {
    fdb::OpenOptions o;
    o.autoCreate = true;
    o.createMode = mode;
    return o;
}

fdb::FieldDescriptor Field(const char* label, quint16 type, quint16 size) {
    fdb::FieldDescriptor d;
    d.label = QString::fromLatin1(label);
    d.type = type;
    d.size = size;
    d.width = 10;
    return d;
}

void Save(const QString& from, const QString& to, char mode) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    out.write(&mode, 1);
    out.write(in.readAll());
}

void Records(const QString& path) {
    fdb::tDataArk db;
    db.Open(path, Creating(0));
    db.CreateDefinitions(QStringLiteral("Person"));
    db.AddField(Field("Navn", 16, 21));
    db.AddField(Field("Alder", 3, 2));
    db.FinishDefinitions();
    db.CreateDefinitions(QStringLiteral("Ansatt"));
    db.AddField(Field("Person", 0, 23));
    db.AddField(Field("Lonn", 8, 8));
    db.AddField(Field("Aktiv", 32, 1));
    db.AddField(Field("Dato", 43, 8));
    db.FinishDefinitions();
    db.LoadDefinitions(QStringLiteral("Ansatt"));
    const qint32 defs = db.currentPosition();
    db.ScanForString(QStringLiteral("Data"), true);
    db.AddNode(fdb::DirDown, QStringLiteral("Personal"));
    db.setDirection(fdb::DirRight);
    for (int i = 0; i < 3; ++i) {
        db.AddDataNode(QByteArray(17, '\0'));
        db.Seek(qint64(db.pointer().record.data()) + 16);
        db.SetValueDouble(1000.5 * i);
        db.WriteValue(3);
        db.SetValueBool(i % 2);
        db.WriteValue(4);
        db.pointer().record.setI32(fdb::NodeRecord::kDefinitions, defs);
        db.Save();
        db.setDirection(fdb::DirDown);
    }
    QByteArray link(768, '\0');
    qToLittleEndian<qint32>(0x81, link.data() + 100);
    link[128] = 9;
    link.replace(129, 9, "db.pdb256");
    link[512] = 4;
    link.replace(513, 4, "Data");
    db.AddDataNode(link);
    db.pointer().record.setI32(fdb::NodeRecord::kKind, fdb::KindLink);
    db.Save();
    db.Close();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const QString work = QDir::tempPath() + QStringLiteral("/filedb_seeds.pdb256");
    for (int mode : {0, 1}) {
        QFile::remove(work);
        fdb::tDataArk db;
        db.Open(work, Creating(mode));
        db.Close();
        Save(work, out + QStringLiteral("/new_mode%1").arg(mode), char(mode ? 2 : 0));
    }
    QFile::remove(work);
    Records(work);
    Save(work, out + QStringLiteral("/records"), 0);
    Save(work, out + QStringLiteral("/records_links"), char(8 | 32));
    Save(work, out + QStringLiteral("/records_rename_copy"), char(4 | 16));
    QFile::remove(work);
    return 0;
}
