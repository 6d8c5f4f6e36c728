// orvika-cli filedb-dump: the file is only read, whatever it holds, and whatever keeps it
// from being shown is said in Norwegian with a non-zero exit.

#include "filedb/export/tableexport.h"
#include "filedbfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unordered_set>

using namespace orvika::test::filedb;

namespace {

const QString kNoData = QStringLiteral("** Ingen data (denne linjen kan endres elles slettes) **");

struct DumpCase {
    const char* name;
    // Makes the file at the path; may return a database that holds it open meanwhile.
    std::function<std::unique_ptr<fdb::tDataArk>(FileDbTest&, const QString&)> make;
    int exitCode;
    const char* error; // the message on stderr before the file name, or "" for none
    // Checks the lines on stdout.
    std::function<void(const QStringList&)> lines;
};

std::unique_ptr<fdb::tDataArk> Full(FileDbTest& t, const QString&) {
    t.makeFile();
    return nullptr;
}

std::unique_ptr<fdb::tDataArk> RootOnly(FileDbTest& t, const QString& path) {
    t.makeFile();
    t.patchI32(12, 0);
    QFile::resize(path, 256);
    return nullptr;
}

std::unique_ptr<fdb::tDataArk> Bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return nullptr;
}

void Has(const QStringList& lines, const QString& line) {
    EXPECT_TRUE(lines.contains(line)) << line.toStdString() << " not in\n"
                                      << lines.join('\n').toStdString();
}

const DumpCase kCases[] = {
    {"WholeTree", Full, 0, "",
     [](const QStringList& l) {
         Has(l, QStringLiteral("System"));
         Has(l, QStringLiteral("  ") + kNoData);
         Has(l, QStringLiteral("    Database Bruker"));
     }},
    {"RootOnly", RootOnly, 0, "", [](const QStringList& l) { EXPECT_TRUE(l.isEmpty()); }},
    {"RootOnlyAndReadOnlyMode",
     [](FileDbTest& t, const QString& path) {
         RootOnly(t, path);
         QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ReadOther);
         return std::unique_ptr<fdb::tDataArk>();
     },
     0, "", [](const QStringList& l) { EXPECT_TRUE(l.isEmpty()); }},
    {"RootWithoutItsTree",
     [](FileDbTest& t, const QString&) {
         t.makeFile();
         t.patchI32(12, 0);
         return std::unique_ptr<fdb::tDataArk>();
     },
     1, "Filen er skadet: ", [](const QStringList& l) { EXPECT_TRUE(l.isEmpty()); }},
    {"InUse",
     [](FileDbTest& t, const QString& path) {
         t.makeFile();
         auto db = std::make_unique<fdb::tDataArk>();
         db->Open(path, t.m_options);
         return db;
     },
     1, "Filen er i bruk av et annet program: ",
     [](const QStringList& l) { EXPECT_TRUE(l.isEmpty()); }},
    {"NotADatabase",
     [](FileDbTest&, const QString& path) { return Bytes(path, QByteArray(600, 'x')); }, 1,
     "Filen er ikke en Ravnholt-database: ",
     [](const QStringList& l) { EXPECT_TRUE(l.isEmpty()); }},
    {"ShorterThanARecord",
     [](FileDbTest&, const QString& path) { return Bytes(path, QByteArray(10, '\0')); }, 1,
     "Filen er ikke en Ravnholt-database: ",
     [](const QStringList& l) { EXPECT_TRUE(l.isEmpty()); }},
    {"LinkOutsideTheFile",
     [](FileDbTest& t, const QString&) {
         t.makeFile();
         const FileView f = t.view();
         t.patchI32(f.i32(f.find(QStringLiteral("Data")) + 20) + 12, 10'000'000);
         return std::unique_ptr<fdb::tDataArk>();
     },
     1, "Filen er skadet, treet er ikke vist helt (se loggfilen): ",
     [](const QStringList& l) { Has(l, QStringLiteral("  ") + kNoData); }},
    {"DeeperThanThePositionStack",
     [](FileDbTest& t, const QString& path) {
         fdb::tDataArk db;
         db.Open(path, t.m_options);
         for (int i = 1; i <= 300; ++i)
             db.AddNode(fdb::DirRight, QStringLiteral("Nivå %1").arg(i));
         db.Close();
         return std::unique_ptr<fdb::tDataArk>();
     },
     0, "",
     [](const QStringList& l) {
         ASSERT_FALSE(l.isEmpty());
         EXPECT_EQ(l.last(), QString(301 * 2, QLatin1Char(' ')) + QStringLiteral("Nivå 300"));
     }},
    {"Missing", [](FileDbTest&, const QString&) { return std::unique_ptr<fdb::tDataArk>(); }, 1,
     "Filen finnes ikke: ", [](const QStringList& l) { EXPECT_TRUE(l.isEmpty()); }},
};

void PrintTo(const DumpCase& c, std::ostream* os) {
    *os << c.name;
}

class Dump : public FileDbTest, public ::testing::WithParamInterface<DumpCase> {};

} // namespace

