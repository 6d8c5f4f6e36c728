// The address-book exports on a small register: the bytes of every format, the name
// splits and the bar, the INI files of other programs edited in place, and the files read
// back by parsers the project did not write (Python's ldif, vobject, csv, configparser;
// xmllint).

#include "environment/environment.h"
#include "exchange/addressbook.h"
#include "exchangefixture.h"
#include "foundation/codec.h"
#include "settings/settings.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace ex = orvika::core::exchange;
namespace fnd = orvika::core::foundation;
using ex::AddressFormat;
using fnd::CodePage;
using orvika::test::exchange::ExchangeTest;
using orvika::test::exchange::RunPython;
using orvika::test::exchange::RunTool;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}
// Goes through QString because the literals are UTF-8: an "å" takes two bytes in the source but
// one, 0xE5, in the Windows-1252 files that the exports write.
QByteArray cp1252(const char* s) {
    return fnd::encode(u8(s), CodePage::Windows1252);
}

// With a space in the name the three splits agree: what stands before the last space is the given
// name, the rest the surname. They part on a single word, which A takes as the given name and B
// and C as the surname. A trailing space counts as the last one, so "Ola " gives "Ola" and an
// empty surname.
TEST(NameSplitTest, SplitsAtTheLastSpaceAndPutsOneWordWhereTheSplitSays) {
    using S = ex::NameSplit;
    // The first long name is 40 letters, a space and 20 letters. Cut to 50 it keeps nine letters
    // after the space, hence "Klmnopqrs", and the given name then shrinks from 40 to 30. The
    // second is 45 letters without a space, so split C makes it all surname and stops at 40.
    const struct {
        const char* name;
        S split;
        const char* given;
        const char* surname;
    } cases[] = {
        {"Kari Anne Hansen", S::A, "Kari Anne", "Hansen"},
        {"Per Olav Hansen", S::B, "Per Olav", "Hansen"},
        {"Per Olav Hansen", S::C, "Per Olav", "Hansen"},
        {"Hansen", S::A, "Hansen", ""},
        {"Hansen", S::B, "", "Hansen"},
        {"Hansen", S::C, "", "Hansen"},
        {"", S::A, "", ""},
        {"Ola ", S::B, "Ola", ""},
        // Cut to 50 first, then each part to 30 (40 in split C).
        {"Abcdefghijabcdefghijabcdefghijabcdefghij Klmnopqrstklmnopqrst", S::A,
         "Abcdefghijabcdefghijabcdefghij", "Klmnopqrs"},
        {"Abcdefghijabcdefghijabcdefghijabcdefghijabcde", S::C, "",
         "Abcdefghijabcdefghijabcdefghijabcdefghij"},
    };
    for (const auto& c : cases) {
        const ex::NameParts p = ex::SplitName(u8(c.name), c.split);
        EXPECT_EQ(p.given, u8(c.given)) << c.name;
        EXPECT_EQ(p.surname, u8(c.surname)) << c.name;
    }
    // The nickname is the first letter of the given name and the first two of the surname, in
    // capitals. An empty given name simply adds nothing, so "Hansen" gives "HA", and the capitals
    // must work beyond ASCII, as "ÅØR" shows.
    EXPECT_EQ(ex::SquirrelNickname(ex::SplitName(u8("Kari Anne Hansen"), S::C)), u8("KHA"));
    EXPECT_EQ(ex::SquirrelNickname(ex::SplitName(u8("Hansen"), S::C)), u8("HA"));
    EXPECT_EQ(ex::SquirrelNickname(ex::SplitName(u8("åse ørn"), S::C)), u8("ÅØR"));
}

