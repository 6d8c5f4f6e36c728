// Moving, inserting, names, the stack, definitions, values and descriptions.

#include "filedbfixture.h"

#include <QDate>
#include <QFileInfo>

using namespace orvika::test::filedb;

namespace {

// The node below "Data" that the test file opens on carries this text, so insertions around that
// list must leave it in the outline.
const QString kNoData = QStringLiteral("** Ingen data (denne linjen kan endres elles slettes) **");

// Definitions built the way an export builds them, under "Definitions".
qint32 MakeDefinitions(fdb::tDataArk& db, const QString& name,
                       const std::vector<fdb::FieldDescriptor>& fields) {
    // The order matters: the name starts the set, the fields follow in payload order, and
    // FinishDefinitions ends it before LoadDefinitions makes it the loaded one. The position
    // returned is that of the definitions node, which the tests store in a record's kDefinitions.
    db.CreateDefinitions(name);
    for (const auto& d : fields)
        EXPECT_EQ(db.AddField(d), 0);
    db.FinishDefinitions();
    db.LoadDefinitions(name);
    return db.currentPosition();
}

} // namespace

TEST_F(FileDbTest, ScanForStringFindsTheFirstNameDepthFirst) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    const FileView f = view();
    const qint32 user = db.ScanForString(QStringLiteral("User"), true);
    // The i32 at offset 20 of a node is read here as its link to the first child, and "User" is
    // the first entry below "Definitions".
    EXPECT_EQ(user, f.i32(f.find(QStringLiteral("Definitions")) + 20));
    EXPECT_EQ(db.currentPosition(), user);
    EXPECT_EQ(db.stackDepth(), 0);

    // From the current node only its own list and what hangs below it are searched.
    ASSERT_GE(db.ScanForString(QStringLiteral("Users"), true), 0);
    // With false the search starts at the current node. "Version" is out of reach from "Users", so
    // the result is -1 and the position stays where it was.
    EXPECT_EQ(db.ScanForString(QStringLiteral("Version"), false), -1);
    EXPECT_EQ(db.GetName(), "Users");
    EXPECT_GE(db.ScanForString(QStringLiteral("Administrators"), false), 0);
    // Names compare case-sensitively and whole.
    EXPECT_EQ(db.ScanForString(QStringLiteral("user"), true), -1);
    EXPECT_EQ(db.ScanForString(QStringLiteral("Use"), true), -1);
    // Two failed searches with true have not moved the position off the last hit.
    EXPECT_EQ(db.GetName(), "Administrators");
    db.Close();
    EXPECT_TRUE(ravnLines().contains("RAVNAPI: ScanForString Failed. Search: Use"));
}

TEST_F(FileDbTest, TheNewerOfTwoDefinitionsWithOneNameIsLoaded) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    const qint32 older = MakeDefinitions(db, "Firma", {Field("Navn", 16, 31)});
    const qint32 newer = MakeDefinitions(db, "Firma", {Field("Navn", 16, 31), Field("Nr", 5, 4)});
    EXPECT_NE(older, newer);
    // MakeDefinitions leaves the newer node current, and a current node with the right name is
    // used without a search. Moving away first makes LoadDefinitions look the name up.
    db.GoTo(0);
    ASSERT_EQ(db.LoadDefinitions(QStringLiteral("Firma")), 0);
    EXPECT_EQ(db.definitionsPosition(), newer);
    // The field count tells the two sets apart as well: the older one has a single field.
    EXPECT_EQ(db.fieldCount(), 2);
    // The current node names the older one: it is used as it is.
    db.GoTo(older);
    ASSERT_EQ(db.LoadDefinitions(QStringLiteral("Firma")), 0);
    EXPECT_EQ(db.definitionsPosition(), older);
    EXPECT_EQ(db.currentPosition(), older);
    db.Close();
    const QStringList tree = view().outline();
    // Each level is indented by two spaces, so this matches the node one level down. The four
    // entries after it show that both "Firma" sets are kept, between "User" and "Database Bruker".
    const qsizetype at = tree.indexOf("  Definitions");
    EXPECT_EQ(tree.mid(at + 1, 4),
              QStringList({"    User", "    Firma", "    Firma", "    Database Bruker"}));
}

