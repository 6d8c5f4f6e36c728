// The table export into the file database, against real tables in an embedded database
// and checked on the bytes of the file it leaves.

#include "database/catalogue/catalogue.h"
#include "environment/environment.h"
#include "filedb/export/tableexport.h"
#include "filedbfixture.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/sqlitebackend.h"
#include "storage/table.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace fdb = orvika::core::filedb;
namespace st = orvika::core::storage;
namespace dbs = orvika::core::database;
namespace set = orvika::core::settings;
namespace ce = orvika::core::environment;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;
using orvika::test::filedb::FileView;

namespace {

// Alias under which SetUp registers the test's own tables. The tests of the current database use
// fdb::kCurrentAlias instead, so their data stays apart from this one.
const QString kAlias = QStringLiteral("Firmadata");
// The node expected first under "Data". New lists are inserted directly after it, so it keeps its
// place however many exports follow.
const QString kNoData = QStringLiteral("** Ingen data (denne linjen kan endres elles slettes) **");

// Common ground for the export tests: SetUp creates empty catalogue tables in an embedded
// database, add() fills them, an export call writes m_file, and view() reads the result back as
// bytes. The static helpers follow the links between nodes at fixed offsets in those bytes, so the
// checks on the layout do not go through the export's own reader. Those offsets must change
// together with the file format.
class TableExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The tests let an export create its file. Those that need a missing file to stay missing
        // switch this off again.
        autoCreate(true);
        m_file = m_dir.filePath(QStringLiteral("vindral.pdb256"));
        m_db = st::Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
        // The alias has to exist before the tables are created, since createTable and the tables
        // opened later find their folder through it.
        m_db->addAlias(kAlias, m_dir.filePath(QStringLiteral("firmadata")));
        for (const char* t : {"Lever", "Kontakt", "Utstyr", "Ansatt", "PROSJEKT", "POSTER", "Varer",
                              "KONTOER", "TIMER"})
            m_db->createTable(kAlias, *dbs::CatalogueTable(QString::fromLatin1(t)));
    }

    static void autoCreate(bool on) {
        // The section is shared state: writes go to whichever section is current. ResetSection
        // must follow, or later writes, such as the "FulltNavn" one further down, would land among
        // the server settings.
        set::SetSection(QStringLiteral("RAVNHOLT-SERVER"));
        set::WriteBool(QStringLiteral("AutoCreateDatabase"), on);
        set::ResetSection();
    }

    std::unique_ptr<st::Table> table(const char* name) {
        // The table is built on *m_db and must be gone before the database is. Locals of a test
        // body meet this, because the fixture's members outlive them.
        auto t =
            std::make_unique<st::Table>(*m_db, *dbs::CatalogueTable(QString::fromLatin1(name)));
        // The alias must be set before open(), which needs to know where the table lies.
        t->setDatabaseName(kAlias);
        t->open();
        return t;
    }
    // Rows as field=value pairs.
    void add(const char* tableName,
             const std::vector<std::vector<std::pair<const char*, QVariant>>>& rows) {
        // Rows are appended in the order given, but an export follows the table's own order.
        // Fields that a row leaves out get no value, which the tests use for the unset cases.
        auto t = table(tableName);
        for (const auto& row : rows) {
            t->append();
            for (const auto& [field, value] : row)
                t->field(QString::fromLatin1(field)).setValue(value);
            t->post();
        }
    }
    void addCompanies() {
        // Ola is added first, yet the exports list Bø Bakeri before him, which shows that table
        // order decides. Notat and KontoInn get values on purpose: they have no slot in the file,
        // and a test checks that they stay out.
        add("Lever", {{{"Navn", QStringLiteral("Ola")},
                       {"Nr", 12001},
                       {"Kunde", true},
                       {"Notat", QStringLiteral("et notat")},
                       {"KontoInn", 3000},
                       {"Kredittsum", 1500.5}},
                      {{"Navn", QStringLiteral("Bø Bakeri")}, {"Nr", 12002}}});
        // Both contacts carry Ola's number 12001, so one company has two children and the other
        // none.
        add("Kontakt", {{{"Nr", 12001}, {"Kontakt", QStringLiteral("Kari")}},
                        {{"Nr", 12001}, {"Kontakt", QStringLiteral("Per")}}});
    }
    // The bytes are read once, so positions taken from a view belong to that moment. After another
    // export a new view is needed.
    FileView view() const { return {m_profile.readFile(m_file)}; }
    FileView view(const QString& file) const { return {m_profile.readFile(file)}; }

    // The embedded database of "data\\ff2", as the program leaves it, with one company.
    void makeCurrentDatabase() {
        const QString folder = ce::brattolipath(QStringLiteral("data\\ff2"));
        // A database separate from m_db, with its own configuration folder. It ends with this
        // function, so the data folder is no longer held when a test opens it through
        // OpenCurrentDatabase.
        auto other = st::Database::openEmbedded(m_dir.filePath(QStringLiteral("andre")));
        other->addAlias(QStringLiteral("Vindral"), folder);
        other->createTable(QStringLiteral("Vindral"),
                           *dbs::CatalogueTable(QStringLiteral("Lever")));
        other->createTable(QStringLiteral("Vindral"),
                           *dbs::CatalogueTable(QStringLiteral("Kontakt")));
        st::Table lever(*other, *dbs::CatalogueTable(QStringLiteral("Lever")));
        lever.setDatabaseName(QStringLiteral("Vindral"));
        lever.open();
        lever.append();
        lever.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Ola"));
        lever.post();
    }

    // Nodes below `node`, in order.
    static std::vector<qint32> children(const FileView& v, qint32 node) {
        // A node holds the position of its first child at +20 and that of its next sibling at +12;
        // a position of zero or less ends the chain. The limit of 1000 stops the walk if a broken
        // link makes the chain run in a circle.
        std::vector<qint32> out;
        for (qint32 n = v.i32(node + 20); n > 0 && out.size() < 1000; n = v.i32(n + 12))
            out.push_back(n);
        return out;
    }
    static QStringList names(const FileView& v, qint32 node) {
        QStringList out;
        for (qint32 n : children(v, node))
            out << v.nameOf(n);
        return out;
    }
    // The text in the first slot of a record (the first exported field is a text in every
    // table used here).
    static QString firstText(const FileView& v, qint32 record) {
        // The record's position of its data is at +40. That data opens with a 16-byte header, and
        // the first slot follows: a length byte and then the characters.
        return v.shortText(v.i32(record + 40) + 16);
    }
    static QStringList firstTexts(const FileView& v, qint32 node) {
        QStringList out;
        for (qint32 n : children(v, node))
            out << firstText(v, n);
        return out;
    }

    // Declared first, so it is constructed before the other members and destroyed after them; the
    // database, declared last, goes before the temporary folder that holds its files.
    TempProfile m_profile;
    // Collects error messages during a test. An empty m_ui.errors shows that an export had nothing
    // to complain about.
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<st::Database> m_db;
};