// The step is a percentage. 1 of 8 is 12.5 and goes down to 12, while 3 of 8 is 37.5 and goes up
// to 38, since a half goes to the even neighbour. In the same way 1 of 200 gives 0 and 3 of 200
// gives 2. A total of 0 gives 0.
TEST(ProgressStepTest, RoundsHalvesToEvenAndNeverDividesByZero) {
    const struct {
        int done, total, pos;
    } cases[] = {{1, 3, 33}, {2, 3, 67}, {3, 3, 100}, {1, 8, 12}, {3, 8, 38},
                 {5, 8, 62}, {0, 0, 0},  {1, 200, 0}, {3, 200, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ex::ProgressStep(c.done, c.total), c.pos) << c.done << "/" << c.total;
}

// Fixture for exports from m_lever, the companies, and m_kontakt, the contacts. Tests fill the
// tables first and then call run() for the bytes, or ex::RunAddressExport() when the file on disk
// matters.
class AddressBookTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        if (HasFatalFailure())
            return;
    }
    // Three companies in name order: a full one with two contacts, an empty one, and one
    // with a one-word contact and Norwegian letters.
    void addRegister() {
        // Ærlig is added before Tom, yet the expected files list Tom first: Æ comes after Z in
        // Norwegian order. Expected bytes must therefore follow name order and not the order of
        // these rows.
        addCompanies({{{"Navn", u8("Blåbær AS")},
                       {"Kontakt", u8("Kari Anne Hansen")},
                       {"Gateadresse", u8("Storgata 1")},
                       {"Postadresse", u8("Postboks 7")},
                       {"Postnr", u8("0150")},
                       {"Poststed", u8("Oslo")},
                       {"Telefon", u8("22 33 44 55")},
                       {"Telefax", u8("22 33 44 56")},
                       {"Mobil", u8("900 11 222")},
                       {"Privattelefon", u8("66 77 88 99")},
                       {"E_Mail", u8("post@blabaer.no")},
                       {"Http", u8("www.blabaer.no")},
                       {"Bransje", u8("Bær; frukt")}},
                      {{"Navn", u8("Ærlig & <Søn>")},
                       {"Kontakt", u8("Hansen")},
                       {"Telefon", u8("51 00 00 00")},
                       {"Poststed", u8("Bø")}},
                      {{"Navn", u8("Tom")}}});
        // Nr ties a contact to its company, and 12001 is the first company added, Blåbær AS.
        // Neither contact has a town, postcode or web address of its own, so those in the contact
        // exports come from the company. The second lacks an e-mail address and a title as well,
        // to show what is left out.
        addContacts({{{"Nr", 12001},
                      {"Kontakt", u8("Per Olav Hansen")},
                      {"Telefon", u8("22 00 00 01")},
                      {"Mobil", u8("911 22 333")},
                      {"E-mail", u8("per@blabaer.no")},
                      {"Stilling", u8("Daglig leder")}},
                     {{"Nr", 12001}, {"Kontakt", u8("Åse")}, {"Mobil", u8("922 33 444")}}});
    }
    // Exports to memory, with no file involved. Pass out only when the record count or the success
    // flag matters; otherwise it stays null.
    QByteArray run(AddressFormat f, ex::ExportOutcome* out = nullptr) {
        return ex::ExportBytes(f, *m_lever, *m_kontakt, out);
    }
};