TEST_F(FileDbTest, PositionStackHolds254) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    const qint32 here = db.currentPosition();
    for (int i = 0; i < 254; ++i)
        ASSERT_EQ(db.Push(), here);
    // A push on a full stack returns -1 and leaves the depth at 254, so nothing already stored is
    // lost.
    EXPECT_EQ(db.Push(), -1);
    EXPECT_EQ(db.stackDepth(), 254);
    // The move away makes the effect of PopGo visible: it takes the top entry and goes there.
    db.GoTo(0);
    EXPECT_EQ(db.PopGo(), here);
    EXPECT_EQ(db.currentPosition(), here);
    // PopDrop takes an entry off without moving. After the PopGo above 253 entries are left, and
    // the loop ends at the -1 of an empty stack.
    while (db.PopDrop() >= 0) {
    }
    EXPECT_EQ(db.PopGo(), -1);
    EXPECT_EQ(db.PopDrop(), -1);
    db.Close();
}

TEST_F(FileDbTest, SetNameOnANamedNodeRewritesItsRecordInPlace) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    const qint32 node = db.currentPosition();
    // The position of the name record is noted first, to show that the new name goes into the same
    // record. The unchanged file size below confirms that nothing was appended.
    const qint32 namePos = db.pointer().record.name();
    const qint64 size = QFileInfo(m_path).size();
    db.SetName(QStringLiteral("Kunder"));
    EXPECT_EQ(db.pointer().record.name(), namePos);
    EXPECT_EQ(db.pointer().record.kind(), 1);
    db.Close();
    const FileView f = view();
    EXPECT_EQ(f.b.size(), size);
    EXPECT_EQ(f.nameOf(node), "Kunder");
    // The name record points back to its node at offset 4, and renaming has to keep that link.
    EXPECT_EQ(f.i32(namePos + 4), node);
    // A name longer than 255 characters is cut.
    fdb::tDataArk again;
    again.Open(m_path, m_options);
    again.GoTo(node);
    again.SetName(QString(300, QLatin1Char('x')));
    EXPECT_EQ(again.GetName(), QString(255, QLatin1Char('x')));
    again.Close();
}

TEST_F(FileDbTest, MovesStopAtTheEndOfAList) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    const qint32 line = db.currentPosition();
    // A move with no link to follow returns -1 and keeps the position, yet the direction is still
    // set to the one that was tried.
    EXPECT_EQ(db.GoDown(), -1);
    EXPECT_EQ(db.currentPosition(), line);
    EXPECT_EQ(db.direction(), fdb::DirDown);
    EXPECT_EQ(db.GoRight(), -1);
    EXPECT_EQ(db.GoUp(), -1);
    // Left from the first entry of a list leads to its parent, so this climbs out of the list to
    // "Data".
    EXPECT_EQ(db.GoLeft(), 0);
    EXPECT_EQ(db.GetName(), "Data");
    EXPECT_EQ(db.direction(), fdb::DirLeft);
    EXPECT_EQ(db.GoUp(), 0);
    EXPECT_EQ(db.GetName(), "System");
    db.Close();
    const QStringList log = ravnLines();
    const QString pos = QString::number(line);
    EXPECT_TRUE(log.contains("RAVNAPI: There is no pointer down from pos " + pos));
    EXPECT_TRUE(log.contains("RAVNAPI: There is no pointer right from pos " + pos));
    EXPECT_TRUE(log.contains("RAVNAPI: There is no pointer up from pos " + pos));
}

