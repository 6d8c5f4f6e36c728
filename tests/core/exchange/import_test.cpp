// The address-book imports: the readers on small files (the cases the old reader got wrong
// among them), broken files refused with their line, the duplicate check, the writing
// through the record rules, round trips from the program's own exports, files written by
// other programs' libraries, and taking the last import back, also after a restart.

#include "database/rules/recordrules.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "exchange/addressbook.h"
#include "exchange/addressimport.h"
#include "exchangefixture.h"
#include "foundation/codec.h"
#include "settings/settings.h"
#include "storage/error.h"
#include "support/printto.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <array>

namespace ex = orvika::core::exchange;
namespace st = orvika::core::storage;
namespace cd = orvika::core::database;
using orvika::test::exchange::Row;
using orvika::test::exchange::RunPython;
using orvika::test::exchange::RunTool;

namespace {

// "Field=value" lines of an entry's company, then "  Field=value" per contact.
QStringList describe(const ex::ImportEntry& e) {
    QStringList out;
    // Empty values are left out, so a field set to nothing and a field never set read the same in
    // the expected lists.
    for (const auto& [f, v] : e.company.items())
        if (!v.isEmpty())
            out << f + QLatin1Char('=') + v;
    for (const auto& c : e.contacts) {
        QStringList parts;
        for (const auto& [f, v] : c.items())
            if (!v.isEmpty())
                parts << f + QLatin1Char('=') + v;
        // Sorting within a contact makes the result independent of the order in which the reader
        // met the fields.
        parts.sort();
        out << QStringLiteral("  ") + parts.join(QLatin1Char('|'));
    }
    // Contact lines begin with two spaces and a space sorts before any letter, so the contacts
    // come ahead of the company's fields in every expected string.
    out.sort();
    return out;
}

// One string per entry, in the order of the file. The entries are not sorted, so a reader that
// swaps two records fails the comparison.
QStringList describeAll(const ex::ParseResult& r) {
    QStringList out;
    for (const auto& e : r.entries)
        out << describe(e).join(QLatin1Char(','));
    return out;
}

// Turns a literal of this UTF-8 source into the 8-bit bytes older programs write, for the cases
// where the reader has to tell the encoding itself or from a charset parameter.
QByteArray cp1252(const char* utf8) {
    return orvika::core::foundation::encode(QString::fromUtf8(utf8),
                                            orvika::core::foundation::CodePage::Windows1252);
}

// One file for a reader with the entries it must give. The bytes are held in memory, so no case
// touches the disk or the register.
struct ParseCase {
    const char* name;
    ex::ImportFormat format;
    QByteArray bytes;
    QStringList expected; // one line per entry, sorted "Field=value" joined by ','
};

class ReaderTest : public ::testing::TestWithParam<ParseCase> {};

// Stops at a parse error with the reader's own message, since comparing entries after one would
// only hide the cause.
TEST_P(ReaderTest, GivesTheEntriesOfTheFile) {
    const ParseCase& c = GetParam();
    QBuffer buf;
    buf.setData(c.bytes);
    buf.open(QIODevice::ReadOnly);
    const ex::ParseResult r = ex::ParseImport(c.format, buf);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(describeAll(r), c.expected);
}

using F = ex::ImportFormat;
// Makes a string list from UTF-8 literals. A plain list of char pointers would do for ASCII, but
// many expected values hold Norwegian letters.
QStringList L(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* l : lines)
        out << QString::fromUtf8(l);
    return out;
}