// One field definition with the slot it must give. A null label stands for the shortened long
// label, which is checked against 51 letters x.
struct MappingCase {
    st::FieldDef field;
    quint16 type, size, decimals, width;
    quint8 hidden;
    const char* label;
};

// The expected values follow a few rules. A text takes its length plus one byte, so 30 characters
// give size 31. The width is the display width if set, else the text's length, else 10. Decimals
// are 2 for Currency but 0 for a Float, even one marked as money.
TEST(ExportDescriptorTest, MapsEachTypeToItsSlot) {
    using T = st::FieldType;
    auto def = [](T t, int size = 0) {
        st::FieldDef f;
        f.name = QStringLiteral("Felt");
        f.type = t;
        f.size = size;
        return f;
    };
    // Sets every optional property at once: its own label replaces the field name, the display
    // width 12 replaces the default 10, and an invisible field comes out with hidden 1.
    st::FieldDef labelled = def(T::Float);
    labelled.label = QStringLiteral("Kredittbegrensning");
    labelled.money = true;
    labelled.displayWidth = 12;
    labelled.visible = false;
    // Sixty characters, more than a descriptor holds. In the file an entry is 64 bytes with the
    // label from byte 12, which leaves 52: one length byte and 51 characters.
    st::FieldDef longLabel = def(T::Integer);
    longLabel.label = QString(60, QLatin1Char('x'));
    const MappingCase cases[] = {
        {def(T::String, 30), 16, 31, 0, 30, 0, "Felt"},
        {def(T::Smallint), 3, 2, 0, 10, 0, "Felt"},
        {def(T::Integer), 5, 4, 0, 10, 0, "Felt"},
        {def(T::Boolean), 32, 1, 0, 10, 0, "Felt"},
        {labelled, 8, 8, 0, 12, 1, "Kredittbegrensning"},
        {def(T::Currency), 8, 8, 2, 10, 0, "Felt"},
        {def(T::Date), 43, 8, 0, 10, 0, "Felt"},
        {def(T::Time), 43, 8, 0, 10, 0, "Felt"},
        {def(T::DateTime), 43, 8, 0, 10, 0, "Felt"},
        {longLabel, 5, 4, 0, 10, 0, nullptr},
    };
    // The trace names the field type, since the cases share the label "Felt" for the most part and
    // a bare number would not tell which one failed.
    for (const MappingCase& c : cases) {
        const fdb::FieldDescriptor d = fdb::ExportDescriptor(c.field);
        SCOPED_TRACE(st::fieldTypeName(c.field.type));
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.decimals, c.decimals);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.hidden, c.hidden);
        EXPECT_EQ(d.columnWidth, 0);
        EXPECT_EQ(d.flag, 1);
        EXPECT_EQ(d.label, c.label ? QString::fromUtf8(c.label) : QString(51, QLatin1Char('x')));
    }
    // Type 0 means that the field gets no slot. Code that walks the fields has to skip it without
    // counting a slot, as WriteValueByValue does below.
    for (T t : {T::Memo, T::Word, T::AutoInc, T::Graphic, T::Blob})
        EXPECT_EQ(fdb::ExportDescriptor(def(t)).type, 0) << st::fieldTypeName(t);
}

// Fills four tables and leaves the other five empty, to check the tree for both kinds: the order
// of the definitions and lists, the links from records to definitions, and the nesting of contacts
// under their company.
TEST_F(TableExportTest, AllTablesLeaveTheWholeTree) {
    addCompanies();
    add("Utstyr", {{{"Navn", QStringLiteral("Bor")}}, {{"Navn", QStringLiteral("Sag")}}});
    add("Ansatt",
        {{{"NR", QStringLiteral("7")}, {"INITIALER", QStringLiteral("OL")}, {"GRADERING", 300}}});
    ASSERT_TRUE(fdb::ExportAllTables(*m_db, kAlias, m_file));
    EXPECT_TRUE(m_ui.errors.isEmpty());

    const FileView v = view();
    const qint32 defs = v.find(QStringLiteral("Definitions"));
    // New definitions go in directly after "User", so the names stand in the reverse of the order
    // in which they were exported: Firma was first and Time last. The lists under "Data" follow
    // the same pattern.
    EXPECT_EQ(names(v, defs),
              (QStringList{"User", "Time", "Regnskapskonto", "Vare", "Postering", "Prosjekt",
                           "Ansatt", "Utstyr", "Kontakt", "Firma", "Database Bruker"}));
    const qint32 data = v.find(QStringLiteral("Data"));
    EXPECT_EQ(names(v, data), (QStringList{kNoData, "Timeregistering", "Kontoplan", "Vareregister",
                                           "Posteringsliste", "Prosjekter", "Personal",
                                           "Utstyrsliste", "Firmaer"}));

    // Records in table order, each of kind 2 pointing to the definitions of its table.
    const qint32 firmaer = v.find(QStringLiteral("Firmaer"));
    const qint32 firma = v.find(QStringLiteral("Firma"));
    const qint32 kontakt = v.find(QStringLiteral("Kontakt"), v.i32(defs + 20));
    EXPECT_EQ(firstTexts(v, firmaer), (QStringList{"Bø Bakeri", "Ola"}));
    for (qint32 r : children(v, firmaer)) {
        EXPECT_EQ(v.i32(r + 64), 2);
        EXPECT_EQ(v.i32(r + 52), firma);
    }
    // In table order, so index 0 is Bø Bakeri and index 1 is Ola.
    const auto companies = children(v, firmaer);
    ASSERT_EQ(companies.size(), 2u);
    EXPECT_TRUE(children(v, companies[0]).empty()) << "a company without contacts has no children";
    // Only the count is compared: a contact's name lies four bytes into its payload, after the
    // company number, and firstText reads from the start.
    EXPECT_EQ(firstTexts(v, companies[1]).size(), 2);
    for (qint32 c : children(v, companies[1]))
        EXPECT_EQ(v.i32(c + 52), kontakt);
    EXPECT_EQ(firstTexts(v, v.find(QStringLiteral("Utstyrsliste"))).size(), 2);
    EXPECT_EQ(children(v, v.find(QStringLiteral("Personal"))).size(), 1u);
    // Empty tables get their definitions and their list, and nothing under it.
    for (const char* list :
         {"Prosjekter", "Posteringsliste", "Vareregister", "Kontoplan", "Timeregistering"})
        EXPECT_TRUE(children(v, v.find(QString::fromLatin1(list))).empty()) << list;
}