TEST_F(FileDbTest, InsertionsKeepTheLinksOfBothNeighbours) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    ASSERT_GE(db.ScanForString(QStringLiteral("Data"), true), 0);
    // AddNode makes the new node current, which is why GoUp is needed to get back to "Data" before
    // the next insertion.
    db.AddNode(fdb::DirDown, QStringLiteral("Etter Data"));
    db.GoUp();
    // "Data" has a child: the new node takes it over and becomes a level between.
    db.AddNode(fdb::DirRight, QStringLiteral("Mellom"));
    EXPECT_EQ(db.direction(), fdb::DirRight);
    db.AddNode(fdb::DirDown, QStringLiteral("Etter Mellom"));
    ASSERT_GE(db.ScanForString(QStringLiteral("Mellom"), true), 0);
    ASSERT_EQ(db.GoRight(), 0);
    // The current node is the old child of "Data", now below "Mellom". Inserting to its left puts
    // "Venstre" between the two, so the old child ends one level deeper, at three.
    db.AddNode(fdb::DirLeft, QStringLiteral("Venstre"));
    db.Close();
    const QStringList tree = view().outline();
    const qsizetype at = tree.indexOf("Data");
    EXPECT_EQ(tree.mid(at), QStringList({"Data", "  Mellom", "    Venstre", "      " + kNoData,
                                         "  Etter Mellom", "Etter Data"}));
}

TEST_F(FileDbTest, ValuesAreStoredInTheirSlots) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    // The third argument of Field is the size in the payload. The slots start at 0, 31, 33, 34, 42
    // and 46, and together they take 57 bytes.
    const qint32 defs =
        MakeDefinitions(db, "Kontakt",
                        {Field("Navn", 16, 31, 30), Field("Antall", 3, 2, 6), Field("Aktiv", 32, 1),
                         Field("Dato", 43, 8), Field("Nr", 5, 4, 8), Field("Merknad", 16, 11, 10)});
    EXPECT_EQ(db.definitionsHeader().payloadSize, 31 + 2 + 1 + 8 + 4 + 11);
    ASSERT_GE(db.ScanForString(QStringLiteral("Data"), true), 0);
    db.GoRight();
    // AddDataNode takes no direction as an argument, so it is set beforehand. GoRight left it
    // pointing right; down puts the record beside the current node instead of below it.
    db.setDirection(fdb::DirDown);
    ASSERT_EQ(db.AddDataNode(QByteArray(57, '\0')), 0);
    const qint32 record = db.currentPosition();
    // A data block starts with a 16 byte header, so the payload begins at +16. After this one
    // Seek, each WriteValue continues where the one before ended, so the fields must be written in
    // order and with none left out.
    ASSERT_TRUE(db.Seek(qint64(db.pointer().record.data()) + 16));
    db.SetValueText(QStringLiteral("Ola"));
    EXPECT_EQ(db.WriteValue(0), 0);
    db.SetValueInteger(300, 2);
    EXPECT_EQ(db.WriteValue(1), 0);
    db.SetValueBool(true);
    EXPECT_EQ(db.WriteValue(2), 0);
    db.ClearValue();
    EXPECT_EQ(db.WriteValue(3), 0);
    db.SetValueInteger(-12001, 4);
    EXPECT_EQ(db.WriteValue(4), 0);
    db.SetValueText(QStringLiteral("Blåbærsyltetøy"));
    EXPECT_EQ(db.WriteValue(5), 0);
    db.pointer().record.setI32(fdb::NodeRecord::kDefinitions, defs);
    db.Save();
    db.Close();

    const FileView f = view();
    // Offset 40 of the node holds the position of its data block. The first i32 of that block
    // counts header and payload together: 16 + 57 = 73.
    const qint32 block = f.i32(record + 40);
    EXPECT_EQ(f.i32(record + 52), defs);
    EXPECT_EQ(f.i32(record + 64), 2);
    EXPECT_EQ(f.i32(block), 16 + 57);
    const QByteArray p = f.b.mid(block + 16, 57);
    // Text is stored as a length byte, the characters and zeros up to the field size: 1 + 3 + 27 =
    // 31.
    EXPECT_EQ(p.mid(0, 31), QByteArray("\x03Ola", 4) + QByteArray(27, '\0'));
    // Integers are little-endian: 300 is 0x012C and gives 2C 01. Further down, -12001 is
    // 0xFFFFD11F and gives 1F D1 FF FF.
    EXPECT_EQ(p.mid(31, 2), QByteArray("\x2c\x01", 2));
    EXPECT_EQ(p.mid(33, 1), QByteArray("\x01", 1));
    EXPECT_EQ(p.mid(34, 8), QByteArray(8, '\0'));
    EXPECT_EQ(p.mid(42, 4), QByteArray("\x1f\xd1\xff\xff", 4));
    // Cut to size - 1 characters, Windows-1252.
    EXPECT_EQ(p.mid(46, 11), QByteArray("\x0a"
                                        "Bl\xe5"
                                        "b\xe6rsylt",
                                        11));
}

