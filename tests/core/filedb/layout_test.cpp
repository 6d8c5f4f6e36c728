// The bytes of a new database file in both creation modes.

#include "filedbfixture.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace orvika::test::filedb;

namespace {

// Creates database files and compares their bytes with the expected layout, first as a tree of
// names and then record by record. FileView reads the file by fixed offsets, so a mistake shared
// by the library's own writing and reading would still show. A node record takes 256 bytes and
// points to a name record of 264 bytes and, for some nodes, to a data block with a 16-byte header.
// The last tests cover the smaller tree of createMode 1 and the rule that reopening writes
// nothing.
const QString kNoData = QStringLiteral("** Ingen data (denne linjen kan endres elles slettes) **");

// Version has ten children in a new file, and the outline lists them straight after it. Without a
// Version line indexOf gives -1 and the slice would begin at the top of the outline.
QStringList VersionLines(const QStringList& outline) {
    const qsizetype at = outline.indexOf(QStringLiteral("  Version"));
    return outline.mid(at + 1, 10);
}

} // namespace

TEST_F(FileDbTest, NewFileHasTheRootRecordAndTheFullInitialTree) {
    m_options.author = QStringLiteral("Kari Nordmann");
    m_options.company = QStringLiteral("Fjord Rørlegger AS");
    const double before = fdb::DateTimeToDays(QDateTime::currentDateTime());
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.lastError(), 0);
    EXPECT_EQ(db.GetName(), kNoData);
    EXPECT_EQ(db.stackDepth(), 0);
    db.Close();

    const FileView f = view();
    // Root: length, magic, the link to the first top-level node and its save time.
    EXPECT_EQ(f.i32(0), 256);
    // The text is stored with a length byte in front: 31 at offset 104, the characters at 105 to
    // 135.
    EXPECT_EQ(f.u8(104), 31);
    EXPECT_EQ(f.b.mid(105, 31), QByteArray("RAVNHOLT-POINTER-RECORD-H050962"));
    EXPECT_EQ(f.i32(12), 256) << "System is the first record after the root";
    // The slack of 1e-6 days is about 86 milliseconds and leaves room for rounding in the stored
    // time.
    EXPECT_GE(f.f64(80), before - 1e-6);
    // Together with the fields checked above, the four zero ranges account for all 256 bytes: 4 to
    // 11, 16 to 79, 88 to 103 and 136 to 255.
    EXPECT_TRUE(f.allZero(4, 8));
    EXPECT_TRUE(f.allZero(16, 64));
    EXPECT_TRUE(f.allZero(88, 16));
    EXPECT_TRUE(f.allZero(136, 120));

    const QStringList tree = f.outline();
    // Element 9, the creation time, cannot be known beforehand, so the list takes it from the tree
    // itself and the pattern further down checks its form.
    const QStringList expected = {
        "System",
        "  Version",
        "    Brattoli Ravnholt 1.7.1 10.01.2011",
        "    Build: 30.01.2011 #364",
        "    Create Mode: Enbruker",
        "    Program file: " + m_profile.programPath(),
        "    Username: " + ce::CurrentUserName(),
        "    Author: Kari Nordmann",
        "    Company: Fjord Rørlegger AS",
        tree.value(9),
        "    Original File Name: " + m_path,
        "    OS: " + ce::WindowsVersionText(),
        "  Definitions",
        "    User",
        "    Database Bruker",
        "  Programs",
        "    User",
        "  Index",
        "    User",
        "    Standard",
        "  Deleted",
        "    User",
        "  SystemRegister",
        "    User",
        "  Services",
        "    User",
        "  Filelinks",
        "    User",
        "  Documents",
        "    User",
        "  Users",
        "    Administrators",
        "  Replicate",
        "    User",
        "Data",
        "  " + kNoData,
    };
    EXPECT_EQ(tree, expected);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^    Created: \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$)"))
            .match(tree.value(9))
            .hasMatch())
        << tree.value(9).toStdString();
    // trimmed removes the indent of four blanks; 8 + 1 + 8 + 1 + 5 + 1 + 10 characters remain,
    // which is 34.
    EXPECT_EQ(VersionLines(tree).first().trimmed().size(), 34);
}

TEST_F(FileDbTest, EveryNodeAndNameRecordOfANewFileHasItsLayout) {
    const double before = fdb::DateTimeToDays(QDateTime::currentDateTime());
    makeFile();
    const double after = fdb::DateTimeToDays(QDateTime::currentDateTime());
    const FileView f = view();
    std::vector<qint32> nodes;
    // A std::function, because the lambda calls itself by name. It follows the down links (+12)
    // and enters a node's children (+20) before going on to the next sibling.
    std::function<void(qint32)> walk = [&](qint32 first) {
        for (qint32 n = first; n > 0; n = f.i32(n + 12)) {
            nodes.push_back(n);
            if (f.i32(n + 20) > 0)
                walk(f.i32(n + 20));
        }
    };
    walk(f.i32(12));
    // Asserted, since an empty walk would let the loop below pass without checking anything.
    ASSERT_EQ(nodes.size(), 36u);
    for (qint32 n : nodes) {
        SCOPED_TRACE(f.nameOf(n).toStdString());
        EXPECT_EQ(f.i32(n), 256);
        // A node stores its own position, so a link that lands on the wrong place can be
        // recognised.
        EXPECT_EQ(f.i32(n + 4), n);
        EXPECT_TRUE(f.allZero(n + 24, 8));
        EXPECT_TRUE(f.allZero(n + 36, 4));
        EXPECT_TRUE(f.allZero(n + 44, 20));
        EXPECT_TRUE(f.allZero(n + 88, 16));
        EXPECT_TRUE(f.allZero(n + 136, 120));
        EXPECT_EQ(f.shortBytes(n + 104), QByteArray("RAVNHOLT-POINTER-RECORD-H050962"));
        // The two times at +72 and +80 must lie in this order between the moments taken around
        // makeFile.
        EXPECT_GE(f.f64(n + 72), before - 1e-6);
        EXPECT_LE(f.f64(n + 72), f.f64(n + 80));
        EXPECT_LE(f.f64(n + 80), after + 1e-6);
        const qint32 name = f.i32(n + 68);
        // With a link of 0 the next checks would read the root record as a name, so the test stops
        // here.
        ASSERT_GT(name, 0);
        EXPECT_EQ(f.u16(name), 264);
        EXPECT_EQ(f.u16(name + 2), 0);
        // The name record points back to the node it belongs to.
        EXPECT_EQ(f.i32(name + 4), n);
        const qint32 kind = f.i32(n + 64);
        const QString nm = f.nameOf(n);
        // Kind 4 goes with the definitions, 32 with the index and 1 with the remaining nodes; the
        // next check wants a data block exactly where the kind is not 1.
        EXPECT_EQ(kind, nm == "Database Bruker" ? 4 : nm == "Standard" ? 32 : 1);
        EXPECT_EQ(f.i32(n + 40) != 0, kind != 1);
    }
}

