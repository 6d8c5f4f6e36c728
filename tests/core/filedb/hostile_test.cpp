// Files written by another program are outside input: damaged links, lengths and
// definitions are refused as failed reads (logged and counted), never followed.

#include "filedbfixture.h"

#include <functional>

using namespace orvika::test::filedb;

namespace {

// Damages a fresh database file in one way per case, opens it again and checks that the library
// refuses the damage instead of following it. Each row of kCases supplies functions that the
// single parameterised test calls in a fixed order: prepare on an open database, damage on the
// closed file, act on the reopened one. Patches go in as raw bytes at offsets that FileView finds,
// so the library takes no part in them. A case passes when act returns true, the error count has
// risen, a log line carries the row's code and the bytes are unchanged.
struct HostileCase {
    const char* name;
    // Builds extra content through the library before the damage is done (may be empty).
    std::function<void(fdb::tDataArk&)> prepare;
    // Gets the closed file as it stands after prepare, so offsets can be looked up before bytes
    // are patched. Null where prepare has already made the content to be refused.
    std::function<void(FileDbTest&, const FileView&)> damage;
    // Runs on the opened file; true when the operation refused as it should.
    std::function<bool(fdb::tDataArk&, const FileView&)> act;
    // The number expected after "RAVNAPI: ERROR " in the log; a refusal under another code fails
    // the case.
    int code;
};

// Follows the right link (+20) of the Data node to its first child. The name has to exist: find
// gives -1 for a missing one, and the link would then be read at offset 19.
qint32 FirstDataLine(const FileView& f) {
    return f.i32(f.find(QStringLiteral("Data")) + 20);
}

// Offset +40 of a node holds the position of its data block, which begins with the block's length
// in four bytes.
qint32 BlockOf(const FileView& f, const char* name) {
    return f.i32(f.find(QString::fromLatin1(name)) + 40);
}

void Definitions(fdb::tDataArk& db, const char* name,
                 const std::vector<fdb::FieldDescriptor>& fields) {
    db.CreateDefinitions(QString::fromLatin1(name));
    for (const auto& d : fields)
        db.AddField(d);
    db.FinishDefinitions();
}

const HostileCase kCases[] = {
    {"LinkOutsideTheFile", nullptr,
     [](FileDbTest& t, const FileView& f) { t.patchI32(FirstDataLine(f) + 12, 10'000'000); },
     [](fdb::tDataArk& db, const FileView& f) {
         // Open leaves the Datapointer on the first data line, and the failed step must not move
         // it.
         return db.GoDown() < 0 && db.currentPosition() == FirstDataLine(f);
     },
     100},
    {"NegativeLink", nullptr,
     [](FileDbTest& t, const FileView& f) { t.patchI32(FirstDataLine(f) + 12, -512); },
     [](fdb::tDataArk& db, const FileView& f) {
         return db.GoDown() < 0 && db.currentPosition() == FirstDataLine(f);
     },
     -1},
    {"ListThatRunsInACircle", nullptr,
     [](FileDbTest& t, const FileView& f) {
         // Data is the last top-level node; linking it down to the first one gives System, Data,
         // System and so on.
         t.patchI32(f.find(QStringLiteral("Data")) + 12, f.i32(12));
     },
     [](fdb::tDataArk& db, const FileView&) {
         // No node is called just "Ingen", so the search cannot end on a hit and has to notice the
         // circle.
         return db.ScanForString(QStringLiteral("Ingen"), true) == -1;
     },
     13},
    {"ChildThatLeadsBackToItsParent", nullptr,
     [](FileDbTest& t, const FileView& f) {
         t.patchI32(FirstDataLine(f) + 20, f.find(QStringLiteral("Data")));
     },
     [](fdb::tDataArk& db, const FileView&) {
         return db.ScanForString(QStringLiteral("Ingen"), true) == -1;
     },
     13},
    {"NodeRecordOfTheWrongLength", nullptr,
     [](FileDbTest& t, const FileView&) { t.patchI32(256, 255); },
     [](fdb::tDataArk& db, const FileView&) {
         // System's record starts at 256 and must begin with its length of 256, so 255 is refused
         // both on the way of a search and on a direct GoTo.
         return db.ScanForString(QStringLiteral("Data"), true) == -1 && db.GoTo(256) == -1;
     },
     24},
    {"NodeRecordAtTheWrongPosition", nullptr,
     [](FileDbTest& t, const FileView&) { t.patchI32(256 + 4, 0); },
     [](fdb::tDataArk& db, const FileView&) { return db.GoTo(256) == -1; }, 24},
    {"NameRecordShorterThanItsText", nullptr,
     [](FileDbTest& t, const FileView& f) { t.patchU16(f.i32(256 + 68), 12); },
     [](fdb::tDataArk& db, const FileView&) { return db.GoTo(256) == 0 && db.GetName().isEmpty(); },
     24},
    {"NameRecordLongerThan264", nullptr,
     [](FileDbTest& t, const FileView& f) { t.patchU16(f.i32(256 + 68), 9000); },
     [](fdb::tDataArk& db, const FileView&) {
         db.GoTo(256);
         // The false length of 9000 must not lead to a write into that record; the byte comparison
         // at the end of the test would show one.
         db.SetName(QStringLiteral("Overskrevet"));
         return db.GetName().isEmpty();
     },
     24},
    {"DefinitionsCountThatDoesNotFitTheBlock", nullptr,
     [](FileDbTest& t, const FileView& f) { t.patchU16(BlockOf(f, "Database Bruker") + 8, 11); },
     [](fdb::tDataArk& db, const FileView&) {
         // Ten descriptors fill the block exactly, 16 + 64 * 10 = 656 bytes; a count of 11 would
         // need 720.
         return db.LoadDefinitions(QStringLiteral("Database Bruker")) == -1 &&
                !db.definitionsLoaded();
     },
     13},
    {"DefinitionsBlockBeyondTheEnd", nullptr,
     [](FileDbTest& t, const FileView& f) {
         const qint32 block = BlockOf(f, "Database Bruker");
         // Length and count agree here, 16 + 64 * 60000 = 3840016, so it takes a comparison with
         // the end of the file to refuse the block.
         t.patchI32(block, 16 + 64 * 60000);
         t.patchU16(block + 8, 60000);
     },
     [](fdb::tDataArk& db, const FileView&) {
         return db.LoadDefinitions(QStringLiteral("Database Bruker")) == -1;
     },
     13},
    {"ReferenceChainThatLoops",
     [](fdb::tDataArk& db) {
         // A field of type 0 refers to the definitions named by its label, so loading A leads to B
         // and from there back to A.
         Definitions(db, "A", {Field("B", 0, 4), Field("a", 5, 4)});
         Definitions(db, "B", {Field("A", 0, 4), Field("b", 5, 4)});
     },
     nullptr,
     [](fdb::tDataArk& db, const FileView&) {
         return db.LoadDefinitions(QStringLiteral("A")) == -1 && !db.definitionsLoaded();
     },
     13},
    {"SlotLargerThanTheValueBuffer",
     [](fdb::tDataArk& db) {
         Definitions(db, "Stor", {Field("Tekst", 16, 5000)});
         db.ScanForString(QStringLiteral("Data"), true);
         db.setDirection(fdb::DirRight);
         db.AddDataNode(QByteArray(5000, 'x'));
     },
     nullptr,
     [](fdb::tDataArk& db, const FileView&) {
         db.LoadDefinitions(QStringLiteral("Stor"));
         db.ScanForString(QStringLiteral("Data"), true);
         db.GoRight();
         // Steps over the block's 16-byte header to the first byte of the value, so that the
         // refusal comes from the field's size of 5000 and not from a wrong position.
         db.Seek(qint64(db.pointer().record.data()) + 16);
         return db.ReadValue(0) == -1 && db.WriteValue(0) == -1;
     },
     24},
    {"DataBlockBeyondTheEnd", nullptr,
     [](FileDbTest& t, const FileView& f) { t.patchI32(BlockOf(f, "Standard"), 1'000'000); },
     [](fdb::tDataArk& db, const FileView&) {
         QByteArray data;
         return db.ScanForString(QStringLiteral("Standard"), true) > 0 && db.ReadData(data) == -1 &&
                data.isEmpty();
     },
     24},
    {"DamagedRootIsNotBuiltOn", nullptr, [](FileDbTest& t, const FileView&) { t.patchI32(0, 0); },
     [](fdb::tDataArk& db, const FileView&) { return db.isOpen() && db.GetName().isEmpty(); }, 24},
};

// GoogleTest prints a parameter through this function, which makes a failure show the case's name.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileFile : public FileDbTest, public ::testing::WithParamInterface<HostileCase> {};

} // namespace