TEST_F(FileDbTest, DescribeRecordShowsTheVisibleValues) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    const QDate day(2011, 1, 30);
    const qint32 defs = MakeDefinitions(
        db, "Alt",
        {Field("Navn", 16, 31), Field("Skjult", 16, 10, 0, 0, 1), Field("Antall", 3, 2),
         Field("Beløp", 8, 8, 10, 2), Field("Aktiv", 32, 1), Field("Passord", 28, 9),
         Field("Dato", 43, 8), Field("Pakket", 40, 4), Field("Dos", 31, 12), Field("Tom", 16, 5),
         Field("Ukjent", 12, 4), Field("Liten", 1, 1), Field("Ord", 4, 2)});
    // The sizes stand in the same order as the fields above, 97 bytes in all. A changed field size
    // must be changed here too.
    QByteArray payload(31 + 10 + 2 + 8 + 1 + 9 + 8 + 4 + 12 + 5 + 4 + 1 + 2, '\0');
    ASSERT_GE(db.ScanForString(QStringLiteral("Data"), true), 0);
    db.setDirection(fdb::DirRight);
    db.AddDataNode(payload);
    db.Seek(qint64(db.pointer().record.data()) + 16);
    db.SetValueText("Kari");
    db.WriteValue(0);
    // The hidden field is written like the others. Skipping it would put all later values 10 bytes
    // too early; it is merely left out of the description.
    db.SetValueText("hemmelig");
    db.WriteValue(1);
    db.SetValueInteger(-5, 2);
    db.WriteValue(2);
    db.SetValueDouble(1234.5);
    db.WriteValue(3);
    db.SetValueBool(false);
    db.WriteValue(4);
    db.SetValueText("pw");
    db.WriteValue(5);
    // The time of day is stored along with the date, but the description shows the date alone.
    db.SetValueDouble(fdb::DateTimeToDays(QDateTime(day, QTime(13, 30))));
    db.WriteValue(6);
    // The packed date has the year in the top byte and month and day in the two lowest: 0x0B is
    // 11, 0x02 is February, 0x07 is the day.
    db.SetValueInteger(0x0B000207, 4); // 7 February (20)11
    db.WriteValue(7);
    db.ClearValue();
    const char oem[] = {3, char(0x9B), 'l', char(0x86)}; // "ølå" in code page 865
    // The bytes go straight into the value buffer, length byte first, because SetValueText would
    // store the text as Windows-1252. Clearing beforehand leaves zeros after the four bytes.
    std::memcpy(db.valueBuffer(), oem, sizeof oem);
    db.WriteValue(8);
    db.ClearValue();
    db.WriteValue(9);
    db.SetValueInteger(77, 4);
    db.WriteValue(10);
    db.SetValueInteger(-3, 1);
    db.WriteValue(11);
    // The two byte types differ in sign: type 4 gives 65535 here, while type 3 gave -5 above.
    db.SetValueInteger(65535, 2);
    db.WriteValue(12);
    db.pointer().record.setI32(fdb::NodeRecord::kDefinitions, defs);
    db.Save();
    // The amount is padded to width 10 with two decimals. A password shows eight stars whatever
    // its length, and both the empty text and the field of type 12, though it holds 77, leave an
    // empty place between commas.
    EXPECT_EQ(db.DescribeRecord(),
              "Kari, -5,    1234.50, Nei, ********, 30.01.2011, 07.02.11, ølå, , , -3, 65535");
    EXPECT_EQ(db.Describe(), db.DescribeRecord());
    // With a name the record is described by it.
    db.SetName("Post 1");
    db.pointer().record.setI32(fdb::NodeRecord::kKind, fdb::KindData);
    EXPECT_EQ(db.Describe(), "Post 1");
    // Without a link to definitions the payload can't be split into fields, so a fixed text is
    // returned instead.
    db.pointer().record.setI32(fdb::NodeRecord::kDefinitions, 0);
    EXPECT_EQ(db.DescribeRecord(), "** DEFINISJON-DATA IKKE HENTET **");
    db.Close();
}