TEST_F(FileDbTest, DatabaseBrukerDefinitionsHaveTheirHeaderAndDescriptors) {
    makeFile();
    const FileView f = view();
    const qint32 node = f.find(QStringLiteral("Database Bruker"));
    ASSERT_GT(node, 0);
    const qint32 block = f.i32(node + 40);
    // A header of 16 bytes and ten descriptors of 64 bytes make 656.
    EXPECT_EQ(f.i32(block), 656);
    // The sum of the ten field sizes: 32 + 32 + 64 + 32 + 63 + 63 + 4 + 8 + 8 + 128 = 434.
    EXPECT_EQ(f.i32(block + 4), 434);
    EXPECT_EQ(f.u16(block + 8), 10);
    EXPECT_EQ(f.u16(block + 10), 0);
    EXPECT_EQ(f.i32(block + 12), 0);
    struct Row {
        const char* label;
        int type, size, width, column, flag;
    };
    const Row rows[] = {
        {"Brukernavn", 16, 32, 31, 15, 1},
        {"Gruppe", 16, 32, 31, 15, 0},
        {"Full Navn", 16, 64, 63, 30, 0},
        {"Passord", 16, 32, 31, 10, 0},
        {"e-post", 16, 63, 64, 25, 0},
        {"Domene", 16, 63, 64, 20, 0},
        {"Bruker ID", 5, 4, 8, 8, 0},
        {"Sist replikert", 43, 8, 14, 14, 0},
        {"Start replikering", 43, 8, 14, 14, 0},
        {"Repliker Mappe", 16, 128, 127, 30, 0},
    };
    for (int i = 0; i < 10; ++i) {
        const qint64 d = block + 16 + 64 * i;
        SCOPED_TRACE(rows[i].label);
        // On disk the size comes before the type, the reverse of their order in Row.
        EXPECT_EQ(f.u16(d), rows[i].size);
        EXPECT_EQ(f.u16(d + 2), rows[i].type);
        EXPECT_EQ(f.u16(d + 4), rows[i].width);
        EXPECT_EQ(f.u16(d + 6), 0);
        EXPECT_EQ(f.u16(d + 8), rows[i].column);
        EXPECT_EQ(f.u8(d + 10), 0);
        EXPECT_EQ(f.u8(d + 11), rows[i].flag);
        EXPECT_EQ(f.shortText(d + 12), QString::fromLatin1(rows[i].label));
    }
}

TEST_F(FileDbTest, StandardIndexHasItsIndexBlock) {
    makeFile();
    const FileView f = view();
    const qint32 node = f.find(QStringLiteral("Standard"));
    ASSERT_GT(node, 0);
    EXPECT_EQ(f.nameOf(f.i32(node + 8)), "User");
    const qint32 block = f.i32(node + 40);
    // The block's length includes its 16-byte header. The payload begins at +16 with its own
    // length, 1036, and the other 1032 bytes are zero.
    EXPECT_EQ(f.i32(block), 16 + 1036);
    EXPECT_TRUE(f.allZero(block + 4, 12));
    EXPECT_EQ(f.i32(block + 16), 1036);
    EXPECT_TRUE(f.allZero(block + 20, 1032));
}

TEST_F(FileDbTest, SystemOnlyModeHasVersionAndDataUnderSystem) {
    m_options.createMode = 1;
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.GetName(), kNoData);
    // Read while the database is still open, so the initial tree has to be in the file by the time
    // Open returns.
    const QByteArray before = view().b;
    // No "Definitions" node: nothing to insert under, and nothing is written.
    EXPECT_EQ(db.CreateDefinitions(QStringLiteral("Firma")), -1);
    EXPECT_EQ(db.AddField(Field("Navn", 16, 31)), -1);
    db.FinishDefinitions();
    db.Close();
    EXPECT_EQ(view().b, before);

    QStringList tree = view().outline();
    // System, Version with its ten children, Data and the line below it make 14, which puts Data
    // at index 12.
    ASSERT_EQ(tree.size(), 14);
    EXPECT_EQ(tree.mid(0, 2), QStringList({"System", "  Version"}));
    // The indent shows Data as a child of System, whereas the full tree has it beside System.
    EXPECT_EQ(tree.mid(12), QStringList({"  Data", "    " + kNoData}));
}

TEST_F(FileDbTest, ReopeningAnExistingFileAddsNothing) {
    makeFile();
    const QByteArray before = view().b;
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    EXPECT_EQ(db.GetName(), kNoData);
    db.Close();
    EXPECT_EQ(view().b, before);
}