TEST_P(HostileFile, IsRefusedAsAFailedRead) {
    const HostileCase& c = GetParam();
    {
        fdb::tDataArk db;
        db.Open(m_path, m_options);
        if (c.prepare)
            c.prepare(db);
        // Closed before the damage, so that the patch works on the finished file and the next Open
        // reads it afresh.
        db.Close();
    }
    if (c.damage)
        c.damage(*this, view());
    // Read again after the patch: act looks up positions in it, and the last comparison measures
    // against it.
    const FileView damaged = view();
    const int errors = fnd::LogErrorCount();
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    EXPECT_TRUE(c.act(db, damaged));
    db.Close();
    EXPECT_GT(fnd::LogErrorCount(), errors);
    // The blank after the code keeps 13 from matching a longer number that begins with the same
    // digits.
    const QString error = "RAVNAPI: ERROR " + QString::number(c.code) + " ";
    bool logged = false;
    for (const QString& line : ravnLines())
        logged =
            logged || (line.startsWith(error) && line.endsWith("TASK:read file CODE POSITION:10"));
    EXPECT_TRUE(logged) << "no line beginning " << error.toStdString();
    // Nothing of the damaged file is changed by reading it.
    EXPECT_EQ(view().b, damaged.b);
}

INSTANTIATE_TEST_SUITE_P(Damage, HostileFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& i) {
                             // GoogleTest wants unique names of letters, digits and underscores
                             // here, so the case names are written without blanks.
                             return std::string(i.param.name);
                         });