TEST_F(FileDbTest, InheritedDefinitionsComeInFrontThroughTheReference) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    MakeDefinitions(db, "Person", {Field("Navn", 16, 21), Field("Alder", 3, 2)});
    // A field of type 0 is the reference: its label names the base set and its size is that of the
    // base payload, 21 + 2 = 23.
    fdb::FieldDescriptor ref = Field("Person", 0, 23);
    const qint32 defs = MakeDefinitions(db, "Ansatt", {ref, Field("Lønn", 8, 8, 9, 2)});
    ASSERT_EQ(db.LoadDefinitions(QStringLiteral("Ansatt")), 0);
    EXPECT_EQ(db.definitionsHeader().referenceFlag, 1);
    EXPECT_EQ(db.ownFieldCount(), 2);
    EXPECT_EQ(db.inheritedFieldCount(), 2);
    EXPECT_EQ(db.inheritedSize(), 23);
    QStringList labels;
    fdb::FieldDescriptor d;
    // GetField returns false past the last index, which ends the loop. Inherited fields are
    // numbered first, so "Lønn" has index 3, the one used in WriteValue below.
    for (int i = 0; db.GetField(i, d); ++i)
        labels << d.label;
    EXPECT_EQ(labels, QStringList({"Navn", "Alder", "Person", "Lønn"}));

    // A record keeps its own part; the base part comes from its prefix block.
    ASSERT_GE(db.ScanForString(QStringLiteral("Data"), true), 0);
    db.setDirection(fdb::DirRight);
    QByteArray base(23, '\0');
    base[0] = 3;
    base.replace(1, 3, "Per");
    // "Alder" follows the 21 bytes of "Navn", so its low byte is at index 21.
    base[21] = 40;
    db.AddDataNode(base);
    const qint32 baseBlock = db.pointer().record.data();
    db.setDirection(fdb::DirDown);
    QByteArray own(8, '\0');
    db.AddDataNode(own);
    db.Seek(qint64(db.pointer().record.data()) + 16);
    db.SetValueDouble(512.25);
    db.WriteValue(3);
    // kPrefix takes the position of the data block, not of the node that owns it.
    db.pointer().record.setI32(fdb::NodeRecord::kPrefix, baseBlock);
    db.pointer().record.setI32(fdb::NodeRecord::kDefinitions, defs);
    db.Save();
    QByteArray read;
    // ReadData joins the two parts, 23 bytes from the prefix block and then the 8 of the record.
    // The double 512.25 is 0x4080020000000000, lowest byte first.
    ASSERT_EQ(db.ReadData(read), 31);
    EXPECT_EQ(read.left(23), base);
    EXPECT_EQ(read.mid(23), QByteArray("\0\0\0\0\0\x02\x80\x40", 8));
    db.Close();
}