// The expected strings show what the reader itself settles, before any duplicate check or record
// rule. In the organisation case three cards end as one entry: the first gives the company, Kari,
// who has only a name, becomes its Kontakt field, and Per, who has a title, department and e-mail,
// becomes a contact below it. A CSV person without a company gets no Navn here, while a card
// without ORG does. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderTest,
    ::testing::Values(
        // A foreign header: each position takes the column of exactly its name, so the
        // e-mail address never lands in the contact name.
        ParseCase{"CsvForeignHeader", F::OutlookCsv,
                  "Fornavn;Etternavn;E-postadresse\r\nKari;Hansen;kari@x.no\r\n",
                  L({"E_Mail=kari@x.no,Kontakt=Kari Hansen"})},
        // Quoted separators stay in their field, doubled quotes become one; an unquoted
        // empty field is empty; a short line leaves the rest empty; blank lines are no record.
        ParseCase{"CsvQuotingAndShortLines", F::OutlookCsv,
                  "Firma;Navn;Merknader;Telefon, arbeid\r\n"
                  "\"Hansen; Co\";\"Per \"\"P\"\" Li\";;22\r\n\r\n   \r\n"
                  "Solo AS\r\n",
                  L({"Kontakt=Per \"P\" Li,Navn=Hansen; Co,Telefon=22", "Navn=Solo AS"})},
        // A quoted field may hold a line break.
        ParseCase{"CsvQuotedLineBreak", F::OutlookCsv,
                  "Firma;Merknader\r\nA;\"to\r\nlinjer\"\r\nB;x\r\n",
                  L({"Navn=A,Notat=to\nlinjer", "Navn=B,Notat=x"})},
        ParseCase{"CsvWindows1252", F::OutlookCsv,
                  cp1252("Firma;Merknader\r\nBlåbær AS;Tromsø\r\n"),
                  L({"Navn=Blåbær AS,Notat=Tromsø"})},
        ParseCase{"CsvUtf8WithMark", F::OutlookCsv,
                  "\xEF\xBB\xBF"
                  "Firma;Merknader\r\nBl\xC3\xA5"
                  "b\xC3\xA6r AS;Troms\xC3\xB8\r\n",
                  L({"Navn=Blåbær AS,Notat=Tromsø"})},
        // Lower-case cards, TYPE parameters, parameters in any order, folded lines,
        // quoted-printable in full with its charset, N split with empty parts dropped.
        ParseCase{"VCardLowerCaseAndTypes", F::VCard,
                  "begin:vcard\r\nversion:2.1\r\norg:Fjord AS\r\nn:Hansen;Kari;;;\r\n"
                  "tel;work;voice:22 33\r\nEMAIL;PREF;INTERNET:kari@fjord.no\r\n"
                  "TEL;TYPE=CELL:900\r\nTEL;TYPE=WORK,FAX:23\r\nTEL;HOME:24\r\n"
                  "URL:http://fjord.no\r\nend:vcard\r\n",
                  L({"E_Mail=kari@fjord.no,Http=http://fjord.no,Kontakt=Kari Hansen,Mobil=900,"
                     "Navn=Fjord AS,Privattelefon=24,Telefax=23,Telefon=22 33"})},
        ParseCase{"VCardQuotedPrintableAndFolding", F::VCard,
                  "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                  "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:S=F8rensen;B=E5rd\r\n"
                  "ORG;ENCODING=QUOTED-PRINTABLE:Bl=C3=A5 =\r\nb=C3=A6r AS\r\n"
                  "NOTE:en lang\r\n  merknad\r\nEND:VCARD\r\n",
                  L({"Kontakt=Bård Sørensen,Navn=Blå bær AS,Notat=en lang merknad"})},
        // A card without ORG gets its contact name as company name; an 8-bit card of the
        // program's own export says it is Windows-1252.
        ParseCase{"VCardWithoutOrgAndCharset", F::VCard,
                  cp1252("begin:vcard\r\nn;charset=windows-1252:Ødegård;Åse\r\nend:vcard\r\n"),
                  L({"Kontakt=Åse Ødegård,Navn=Åse Ødegård"})},
        // GnomeCard keeps its e-mail and its seven-part address.
        ParseCase{"GnomeCardAddress", F::VCard,
                  "BEGIN:VCARD\nFN:Kari Hansen\nN:Hansen;Kari\n"
                  "ADR;WORK:Boks 7;;Storgata 1;Oslo;;0150;\nTEL;PREF:22\nTEL;WORK:22\n"
                  "EMAIL;INTERNET:k@h.no\nORG:Hansen\\; Co\nEND:VCARD\n",
                  L({"E_Mail=k@h.no,Gateadresse=Storgata 1,Kontakt=Kari Hansen,Navn=Hansen; Co,"
                     "Postadresse=Boks 7,Postnr=0150,Poststed=Oslo,Telefon=22"})},
        // vCard 3.0: an organisation card and the person cards that name it.
        ParseCase{"VCard30Organisation", F::VCard,
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Fjord AS\r\nN:Fjord AS;;;;\r\n"
                  "ORG:Fjord AS\r\nTEL;TYPE=WORK,VOICE:22\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kari Hansen\r\nN:Hansen;Kari;;;\r\n"
                  "ORG:Fjord AS\r\nEND:VCARD\r\n"
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Per Li\r\nN:Li;Per;;;\r\n"
                  "ORG:Fjord AS;Salg\r\nTITLE:Sjef\\, salg\r\nEMAIL;TYPE=INTERNET:p@f.no\r\n"
                  "END:VCARD\r\n",
                  L({"  Avdeling=Salg|E-mail=p@f.no|Kontakt=Per Li|Stilling=Sjef, salg,"
                     "Kontakt=Kari Hansen,Navn=Fjord AS,Telefon=22"})},
        // Keys only at the start of a line; a document holding none makes no record; name
        // parts joined only when both are there; the lines after the last end are one more.
        ParseCase{"LotusCompanies", F::LotusCompanies,
                  "CompanyName: Fjord AS\r\nFirstName: Kari\r\nLastName: Hansen\r\n"
                  "Comment: see InternetAddress: x@y\r\nMailAddress: kari@notes\r\n"
                  "$Revisions: 1\r\n\r\nComment: nothing\r\n$Revisions: 2\r\n"
                  "LastName: Li\r\nInternetAddress: li@x.no\r\n",
                  L({"E_Mail=kari@notes,Kontakt=Kari Hansen,Navn=Fjord AS",
                     "E_Mail=li@x.no,Kontakt=Li,Navn=Li"})},
        ParseCase{"LotusContacts", F::LotusContacts,
                  "FirstName: Kari\r\nCompanyName: ignored\r\nCellPhoneNumber: 900\r\n"
                  "$Revisions: 1\r\n\r\n\r\n",
                  L({"  Kontakt=Kari|Mobil=900"})},
        // RFC 2849: base64 values, continuation lines, comments, options; a person under an
        // `o` becomes a contact of that company, an entry without a person a company.
        ParseCase{"LdifPersonsAndCompanies", F::Ldif,
                  "version: 1\n# kommentar\n#  fortsatt\n"
                  "dn: cn=Fjord AS\nobjectclass: top\no: Fjord AS\ntelephoneNumber: 22\n"
                  "l:: VHJvbXPDuA==\n\n"
                  "dn: cn=Kari Hansen,mail=kari@fjord.no\ncn: Kari Hansen\ngivenName: Kari\n"
                  "sn: Hansen\nmail: kari@fjo\n rd.no\no: Fjord AS\ntitle;lang-no: Sjef\n\n"
                  "dn: cn=Per\ncn: Per\no: Ny AS\nmobile: 911\n",
                  L({"  E-mail=kari@fjord.no|Kontakt=Kari Hansen|Stilling=Sjef,Navn=Fjord AS,"
                     "Poststed=Tromsø,Telefon=22",
                     "  Kontakt=Per|Mobil=911,Navn=Ny AS"})}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that must be refused, with the line the reader has to blame, counted from 1. A line of 0
// would mean that the message need not name one.
struct BrokenCase {
    const char* name;
    ex::ImportFormat format;
    QByteArray bytes;
    int line;
    const char* message; // part of the message
};

class BrokenFileTest : public ::testing::TestWithParam<BrokenCase> {};

// Refusal is total: a file that goes wrong late gives no entries at all, not even the good ones
// before the error. The line number must stand both in errorLine and in the text, as the text is
// what the user gets to see.
TEST_P(BrokenFileTest, IsRefusedWithItsLine) {
    const BrokenCase& c = GetParam();
    QBuffer buf;
    buf.setData(c.bytes);
    buf.open(QIODevice::ReadOnly);
    const ex::ParseResult r = ex::ParseImport(c.format, buf);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.entries.empty());
    EXPECT_EQ(r.errorLine, c.line);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.message))) << r.error.toStdString();
    if (c.line > 0) {
        EXPECT_TRUE(r.error.contains(QStringLiteral("Linje %1").arg(c.line)))
            << r.error.toStdString();
    }
}