TEST_P(Dump, ReadsOnlyAndSaysWhatKeepsTheTreeFromBeingShown) {
    const DumpCase& c = GetParam();
    const auto holder = c.make(*this, m_path);
    const FileState before = StateOf(m_path);
    QProcess cli;
    // Without a runtime folder Qt warns on stderr, where only the program's own words belong.
    const QString runtime = m_profile.workDir() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(ORVIKA_CLI), {QStringLiteral("filedb-dump"), m_path});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), c.exitCode);
    const QString err = QString::fromUtf8(cli.readAllStandardError()).trimmed();
    EXPECT_EQ(err.toStdString(),
              (*c.error ? QString::fromUtf8(c.error) + m_path : QString()).toStdString());
    c.lines(QString::fromUtf8(cli.readAllStandardOutput())
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    EXPECT_EQ(StateOf(m_path), before);
    EXPECT_EQ(QFileInfo::exists(m_path), before.mode != 0);
    EXPECT_FALSE(QFileInfo::exists(m_path + QStringLiteral(".backup")));
}

INSTANTIATE_TEST_SUITE_P(Files, Dump, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DumpCase>& i) {
                             return std::string(i.param.name);
                         });

// A file the user may not read: root reads anything, so this one is seen from inside.
TEST_F(FileDbTest, DumpOfAnUnreadableFileSaysSo) {
    makeFile();
    ASSERT_TRUE(QFile::setPermissions(m_path, QFileDevice::Permissions()));
    const FileState before = StateOf(m_path);
    fdb::DumpResult dump;
    {
        WithoutDacOverride guard(true);
        dump = fdb::DumpTree(m_path);
    }
    EXPECT_TRUE(dump.lines.isEmpty());
    EXPECT_EQ(
        dump.error,
        QStringLiteral("Filen kan ikke leses: %1 (5 Ikke tilgang til fil/mappe)").arg(m_path));
    EXPECT_EQ(StateOf(m_path), before);
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {

// An independent look at what is on disk: every link reachable from the root leads to a
// node record inside the file (length 256, its own position), and every name record and
// data block a reachable node names lies inside the file. Empty when nothing is damaged.
QStringList DamagedLinks(const FileView& f) {
    QStringList bad;
    std::vector<qint32> todo{0};
    std::unordered_set<qint32> seen;
    while (!todo.empty()) {
        const qint32 n = todo.back();
        todo.pop_back();
        if (!seen.insert(n).second)
            continue;
        if (!f.has(n, 256) || f.i32(n) != 256 || f.i32(n + 4) != n) {
            bad << QStringLiteral("no node record at %1").arg(n);
            continue;
        }
        for (const int link : {12, 20})
            if (f.i32(n + link) != 0)
                todo.push_back(f.i32(n + link));
        const qint32 name = f.i32(n + 68);
        if (name != 0 && (!f.has(name, 264) || f.u16(name) != 264 || f.i32(name + 4) != n))
            bad << QStringLiteral("name of %1 at %2 not there").arg(n).arg(name);
        const qint32 data = f.i32(n + 40);
        if (data != 0 && (!f.has(data, 16) || f.i32(data) < 16 || !f.has(data, f.i32(data))))
            bad << QStringLiteral("data of %1 at %2 not there").arg(n).arg(data);
    }
    return bad;
}

} // namespace

// A program killed in the middle of writing leaves a file whose links all lead to records
// that are on disk: the records go to disk before the links that point to them. The
// writer is killed at several sizes of the file, however far its cache had come.
TEST_F(FileDbTest, AWriterKilledMidwayLeavesNoLinkToAMissingRecord) {
    ce::env().verbose = false; // a log line per record would set the writer's pace
    for (const qint64 killAt : {qint64(300) << 10, qint64(2) << 20, qint64(6) << 20}) {
        SCOPED_TRACE(killAt);
        QFile::remove(m_path);
        m_options.cacheBytes = 256 << 10;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The writer: the companies and contacts of an export, as long as it lives.
            fdb::tDataArk db;
            db.Open(m_path, m_options);
            db.AddNode(fdb::DirDown, QStringLiteral("Firmaer"));
            db.setDirection(fdb::DirRight);
            for (int i = 0; i < 200000; ++i) {
                db.AddDataNode(QByteArray(900, 'f'));
                db.Push();
                db.setDirection(fdb::DirRight);
                for (int k = 0; k < 2; ++k) {
                    db.AddNode(k == 0 ? fdb::DirRight : fdb::DirDown,
                               QStringLiteral("Kontakt %1").arg(k));
                    db.setDirection(fdb::DirDown);
                }
                db.PopGo();
                db.setDirection(fdb::DirDown);
            }
            db.Close();
            ::_exit(0);
        }
        while (QFileInfo(m_path).size() < killAt) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child)
                FAIL() << "the writer ended before it was killed";
            ::usleep(200);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        const FileView f = view();
        EXPECT_EQ(DamagedLinks(f), QStringList());
        // The program's own reader shows it without a refused read.
        const fdb::DumpResult dump = fdb::DumpTree(m_path);
        EXPECT_EQ(dump.error, QString());
        EXPECT_FALSE(dump.lines.isEmpty());
    }
}
