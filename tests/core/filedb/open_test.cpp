// Opening with the options its caller gives: creation, backup, read-only, the lock, the log.

#include "filedbfixture.h"

#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace orvika::test::filedb;

// Runs Open under the conditions a caller can meet and checks the object's state, the bytes on
// disk and the log lines that result. On an intact file Open leaves the Datapointer on the first
// data line. A failed Open leaves the object closed with an error code; reads then return failure
// values and insertions throw InOutError. A read-only database, by contrast, turns writes down
// without throwing. The tests share the fixture's path and options and set the options before the
// Open they are meant for.
TEST_F(FileDbTest, CreatingAFileLogsEachStep) {
    const int errors = fnd::LogErrorCount();
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    db.Close();
    const QStringList log = ravnLines();
    const QString p = m_path;
    // The positions follow from the record sizes: System's node takes 256 to 511 and its name 264
    // bytes from 512, so Version's node starts at 776 and its name at 776 + 256 = 1032.
    const QStringList expected = {
        "RAVNAPI: Verbose logging enabled.",
        "RAVNAPI: Database filename is set to " + p,
        "RAVNAPI: AutoCreate Database enabled.",
        "RAVNAPI: creating file " + p,
        "RAVNAPI: FILENAME:" + p + " TASK:create database",
        "RAVNAPI: FILENAME:" + p + " TASK:write in database",
        "RAVNAPI: Datapointer.NewDown pos: 256",
        "RAVNAPI: creating header \"System\" at offset 512",
        "RAVNAPI: Datapointer.NewRight pos: 776",
        "RAVNAPI: creating header \"Version\" at offset 1032",
    };
    // The lines of the later nodes lie between this range and the last two lines and are not
    // compared.
    EXPECT_EQ(log.mid(0, expected.size()), expected);
    EXPECT_EQ(log.mid(log.size() - 2),
              QStringList({"RAVNAPI: closing file " + p,
                           "RAVNAPI: FILENAME:" + p + " TASK:closing database"}));
    EXPECT_EQ(fnd::LogErrorCount(), errors);
}

TEST_F(FileDbTest, VerboseLinesNeedTheVerboseFlag) {
    // SetUp turned the flag on; it has to be off before makeFile, whose Open logs as well.
    ce::env().verbose = false;
    makeFile();
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    // The first data line has no node below it in a new file, so this step has no link to follow,
    // and not even that may leave a "no pointer" line.
    db.GoDown();
    db.Close();
    for (const QString& line : ravnLines()) {
        EXPECT_FALSE(line.contains("Verbose") || line.contains("Datapointer") ||
                     line.contains("header") || line.contains("no pointer") ||
                     line.contains("AutoCreate"))
            << line.toStdString();
    }
    // Shows that the log is not simply empty: this line is written with the flag off too.
    EXPECT_TRUE(ravnLines().contains("RAVNAPI: Database filename is set to " + m_path));
}

TEST_F(FileDbTest, AMissingFileIsNotCreatedWithoutAutoCreate) {
    m_options.autoCreate = false;
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    EXPECT_FALSE(db.isOpen());
    EXPECT_NE(db.lastError(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_path));
    EXPECT_TRUE(ravnLines().contains("RAVNAPI: Did NOT creating database " + m_path));
    // Reads fail with their code; an insertion ends with the input/output error.
    EXPECT_LT(db.GoTo(0), 0);
    EXPECT_EQ(db.lastError(), 103);
    try {
        db.AddNode(fdb::DirDown, QStringLiteral("Firmaer"));
        ADD_FAILURE() << "no error";
    } catch (const fdb::InOutError& e) {
        EXPECT_EQ(e.code(), 103);
    }
    // The failed insertion must not have created the file on its own either.
    EXPECT_FALSE(QFileInfo::exists(m_path));
    EXPECT_TRUE(ravnLines().contains("RAVNAPI: ERROR 103 ER IKKE ÅPEN FILENAME:" + m_path +
                                     " TASK:read file CODE POSITION:10"));
}