// One byte over the limit, placed on the third line after a good heading and a good record, so the
// reported number shows that lines are really counted.
QByteArray longLine() {
    return "Firma\r\nA\r\n" + QByteArray(ex::kMaxLineLength + 1, 'x') + "\r\n";
}
QByteArray nested() {
    QByteArray b;
    for (int i = 0; i <= ex::kMaxCardNesting; ++i)
        b += "BEGIN:VCARD\r\nAGENT:\r\n";
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFileTest,
    ::testing::Values(
        BrokenCase{"LongLine", F::OutlookCsv, longLine(), 3, "for lang"},
        BrokenCase{"BinaryJunk", F::LotusCompanies,
                   QByteArray("FirstName: a\r\n\x01\x02\0\xff junk", 25), 2, "binære data"},
        BrokenCase{"OpenQuote", F::OutlookCsv, "Firma\r\nA\r\n\"B;C\r\nD\r\n", 3, "anførselstegn"},
        BrokenCase{"CardWithoutEnd", F::VCard,
                   "BEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:b\r\n", 4, "END:VCARD"},
        BrokenCase{"DeepNesting", F::VCard, nested(), 2 * ex::kMaxCardNesting + 1, "dypt"},
        BrokenCase{"LdifBadBase64", F::Ldif, "dn: cn=a\ncn:: ***\n", 2, "base64"},
        BrokenCase{"LdifNoColon", F::Ldif, "dn: cn=a\nbare tekst\n", 2, "navn: verdi"},
        BrokenCase{"LdifLoneContinuation", F::Ldif, " fortsatt\n", 1, "fortsettelseslinje"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- with the register --------------------------------------------------------------------

// The data module the imports write through: the fixture's company and contact tables with
// the record rules on them.
class ImportModule : public cd::DataModule {
public:
    // Keeps references only. The database and both tables must outlive the module, which is why
    // the fixture drops the module before its tables.
    ImportModule(st::Database& db, st::Table& lever, st::Table& kontakt)
        : m_db(db), m_lever(lever), m_kontakt(kontakt) {}
    // The import asks for the tables by these component names, not by the table names Lever and
    // Kontakt. Case does not matter, and another name gives null.
    st::Table* table(const QString& name) override {
        if (name.compare(QLatin1String("FirmaTable"), Qt::CaseInsensitive) == 0)
            return &m_lever;
        if (name.compare(QLatin1String("KontaktTable"), Qt::CaseInsensitive) == 0)
            return &m_kontakt;
        return nullptr;
    }
    st::Database& database() override { return m_db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const cd::WorkTimeValues& workTime() const override { return m_work; }

private:
    st::Database& m_db;
    st::Table& m_lever;
    st::Table& m_kontakt;
    cd::WorkTimeValues m_work;
};

// Adds the record rules to the register of the base class and offers the whole import as one call.
// The rules sit on m_lever and m_kontakt, so the helpers that read or plant rows open tables of
// their own. That way they neither set off the rules nor move the cursors the import uses.
class ImportTest : public orvika::test::exchange::ExchangeTest {
protected:
    void SetUp() override {
        // The base makes the tables first, since attach() takes references to them.
        ExchangeTest::SetUp();
        attach();
    }
    void TearDown() override {
        // The rules are removed first, then the module they were installed on, and last the tables
        // the module refers to. Another order would leave a reference to something already gone.
        cd::RemoveRecordRules();
        m_module.reset();
        ExchangeTest::TearDown();
    }
    // Used at the start and again after restart(), because the new table objects need a new module
    // and new rules.
    void attach() {
        m_module = std::make_unique<ImportModule>(*m_db, *m_lever, *m_kontakt);
        cd::InstallRecordRules(*m_module);
    }
    // Closes everything and opens the register again from its files, as a new run would.
    void restart() {
        cd::RemoveRecordRules();
        m_module.reset();
        // The base TearDown lets go of the tables but not of the database, so the database is
        // closed separately, after them.
        ExchangeTest::TearDown();
        m_db.reset();
        // Same folder as before. No alias is added and no table created, unlike in SetUp: what the
        // tests find afterwards has to come from the files.
        m_db = st::Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
        m_lever = table("Lever");
        m_kontakt = table("Kontakt");
        const auto& link = m_kontakt->definition().master;
        m_kontakt->setMaster(m_lever.get(), link.masterField, link.detailField);
        attach();
    }

    // The full path of an import: parse, plan against the register, choose, run. Without a choice
    // for duplicates the plan's own choices stand, which means a possible duplicate is added. With
    // one, every duplicate in the file gets the same treatment.
    ex::ImportOutcome import(ex::ImportFormat f, const QByteArray& bytes,
                             ex::ImportOptions options = {},
                             std::optional<ex::ImportChoice> duplicates = {}) {
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        ex::ParseResult parsed = ex::ParseImport(f, buf);
        // An EXPECT, because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_TRUE(parsed.ok()) << parsed.error.toStdString();
        ex::ImportPlan plan = ex::PlanImport(f, std::move(parsed), *m_lever);
        // This name is stored with the import, and the undo test reads it back from LastImport
        // after a restart.
        plan.fileName = QStringLiteral("test.fil");
        if (duplicates)
            ex::ChooseForDuplicates(plan, *duplicates);
        return ex::RunImport(plan, *m_module, options);
    }

    // Every company as "Nr:field=value,..." for the fields named, in number order.
    QStringList companies(const QStringList& fields) {
        // A table of its own, so neither the index set here nor the walk disturbs m_lever, which
        // follows another order.
        auto t = table("Lever");
        t->setIndex(QStringLiteral("Nr"));
        QStringList out;
        for (t->first(); !t->eof(); t->next()) {
            QStringList parts;
            for (const QString& f : fields)
                parts << f + QLatin1Char('=') + t->field(f).asString();
            out << t->field(QStringLiteral("Nr")).asString() + QLatin1Char(':') +
                       parts.join(QLatin1Char(','));
        }
        return out;
    }
    QStringList contacts() {
        // Opened without a master, so it lists the contacts of all companies, also those whose
        // number matches none. Sorted as text, since the tests do not depend on the order of the
        // table.
        auto t = table("Kontakt");
        QStringList out;
        for (t->first(); !t->eof(); t->next())
            out << t->field(QStringLiteral("Nr")).asString() + QLatin1Char(':') +
                       t->field(QStringLiteral("Kontakt")).asString();
        out.sort();
        return out;
    }

    // Rows written past the rules, as another program would have saved them.
    void addCompanies(const std::vector<Row>& rows) {
        // Hides the base method on purpose. That one posts through m_lever, where the rules are
        // installed and would change the rows; this second table object carries no rules.
        auto t = table("Lever");
        for (Row row : rows) {
            bool hasNr = false;
            for (const auto& [f, v] : row)
                hasNr = hasNr || qstrcmp(f, "Nr") == 0;
            // The counter moves only for rows without a number of their own. In a list where just
            // the second row names one, the first and third still get 12001 and 12002.
            if (!hasNr)
                row.emplace_back("Nr", 12001 + m_nextNr++);
            add(*t, {row});
        }
        // m_lever did not make these rows itself and has to read them in before the import looks
        // for duplicates through it.
        m_lever->refresh();
    }

    std::unique_ptr<ImportModule> m_module;
};

TEST_F(ImportTest, NewCompaniesAreNumberedAndFilledByTheRecordRules) {
    // A supplier with a high number and Mva off. The new companies must be numbered after it, and
    // must get Mva on from the rules and not from this row.
    addCompanies({{{"Navn", QStringLiteral("Gammel")},
                   {"Nr", 20005},
                   {"Leverandor", true},
                   {"Kunde", false},
                   {"Mva", false}}});
    const QByteArray csv = "Firma;Navn\r\nA AS;Kari\r\n\r\nB AS;Per\r\n";
    // The highest number is 20005, so the two companies become 20006 and 20007. The blank line
    // between them must not leave a gap.
    ex::ImportOutcome out = import(F::OutlookCsv, csv);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.companiesAdded, 2);
    // Without a kind the rules make suppliers; a blank line uses no number.
    EXPECT_EQ(companies({"Navn", "Kunde", "Leverandor", "Mva"}),
              L({"20005:Navn=Gammel,Kunde=False,Leverandor=True,Mva=False",
                 "20006:Navn=A AS,Kunde=False,Leverandor=True,Mva=True",
                 "20007:Navn=B AS,Kunde=False,Leverandor=True,Mva=True"}));
    // Customers have a series of their own. None exists yet, so C AS gets its first number, 12001,
    // and stands first in number order, ahead of the suppliers.
    ex::ImportOptions customers;
    customers.customer = true;
    out = import(F::OutlookCsv, "Firma\r\nC AS\r\n", customers);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(companies({"Navn", "Kunde"}).first(), QStringLiteral("12001:Navn=C AS,Kunde=True"));
    // The question is asked again for the next company a user makes.
    EXPECT_TRUE(cd::CurrentRecordRules()->askCompanyKind());
    // Without a kind the file imported twice adds twice.
    out = import(F::OutlookCsv, csv);
    EXPECT_EQ(out.companiesAdded, 2);
    // One planted company, two from the first run, one customer and two from the repeated run make
    // six.
    EXPECT_EQ(companies({"Navn"}).size(), 6);
}

// Each imported company is written once, and exactly as the rules write it when the same
// values are entered one record at a time (numbered, defaults set, saved at once, filled in
// and saved again).
TEST_F(ImportTest, EachCompanyIsWrittenOnceAndAsWhenEnteredOneByOne) {
    orvika::core::settings::WriteString(QStringLiteral("LagreNyPost"), QString());
    QStringList stored;
    // Takes the names from the table's definition so that every stored field is compared, also one
    // added later. Calculated and unused fields hold nothing that a post would write.
    for (const st::FieldDef& f : m_lever->definition().fields)
        if (!f.calculated && !f.unused)
            stored << f.name;
    const std::vector<std::array<QString, 3>> rows{
        {QStringLiteral("A AS"), QStringLiteral("Kari"), QStringLiteral("22 33")},
        {QStringLiteral("B AS"), QStringLiteral("Per"), QStringLiteral("23 44")}};
    QByteArray csv = "Firma;Navn;Telefon, arbeid\r\n";
    for (const auto& r : rows)
        csv += (r[0] + QLatin1Char(';') + r[1] + QLatin1Char(';') + r[2] + QStringLiteral("\r\n"))
                   .toUtf8();
    int posts = 0;
    // Counts the posts of both rounds. The counter is set back to zero between them, and the token
    // is kept for the whole test so the hook stays in place.
    const st::HookToken counting = m_lever->afterPost.add([&](st::Table&) { ++posts; });
    const ex::ImportOutcome out = import(F::OutlookCsv, csv);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(posts, 2);
    const QStringList imported = companies(stored);
    ASSERT_EQ(imported.size(), 2);

    // With the table empty the numbering starts from the same point again, so the second round
    // must give the same numbers as the import. Without this the lists would differ in Nr alone.
    m_lever->emptyTable();
    posts = 0;
    for (const auto& r : rows) {
        // Set before each record and not once before the loop, because the rules ask again for the
        // next company.
        cd::CurrentRecordRules()->setAskCompanyKind(false);
        ASSERT_TRUE(cd::InsertRecord(*m_lever));
        m_lever->field(QStringLiteral("Navn")).setAsString(r[0]);
        m_lever->field(QStringLiteral("Kontakt")).setAsString(r[1]);
        m_lever->field(QStringLiteral("Telefon")).setAsString(r[2]);
        ASSERT_TRUE(cd::PostRecord(*m_lever));
    }
    // Each record is posted twice on this path, once when it is inserted and once when it is
    // filled in: 2 + 2 = 4, against one post per company in the import.
    EXPECT_EQ(posts, 4) << "saved at once, then saved";
    EXPECT_EQ(companies(stored), imported);
}

// The entries are made by hand, so the test covers the planning alone, and each one tries a
// different way of matching. Nothing is written: only the plan and the number of database
// statements are looked at.
TEST_F(ImportTest, PreviewFindsThePlantedDuplicatesByIndexedLookups) {
    addCompanies({{{"Navn", QStringLiteral("Fjord AS")},
                   {"OrgNr", QStringLiteral("987654321")},
                   {"Postnr", QStringLiteral("9000")},
                   {"E_Mail", QStringLiteral("post@fjord.no")}},
                  {{"Navn", QStringLiteral("Berg AS")}, {"Postnr", QStringLiteral("5003")}}});
    // Builds an entry with company fields only. The line number is set by hand because it appears
    // in the plan's text for a duplicate within the file.
    auto entry = [](int line, std::initializer_list<std::pair<const char*, const char*>> values) {
        ex::ImportEntry e;
        e.line = line;
        for (const auto& [f, v] : values)
            e.company.set(QString::fromLatin1(f), QString::fromUtf8(v));
        return e;
    };
    ex::ParseResult parsed;
    parsed.entries = {
        entry(2, {{"Navn", "Annet navn"}, {"OrgNr", "987654321"}}),
        entry(3, {{"Navn", "Berg AS"}, {"Postnr", "5003"}}),
        entry(4, {{"Navn", "Berg AS"}, {"Postnr", "5004"}}),
        entry(5, {{"Navn", "X"}, {"E_Mail", "post@fjord.no"}}),
        entry(6, {{"Navn", "Ny AS"}, {"E_Mail", "ny@ny.no"}}),
        entry(7, {{"Navn", "Ny AS 2"}, {"E_Mail", "ny@ny.no"}}),
        entry(8, {}),
    };
    ex::PlanImport(F::OutlookCsv, parsed, *m_lever); // makes the indexes
    // Counted from the second plan on, as the first one also had to make the indexes and so asked
    // the database more.
    const qint64 before = m_db->statementCount();
    const ex::ImportPlan plan = ex::PlanImport(F::OutlookCsv, parsed, *m_lever);
    const qint64 statements = m_db->statementCount() - before;
    // Each row becomes line, match, number, name and reason, where the match is 0 for new, 1 for
    // duplicate and 2 for empty. A duplicate inside the file has number 0 and no name, since there
    // is no company in the register to point at.
    QStringList got;
    for (const auto& r : plan.rows)
        got << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(plan.parsed.entries[r.entry].line)
                   .arg(int(r.match))
                   .arg(r.existingNr)
                   .arg(r.existingName, r.reason);
    EXPECT_EQ(got, L({"2 1 12001 Fjord AS samme org.nr.", "3 1 12002 Berg AS samme navn og postnr.",
                      "4 0 0  ", "5 1 12001 Fjord AS samme e-post", "6 0 0  ",
                      "7 1 0  samme som linje 6 i filen", "8 2 0  tom"}));
    // A duplicate is only marked: it is still set to be added until someone chooses otherwise.
    // Just the empty entry is skipped from the start.
    for (const auto& r : plan.rows)
        EXPECT_EQ(r.choice, r.match == ex::ImportMatch::Empty ? ex::ImportChoice::Skip
                                                              : ex::ImportChoice::Add);
    // The same plan over a register ten times as large asks the database as often.
    std::vector<Row> more;
    for (int i = 0; i < 200; ++i)
        more.push_back({{"Navn", QStringLiteral("Fyll %1").arg(i)},
                        {"Postnr", QStringLiteral("%1").arg(1000 + i)}});
    addCompanies(more);
    const qint64 before2 = m_db->statementCount();
    ex::PlanImport(F::OutlookCsv, parsed, *m_lever);
    // The same count with 202 companies as with 2 means that the work follows the seven entries of
    // the file and not the size of the register.
    EXPECT_EQ(m_db->statementCount() - before2, statements);
}

TEST_F(ImportTest, SkipAndMergeOfDuplicates) {
    // The company has a phone number but no fax, and the file brings both, so a merge must leave
    // the first alone and fill in the second.
    addCompanies({{{"Navn", QStringLiteral("Fjord AS")},
                   {"E_Mail", QStringLiteral("post@fjord.no")},
                   {"Telefon", QStringLiteral("11")}}});
    const QByteArray csv = "Firma;E-postadresse;Telefon, arbeid;Telefaks, arbeid\r\n"
                           "Fjord AS;post@fjord.no;22;33\r\nNy AS;ny@ny.no;44;\r\n";
    // Fjord AS is recognised and left out. Ny AS is added as a supplier and takes the first number
    // of that series, 20001.
    ex::ImportOutcome out = import(F::OutlookCsv, csv, {}, ex::ImportChoice::Skip);
    EXPECT_EQ(out.companiesAdded, 1);
    EXPECT_EQ(out.skipped, 1);
    EXPECT_EQ(
        companies({"Navn", "Telefon", "Telefax"}),
        L({"12001:Navn=Fjord AS,Telefon=11,Telefax=", "20001:Navn=Ny AS,Telefon=44,Telefax="}));
    // Merge fills only what is empty in the company there is.
    out = import(F::OutlookCsv, csv, {}, ex::ImportChoice::Merge);
    // On the second run Ny AS is in the register too, so both lines are duplicates and both are
    // merged. Telefon stays 11 although the file says 22, while the empty Telefax becomes 33.
    EXPECT_EQ(out.merged, 2);
    EXPECT_EQ(out.companiesAdded, 0);
    EXPECT_EQ(
        companies({"Navn", "Telefon", "Telefax"}),
        L({"12001:Navn=Fjord AS,Telefon=11,Telefax=33", "20001:Navn=Ny AS,Telefon=44,Telefax="}));
}

TEST_F(ImportTest, LdifContactsJoinTheCompanyTheyName) {
    addCompanies({{{"Navn", QStringLiteral("Fjord AS")}}});
    const QByteArray ldif = "dn: cn=Kari\ncn: Kari\no: Fjord AS\n\ndn: cn=Per\ncn: Per\no: Ny AS\n";
    // No choice is given for duplicates, yet Kari goes to the Fjord AS already there and no second
    // one is made. Her entry holds just the company's name, and that is enough. The company counts
    // as merged, and the unknown Ny AS as added.
    const ex::ImportOutcome out = import(F::Ldif, ldif);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.companiesAdded, 1);
    EXPECT_EQ(out.merged, 1);
    EXPECT_EQ(contacts(), L({"12001:Kari", "20001:Per"}));
}

TEST_F(ImportTest, ContactImportNeedsACompanyAndAddsToIt) {
    const QByteArray lotus = "FirstName: Kari\r\nLastName: Hansen\r\n$Revisions: x\r\n"
                             "FirstName: Per\r\n";
    // These entries hold persons without a company, so the import has nowhere to put them until
    // the caller names one. It fails as a whole and adds none.
    ex::ImportOutcome out = import(F::LotusContacts, lotus);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.contactsAdded, 0);
    addCompanies({{{"Navn", QStringLiteral("A")}}, {{"Navn", QStringLiteral("B")}}});
    ex::ImportOptions o;
    // Names the second company, B, to show that the contacts go to the number given and not to the
    // first or current company.
    o.contactCompany = 12002;
    out = import(F::LotusContacts, lotus, o);
    ASSERT_TRUE(out.ok);
    // Per comes from the lines after the last $Revisions, which count as a record although nothing
    // closes them.
    EXPECT_EQ(contacts(), L({"12002:Kari Hansen", "12002:Per"}));
}

TEST_F(ImportTest, UndoRemovesExactlyWhatTheLastImportAddedAlsoAfterARestart) {
    addCompanies({{{"Navn", QStringLiteral("Fra før")}}});
    // The file touches the register in each way undo has to tell apart: a new company with a
    // contact (A AS), a new company alone (B AS) and a new contact on a company that was there
    // before (Fra før).
    const QByteArray ldif = "dn: cn=A\no: A AS\n\ndn: cn=B\no: B AS\n\n"
                            "dn: cn=Kari\ncn: Kari\no: A AS\n\ndn: cn=Per\ncn: Per\no: Fra før\n";
    ex::ImportOutcome out = import(F::Ldif, ldif);
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.companiesAdded, 2);
    ASSERT_EQ(out.contactsAdded, 2);
    // Someone changes B AS afterwards: it stays.
    ASSERT_TRUE(m_lever->findKey(QStringLiteral("B AS")));
    // B AS now differs from what the import wrote. Undo has to notice this and leave the company,
    // or it would throw away someone's later work.
    m_lever->edit();
    m_lever->field(QStringLiteral("Telefon")).setAsString(QStringLiteral("99"));
    m_lever->post();
    // After this nothing is left in memory from the import, so undo can only work from what was
    // stored with the register.
    restart();
    const auto last = ex::LastImport(*m_db, kAlias);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->companies, 2);
    EXPECT_EQ(last->contacts, 2);
    EXPECT_EQ(last->fileName, QStringLiteral("test.fil"));
    const ex::UndoOutcome undo = ex::UndoImport(*m_db, kAlias, last->id);
    ASSERT_TRUE(undo.ok) << undo.error.toStdString();
    // A AS goes, B AS is kept because it was changed, and both contacts go, also the one on Fra
    // før. That company itself is untouched, as the import did not make it.
    EXPECT_EQ(undo.companiesRemoved, 1);
    EXPECT_EQ(undo.contactsRemoved, 2);
    EXPECT_EQ(undo.kept, 1);
    EXPECT_EQ(companies({"Navn"}), L({"12001:Navn=Fra før", "20002:Navn=B AS"}));
    EXPECT_TRUE(contacts().isEmpty());
    // The undone import is no longer offered, even though one of its companies was kept, so it
    // cannot be undone twice.
    EXPECT_FALSE(ex::LastImport(*m_db, kAlias));
}