// The formats treat missing values differently, and the expected bytes pin that down. VCard drops
// the line but keeps a bare "n:;", GnomeCard writes the line with nothing after the colon, Tab
// keeps its nine tabs so the columns stay aligned, and Fax2Send skips companies without a fax
// number.
TEST_F(AddressBookTest, EveryFileFormatWritesItsBytes) {
    addRegister();
    // The TmXml head carries the date of the export, so the expected text has to be built at run
    // time.
    const QByteArray today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
    // In LDIF a value with letters outside ASCII is written in Base64 after a double colon, so
    // "Blåbær AS" gets "o::" while "Oslo" gets "l:". A contact without an e-mail address has a dn
    // of cn alone. VCard names its charset only on lines that need it, which is why "org:Tom" has
    // none. GnomeCard ends lines with LF, the others here with CRLF.
    const struct {
        AddressFormat f;
        QByteArray bytes;
    } cases[] = {
        {AddressFormat::LdifContacts,
         "dn: cn=Per Olav Hansen,mail=per@blabaer.no\r\nobjectclass: top\r\nobjectclass: person\r\n"
         "objectclass: inetOrgPerson\r\ngivenName: Per Olav\r\nsn: Hansen\r\ncn: Per Olav "
         "Hansen\r\n"
         "mail: per@blabaer.no\r\ntelephoneNumber: 22 00 00 01\r\nmobile: 911 22 333\r\nl: Oslo\r\n"
         "postalCode: 0150\r\ntitle: Daglig leder\r\no:: " +
             u8("Blåbær AS").toUtf8().toBase64() +
             "\r\nworkurl: www.blabaer.no\r\n\r\n"
             "dn:: " +
             u8("cn=Åse").toUtf8().toBase64() +
             "\r\nobjectclass: top\r\nobjectclass: person\r\nobjectclass: inetOrgPerson\r\n"
             "sn:: " +
             u8("Åse").toUtf8().toBase64() + "\r\ncn:: " + u8("Åse").toUtf8().toBase64() +
             "\r\nmobile: 922 33 444\r\nl: Oslo\r\npostalCode: 0150\r\no:: " +
             u8("Blåbær AS").toUtf8().toBase64() + "\r\nworkurl: www.blabaer.no\r\n\r\n"},
        {AddressFormat::VCard,
         cp1252("begin:vcard\r\norg;charset=windows-1252:Blåbær AS\r\nn:Hansen;Kari Anne\r\n"
                "email;internet:post@blabaer.no\r\ntel;work:22 33 44 55\r\ntel;cell:900 11 222\r\n"
                "tel;fax:22 33 44 56\r\ntel;home:66 77 88 "
                "99\r\nurl:www.blabaer.no\r\nversion:2.1\r\nend:vcard\r\n"
                "begin:vcard\r\norg:Tom\r\nn:;\r\nversion:2.1\r\nend:vcard\r\n"
                "begin:vcard\r\norg;charset=windows-1252:Ærlig & <Søn>\r\nn:;Hansen\r\ntel;work:51 "
                "00 00 00\r\n"
                "version:2.1\r\nend:vcard\r\n")},
        {AddressFormat::GnomeCard,
         cp1252("BEGIN:VCARD\nFN:Kari Anne Hansen\nN:Hansen;Kari Anne\nADR;WORK:Postboks "
                "7;;Storgata 1;Oslo;;0150;\n"
                "TEL;PREF:22 33 44 55\nTEL;WORK:22 33 44 55\nTEL;HOME:66 77 88 99\nTEL;FAX:22 33 "
                "44 56\n"
                "EMAIL;INTERNET:post@blabaer.no\nORG:Blåbær AS\nURL:www.blabaer.no\nEND:VCARD\n"
                "BEGIN:VCARD\nFN:\nN:;\nADR;WORK:;;;;;;\nTEL;PREF:\nTEL;WORK:\nTEL;HOME:\nTEL;FAX:"
                "\nEMAIL;INTERNET:\n"
                "ORG:Tom\nURL:\nEND:VCARD\n"
                "BEGIN:VCARD\nFN:Hansen\nN:;Hansen\nADR;WORK:;;;Bø;;;\nTEL;PREF:51 00 00 "
                "00\nTEL;WORK:51 00 00 00\n"
                "TEL;HOME:\nTEL;FAX:\nEMAIL;INTERNET:\nORG:Ærlig & <Søn>\nURL:\nEND:VCARD\n")},
        {AddressFormat::Fax2Send,
         cp1252("Name;Company;Fax Number\r\nKari Anne Hansen;Blåbær AS;\"22 33 44 56\"\r\n")},
        {AddressFormat::Squirrelmail,
         cp1252("KHA|Kari Anne|Hansen|post@blabaer.no|\r\n||||\r\nHA||Hansen||\r\n")},
        {AddressFormat::Tab, cp1252("Blåbær AS\tKari Anne Hansen\tpost@blabaer.no\t22 33 44 55\t22 "
                                    "33 44 56\t66 77 88 99\tStorgata 1\t"
                                    "0150\tOslo\twww.blabaer.no\r\nTom\t\t\t\t\t\t\t\t\t\r\n"
                                    "Ærlig & <Søn>\tHansen\t\t51 00 00 00\t\t\t\t\tBø\t\r\n")},
        {AddressFormat::TmXml,
         "\t<TmXML>\r\n\t\t<Interchange Version=\"1\" InterchangeNo=\"23\" "
         "InterchangeType=\"CC\">\r\n"
         "\t\t\t<Sender>OFF</Sender>\r\n\t\t\t<Receiver>ANY</Receiver>\r\n\t\t\t<User>System</"
         "User>\r\n"
         "\t\t\t<InterChangeDate>" +
             today +
             "</InterChangeDate>\r\n\t\t</Interchange>\r\n"
             "\t\t<Company>\r\n\t\t\t<CompanyID>0</CompanyID>\r\n\t\t\t<TmPrimaryKey>0</"
             "TmPrimaryKey>\r\n"
             "\t\t\t<CompanyName>Bl\xc3\xa5"
             "b\xc3\xa6r "
             "AS</CompanyName>\r\n\t\t\t<Address></Address>\r\n\t\t\t<Country></Country>\r\n"
             "\t\t\t<Supplier>-1</Supplier>\r\n\t\t\t<Maker>0</Maker>\r\n\t\t\t<Owner>0</Owner>\r\n"
             "\t\t\t<ForwardAdr>0</ForwardAdr>\r\n\t\t\t<Agent>0</Agent>\r\n\t\t\t<Currency>NOK</"
             "Currency>\r\n"
             "\t\t\t<E-mail>post@blabaer.no</E-mail>\r\n\t\t\t<QAExperience></QAExperience>\r\n"
             "\t\t\t<QAApproved></QAApproved>\r\n\t\t\t<QAGrade></QAGrade>\r\n\t\t\t<QAYear>0</"
             "QAYear>\r\n"
             "\t\t\t<CompanyM></CompanyM>\r\n\t\t</Company>\r\n"},
    };
    for (const auto& c : cases) {
        QByteArray got = run(c.f);
        // The expected TmXml text stops after the first company, so it is compared as a prefix.
        // The continue is needed because the exact comparison below would fail on it.
        if (c.f == AddressFormat::TmXml) {
            // The two companies after the first, then the end of the file.
            ASSERT_TRUE(got.startsWith(c.bytes)) << got.toStdString();
            EXPECT_TRUE(got.endsWith("\t\t</Company>\r\n\t</TmXML>\r\n"));
            EXPECT_EQ(got.count("<Company>"), 3);
            // Ampersand and angle brackets become entities, while the Norwegian letters stay as
            // plain UTF-8 bytes.
            EXPECT_TRUE(
                got.contains("<CompanyName>\xc3\x86rlig &amp; &lt;S\xc3\xb8n&gt;</CompanyName>"));
            continue;
        }
        EXPECT_EQ(got, c.bytes) << ex::FormatInfo(c.f).cliName.toStdString() << "\n"
                                << got.toStdString();
    }
}