TEST_F(FileDbTest, BackupHoldsTheFileAsItWasBeforeOpening) {
    makeFile();
    const QByteArray before = view().b;
    {
        fdb::tDataArk db;
        db.Open(m_path, m_options);
        // Makes the file differ from `before`, so a backup that holds the new node can be told
        // from one of the first state.
        db.AddNode(fdb::DirDown, QStringLiteral("Ny"));
        db.Close();
    }
    m_options.createBackup = true;
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    db.Close();
    const QString backup = m_path + ".backup";
    // Opening and closing an existing file writes nothing to it, so the file still has the bytes
    // from before this Open and can stand in for them.
    EXPECT_EQ(m_profile.readFile(backup), view().b);
    EXPECT_NE(view().b, before);
    const QStringList log = ravnLines();
    for (const char* task :
         {"creating backupfile (reset)", "creating backupfile (rewrite)", "closing file"})
        EXPECT_TRUE(log.contains("RAVNAPI: FILENAME:" + m_path + " TASK:" + task)) << task;
    // A backup file itself is never backed up.
    fdb::tDataArk b;
    // createBackup is still set, so the options are not the reason why no second copy appears.
    b.Open(backup, m_options);
    b.Close();
    EXPECT_FALSE(QFileInfo::exists(backup + ".backup"));
}

TEST_F(FileDbTest, ReadOnlySettingRefusesEveryWrite) {
    makeFile();
    const QByteArray before = view().b;
    m_options.readOnly = true;
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    ASSERT_TRUE(db.isOpen());
    EXPECT_TRUE(db.readOnly());
    // Kept to show that the refused insertion does not move the Datapointer to a node that was
    // never written.
    const qint32 here = db.currentPosition();
    // This call and the next must come back without an exception; the position and the bytes
    // checked later show that they had no effect.
    db.AddNode(fdb::DirDown, QStringLiteral("Ny"));
    db.SetName(QStringLiteral("Omdøpt"));
    EXPECT_EQ(db.AddData(QByteArray(10, 'x')), -1);
    EXPECT_FALSE(db.Save());
    EXPECT_EQ(db.currentPosition(), here);
    EXPECT_EQ(db.CreateDefinitions(QStringLiteral("Firma")), -1);
    db.Close();
    EXPECT_EQ(view().b, before);
    EXPECT_TRUE(ravnLines().contains("RAVNAPI: Database is READONLY."));
    EXPECT_TRUE(ravnLines().contains("RAVNAPI: write request on a readonly database."));
}