TEST_F(ImportTest, AFailureMidwayKeepsWhatCameInAndUndoTakesItBack) {
    // Stands for a write that fails partway. It throws before D is posted, so D itself is never
    // stored.
    const st::HookToken failing = m_lever->beforePost.add([&](st::Table& t) {
        if (t.field(QStringLiteral("Navn")).asString() == QLatin1String("D"))
            throw st::Error(0, QStringLiteral("Disken er full"));
    });
    ex::ImportOptions o;
    // With batches of two, A and B fill the first and the failure falls in the middle of the
    // second, after C.
    o.batchSize = 2;
    const ex::ImportOutcome out = import(F::OutlookCsv, "Firma\r\nA\r\nB\r\nC\r\nD\r\nE\r\n", o);
    EXPECT_FALSE(out.ok);
    // C shares a batch with the failing D and is still kept, so a failure does not cost the good
    // rows before it. E is not tried.
    EXPECT_EQ(out.companiesAdded, 3);
    EXPECT_EQ(out.stoppedAtLine, 5);
    EXPECT_TRUE(out.error.contains(QStringLiteral("3 firmaer"))) << out.error.toStdString();
    // Reopening shows that the three companies really reached the files and that the stopped
    // import was recorded, so it can be undone like a finished one.
    restart();
    EXPECT_EQ(companies({"Navn"}).size(), 3);
    const auto last = ex::LastImport(*m_db, kAlias);
    ASSERT_TRUE(last);
    EXPECT_EQ(ex::UndoImport(*m_db, kAlias, last->id).companiesRemoved, 3);
    EXPECT_TRUE(companies({"Navn"}).isEmpty());
}