// Checks the definition block first and then one record against it. The slots lie packed in the
// order of the definitions, so the place of a value is the sum of the slot sizes before it.
TEST_F(TableExportTest, CompanyRecordHoldsItsValuesInTheirSlots) {
    addCompanies();
    ASSERT_TRUE(fdb::ExportRavnholtDatabase(*m_db, kAlias, m_file));
    const FileView v = view();
    const qint32 firma = v.find(QStringLiteral("Firma"));
    // The definitions' node points at +40 to a block with the payload size at +4 and the number of
    // fields at +8. From +16 come entries of 64 bytes, with the slot size at their start and the
    // label at +12.
    const qint32 block = v.i32(firma + 40);
    const int count = v.u16(block + 8);
    QStringList labels;
    int payload = 0;
    for (int i = 0; i < count; ++i) {
        labels << v.shortText(block + 16 + 64 * i + 12);
        payload += v.u16(block + 16 + 64 * i);
    }
    // The stored payload size must equal the sum of the slot sizes, or records would be allotted
    // the wrong length.
    EXPECT_EQ(v.i32(block + 4), payload);
    EXPECT_FALSE(labels.contains(QStringLiteral("Notat")));
    EXPECT_FALSE(labels.contains(QStringLiteral("KontoInn")));
    EXPECT_FALSE(labels.contains(QStringLiteral("KontoUt")));
    EXPECT_EQ(labels.first(), QStringLiteral("Navn"));
    EXPECT_TRUE(labels.contains(QStringLiteral("Rammeavtale")));

    // Index 1 is Ola, as the records stand in table order.
    const qint32 ola = children(v, v.find(QStringLiteral("Firmaer")))[1];
    const qint64 p = v.i32(ola + 40) + 16;
    ASSERT_GT(v.i32(ola + 40), 0);
    EXPECT_EQ(v.b.mid(p, 4), QByteArray("\x03Ola", 4));
    // The slot is 31 bytes and the length byte with three letters takes 4, so the 27 left must be
    // zero and not remains of an earlier value.
    EXPECT_TRUE(v.allZero(p + 4, 27));
    // Slots of the fields before Kunde: 5 x 31 + 7 + 26 + 3 x 16, Nr, Nummer, four Booleans,
    // OrgNr (24 bytes); Kunde follows.
    const qint64 nr = p + 31 * 3 + 7 + 26 + 31 + 16 * 3;
    // The sum is 93 + 7 + 26 + 31 + 48 = 205, so Nr starts 205 bytes into the payload. A field
    // added to or removed from the exported ones before it moves this and the positions below.
    EXPECT_EQ(v.i32(nr), 12001);
    // Past Nr and Nummer with 4 bytes each, four one-byte Booleans and the 24 bytes of OrgNr: 205
    // + 36 = 241.
    const qint64 kunde = nr + 4 + 4 + 4 + 24;
    EXPECT_EQ(v.u8(kunde), 1);
    // Past Kunde's own byte, two more one-byte slots and a text of 31: 241 + 34 = 275. The number
    // starts at an odd offset, as slots are not aligned.
    const qint64 kredittsum = kunde + 1 + 1 + 1 + 31;
    EXPECT_EQ(v.f64(kredittsum), 1500.5);
}

TEST_F(TableExportTest, SmallintAndUnsetDateAreStoredAsTheRuleSays) {
    add("Ansatt", {{{"NR", QStringLiteral("7")}, {"GRADERING", 300}}});
    auto ansatt = table("Ansatt");
    // ExportDefinitions returns the position of the new definitions' node. ExportRecords needs it
    // to link the records to their definitions, so the two calls must come in this order.
    const qint32 d = fdb::ExportDefinitions(*ansatt, QStringLiteral("Ansatt"), m_file);
    fdb::ExportRecords(QStringLiteral("Personal"), *ansatt, d, m_file);
    const FileView v = view();
    ASSERT_EQ(d, v.find(QStringLiteral("Ansatt")));
    const qint32 block = v.i32(d + 40);
    // Offsets are looked up by label instead of being written out, so this test survives changes
    // to other fields. The -1 remains if a label is not found, and the checks after the loop catch
    // that.
    qint64 offset = 0, gradering = -1, start = -1;
    for (int i = 0; i < v.u16(block + 8); ++i) {
        const qint64 at = block + 16 + 64 * i;
        if (v.shortText(at + 12) == QLatin1String("GRADERING"))
            gradering = offset;
        if (v.shortText(at + 12) == QLatin1String("START"))
            start = offset;
        // Added after the comparisons, so that a match takes the start of its own slot and not its
        // end.
        offset += v.u16(at);
    }
    ASSERT_GE(gradering, 0);
    ASSERT_GE(start, 0);
    const auto records = children(v, v.find(QStringLiteral("Personal")));
    ASSERT_EQ(records.size(), 1u);
    const qint64 p = v.i32(records[0] + 40) + 16;
    // 300 is 1 x 256 + 44, and the low byte comes first: 44, then 1.
    EXPECT_EQ(v.u8(p + gradering), 44);
    EXPECT_EQ(v.u8(p + gradering + 1), 1);
    // START was not given a value; its eight bytes read as the number 0.0.
    EXPECT_EQ(v.f64(p + start), 0.0);
}