TEST_F(AddressBookTest, CompanyLdifAndTheCsvFamily) {
    addRegister();
    // A company without a contact name: "cn=" followed at once by ",mail=".
    addCompanies({{{"Navn", u8("Zeta")}, {"E_Mail", u8("z@z.no")}, {"Telefon", u8("1")}}});
    const QByteArray ldif = run(AddressFormat::LdifCompanies);
    EXPECT_TRUE(ldif.contains(
        "\r\n\r\ndn: cn=,mail=z@z.no\r\nobjectclass: top\r\nobjectclass: person\r\n"
        "objectclass: inetOrgPerson\r\nmail: z@z.no\r\ntelephonenumber: 1\r\no: Zeta\r\n\r\n"))
        << ldif.toStdString();
    EXPECT_TRUE(ldif.startsWith(
        "dn: cn=Kari Anne Hansen,mail=post@blabaer.no\r\nobjectclass: top\r\n"
        "objectclass: person\r\nobjectclass: inetOrgPerson\r\ngivenName: Kari Anne\r\n"
        "sn: Hansen\r\ndisplayname: Kari Anne Hansen\r\ncn: Kari Anne Hansen\r\n"));
    // Searching for "dn:" also matches the Base64 form "dn::", so the count is one per company
    // whichever way the name was written.
    EXPECT_EQ(ldif.count("dn:"), 4);

    // The names By, Postnummer, Poststed and Land occur twice, first for the home address and then
    // for work. The register's address belongs in the second set, so the home columns stay empty
    // except for the private telephone. Header names are unquoted, whereas the values in the rows
    // below are all quoted, empty ones included.
    const QByteArray header =
        cp1252("Fornavn;Etternavn;Mellomnavn;Navn;Kallenavn;E-postadresse;Adresse, privat;"
               "By;Postnummer;Poststed;Land;Telefon, privat;Adresse, arbeid;By;Postnummer;"
               "Poststed;Land;Firmaets Web-side;Telefon, arbeid;Telefaks, arbeid;Personsøker;"
               "Firma;Tittel;Avdeling;Kontor;Merknader\r\n");
    const QByteArray blabaer =
        cp1252("\"Kari Anne\";\"Hansen\";\"\";\"Kari Anne Hansen\";\"\";\"post@blabaer.no\";"
               "\"\";\"\";\"\";\"\";\"\";\"66 77 88 99\";\"Storgata 1\";\"\";\"0150\";\"Oslo\";"
               "\"\";\"www.blabaer.no\";\"22 33 44 55\";\"22 33 44 56\";\"\";\"Blåbær AS\";"
               "\"\";\"\";\"\";\"\"\r\n");
    const QByteArray zeta =
        cp1252("\"\";\"\";\"\";\"\";\"\";\"z@z.no\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";"
               "\"\";\"\";\"\";\"1\";\"\";\"\";\"Zeta\";\"\";\"\";\"\";\"\"\r\n");
    // OutlookCsv takes only companies with an e-mail address: Tom and Ærlig have none and are
    // missing here, while Zeta is kept although it lacks a contact name. Csv, checked next, takes
    // them all.
    EXPECT_EQ(run(AddressFormat::OutlookCsv), header + blabaer + zeta);
    const QByteArray all = run(AddressFormat::Csv);
    EXPECT_TRUE(all.startsWith(header + blabaer));
    EXPECT_EQ(all.count("\r\n"), 5); // header and every company

    const QByteArray smart = run(AddressFormat::SmartCenter);
    const QList<QByteArray> lines = smart.split('\n');
    ASSERT_EQ(lines.size(), 7); // 4 companies, 2 contacts, the rest after the last line end
    EXPECT_EQ(
        lines[0],
        cp1252(
            "0,\"\",\"Kari Anne\",\"Hansen\",\"\",\"\",\"Blåbær AS\",\"Storgata 1\",\"Oslo\",\"\","
            "\"0150\",\"\",\"22 33 44 55\",\"\",\"22 33 44 56\",\"post@blabaer.no\",\"\",\"\",\"\","
            "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r"));
    // Contacts follow directly after their own company. This row borrows the company's name,
    // street, town and postcode but has its own telephone, title and e-mail address. The fax
    // column stays empty even though the company has a fax number.
    EXPECT_EQ(
        lines[1],
        cp1252("0,\"\",\"Per Olav\",\"Hansen\",\"\",\"Daglig leder\",\"Blåbær AS\",\"Storgata 1\","
               "\"Oslo\",\"\",\"0150\",\"\",\"22 00 00 "
               "01\",\"\",\"\",\"per@blabaer.no\",\"\",\"\",\"\","
               "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r"));
    EXPECT_EQ(lines[3], QByteArray("0") + QByteArray(",\"\"").repeated(5) + ",\"Tom\"" +
                            QByteArray(",\"\"").repeated(23) + "\r");
}