TEST_F(ImportTest, TheMenuRunRefusesABrokenFileAndWritesNothing) {
    const QString file = m_dir.filePath(QStringLiteral("kort.vcf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BEGIN:VCARD\r\nORG:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nORG:B\r\n");
    // Closed before the import runs, so that all the bytes are on disk when it opens the file by
    // name.
    f.close();
    // The scripted user interface gives this path as the answer to the file dialog.
    m_ui.answerFile(file);
    int previews = 0;
    const ex::ImportOutcome out =
        ex::StartImport(F::VCard, *m_module, [&](ex::ImportPlan&) { return ++previews > 0; });
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(companies({"Navn"}).isEmpty());
    // An ASSERT, because last() on an empty list is not allowed.
    ASSERT_FALSE(m_ui.shown.isEmpty());
    EXPECT_TRUE(m_ui.shown.last().contains(QStringLiteral("Linje 4")))
        << m_ui.shown.last().toStdString();
    // Cancelled dialog: nothing shown, nothing written.
    m_ui.answerFile(QString());
    const int shown = int(m_ui.shown.size());
    ex::StartImport(F::VCard, *m_module, [&](ex::ImportPlan&) { return ++previews > 0; });
    EXPECT_EQ(int(m_ui.shown.size()), shown + 1); // the dialog itself
    // The contact import without a current company is refused before the dialog.
    ex::StartImport(F::LotusContacts, *m_module, [](ex::ImportPlan&) { return true; });
    // The register is still empty here, so there is no current company to add contacts to.
    EXPECT_TRUE(m_ui.shown.last().contains(QStringLiteral("Velg først firmaet")));
}

// Our export read back: every field the format carries comes back.
struct RoundTrip {
    const char* name;
    ex::AddressFormat exportFormat;
    ex::ImportFormat importFormat;
    // The fields to compare, named per format, since not every format carries them all. A field
    // that the format drops must not be listed, or the test would fail without a fault in the
    // reader.
    QStringList fields;
    // Set for the formats that also carry contact persons. Only then are contacts planted and
    // compared.
    bool withContacts;
};

// ImportTest already derives from the test base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class RoundTripTest : public ImportTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, KeepsEveryFieldTheFormatCarries) {
    const RoundTrip& c = GetParam();
    // The name holds a semicolon and quotation marks, which the CSV and card formats use
    // themselves, so it comes back whole only if the export escapes it and the import undoes that.
    // The person's name has three parts, which must come back in the same order.
    const Row first = {{"Navn", QString::fromUtf8("Blåbær; \"AS\"")},
                       {"Kontakt", QStringLiteral("Kari Nordmann Hansen")},
                       {"Gateadresse", QStringLiteral("Storgata 1")},
                       {"Postadresse", QStringLiteral("Boks 7")},
                       {"Postnr", QStringLiteral("9000")},
                       {"Poststed", QString::fromUtf8("Tromsø")},
                       {"Telefon", QStringLiteral("22 33 44 55")},
                       {"Telefax", QStringLiteral("22 33 44 56")},
                       {"Mobil", QStringLiteral("900 00 000")},
                       {"Privattelefon", QStringLiteral("77 00 00 00")},
                       {"E_Mail", QStringLiteral("post@blabar.no")},
                       {"Http", QStringLiteral("https://blabar.no")},
                       {"Bransje", QStringLiteral("Bær")}};
    // Zeta has little more than a name. It shows that empty fields stay empty and do not take
    // values from the record before.
    addCompanies({first, {{"Navn", QStringLiteral("Zeta")}, {"E_Mail", QStringLiteral("z@z.no")}}});
    if (c.withContacts)
        addContacts({{{"Nr", 12001},
                      {"Kontakt", QStringLiteral("Per Olsen")},
                      {"Telefon", QStringLiteral("11")},
                      {"Mobil", QStringLiteral("911")},
                      {"E-mail", QStringLiteral("per@blabar.no")},
                      {"Stilling", QStringLiteral("Sjef")}}});
    QStringList before = companies(c.fields);
    // The contact file has entries only for contact persons: a company without any is not in it.
    if (c.exportFormat == ex::AddressFormat::LdifContacts)
        before.removeLast();
    // Exported to memory while both tables are still filled. The lists to compare with are taken
    // before the tables are emptied as well.
    const QByteArray bytes = ex::ExportBytes(c.exportFormat, *m_lever, *m_kontakt);
    const QStringList contactsBefore = contacts();
    // A second register to import into.
    m_lever->emptyTable();
    // Both tables must be empty, as a company left behind could be found as a duplicate, and a
    // contact left behind would be counted as imported.
    m_kontakt->emptyTable();
    m_lever->refresh();
    const ex::ImportOutcome out = import(c.importFormat, bytes);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    QStringList after = companies(c.fields);
    // New numbers are the supplier series; compare what the records hold.
    auto strip = [](QStringList l) {
        for (QString& s : l)
            s = s.section(QLatin1Char(':'), 1);
        l.sort();
        return l;
    };
    EXPECT_EQ(strip(after), strip(before)) << bytes.toStdString();
    if (c.withContacts) {
        // A contact line is a number and a name, so once the number is removed only the names are
        // compared. The number has to go, as the company may have been given a new one.
        EXPECT_EQ(strip(contacts()), strip(contactsBefore));
    }
}