// A second export used to hang its records under the first record of the earlier one;
// now it follows the earlier records, and every company keeps its own contacts.
TEST_F(TableExportTest, RepeatedExportAppendsAfterTheEarlierRecords) {
    addCompanies();
    ASSERT_TRUE(fdb::ExportRavnholtDatabase(*m_db, kAlias, m_file));
    ASSERT_TRUE(fdb::ExportRavnholtDatabase(*m_db, kAlias, m_file));
    const FileView v = view();
    const qint32 data = v.find(QStringLiteral("Data"));
    EXPECT_EQ(names(v, data), (QStringList{kNoData, "Firmaer"}));
    const qint32 defs = v.find(QStringLiteral("Definitions"));
    // The second pair stands before the first one, because new definitions go in right after
    // "User". Old and new definitions both remain, as the earlier records still point to theirs.
    EXPECT_EQ(names(v, defs),
              (QStringList{"User", "Kontakt", "Firma", "Kontakt", "Firma", "Database Bruker"}));
    const auto defNodes = children(v, defs);
    // The list is newest first: index 1 and 2 are from the second export, 3 and 4 from the first.
    const qint32 newFirma = defNodes[2], oldFirma = defNodes[4];
    const qint32 newKontakt = defNodes[1], oldKontakt = defNodes[3];

    const qint32 firmaer = v.find(QStringLiteral("Firmaer"));
    EXPECT_EQ(firstTexts(v, firmaer), (QStringList{"Bø Bakeri", "Ola", "Bø Bakeri", "Ola"}));
    const auto companies = children(v, firmaer);
    ASSERT_EQ(companies.size(), 4u);
    // Records, unlike definitions, are appended: 0 and 1 come from the first export, 2 and 3 from
    // the second. Even indexes are Bø Bakeri without contacts, odd ones Ola with two.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.i32(companies[size_t(i)] + 52), i < 2 ? oldFirma : newFirma);
        const QStringList contacts = firstTexts(v, companies[size_t(i)]);
        EXPECT_EQ(contacts.size(), i % 2 == 0 ? 0 : 2) << i;
        for (qint32 c : children(v, companies[size_t(i)]))
            EXPECT_EQ(v.i32(c + 52), i < 2 ? oldKontakt : newKontakt);
    }
}

// Records the busy cursor on top of the scripted answers.
class BusyUi : public ScriptedUi {
public:
    void setBusy(bool busy) override { calls << busy; }
    QList<bool> calls;
};

// The error ends the export, and the normal cursor and the display updates come back.
TEST_F(TableExportTest, MissingFileWithoutAutoCreateEndsTheExportWithTheInOutError) {
    addCompanies();
    {
        // Makes the file with its initial tree. The braces end the object here, so it does not
        // hold the file while the export below opens it.
        fdb::tDataArk db;
        db.Open(m_file, fdb::ServerSettings());
    }
    auto lever = table("Lever");
    // Exported once while the file exists, to have a real definitions position for the
    // ExportRecords step.
    const qint32 d = fdb::ExportDefinitions(*lever, QStringLiteral("Firma"), m_file);
    // Both halves are needed: with the file gone but automatic creation still on, the export would
    // just make a new one.
    QFile::remove(m_file);
    autoCreate(false);
    // Constructed after m_ui, and the export's calls have to arrive here for the list checked
    // below.
    BusyUi ui;
    // One call per step, each with its own try, so that an error in the first does not keep the
    // second from being tested.
    for (int step = 0; step < 2; ++step) {
        try {
            if (step == 0)
                fdb::ExportDefinitions(*lever, QStringLiteral("Firma"), m_file);
            else
                fdb::ExportRecords(QStringLiteral("Firmaer"), *lever, d, m_file);
            ADD_FAILURE() << "no error in step " << step;
        } catch (const fdb::InOutError& e) {
            EXPECT_EQ(e.code(), 103);
        }
    }
    // One pair of on and off for each step. The off must come although the call is left through an
    // exception.
    EXPECT_EQ(ui.calls, (QList<bool>{true, false, true, false}));
    EXPECT_FALSE(lever->controlsDisabled());
    EXPECT_FALSE(QFileInfo::exists(m_file));
}

TEST_F(TableExportTest, ReadOnlyFileTakesNothing) {
    addCompanies();
    {
        // The file has to be made before the read-only setting is written, so that there is
        // something whose bytes can be compared.
        fdb::tDataArk db;
        db.Open(m_file, fdb::ServerSettings());
    }
    const QByteArray before = m_profile.readFile(m_file);
    set::SetSection(QStringLiteral("RAVNHOLT-SERVER"));
    set::WriteBool(QStringLiteral("ReadOnlyDatabase"), true);
    set::ResetSection();
    // The export returns true here although it wrote nothing, so a caller cannot take true as
    // proof that records were stored. The comparison of bytes is what shows it.
    EXPECT_TRUE(fdb::ExportRavnholtDatabase(*m_db, kAlias, m_file));
    EXPECT_EQ(m_profile.readFile(m_file), before);
}