TEST_F(AddressBookTest, AnEmptyRegisterGivesTheFixedLinesAlone) {
    ex::ExportOutcome out;
    EXPECT_EQ(run(AddressFormat::Fax2Send, &out), "Name;Company;Fax Number\r\n");
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(run(AddressFormat::OutlookCsv).count("\r\n"), 1);
    EXPECT_EQ(run(AddressFormat::Csv).count("\r\n"), 1);
    // These formats have no header, so no records means no bytes at all. That includes FaxWorks,
    // which otherwise closes with a blank line.
    for (AddressFormat f :
         {AddressFormat::LdifContacts, AddressFormat::LdifCompanies, AddressFormat::VCard,
          AddressFormat::GnomeCard, AddressFormat::SmartCenter, AddressFormat::Squirrelmail,
          AddressFormat::Tab, AddressFormat::FaxWorks, AddressFormat::VCard30})
        EXPECT_EQ(run(f), QByteArray()) << ex::FormatInfo(f).cliName.toStdString();
    // TmXml keeps its envelope, so even without companies the root element is opened and closed.
    const QByteArray tm = run(AddressFormat::TmXml);
    EXPECT_TRUE(tm.startsWith("\t<TmXML>\r\n\t\t<Interchange "));
    EXPECT_TRUE(tm.endsWith("\t\t</Interchange>\r\n\t</TmXML>\r\n"));
    EXPECT_EQ(m_ui.progressPos, 0);
}

// Each format changes only what would break its own fields. The semicolon becomes a space in
// Fax2Send but stays in Tab, where it is the tab that is replaced, and Squirrelmail replaces the
// bar. The line break inside the contact name becomes a single space in all three, so the record
// stays on one line and the name still splits into Ola and Nordmann.
TEST_F(AddressBookTest, DelimitedValuesAreMendedSoTheFieldsHold) {
    addCompanies({{{"Navn", u8("A;B \"C\"\tD|E,F")},
                   {"Kontakt", u8("Ola\r\nNordmann")},
                   {"Telefax", u8("1")},
                   {"E_Mail", u8("a|b@c.no")}}});
    EXPECT_EQ(run(AddressFormat::Fax2Send),
              cp1252("Name;Company;Fax Number\r\nOla Nordmann;A B \"C\"\tD|E,F;\"1\"\r\n"));
    EXPECT_EQ(run(AddressFormat::Tab),
              cp1252("A;B \"C\" D|E,F\tOla Nordmann\ta|b@c.no\t\t1\t\t\t\t\t\r\n"));
    EXPECT_EQ(run(AddressFormat::Squirrelmail), cp1252("ONO|Ola|Nordmann|a b@c.no|\r\n"));
    // Quoted fields can hold separators unchanged, so Csv keeps the semicolon, tab and bar and
    // only doubles the quotes.
    EXPECT_TRUE(run(AddressFormat::Csv).contains(cp1252("\"A;B \"\"C\"\"\tD|E,F\"")));
    EXPECT_EQ(run(AddressFormat::VCard).split('\n')[1], cp1252("org:A\\;B \"C\"\tD|E,F\r"));
}

TEST_F(AddressBookTest, FaxWorksWritesCodePage865AndMovesBackToTheFirstCompany) {
    addRegister();
    ex::ExportOutcome out;
    const QByteArray bytes = run(AddressFormat::FaxWorks, &out);
    // In code page 865 "å" is 0x86 and "æ" is 0x91. The literal is broken after \x86 because a hex
    // escape takes in all hex digits that follow, and the "b" of "Blåbær" is one. The other two
    // companies have no fax number and are skipped.
    EXPECT_EQ(bytes, QByteArray("Kari Anne,Bl\x86"
                                "b\x91r AS,22 33 44 56,B\x91r; frukt,Hansen,22 33 44 55\r\n\r\n"));
    EXPECT_EQ(out.records, 1);
    // The export walks the same table object that the caller holds, so its position afterwards is
    // part of the contract.
    EXPECT_EQ(m_lever->field(QStringLiteral("Navn")).asString(), u8("Blåbær AS"));
    EXPECT_EQ(m_ui.progressTexts,
              QStringList({QStringLiteral("|"), u8("Blåbær AS")})); // only the companies it writes

    // The folder "nope" does not exist, so writing the file must fail. The path is first stored as
    // the setting, to check that DefaultExportFile() hands it back unchanged.
    const QString file = m_dir.filePath(QStringLiteral("nope/FAX.PBK"));
    ex::SetFaxWorksFileSetting(file);
    EXPECT_EQ(ex::DefaultExportFile(AddressFormat::FaxWorks), file);
    const int shownBefore = int(m_ui.shown.size());
    EXPECT_FALSE(ex::RunAddressExport(AddressFormat::FaxWorks, *m_lever, *m_kontakt, file).ok);
    EXPECT_EQ(int(m_ui.shown.size()),
              shownBefore); // silent, as the receiving program's users know it
}