// No Mobil and no Postadresse here, and no address at all in the card list below: these lists
// record what each format gives back. When an export starts carrying another field, its name
// belongs in the matching list.
const QStringList kCsvFields = {"Navn",   "Kontakt",  "E_Mail", "Privattelefon", "Gateadresse",
                                "Postnr", "Poststed", "Http",   "Telefon",       "Telefax"};
const QStringList kCardFields = {"Navn",    "Kontakt", "E_Mail",        "Telefon",
                                 "Telefax", "Mobil",   "Privattelefon", "Http"};
const QStringList kGnomeFields = {"Navn",        "Kontakt",       "E_Mail",  "Telefon",
                                  "Telefax",     "Privattelefon", "Http",    "Gateadresse",
                                  "Postadresse", "Postnr",        "Poststed"};
const QStringList kStandardFields = {
    "Navn", "Kontakt",     "E_Mail",      "Telefon", "Telefax",  "Mobil",  "Privattelefon",
    "Http", "Gateadresse", "Postadresse", "Postnr",  "Poststed", "Bransje"};
// The company entries bring back the town and postal code but not the street or post box. For the
// contact file, only company fields are listed, because the persons are compared separately.
const QStringList kLdifCompanyFields = {"Navn",  "Kontakt",  "E_Mail", "Telefon", "Telefax",
                                        "Mobil", "Poststed", "Postnr", "Http"};