TEST_F(TableExportTest, DumpShowsTheTreeIndentedWithTheRecords) {
    addCompanies();
    ASSERT_TRUE(fdb::ExportRavnholtDatabase(*m_db, kAlias, m_file));
    const QStringList lines = fdb::DumpTree(m_file).lines;
    const qsizetype data = lines.indexOf(QStringLiteral("Data"));
    ASSERT_GE(data, 0);
    // The checks below read up to data + 6, so that index must exist; otherwise the test stops
    // here.
    ASSERT_GT(lines.size(), data + 6);
    // Two spaces for each level below "Data": lists get two, companies four, contacts six. A
    // node's children follow it directly, and Bø Bakeri has none, so Ola is on the next line.
    EXPECT_EQ(lines[data + 1], QStringLiteral("  ") + kNoData);
    EXPECT_EQ(lines[data + 2], QStringLiteral("  Firmaer"));
    // Only the beginning is compared, which leaves room for further text after the name.
    EXPECT_TRUE(lines[data + 3].startsWith(QStringLiteral("    Bø Bakeri")))
        << lines[data + 3].toStdString();
    EXPECT_TRUE(lines[data + 4].startsWith(QStringLiteral("    Ola")))
        << lines[data + 4].toStdString();
    EXPECT_TRUE(lines[data + 5].startsWith(QStringLiteral("      Kari")))
        << lines[data + 5].toStdString();
    EXPECT_TRUE(lines[data + 6].startsWith(QStringLiteral("      Per")))
        << lines[data + 6].toStdString();
    // Four spaces, because the definitions lie one level deeper in the tree than the lists under
    // "Data".
    EXPECT_TRUE(lines.contains(QStringLiteral("    Firma")))
        << lines.join(QLatin1Char('\n')).toStdString();
}

// A fresh profile: the tool makes the database the program would make at its first start.
TEST_F(TableExportTest, AFreshProfileGetsTheCurrentDatabaseWithEveryTable) {
    const QString folder = ce::brattolipath(QStringLiteral("data\\ff2"));
    // Must hold before the opening, or the file found afterwards would not show that
    // OpenCurrentDatabase made it.
    ASSERT_FALSE(QFileInfo::exists(folder + st::SqliteBackend::fileName()));
    QString missing;
    auto current = fdb::OpenCurrentDatabase(&missing);
    ASSERT_NE(current, nullptr) << missing.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + st::SqliteBackend::fileName()));
    for (const st::TableDef& def : dbs::Catalogue())
        EXPECT_TRUE(current->tableExists(fdb::kCurrentAlias, def.tableName))
            << def.tableName.toStdString();
    // Without a file name the export writes to the default file, the one ExportFileName() gives.
    ASSERT_TRUE(fdb::ExportRavnholtDatabase(*current, fdb::kCurrentAlias));
    EXPECT_TRUE(m_ui.errors.isEmpty());
    // A second opening finds it and makes nothing new.
    current.reset();
    // The first database was released on the line before, so this opening meets the files on disk
    // and not a database still in use.
    EXPECT_NE(fdb::OpenCurrentDatabase(&missing), nullptr);
}

// The current database is the embedded one in "data\ff2"; a database there that the alias
// list does not know yet is taken into it.
TEST_F(TableExportTest, CurrentDatabaseIsTheOneInTheDataFolder) {
    QString missing;
    // Must run before OpenCurrentDatabase, which would otherwise find the folder empty and make a
    // new database without Ola.
    makeCurrentDatabase();
    auto current = fdb::OpenCurrentDatabase(&missing);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(fdb::ExportRavnholtDatabase(*current, fdb::kCurrentAlias));
    EXPECT_TRUE(m_ui.errors.isEmpty());
    // The export above was given no file name, so m_file is pointed at the default file for view()
    // to read.
    m_file = fdb::ExportFileName();
    EXPECT_EQ(m_file,
              ce::brattolipath(QStringLiteral("export")) + QStringLiteral("vindral.pdb256"));
    const FileView v = view();
    EXPECT_EQ(firstTexts(v, v.find(QStringLiteral("Firmaer"))), QStringList{QStringLiteral("Ola")});
}