TEST_F(AddressBookTest, IniFilesOfOtherProgramsKeepEveryOtherLine) {
    addRegister();
    // Teles.FAX: an existing settings file with LF line ends, comments and other sections.
    const QString teles = m_dir.filePath(QStringLiteral("faxlite.ini"));
    const QByteArray before =
        "; Teles.FAX Lite\n[Modem]\nPort = COM2\n\n[ETB-Lite]\n1=gammel\n; slutt\n[Annet]\nx=1\n";
    {
        // The inner block makes the QFile destructor flush and close the file before the export
        // opens it.
        QFile f(teles);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // TelesFax only edits a settings file that is already there. For a missing one it reports
    // failure and must not leave a new file behind.
    EXPECT_FALSE(ex::RunAddressExport(AddressFormat::TelesFax, *m_lever, *m_kontakt,
                                      teles + QStringLiteral(".mangler"))
                     .ok);
    EXPECT_FALSE(QFile::exists(teles + QStringLiteral(".mangler")));
    ASSERT_TRUE(ex::RunAddressExport(AddressFormat::TelesFax, *m_lever, *m_kontakt, teles).ok);
    // Key 1 is overwritten where it stands, and LastID, which is new, goes last in its own
    // section, after the comment and before [Annet]. Its value is one more than the highest key,
    // so one entry gives 2. The LF line ends of the existing file are kept.
    EXPECT_EQ(m_profile.readFile(teles),
              cp1252("; Teles.FAX Lite\n[Modem]\nPort = COM2\n\n[ETB-Lite]\n1=Hansen,Kari "
                     "Anne|Blåbær AS|22 33 44 56\n"
                     "; slutt\nLastID=2\n[Annet]\nx=1\n"));

    // The SMS sender: section General first, then one numbered section per mobile number;
    // sections above the count stay as they were.
    const QString sms = m_dir.filePath(QStringLiteral("phonebook.pbs"));
    {
        QFile f(sms);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\r\nNumOfContacts=5\r\n[1]\r\nDisplayedName=X\r\nCellNumber=1\r\n[5]"
                "\r\nDisplayedName=Y\r\n"
                "CellNumber=5\r\n");
    }
    ASSERT_TRUE(ex::RunAddressExport(AddressFormat::SmsSender, *m_lever, *m_kontakt, sms).ok);
    // Three mobile numbers are found: the company's own and those of its two contacts. Section 1
    // is rewritten in place, while 2 and 3 are new and go to the end, after the untouched section
    // 5. NumOfContacts falls from 5 to 3, which puts section 5 above the count.
    EXPECT_EQ(
        m_profile.readFile(sms),
        cp1252("[General]\r\nNumOfContacts=3\r\n[1]\r\nDisplayedName=Blåbær AS\r\nCellNumber=900 "
               "11 222\r\n"
               "[5]\r\nDisplayedName=Y\r\nCellNumber=5\r\n[2]\r\nDisplayedName=Per Olav Hansen\r\n"
               "CellNumber=911 22 333\r\n[3]\r\nDisplayedName=Åse\r\nCellNumber=922 33 444\r\n"));
    // An outside parser confirms that the edited file still holds together, with section 3 found
    // after 5 and its name readable as Windows-1252.
    const auto r =
        RunPython(QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser()\n"
                                 "c.read_string(sys.stdin.buffer.read().decode('cp1252'))\n"
                                 "print(c['General']['NumOfContacts'], c['3']['DisplayedName'])"),
                  m_profile.readFile(sms));
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), u8("3 Åse")) << r.err.toStdString();

    // A new phone book: General comes first.
    const QString fresh = m_dir.filePath(QStringLiteral("ny.pbs"));
    // Unlike TelesFax, this format creates the file when it is missing.
    ASSERT_TRUE(ex::RunAddressExport(AddressFormat::SmsSender, *m_lever, *m_kontakt, fresh).ok);
    EXPECT_TRUE(m_profile.readFile(fresh).startsWith("[General]\r\nNumOfContacts=3\r\n[1]\r\n"));
}