const QStringList kLdifContactFields = {"Navn", "Poststed", "Postnr", "Http"};

// All the card exports are read by the same import, which has to tell the versions apart from the
// file itself. The two LDIF exports share one reader in the same way.
INSTANTIATE_TEST_SUITE_P(
    OwnExports, RoundTripTest,
    ::testing::Values(
        RoundTrip{"OutlookCsv", ex::AddressFormat::Csv, F::OutlookCsv, kCsvFields, false},
        RoundTrip{"VCard21", ex::AddressFormat::VCard, F::VCard, kCardFields, false},
        RoundTrip{"GnomeCard", ex::AddressFormat::GnomeCard, F::VCard, kGnomeFields, false},
        RoundTrip{"VCard30", ex::AddressFormat::VCard30, F::VCard, kStandardFields, true},
        RoundTrip{"VCard40", ex::AddressFormat::VCard40, F::VCard, kStandardFields, true},
        RoundTrip{"LdifCompanies", ex::AddressFormat::LdifCompanies, F::Ldif, kLdifCompanyFields,
                  false},
        RoundTrip{"LdifContacts", ex::AddressFormat::LdifContacts, F::Ldif, kLdifContactFields,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// Files written by libraries the project did not write, read back with the sqlite3 tool.
TEST_F(ImportTest, ForeignVCardsAndCsvFromPythonImportWhole) {
    // The second turn of the loop changes the company and the e-mail, so the two cards stand for
    // two companies although the person, address and phone numbers are the same. The middle name
    // is given as a separate part and has to end up between the other two.
    const QString script = QStringLiteral(R"(
import sys, vobject
out = []
for version in ('3.0', '2.1'):
    c = vobject.vCard()
    c.add('n').value = vobject.vcard.Name(family='Ødegård', given='Åse', additional='Marie')
    c.add('fn').value = 'Åse Marie Ødegård'
    c.add('org').value = ['Fjell & Fjord AS']
    a = c.add('adr'); a.type_param = 'WORK'
    a.value = vobject.vcard.Address(street='Strandveien 12', city='Tromsø', code='9007', country='Norge')
    e = c.add('email'); e.type_param = 'INTERNET'; e.value = 'ase@fjellfjord.no'
    t = c.add('tel'); t.type_param = 'FAX'; t.value = '77 60 00 01'
    t = c.add('tel'); t.type_param = 'WORK'; t.value = '77 60 00 00'
    c.add('url').value = 'https://fjellfjord.no'
    if version == '2.1':
        c.org.value = ['Bakke AS']; c.email.value = 'ase@bakke.no'
    out.append(c.serialize())
sys.stdout.write(''.join(out))
)");
    const auto cards = RunPython(script, {});
    // A Python that lacks the module ends here with its own message, and not further down as a
    // failed import.
    ASSERT_EQ(cards.exitCode, 0) << cards.err.toStdString();
    ex::ImportOutcome out = import(F::VCard, cards.out);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.companiesAdded, 2);

    // The values hold the separator, quotation marks and a line break, so the library has to quote
    // them. The bytes are Windows-1252 and nothing in the file says so.
    const QString csvScript = QStringLiteral(R"(
import csv, io, sys
b = io.StringIO()
w = csv.writer(b, delimiter=';')
w.writerow(['Firma', 'Navn', 'E-postadresse', 'Telefon, arbeid', 'Merknader'])
w.writerow(['Sjø; og Land AS', 'Per "Pelle" Li', 'per@sjo.no', '75 50 00 00', 'linje 1\nlinje 2'])
sys.stdout.buffer.write(b.getvalue().encode('cp1252'))
)");
    const auto csv = RunPython(csvScript, {});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    out = import(F::OutlookCsv, csv.out);
    ASSERT_TRUE(out.ok);

    // Both tables are closed before an outside program opens the same database file.
    m_lever->close();
    m_kontakt->close();
    // Line breaks in Notat are turned into slashes, so that each company stays on one line of
    // output and the lines can be compared one by one.
    const auto rows = RunTool(
        QStringLiteral("sqlite3"),
        {QStringLiteral("-separator"), QStringLiteral("|"), m_db->databaseFile(kAlias),
         QStringLiteral("SELECT Nr, Navn, Kontakt, Gateadresse, Postnr, Poststed, E_Mail, "
                        "Telefon, Telefax, Http, replace(Notat, char(10), '/') FROM Lever ORDER "
                        "BY Nr")});
    ASSERT_EQ(rows.exitCode, 0) << rows.err.toStdString();
    // Splitting without empty parts and joining again removes the line break at the end of the
    // output. The numbers run on from the first import to the second, 20001 to 20003.
    EXPECT_EQ(
        QString::fromUtf8(rows.out)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .join(QLatin1Char('\n'))
            .toStdString(),
        L({"20001|Fjell & Fjord AS|Åse Marie Ødegård|Strandveien 12|9007|Tromsø|"
           "ase@fjellfjord.no|77 60 00 00|77 60 00 01|https://fjellfjord.no|",
           "20002|Bakke AS|Åse Marie Ødegård|Strandveien 12|9007|Tromsø|ase@bakke.no|"
           "77 60 00 00|77 60 00 01|https://fjellfjord.no|",
           "20003|Sjø; og Land AS|Per \"Pelle\" Li||||per@sjo.no|75 50 00 00|||linje 1/linje 2"})
            .join(QLatin1Char('\n'))
            .toStdString());
}

} // namespace

namespace {

// orvika-cli import on the register where the tool looks for it.
class CliImportTest : public orvika::test::exchange::ExchangeTest {
protected:
    void SetUp() override {
        // Replaces the base SetUp without calling it, because the tool looks for the register in
        // the profile. No record rules are installed in this process: the rows planted here are
        // stored as given, and the tool has to apply the rules itself.
        m_db = st::Database::openEmbedded(
            orvika::core::environment::brattolipath(QStringLiteral("etc")));
        m_db->addAlias(kAlias,
                       orvika::core::environment::brattolipath(QStringLiteral("data\\ff2")));
        for (const char* t : {"Lever", "Kontakt"})
            m_db->createTable(kAlias, *cd::CatalogueTable(QString::fromLatin1(t)));
        m_lever = table("Lever");
        m_kontakt = table("Kontakt");
        addCompanies({{{"Navn", QStringLiteral("Fjord AS")},
                       {"E_Mail", QStringLiteral("post@fjord.no")},
                       {"Kunde", true}}});
        m_file = m_dir.filePath(QStringLiteral("inn.vcf"));
        write(m_file, "BEGIN:VCARD\r\nORG:Fjord AS\r\nEMAIL:post@fjord.no\r\nEND:VCARD\r\n"
                      "BEGIN:VCARD\r\nORG:Ny AS\r\nN:Li;Per\r\nEND:VCARD\r\n");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        // The file object is local, so it is closed and its bytes are written out on return,
        // before the tool is started.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        // A failed read gives a text of its own instead of an empty array, so it cannot pass for
        // an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    static orvika::test::exchange::ToolResult cli(const QStringList& args) {
        return RunTool(QStringLiteral(ORVIKA_CLI_PATH),
                       QStringList{QStringLiteral("import")} + args);
    }
    QString rows() {
        // The tables are closed so that sqlite3 can read the file, and they stay closed. A test
        // should therefore call this last, or open them again before using them.
        m_lever->close();
        m_kontakt->close();
        const auto r =
            RunTool(QStringLiteral("sqlite3"),
                    {m_db->databaseFile(kAlias),
                     QStringLiteral("SELECT Nr, Navn, Kontakt, Kunde FROM Lever ORDER BY Nr")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }
    QString m_file;
};

// A dry run goes through the same reading and planning but stops before the writing. The duplicate
// is marked with a star and still listed as one to add, since that is the choice when none is
// given. That is why the total says two companies and not one.
TEST_F(CliImportTest, DryRunMarksTheDuplicatesAndChangesNothing) {
    const auto r = cli({QStringLiteral("vcard"), m_file, QStringLiteral("--dry-run")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains(QStringLiteral(
        "linje 1\tlegg til\tFjord AS\t* mulig duplikat av 12001 Fjord AS (samme e-post)\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("linje 5\tlegg til\tNy AS\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("2 firmaer og 0 kontakter ville blitt lagt inn")));
    // The register is read directly and not through the tool, so the tool's own word is not taken
    // for it. Truth values are stored as 1 and 0.
    EXPECT_EQ(rows(), QStringLiteral("12001|Fjord AS||1\n"));
}

TEST_F(CliImportTest, SkipsDuplicatesAndMakesCustomersWhenTold) {
    // Closed before the tool starts, because this time it writes to the same database.
    m_lever->close();
    m_kontakt->close();
    const QByteArray before = bytesOf(m_file);
    const auto r = cli({QStringLiteral("vcard"), m_file, QStringLiteral("--duplicates"),
                        QStringLiteral("skip"), QStringLiteral("--kind"), QStringLiteral("kunde")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(bytesOf(m_file), before); // the import only reads its file
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(
        QStringLiteral("1 firmaer og 0 kontakter lagt inn, 0 flettet, 1 hoppet over.")));
    // The new company is made a customer and takes 12002, the number after the customer already
    // there. Without the kind it would have become a supplier with a number in the other series.
    EXPECT_EQ(rows(), QStringLiteral("12001|Fjord AS||1\n12002|Ny AS|Per Li|1\n"));
}

// Exit code 2 is for a wrong command: a contact import without a company, or a format word the
// tool does not take. Code 1 is for a proper command that could not be carried out: an unknown
// company, a broken file or a missing one.
TEST_F(CliImportTest, WrongUseAndBrokenFilesWriteNothing) {
    const QString lotus = m_dir.filePath(QStringLiteral("notes.txt"));
    write(lotus, "FirstName: Kari\r\n");
    EXPECT_EQ(cli({QStringLiteral("lotus-kontakter"), lotus}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("tmxml"), lotus}).exitCode, 2);
    const auto none = cli({QStringLiteral("lotus-kontakter"), lotus, QStringLiteral("--company"),
                           QStringLiteral("999")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(none.err).contains(QStringLiteral("Firma nr. 999 finnes ikke")));
    const QString broken = m_dir.filePath(QStringLiteral("brutt.vcf"));
    const QByteArray brokenBytes = "BEGIN:VCARD\r\nORG:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nORG:B\r\n";
    write(broken, brokenBytes);
    const auto r = cli({QStringLiteral("vcard"), broken});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("Linje 4")))
        << r.err.toStdString();
    EXPECT_EQ(bytesOf(broken), brokenBytes);
    // A file that cannot be read is told, with a failing exit code, never passed over.
    const auto missing =
        cli({QStringLiteral("vcard"), m_dir.filePath(QStringLiteral("borte.vcf"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.trimmed().isEmpty());
    // Checked once at the end, after all the runs, so a row written by any of them would show up
    // here.
    EXPECT_EQ(rows(), QStringLiteral("12001|Fjord AS||1\n"));
}

} // namespace