// The menu and orvika-cli both run RunExport; when the file takes nothing its message says
// why, and the file stays as it was.
TEST_F(TableExportTest, RunExportSaysWhyTheFileTookNothing) {
    makeCurrentDatabase();
    const QString file = fdb::ExportFileName();
    // Leaves a new file with just its initial tree, closed again. Starting from a removed file
    // keeps what one case did out of the next.
    auto existing = [&] {
        QFile::remove(file);
        fdb::tDataArk db;
        db.Open(file, fdb::ServerSettings());
        db.Close();
    };
    // One state of the file before the export. make() brings it about, and cause is the end of the
    // expected message.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<fdb::tDataArk>()> make; // may hold the file open
        bool autoCreate;
        const char* cause; // after "ER IKKE ÅPEN: Ravnholt-databasen FILE "; nullptr: done
    };
    const Case cases[] = {
        {"new file",
         [&] {
             QFile::remove(file);
             return std::unique_ptr<fdb::tDataArk>();
         },
         true, nullptr},
        {"in use",
         [&] {
             // The open object is returned and not closed, so the file stays in use for as long as
             // the caller keeps it.
             existing();
             auto db = std::make_unique<fdb::tDataArk>();
             db->Open(file, fdb::ServerSettings());
             return db;
         },
         true, "er i bruk av et annet program"},
        {"root without its tree",
         [&] {
             existing();
             // Overwrites the four bytes from offset 12 with zeros and leaves the rest of the file
             // as it was. The export must notice this and refuse to write.
             QFile f(file);
             if (f.open(QIODevice::ReadWrite) && f.seek(12))
                 f.write(QByteArray(4, '\0'));
             return std::unique_ptr<fdb::tDataArk>();
         },
         true, "er skadet og ble ikke endret"},
        {"missing without auto-create",
         [&] {
             QFile::remove(file);
             return std::unique_ptr<fdb::tDataArk>();
         },
         false, "finnes ikke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        autoCreate(c.autoCreate);
        // Keeps what make() returned until the end of this round. Dropping the result would close
        // the file before RunExport and undo the "in use" case.
        const auto holder = c.make();
        // A missing file counts as empty here and in the comparison below, so the last case also
        // fails if a file with content turns up.
        const QByteArray before = QFileInfo::exists(file) ? m_profile.readFile(file) : QByteArray();
        const fdb::ExportOutcome out = fdb::RunExport(false);
        EXPECT_EQ(out.file, file);
        EXPECT_EQ(out.done, c.cause == nullptr);
        if (c.cause) {
            EXPECT_EQ(out.message, QStringLiteral("ER IKKE ÅPEN: Ravnholt-databasen ") + file +
                                       QLatin1Char(' ') + QString::fromUtf8(c.cause));
            EXPECT_FALSE(out.reported);
            EXPECT_EQ(QFileInfo::exists(file) ? m_profile.readFile(file) : QByteArray(), before);
        } else {
            EXPECT_TRUE(out.message.isEmpty());
            const FileView v = view(file);
            EXPECT_EQ(firstTexts(v, v.find(QStringLiteral("Firmaer"))),
                      QStringList{QStringLiteral("Ola")});
        }
    }
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

// What the file database is told at each opening comes from "RAVNHOLT-SERVER", and the
// initial tree's two texts from "STANDARD".
TEST_F(TableExportTest, ServerSettingsAreReadFromTheirSections) {
    struct Case {
        const char* key;
        const char* value;
        std::function<bool(const fdb::OpenOptions&)> holds;
    };
    const Case cases[] = {
        {"CreateBackup", "1", [](const fdb::OpenOptions& o) { return o.createBackup; }},
        {"AutoCreateDatabase", "0", [](const fdb::OpenOptions& o) { return !o.autoCreate; }},
        {"ReadOnlyDatabase", "1", [](const fdb::OpenOptions& o) { return o.readOnly; }},
        {"AutoCreateRecords", "1", [](const fdb::OpenOptions& o) { return o.createMode == 1; }},
    };
    // Read before anything is written, so these are the values of a fresh profile.
    // AutoCreateDatabase is left out of the checks because SetUp has already written it.
    const fdb::OpenOptions defaults = fdb::ServerSettings();
    EXPECT_FALSE(defaults.createBackup);
    EXPECT_FALSE(defaults.readOnly);
    EXPECT_EQ(defaults.createMode, 0);
    // The settings pile up from case to case, so each check looks only at the option that its own
    // key controls.
    for (const Case& c : cases) {
        set::SetSection(QStringLiteral("RAVNHOLT-SERVER"));
        set::WriteString(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        set::ResetSection();
        EXPECT_TRUE(c.holds(fdb::ServerSettings())) << c.key;
    }
    // Written after ResetSection and not under a named section: the two texts belong to
    // "STANDARD", not to the server settings.
    set::WriteString(QStringLiteral("FulltNavn"), QStringLiteral("Kari Nordmann"));
    set::WriteString(QStringLiteral("Firma_Navn"), QStringLiteral("Fjord Rørlegger AS"));
    // Read in whatever section the caller is in.
    set::SetSection(QStringLiteral("ANNET"));
    const fdb::OpenOptions o = fdb::ServerSettings();
    EXPECT_EQ(o.author, QStringLiteral("Kari Nordmann"));
    EXPECT_EQ(o.company, QStringLiteral("Fjord Rørlegger AS"));
    // ServerSettings does not return to the caller's section "ANNET" but leaves "STANDARD"
    // current. Code that goes on in its own section has to set it again after the call.
    EXPECT_EQ(set::CurrentSection(), QStringLiteral("STANDARD"));
}

// The cache changes when bytes reach the disk, never which bytes: the same register
// exported with a small cache (which goes to disk many times on the way) and straight
// through, with the clock held still, gives the same file, also after a repeated export
// and with every table.
TEST_F(TableExportTest, TheCacheWritesTheBytesThatWritingStraightThroughWrites) {
    addCompanies();
    {
        // The tables and the batch live in this block, so they are gone before the export reads
        // the same tables.
        auto lever = table("Lever");
        auto kontakt = table("Kontakt");
        st::Batch batch(*m_db, 1000);
        // Three hundred more companies with one contact each, to make the file far larger than the
        // cache. Numbers from 13000 cannot meet 12001 and 12002, so each new contact finds just
        // its own company.
        for (int i = 0; i < 300; ++i) {
            lever->append();
            lever->field(QStringLiteral("Navn")).setAsString(QStringLiteral("Firma %1").arg(i));
            lever->field(QStringLiteral("Nr")).setAsInteger(13000 + i);
            lever->post();
            kontakt->append();
            kontakt->field(QStringLiteral("Nr")).setAsInteger(13000 + i);
            kontakt->field(QStringLiteral("Kontakt"))
                .setAsString(QStringLiteral("Person %1").arg(i));
            kontakt->post();
        }
        // Called at the end because fewer rows may be waiting than the batch size of 1000.
        batch.commit();
    }
    add("Utstyr", {{{"Navn", QStringLiteral("Bor")}}, {{"Navn", QStringLiteral("Sag")}}});
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "Alle tabeller" : "Orvika");
        fdb::OpenOptions options = fdb::ServerSettings();
        // Held still because the exports run one after the other, and a time taken from the real
        // clock would make the files differ.
        options.clock = [] { return 45000.5; };
        QByteArray written[2];
        // Zero writes straight through; the other is 64 x 1024 = 65536 bytes.
        for (const qint64 cache : {qint64(0), qint64(64) << 10}) {
            options.cacheBytes = cache;
            // The second export of a pair must continue the first one's file, but the two cache
            // sizes must each begin with a new one.
            QFile::remove(m_file);
            for (int run = 0; run < 2; ++run)
                ASSERT_TRUE(all ? fdb::ExportAllTables(*m_db, kAlias, m_file, options)
                                : fdb::ExportRavnholtDatabase(*m_db, kAlias, m_file, options));
            // The comparison serves as index: 0 for straight through, 1 for the cached file.
            written[cache != 0] = m_profile.readFile(m_file);
        }
        // More than 262144 bytes, four times the cache, so the whole file cannot have stayed in
        // the cache until the end.
        EXPECT_GT(written[0].size(), 256 << 10);
        EXPECT_TRUE(written[0] == written[1]) << "the files differ";
    }
}