TEST_F(FileDbTest, DescribeByKind) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    ASSERT_GE(db.ScanForString(QStringLiteral("Data"), true), 0);
    db.AddNode(fdb::DirRight, QStringLiteral("blå"));
    const qint32 valueName = db.pointer().record.name();
    db.AddNode(fdb::DirDown, QStringLiteral("Farge"));
    const qint32 keyValue = db.currentPosition();
    // The value of a key-value node is found through kData, which here points at the name record
    // of the node "blå". That gives the text after the equals sign.
    db.pointer().record.setI32(fdb::NodeRecord::kData, valueName);
    db.pointer().record.setI32(fdb::NodeRecord::kKind, fdb::KindKeyValue);
    db.Save();
    db.AddNode(fdb::DirDown, QStringLiteral("Husk å ringe"));
    const qint32 comment = db.currentPosition();
    // The name record is reused as the comment by moving its position from kName to kComment, so
    // the node ends up with a comment and no name.
    db.pointer().record.setI32(fdb::NodeRecord::kComment, db.pointer().record.name());
    db.pointer().record.setI32(fdb::NodeRecord::kName, 0);
    db.Save();

    struct Case {
        qint32 kind;
        const char* text;
    };
    // Kinds are matched as whole values here, not bit by bit: 4608 is described like 4096, but
    // 4609, one higher, gives an empty text.
    const Case cases[] = {
        {0, ""},
        {1, "Farge"},
        {16, "Farge"},
        {129, "Farge"},
        {257, "Farge"},
        {4, "Farge"},
        {32, "INDEX: Farge"},
        {64, "Farge=blå"},
        {2048, "Data fra et annet Brattoli-program"},
        {4096, "Data fra ekstern leverandør"},
        {4608, "Data fra ekstern leverandør"},
        {4609, ""},
        {3, ""},
        {1024, ""},
    };
    db.GoTo(keyValue);
    for (const Case& c : cases) {
        // The kind is changed in the current record without a Save, so the node in the file need
        // not be rewritten for each case.
        db.pointer().record.setI32(fdb::NodeRecord::kKind, c.kind);
        EXPECT_EQ(db.Describe(), QString::fromUtf8(c.text)) << c.kind;
    }
    db.GoTo(comment);
    for (const qint32 kind : {512, 513}) {
        db.pointer().record.setI32(fdb::NodeRecord::kKind, kind);
        EXPECT_EQ(db.Describe(), "Husk å ringe");
    }
    EXPECT_EQ(db.GetName(), "");
    EXPECT_EQ(db.GetComment(), "Husk å ringe");
    db.Close();
}

namespace {

// Both names are a length byte followed by the text, at 128 and 512. A length byte reaches 255 at
// most, so the longest node name ends exactly at 513 + 255 = 768.
QByteArray LinkPayload(qint32 target, qint32 mode, const QByteArray& file, const QByteArray& node) {
    QByteArray p(768, '\0');
    qToLittleEndian<qint32>(target, p.data() + 4);
    qToLittleEndian<qint32>(mode, p.data() + 100);
    p[128] = char(file.size());
    p.replace(129, file.size(), file);
    p[512] = char(node.size());
    p.replace(513, node.size(), node);
    return p;
}

} // namespace