TEST_F(AddressBookTest, TelesFaxStopsAtItsLastKeyAndSaysHowManyWereLeftOut) {
    std::vector<orvika::test::exchange::Row> rows;
    // Two more companies than fit, each with a fax number so that none is skipped for lack of one.
    // The zero padding makes name order equal number order, so F0000 gets key 1 and F0998 gets key
    // 999.
    for (int i = 0; i < ex::kTelesFaxMaxEntries + 2; ++i)
        rows.push_back({{"Navn", QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0'))},
                        {"Telefax", QStringLiteral("1")}});
    addCompanies(rows);
    // The export edits an IniFile in memory, so the test needs no file on disk.
    orvika::core::settings::IniFile ini;
    const ex::ExportOutcome out =
        ex::ExportIntoIni(AddressFormat::TelesFax, *m_lever, *m_kontakt, ini);
    EXPECT_EQ(out.records, ex::kTelesFaxMaxEntries);
    EXPECT_EQ(out.leftOut, 2);
    EXPECT_EQ(ini.value(QStringLiteral("ETB-Lite"), QStringLiteral("LastID")),
              QStringLiteral("1000"));
    // Without a contact name both name parts are empty and only the comma between them is left,
    // followed by the company and the fax number.
    EXPECT_EQ(ini.value(QStringLiteral("ETB-Lite"), QStringLiteral("999")),
              QStringLiteral(",|F0998|1"));
    // The extra key is LastID, which lives in the same section as the numbered entries.
    EXPECT_EQ(ini.keys(QStringLiteral("ETB-Lite")).size(), ex::kTelesFaxMaxEntries + 1);
}

// Values that break naive writers, for the files with an outside reader.
class HostileNamesTest : public AddressBookTest {
protected:
    void SetUp() override {
        AddressBookTest::SetUp();
        // The values mix quotes, semicolons, commas, a backslash, markup characters and Norwegian
        // letters, so each format meets its own separators inside the data. The web address starts
        // with an equals sign, which a spreadsheet would take for a formula.
        addCompanies({{{"Navn", u8("O'Brien; \"Sitat\" & <Co>, \\ æøå")},
                       {"Kontakt", u8("Åse O'Brien; \"Kå\\re\"")},
                       {"E_Mail", u8("ob@x.no")},
                       {"Telefon", u8("+47 22 33 44 55")},
                       {"Gateadresse", u8("Vei 1, 2; 3")},
                       {"Poststed", u8("Bø i Telemark")},
                       {"Http", u8("=HYPERLINK(\"x\")")}}});
        // The spaces at both ends are deliberate: LDIF cannot write a value with a leading space
        // as plain text, and the trailing one decides how the name is split.
        addContacts({{{"Nr", 12001}, {"Kontakt", u8(" Ærlig, Per ")}, {"E-mail", u8("per@x.no")}}});
    }
    // Must stay equal to the company name added in SetUp(), since the XML test compares the value
    // it reads back with this one.
    const QString name = u8("O'Brien; \"Sitat\" & <Co>, \\ æøå");
    const QString contact = u8("Åse O'Brien; \"Kå\\re\"");
};

TEST_F(HostileNamesTest, LdifReadsBackThroughPythonLdap) {
    const QString script =
        QStringLiteral("import ldif,sys,io,json\n"
                       "p=ldif.LDIFRecordList(io.BytesIO(sys.stdin.buffer.read()))\n"
                       "p.parse()\n"
                       "out=[[dn,{k:[v.decode('utf-8') for v in vs] for k,vs in e.items()}] for "
                       "dn,e in p.all_records]\n"
                       "print(json.dumps(out))");
    for (AddressFormat f : {AddressFormat::LdifCompanies, AddressFormat::LdifContacts}) {
        const auto r = RunPython(script, run(f));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString json = QString::fromUtf8(r.out);
        EXPECT_TRUE(json.contains(QStringLiteral(
            "\"o\": [\"O'Brien; \\\"Sitat\\\" & <Co>, \\\\ \\u00e6\\u00f8\\u00e5\"]")))
            << json.toStdString();
        // The company file names the company's main contact, the contact file the person from the
        // contact table. The latter must come back with both outer spaces, which a writer that
        // trims values would lose.
        const QString who = f == AddressFormat::LdifCompanies
                                ? QStringLiteral("\\u00c5se O'Brien; \\\"K\\u00e5\\\\re\\\"")
                                : QStringLiteral(" \\u00c6rlig, Per ");
        EXPECT_TRUE(json.contains(QStringLiteral("\"cn\": [\"") + who + QStringLiteral("\"]")))
            << json.toStdString();
        // The distinguished name parses into its two parts with the values intact.
        const auto dn =
            RunPython(QStringLiteral("import ldap.dn,sys,io,ldif,json\n"
                                     "p=ldif.LDIFRecordList(io.BytesIO(sys.stdin.buffer.read()))\n"
                                     "p.parse()\n"
                                     "print(json.dumps(ldap.dn.str2dn(p.all_records[0][0])))"),
                      run(f));
        // A comma separates the parts of a distinguished name, so the one in " Ærlig, Per " would
        // cut the value short if it were not escaped. Finding the whole name next to a mail part
        // shows that the escaping held.
        EXPECT_TRUE(QString::fromUtf8(dn.out).contains(QStringLiteral("\"mail\"")));
        EXPECT_TRUE(QString::fromUtf8(dn.out).contains(who))
            << dn.out.toStdString() << dn.err.toStdString();
    }
}

TEST_F(HostileNamesTest, StandardVCardsReadBackThroughVobject) {
    const QString script = QStringLiteral(
        "import vobject,sys,json\n"
        "cards=list(vobject.readComponents(sys.stdin.buffer.read().decode('utf-8')))\n"
        "out=[]\n"
        "for c in cards:\n"
        "  d={'fn':c.fn.value,'org':list(c.org.value)}\n"
        "  if hasattr(c,'adr'): d['street']=c.adr.value.street; d['city']=c.adr.value.city\n"
        "  if hasattr(c,'n'): d['family']=c.n.value.family; d['given']=c.n.value.given\n"
        "  out.append(d)\n"
        "print(json.dumps(out))");
    for (AddressFormat f : {AddressFormat::VCard30, AddressFormat::VCard40}) {
        const QByteArray bytes = run(f);
        // Long lines must be folded by octets and not by characters, because a Norwegian letter
        // takes two in UTF-8. Splitting on the line feed leaves the carriage return on each piece,
        // hence 76.
        for (const QByteArray& line : bytes.split('\n'))
            EXPECT_LE(line.size(), 76) << line.toStdString(); // 75 octets and the CR
        const auto r = RunPython(script, bytes);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << bytes.toStdString();
        const QString json = QString::fromUtf8(r.out);
        const QString jname =
            QStringLiteral("O'Brien; \\\"Sitat\\\" & <Co>, \\\\ \\u00e6\\u00f8\\u00e5");
        EXPECT_TRUE(json.contains(QStringLiteral("\"fn\": \"") + jname + QLatin1Char('"')))
            << json.toStdString();
        EXPECT_TRUE(json.contains(
            QStringLiteral("\"street\": \"Vei 1, 2; 3\", \"city\": \"B\\u00f8 i Telemark\"")));
        // The trailing space is the last space in " Ærlig, Per ", so all before it becomes the
        // given name and the family name is empty, as with "Ola " in the split test. The comma
        // must not split the given name in two.
        EXPECT_TRUE(
            json.contains(QStringLiteral("\"family\": \"\", \"given\": \" \\u00c6rlig, Per\"")))
            << json.toStdString();
        EXPECT_EQ(json.count(QStringLiteral("\"fn\"")),
                  3); // the company, its main contact and one contact
    }
}

TEST_F(HostileNamesTest, CsvFilesReadBackThroughPythonCsv) {
    // Opening the text with newline='' leaves line ends to the csv reader, which needs that to
    // tell the end of a row from a break inside a quoted field.
    const auto legacy = RunPython(
        QStringLiteral(
            "import csv,sys,io,json\n"
            "t=sys.stdin.buffer.read().decode('cp1252')\n"
            "print(json.dumps(list(csv.reader(io.StringIO(t,newline=''),delimiter=';'))))"),
        run(AddressFormat::Csv));
    ASSERT_EQ(legacy.exitCode, 0) << legacy.err.toStdString();
    const QString rows = QString::fromUtf8(legacy.out);
    EXPECT_TRUE(rows.contains(
        QStringLiteral("\"O'Brien; \\\"Sitat\\\" & <Co>, \\\\ \\u00e6\\u00f8\\u00e5\"")));
    EXPECT_TRUE(rows.contains(QStringLiteral("\"Vei 1, 2; 3\"")));

    const QByteArray excel = run(AddressFormat::CsvExcel);
    EXPECT_TRUE(excel.startsWith("\xEF\xBB\xBFNavn;Kontaktperson;"));
    // Decoding as utf-8-sig removes the byte order mark, which would otherwise stick to the first
    // column name. The script prints the field count of each row and then the values of the first
    // company.
    const auto r =
        RunPython(QStringLiteral("import csv,sys,io,json\n"
                                 "t=sys.stdin.buffer.read().decode('utf-8-sig')\n"
                                 "rows=list(csv.reader(io.StringIO(t,newline=''),delimiter=';'))\n"
                                 "print(json.dumps([len(r) for r in rows]+rows[1]))"),
                  excel);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString parsed = QString::fromUtf8(r.out);
    // Header and company row both have 14 fields, so none of the semicolons in the values has
    // split a column.
    EXPECT_TRUE(parsed.startsWith(QStringLiteral("[14, 14, ")));
    EXPECT_TRUE(parsed.contains(QStringLiteral("\"+47 22 33 44 55\""))); // a number keeps its plus
    // The apostrophe put in front makes a spreadsheet show the value as text and not calculate it.
    EXPECT_TRUE(parsed.contains(QStringLiteral("\"'=HYPERLINK(\\\"x\\\")\"")))
        << parsed.toStdString();
    // The legacy files keep the formula as it stands.
    EXPECT_TRUE(run(AddressFormat::Tab).contains("=HYPERLINK(\"x\")"));
}

TEST_F(HostileNamesTest, TmXmlIsWellFormed) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("firmaer.axv"));
    ASSERT_TRUE(ex::RunAddressExport(AddressFormat::TmXml, *m_lever, *m_kontakt, file).ok);
    // xmllint parses the whole file before it evaluates the expression, so a stray ampersand or
    // angle bracket gives a nonzero exit code.
    const auto r =
        RunTool(QStringLiteral("xmllint"),
                {QStringLiteral("--xpath"), QStringLiteral("string(//CompanyName)"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The parser has turned the entities back into characters, so the value must equal the
    // original name. Trimming removes the line end that xmllint prints after it.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), name);
}

} // namespace