// A field's value put into the value buffer as a writer of records puts it there, for
// WriteValue to store.
void PutThroughValueBuffer(fdb::tDataArk& db, st::Field field) {
    // Clears what the previous field left. For an unset value nothing is put in afterwards, and
    // the slot must then come out as zeros.
    db.ClearValue();
    const st::FieldType type = field.type();
    // Unset texts do not return here but go on as whatever asString gives, like any other text.
    if (type != st::FieldType::String && field.isNull())
        return;
    if (type == st::FieldType::String)
        db.SetValueText(field.asString());
    else if (type == st::FieldType::Smallint)
        db.SetValueInteger(field.asInteger(), 2);
    else if (type == st::FieldType::Integer)
        db.SetValueInteger(field.asInteger(), 4);
    else if (type == st::FieldType::Boolean)
        db.SetValueBool(field.asBoolean());
    else if (type == st::FieldType::Float || type == st::FieldType::Currency)
        db.SetValueDouble(field.asFloat());
    else if (field.asDateTime().isValid())
        db.SetValueDouble(fdb::DateTimeToDays(field.asDateTime()));
}

// The records of `table` written one value at a time through the value buffer: a data node
// with a zero payload, the file positioned at its data, WriteValue for each field that has
// a slot, then the definitions' position and Save. With `contacts`, each company's contacts
// under its record.
void WriteValueByValue(const QString& file, const fdb::OpenOptions& options,
                       const QString& listName, st::Table& table, qint32 definitions,
                       st::Table* contacts = nullptr, qint32 contactDefinitions = 0) {
    fdb::tDataArk db;
    db.Open(file, options);
    // Makes the definitions at a position the current ones and returns their payload size. Push
    // and PopGo bring the file position back, so the caller goes on from the node where it was.
    auto load = [&](qint32 position) {
        db.Push();
        db.GoTo(position);
        db.LoadDefinitions(db.Describe());
        db.PopGo();
        return db.definitionsHeader().payloadSize;
    };
    auto record = [&](st::Table& t, qint32 defs, int size) {
        // The zeros cover unset slots and the unused ends of texts, as WriteValue comes later and
        // fills in the values.
        db.AddDataNode(QByteArray(size, '\0'));
        // Skips the 16-byte header in front of the payload, so the first value lands in the first
        // slot.
        db.Seek(db.SeekData() + 16);
        // Counts slots, while i counts fields. With a text, a memo and an integer, the integer is
        // field 2 but slot 1, because the memo has none.
        int k = 0;
        for (int i = 0; i < int(t.definition().fields.size()); ++i) {
            if (fdb::ExportDescriptor(t.definition().fields[size_t(i)]).type == 0)
                continue;
            PutThroughValueBuffer(db, t.field(i));
            db.WriteValue(k++);
        }
        // Set on the record in memory; Save then writes it to the file. Without this step the
        // record would not point to its definitions.
        db.pointer().record.setI32(fdb::NodeRecord::kDefinitions, defs);
        db.Save();
    };
    // A list from an earlier export is continued after its last record.
    if (db.ScanForString(listName, true) < 0) {
        // The direction says where the next node goes: right is a first child, down a next
        // sibling. A new list has no records, so its first one goes to the right.
        db.AddNode(fdb::DirDown, listName);
        db.setDirection(fdb::DirRight);
    } else if (db.GoRight() != 0) {
        db.setDirection(fdb::DirRight);
    } else {
        while (db.GoDown() == 0) {
        }
        db.setDirection(fdb::DirDown);
    }
    // Loading the definitions moves about in the file, so the direction chosen above is kept and
    // set again afterwards.
    const int direction = db.direction();
    const int size = load(definitions);
    db.setDirection(direction);
    for (table.first(); !table.eof(); table.next()) {
        record(table, definitions, size);
        if (contacts) {
            // The contacts have other slots than the company, so their definitions are loaded
            // first and the company's again after the loop. Otherwise the next company would be
            // written by the contacts' layout.
            const int contactSize = load(contactDefinitions);
            // Remembers the company's node. The loop ends on the last contact, and without the
            // return the next company would follow that contact one level too deep.
            db.Push();
            db.setDirection(fdb::DirRight);
            // Runs over the contacts of the current company alone, because the caller has linked
            // this table to the company table as its master.
            for (contacts->first(); !contacts->eof(); contacts->next()) {
                record(*contacts, contactDefinitions, contactSize);
                db.setDirection(fdb::DirDown);
            }
            db.PopGo();
            load(definitions);
        }
        db.setDirection(fdb::DirDown);
    }
    db.Close();
}