TEST_F(FileDbTest, LinksAreDescribedAndFollowedBesideThisFile) {
    const QString other = m_profile.workDir() + QStringLiteral("/annen.pdb256");
    {
        fdb::tDataArk o;
        o.Open(other, m_options);
        o.AddNode(fdb::DirDown, QStringLiteral("Kunder"));
        o.Close();
    }
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    db.setDirection(fdb::DirDown);
    struct Case {
        qint32 target, mode;
        QByteArray file, node;
        const char* text;
    };
    // Mode 0 points to a position and mode 1 to a name; 0x80 on top marks the link as automatic. A
    // mode outside these shows a question mark as its target.
    const Case cases[] = {
        {1234, 0, "annen.pdb256", "", "annen.pdb256 : 1234"},
        {0, 1, "C:\\data\\annen.pdb256", "Kunder", "C:\\data\\annen.pdb256 : Kunder"},
        {0, 0x81, "../../annen.pdb256", "Kunder", "[AUTOMATISK] ../../annen.pdb256 : Kunder"},
        {0, 5, "x", "y", "x : ?"},
    };
    std::vector<qint32> links;
    for (const Case& c : cases) {
        db.AddDataNode(LinkPayload(c.target, c.mode, c.file, c.node));
        db.pointer().record.setI32(fdb::NodeRecord::kKind, fdb::KindLink);
        db.Save();
        links.push_back(db.currentPosition());
        EXPECT_EQ(db.Describe(), QString::fromLatin1(c.text));
    }
    // A name with a control character in it is not a name to open.
    db.AddDataNode(LinkPayload(0, 1, QByteArray("annen.pdb256\0", 13), "Kunder"));
    db.pointer().record.setI32(fdb::NodeRecord::kKind, fdb::KindLink);
    db.Save();
    EXPECT_EQ(db.FollowLink(false), -1);
    EXPECT_EQ(db.fileName(), m_path);
    // Not automatic: only followed on request.
    db.GoTo(links[1]);
    // With true, just automatic links are followed. This one has mode 1 without 0x80, so the
    // result is -1 and the open file stays.
    EXPECT_EQ(db.FollowLink(true), -1);
    EXPECT_EQ(db.fileName(), m_path);
    // Whatever folders the link names, the target is looked for beside this file.
    db.GoTo(links[2]);
    EXPECT_EQ(db.FollowLink(true), 0);
    EXPECT_EQ(db.fileName(), other);
    EXPECT_EQ(db.GetName(), "Kunder");
    db.Close();

    // A link to a file that does not exist does not create it, even with auto-create on.
    db.Open(m_path, m_options);
    db.GoTo(links[3]);
    // The result is 0 even though no file was opened, so isOpen() is what tells a caller that the
    // target was missing.
    EXPECT_EQ(db.FollowLink(false), 0);
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(m_profile.workDir() + QStringLiteral("/x")));
}

TEST_F(FileDbTest, GoToFollowsAutomaticLinksWhenSwitchedOn) {
    const QString other = m_profile.workDir() + QStringLiteral("/annen.pdb256");
    {
        fdb::tDataArk o;
        o.Open(other, m_options);
        o.Close();
    }
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    db.setDirection(fdb::DirDown);
    db.AddDataNode(LinkPayload(0, 0x81, "annen.pdb256", "Version"));
    db.pointer().record.setI32(fdb::NodeRecord::kKind, fdb::KindLink);
    db.Save();
    const qint32 link = db.currentPosition();
    db.GoTo(link);
    EXPECT_EQ(db.fileName(), m_path);
    // The switch is off at first, so the GoTo above stayed on the link. With it on, the same call
    // opens the other file, and the switch keeps its value there.
    db.pointer().followLinks = true;
    db.GoTo(link);
    EXPECT_EQ(db.fileName(), other);
    EXPECT_EQ(db.GetName(), "Version");
    EXPECT_TRUE(db.pointer().followLinks);
    db.Close();
}

TEST_F(FileDbTest, CopyModeCopiesTheSourcePayloadBeforeSeeking) {
    fdb::tDataArk db;
    db.Open(m_path, m_options);
    db.setDirection(fdb::DirDown);
    db.AddDataNode(QByteArray("kilde-data"));
    const qint32 source = db.currentPosition();
    db.AddDataNode(QByteArray("abc"));
    // kCopySource takes the position of the source node, unlike kPrefix, which takes that of a
    // block.
    db.pointer().record.setI32(fdb::NodeRecord::kCopySource, source);
    db.Save();
    QByteArray read;
    db.ReadData(read);
    EXPECT_EQ(read, QByteArray("abc"));
    db.setCopyMode(true);
    // With copy mode on, SeekData first overwrites the record's own payload from the source. The
    // block holds 3 bytes, so 3 of the 10 source bytes arrive.
    EXPECT_EQ(db.SeekData(), db.pointer().record.data());
    db.ReadData(read);
    // Only as much as the block holds.
    EXPECT_EQ(read, QByteArray("kil"));
    db.Close();
}