TEST_F(FileDbTest, AccessDeniedFallsBackToReadOnly) {
    makeFile();
    const QByteArray before = view().b;
    ASSERT_TRUE(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    fdb::tDataArk db;
    {
        // Root may write whatever the file mode says, so that right is given up for this block and
        // returns at its end.
        WithoutDacOverride guard;
        // Makes sure that the mode really blocks writing for this process; otherwise Open would
        // get its write access and the fallback would go untested.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR);
        ASSERT_LT(fd, 0) << "the file must refuse writing for this test";
        db.Open(m_path, m_options);
    }
    ASSERT_TRUE(db.isOpen());
    EXPECT_TRUE(db.readOnly());
    EXPECT_EQ(db.GetName(), "** Ingen data (denne linjen kan endres elles slettes) **");
    // A root process has its right to write back by now, so the refusal has to come from the mode
    // that Open settled on.
    db.AddNode(fdb::DirDown, QStringLiteral("Ny"));
    db.Close();
    EXPECT_EQ(view().b, before);
    const QStringList log = ravnLines();
    const QStringList expected = {
        "RAVNAPI: ERROR opening file. System reported error: 5 Ikke tilgang til fil/mappe",
        "RAVNAPI: trying to open database in Read Only Mode",
        "RAVNAPI: Success opening file.",
        "RAVNAPI: FILENAME:" + m_path + " TASK:open database",
    };
    const qsizetype at = log.indexOf(expected.first());
    // indexOf gives -1 for a missing line, and the comparison of four consecutive lines would then
    // start at the wrong place.
    ASSERT_GE(at, 0);
    EXPECT_EQ(log.mid(at, 4), expected);
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(FileDbTest, ASecondOpenOfTheSameFileIsRefused) {
    makeFile();
    fdb::tDataArk first;
    first.Open(m_path, m_options);
    ASSERT_TRUE(first.isOpen());
    const int errors = fnd::LogErrorCount();
    // Both objects live in the same process, so the lock has to work between two opens and not
    // merely between processes.
    fdb::tDataArk second;
    second.Open(m_path, m_options);
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.lastError(), 32);
    EXPECT_EQ(fnd::LogErrorCount(), errors + 1);
    EXPECT_TRUE(ravnLines().contains(
        "RAVNAPI: ERROR opening file. System reported error: 32 Sharing violation"));
    // What the refused one cannot do says why it is not open.
    try {
        second.AddNode(fdb::DirDown, QStringLiteral("Ny"));
        ADD_FAILURE() << "no input/output error";
    } catch (const fdb::InOutError& e) {
        // The exception carries two codes: 103 says that the file is not open, and openError keeps
        // the reason from the failed Open, here 32.
        EXPECT_EQ(e.code(), 103);
        EXPECT_EQ(e.openError(), 32);
        EXPECT_EQ(e.fileName(), m_path);
    }
    first.Close();
}

// A file that holds only its root is new: an Open that may write builds the initial tree
// into it. Anything more behind a root without a tree means the tree was lost: no Open
// builds on it. A reader's Open never writes, whatever it finds.
TEST_F(FileDbTest, ARootWithoutTreeIsBuiltOnOnlyWhenTheRootIsAllThereIs) {
    struct Case {
        const char* name;
        bool lostTree; // the whole initial tree is there, only the root's link is 0
        bool reader;
        bool built;
        int openError;
    };
    const Case cases[] = {
        {"root only, writer", false, false, true, 0},
        {"root only, reader", false, true, false, 0},
        {"lost tree, writer", true, false, false, 13},
        {"lost tree, reader", true, true, false, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the removal makeFile would open the damaged file of the previous case instead of
        // building a new one.
        QFile::remove(m_path);
        makeFile();
        // Offset 12 of the root links to the first top-level node; with 0 there the tree cannot be
        // reached although its records are still in the file.
        patchI32(12, 0);
        if (!c.lostTree) {
            // Cuts the file down to the 256 bytes of the root record.
            ASSERT_TRUE(QFile::resize(m_path, 256));
        }
        // Taken after the damage. It includes the modification and change times, so even a write
        // of identical bytes would show.
        const FileState before = StateOf(m_path);
        fdb::tDataArk db;
        db.Open(m_path, c.reader ? fdb::ReaderOptions() : m_options);
        EXPECT_EQ(db.openError(), c.openError);
        EXPECT_EQ(db.isOpen(), c.openError == 0);
        try {
            // Throws in the two lost-tree cases. With only a root, the writer adds its node and
            // the reader is refused quietly, so both reach the next line, which demands an open
            // error of 0.
            db.AddNode(fdb::DirDown, QStringLiteral("Ny"));
            EXPECT_EQ(c.openError, 0) << "no input/output error";
        } catch (const fdb::InOutError& e) {
            EXPECT_EQ(e.openError(), c.openError);
        }
        db.Close();
        if (c.built) {
            EXPECT_EQ(view().outline().mid(0, 2), QStringList({"System", "  Version"}));
        } else {
            // Covers the writer on a lost tree as well as both readers: neither Open nor the
            // attempted AddNode may touch the file.
            EXPECT_EQ(StateOf(m_path), before);
        }
    }
}

TEST_F(FileDbTest, CountersFollowEveryReadAndWrite) {
    makeFile();
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    // Open has already read from the file, so the read checks below are relative to this. Writes
    // start at zero because an existing file is opened without writing.
    const fdb::FileCounters start = db.counters();
    EXPECT_GT(start.reads, 0u);
    EXPECT_EQ(start.writes, 0u);
    db.GoTo(0);
    // GoTo costs one read of a 256-byte node record; reading the name as well would raise the
    // count by two.
    EXPECT_EQ(db.counters().reads, start.reads + 1);
    EXPECT_EQ(db.counters().bytesRead, start.bytesRead + 256);
    EXPECT_EQ(db.lastCount(), 256);
    db.Save();
    // Save puts back the node record alone, one write of 256 bytes.
    EXPECT_EQ(db.counters().writes, 1u);
    EXPECT_EQ(db.counters().bytesWritten, 256u);
    db.Close();
}

// Whatever a database that is not open still holds from before (a Datapointer on a node
// of a file it had open, loaded definitions), it reads nothing, writes nothing and finds
// nothing; the operations that need the end of the file end with the input/output error.
TEST_F(FileDbTest, ADatabaseThatIsNotOpenFindsNothingAndWritesNothing) {
    makeFile();
    const QByteArray before = m_profile.readFile(m_path);
    const QString missing = m_profile.workDir() + QStringLiteral("/missing.pdb256");
    struct State {
        const char* name;
        // Brings a fresh object into the state. An ASSERT that fails inside ends just the lambda,
        // so the loop checks isOpen again for itself.
        std::function<void(fdb::tDataArk&)> reach;
    };
    const State states[] = {
        {"never opened", [](fdb::tDataArk&) {}},
        {"closed on a node of its file",
         [&](fdb::tDataArk& db) {
             db.Open(m_path, m_options);
             // Loads definitions and then moves onto a child of Users, so that Close has something
             // to leave behind.
             ASSERT_EQ(db.LoadDefinitions(QStringLiteral("Database Bruker")), 0);
             ASSERT_GE(db.ScanForString(QStringLiteral("Users"), true), 0);
             ASSERT_EQ(db.GoRight(), 0);
             db.Close();
         }},
        {"reopened on a missing file without auto-create",
         [&](fdb::tDataArk& db) {
             db.Open(m_path, m_options);
             ASSERT_GE(db.ScanForString(QStringLiteral("Users"), true), 0);
             m_options.autoCreate = false;
             // Opens over a database that is still open. The first file has to be let go even
             // though the second cannot be opened, or the searches below would still find its
             // nodes.
             db.Open(missing, m_options);
             // The options belong to the fixture, so the change is undone for whatever opens a
             // file next.
             m_options.autoCreate = true;
         }},
    };
    // Demands the exception with code 103; an ordinary return counts as a failure whatever value
    // it gives.
    auto expectNotOpen = [](auto&& operation) {
        try {
            operation();
            ADD_FAILURE() << "no input/output error";
        } catch (const fdb::InOutError& e) {
            EXPECT_EQ(e.code(), 103);
        }
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        fdb::tDataArk db;
        s.reach(db);
        ASSERT_FALSE(db.isOpen());
        // The second state had loaded definitions, so Close has to drop them.
        EXPECT_FALSE(db.definitionsLoaded());
        // These names exist in the file at m_path, so a hit would mean that the search still
        // reaches a file that was open before.
        for (const char* name : {"Data", "Users", "Administrators", "Definitions"}) {
            EXPECT_EQ(db.ScanForString(QString::fromLatin1(name), true), -1) << name;
            EXPECT_EQ(db.ScanForString(QString::fromLatin1(name), false), -1) << name;
        }
        EXPECT_EQ(db.lastError(), 103);
        EXPECT_LT(db.GoTo(0), 0);
        EXPECT_NE(db.GoDown(), 0);
        EXPECT_NE(db.GoRight(), 0);
        EXPECT_NE(db.GoUp(), 0);
        EXPECT_NE(db.GoLeft(), 0);
        EXPECT_EQ(db.LoadDefinitions(QStringLiteral("Database Bruker")), -1);
        EXPECT_FALSE(db.definitionsLoaded());
        QByteArray payload;
        EXPECT_LT(db.ReadData(payload), 0);
        EXPECT_LT(db.SeekData(), 0);
        EXPECT_TRUE(db.GetName().isEmpty());
        EXPECT_FALSE(db.Save());
        // A name record that cannot be read is left alone; a new one needs the end of the file.
        try {
            // A quiet return is accepted here as well, unlike in the insertions below.
            db.SetName(QStringLiteral("Omdøpt"));
        } catch (const fdb::InOutError& e) {
            EXPECT_EQ(e.code(), 103);
        }
        expectNotOpen([&] { db.AddNode(fdb::DirDown, QStringLiteral("Firmaer")); });
        expectNotOpen([&] { db.NewRight(); });
        expectNotOpen([&] { db.AddData(QByteArray(8, 'x')); });
        expectNotOpen([&] { db.CreateDefinitions(QStringLiteral("Firma")); });
        expectNotOpen([&] { db.AddIndex(QStringLiteral("Standard")); });
        EXPECT_FALSE(db.isOpen());
    }
    // The file that the second and third states had open must come through unchanged, and none of
    // the attempts may have created the missing one.
    EXPECT_EQ(m_profile.readFile(m_path), before);
    EXPECT_FALSE(QFileInfo::exists(missing));
}