// The export puts each record together in memory; the file must be the one that writing
// every value through the value buffer with WriteValue gives, byte for byte, for texts
// with letters outside the code page, numbers, unset values and dates, and also after a
// second export into the same file.
TEST_F(TableExportTest, RecordsAreTheBytesWriteValueWritesValueByValue) {
    // The text has 31 characters; left(30) cuts it to exactly what a slot of 31 bytes holds beside
    // its length byte.
    const QString name30 = QStringLiteral("Trettitegn AS med et langt navn");
    add("Lever", {{{"Navn", QStringLiteral("Bø Bakeri € «ÆØÅ»")},
                   {"Nr", 12001},
                   {"Nummer", -7},
                   {"Kunde", true},
                   {"Mva", false},
                   {"Kredittsum", 1500.25},
                   {"E_Mail", QStringLiteral("post@bø.no")}},
                  {{"Navn", QStringLiteral("Łódź Ćwiczenia")}, {"Nr", 12002}},
                  {{"Navn", name30.left(30)}, {"Nr", 12003}, {"Omsetning", -0.5}}});
    add("Kontakt", {{{"Nr", 12001}, {"Kontakt", QStringLiteral("Kari")}},
                    {{"Nr", 12001}, {"Kontakt", QStringLiteral("Per Ærlig")}},
                    {{"Nr", 12003}, {"Kontakt", QString()}, {"Landkode", QStringLiteral("+47")}}});
    // Smallints of both signs, a date with a time of day, and a second row that leaves START
    // unset.
    add("Ansatt", {{{"NR", QStringLiteral("7")},
                    {"NAVN", QStringLiteral("Åse")},
                    {"GRADERING", 300},
                    {"FASTANSATT", true},
                    {"START", QDateTime(QDate(2011, 1, 30), QTime(13, 45, 10))}},
                   {{"NR", QStringLiteral("8")}, {"GRADERING", -300}, {"PERSONNR", -1}}});
    add("TIMER", {{{"DATO", QDateTime(QDate(2011, 1, 30), QTime(13, 45, 10))},
                   {"TEKST", QStringLiteral("Montering på Bø")},
                   {"TIMER", 7.5},
                   {"TYPE", -3}},
                  {{"TEKST", QStringLiteral("uten dato")}}});
    fdb::OpenOptions options = fdb::ServerSettings();
    options.clock = [] { return 45000.25; };
    auto lever = table("Lever");
    auto kontakt = table("Kontakt");
    auto ansatt = table("Ansatt");
    auto timer = table("TIMER");
    // The linking fields are taken from the catalogue's own definition, so this test does not have
    // to name them. The link makes the contact table follow the current company.
    const st::MasterLink& link = kontakt->definition().master;
    kontakt->setMaster(lever.get(), link.masterField, link.detailField);
    // Both files are made under the same name (the initial tree holds it) and moved aside
    // for the second export.
    const QString exported = m_dir.filePath(QStringLiteral("eksport.pdb256"));
    const QString reference = m_dir.filePath(QStringLiteral("verdi.pdb256"));
    // The first round creates both files, the second adds to them, which covers new lists as well
    // as lists that are continued.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first export" : "second export");
        const QString file = run == 0 ? m_file : exported;
        // Both files must get the same steps in the same order, since the position of a node
        // depends on what was written before it.
        const qint32 a = fdb::ExportDefinitions(*lever, QStringLiteral("Firma"), file, options);
        const qint32 b = fdb::ExportDefinitions(*kontakt, QStringLiteral("Kontakt"), file, options);
        fdb::ExportCompanies(QStringLiteral("Firmaer"), *lever, a, b, *kontakt, file, options);
        const qint32 d = fdb::ExportDefinitions(*ansatt, QStringLiteral("Ansatt"), file, options);
        fdb::ExportRecords(QStringLiteral("Personal"), *ansatt, d, file, options);
        const qint32 t = fdb::ExportDefinitions(*timer, QStringLiteral("Time"), file, options);
        fdb::ExportRecords(QStringLiteral("Timeregistering"), *timer, t, file, options);
        if (run == 0) {
            ASSERT_TRUE(QFile::rename(m_file, exported));
        }

        // The first round uses m_file again, free since the rename above; the second goes on in
        // the file that was moved aside.
        const QString refFile = run == 0 ? m_file : reference;
        const qint32 ra = fdb::ExportDefinitions(*lever, QStringLiteral("Firma"), refFile, options);
        const qint32 rb =
            fdb::ExportDefinitions(*kontakt, QStringLiteral("Kontakt"), refFile, options);
        WriteValueByValue(refFile, options, QStringLiteral("Firmaer"), *lever, ra, kontakt.get(),
                          rb);
        const qint32 rd =
            fdb::ExportDefinitions(*ansatt, QStringLiteral("Ansatt"), refFile, options);
        WriteValueByValue(refFile, options, QStringLiteral("Personal"), *ansatt, rd);
        const qint32 rt = fdb::ExportDefinitions(*timer, QStringLiteral("Time"), refFile, options);
        WriteValueByValue(refFile, options, QStringLiteral("Timeregistering"), *timer, rt);
        if (run == 0) {
            ASSERT_TRUE(QFile::rename(m_file, reference));
        }

        // Records store these positions. If they differed, the bytes would too, and this stops the
        // test with a plainer message.
        ASSERT_EQ(a, ra);
        ASSERT_EQ(d, rd);
        ASSERT_EQ(t, rt);
        const QByteArray ours = m_profile.readFile(exported);
        const QByteArray theirs = m_profile.readFile(reference);
        // The loop below uses one bound for both arrays, so the sizes must agree first.
        ASSERT_EQ(ours.size(), theirs.size());
        // Ends at the first differing byte, or at the size if there is none. That gives a position
        // to look up in the layout when the test fails.
        qint64 first = 0;
        while (first < ours.size() && ours[first] == theirs[first])
            ++first;
        EXPECT_EQ(first, ours.size()) << "the files differ from byte " << first;
    }
    // Undoes the link while the company table still exists.
    kontakt->setMaster(nullptr, QString(), QString());
    // The records are there: three companies twice, two contacts under the first (their
    // name follows the company number).
    const FileView v = view(exported);
    const qint32 firmaer = v.find(QStringLiteral("Firmaer"));
    // Three companies from each of the two exports.
    EXPECT_EQ(children(v, firmaer).size(), 6u);
    QStringList contacts;
    for (qint32 c : children(v, children(v, firmaer)[0]))
        contacts << v.shortText(v.i32(c + 40) + 16 + 4);
    EXPECT_EQ(contacts, (QStringList{"Kari", "Per Ærlig"}));
    // Ł, ź and Ć have no place in the code page and become question marks, one for each letter; ó
    // is kept.
    EXPECT_EQ(firstText(v, children(v, firmaer)[1]), QStringLiteral("?ód? ?wiczenia"));
}

} // namespace
