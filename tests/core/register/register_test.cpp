/*
 * Runs the company register's operations against a real embedded database and a scripted Ui, then
 * reads back the records, messages, folders and opened addresses. A test typically adds companies,
 * moves the company table to one of them, scripts the user's answer and calls the operation. The
 * operations share that table's current record and filter, so the position must be set before the
 * call, and a filter left behind hides companies from later lookups. Balances need a second step
 * first, since the posting table must be narrowed to the company before it is summed. The address
 * and folder name rules are plain functions and are checked with tables of input and result.
 */
#include "registerfixture.h"

#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "register/companyactions.h"
#include "register/companyfilter.h"
#include "register/companysearch.h"
#include "register/safeopen.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>

namespace cr = orvika::core::register_;
namespace ce = orvika::core::environment;
namespace cs = orvika::core::settings;
using orvika::test::RegisterTest;

namespace {

// Reads the rows as the table lists them, in its current order and under its current filter, so
// the result shows what a selection left visible. It stops at 1000 rows, far above what these
// tests add.
QStringList listedNames(orvika::core::storage::Table& t) {
    QStringList names;
    const int navn = t.field(QStringLiteral("Navn")).index();
    for (const auto& r : t.readRows(0, 1000))
        names << r.values[size_t(navn)].toString();
    return names;
}

// Five companies whose values differ just enough that the selections can be told apart. Fields
// left out of a record stay unwritten, which matters for the check box and balance selections.
class SelectionTest : public RegisterTest {
protected:
    void SetUp() override {
        // The base SetUp opens the tables, so it must run before a company can be added.
        RegisterTest::SetUp();
        // The one company that is both customer and supplier, so it alone answers the combined
        // selection.
        addCompany({{"Navn", "Alfa"},
                    {"Kreditt", false},
                    {"Kunde", true},
                    {"Leverandor", true},
                    {"Bransje", "Bygg"}});
        addCompany({{"Navn", "Beta"},
                    {"Kunde", true},
                    {"Kreditt", true},
                    {"Bransje", "O'Neil"},
                    {"Saldo", -5.0}});
        addCompany({{"Navn", "Gamma"},
                    {"Kreditt", false},
                    {"Leverandor", true},
                    {"Utstyr", true},
                    {"Bransje", "Bygg"}});
        // Has an industry that is written but empty, and the one balance that is not negative.
        // Companies without a balance belong to neither balance selection.
        addCompany({{"Navn", "Delta"}, {"Kreditt", false}, {"Bransje", ""}, {"Saldo", 10.0}});
        // The industry starts with the whole of Beta's, so a filter matching on the beginning of
        // the value would wrongly list this company along with Beta.
        addCompany({{"Navn", "Epsilon"}, {"Bransje", "O'Neil og sønn"}});
    }
};

// The three kind words and the industry word are passed in, and the combined entry is built from
// the first two with "og" between them. The credit and balance texts are fixed.
TEST_F(SelectionTest, BoxTextsFollowTheKindWords) {
    EXPECT_EQ(
        cr::SelectionTexts("Kunde", "Leverandør", "Utstyr", "Bransje"),
        (QStringList{"Alle", "Kunde", "Leverandør", "Utstyr", "Kunde og Leverandør", "Bransje",
                     "Kredittbegrensning", "IKKE Kredittbegrensning", "Saldo < 0", "Saldo >= 0"}));
}

TEST_F(SelectionTest, EachItemListsItsCompaniesInNameOrder) {
    struct Case {
        int item;
        const char* at; // the company current when choosing (the industry filter reads it)
        QStringList names;
    };
    const Case cases[] = {
        {cr::kKunder, "Alfa", {"Alfa", "Beta"}},
        {cr::kLeverandorer, "Alfa", {"Alfa", "Gamma"}},
        {cr::kUtstyr, "Alfa", {"Gamma"}},
        {cr::kKunderOgLeverandorer, "Alfa", {"Alfa"}},
        {cr::kBransje, "Gamma", {"Alfa", "Gamma"}},
        // A quote inside the value is part of it, and only that exact value is selected.
        {cr::kBransje, "Beta", {"Beta"}},
        {cr::kBransje, "Delta", {"Delta"}},
        {cr::kKreditt, "Alfa", {"Beta"}},
        // An unwritten check box is neither (new companies get false from the rules).
        {cr::kIkkeKreditt, "Alfa", {"Alfa", "Delta", "Gamma"}},
        {cr::kSaldoNegativ, "Alfa", {"Beta"}},
        {cr::kSaldoIkkeNegativ, "Alfa", {"Delta"}},
        {cr::kAlle, "Alfa", {"Alfa", "Beta", "Delta", "Epsilon", "Gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The previous case's filter must go first. After the equipment selection only Gamma is
        // listed, and moving to Alfa would fail.
        ASSERT_TRUE(cr::ApplySelection(firma(), cr::kAlle));
        // Must come before the selection, as the industry item takes its value from the company
        // that is current at that moment.
        gotoCompany(QString::fromUtf8(c.at));
        EXPECT_TRUE(cr::ApplySelection(firma(), c.item));
        EXPECT_EQ(listedNames(firma()), c.names);
    }
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(SelectionTest, IndustryThatWouldReadAsMoreConditionsIsRefused) {
    // Put between quotes as it stands, this value would close the quote after x and add two
    // conditions of its own. Beta's single quote is accepted as text, but a value of this shape is
    // refused: there is a message, no filter is set and all six companies stay listed.
    addCompany({{"Navn", "Zeta"}, {"Bransje", "x' AND Kunde=TRUE AND Navn='y"}});
    gotoCompany("Zeta");
    EXPECT_FALSE(cr::ApplySelection(firma(), cr::kBransje));
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].message, "Ingenting å filtrere");
    EXPECT_FALSE(firma().filtered());
    EXPECT_EQ(listedNames(firma()).size(), 6);
}

// Names are given so that name order equals the order of adding, and "Bygg" occurs in the first
// and third company with a non-match on either side of the third.
class SearchTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        addCompany({{"Navn", "Alfa Bygg"}, {"Nr", 12001}, {"Kontakt", "Per Hansen"}});
        addCompany({{"Navn", "Beta Rør"}, {"Nr", 12002}, {"Telefon", "70012345"}});
        addCompany({{"Navn", "Gamma Bygg"}, {"Nr", 20001}, {"Bransje", "Elektro"}});
        addCompany({{"Navn", "Omega"}, {"Nr", 20002}});
        firma().first();
    }
};

TEST_F(SearchTest, FindsByAnySearchedValue) {
    struct Case {
        const char* text;
        const char* found;
    };
    // The search covers number, name, contact, telephone and industry. It ignores case, also for
    // Ø, and accepts a part of the value: "700123" finds 70012345.
    const Case cases[] = {
        {"12001", "Alfa Bygg"},  {"HANSEN", "Alfa Bygg"}, {"700123", "Beta Rør"},
        {"ELEKT", "Gamma Bygg"}, {"RØR", "Beta Rør"},     {"20002", "Omega"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Searching from First makes a case independent of where the one before it stopped.
        EXPECT_TRUE(cr::FindCompany(firma(), QString::fromUtf8(c.text), cr::SearchStart::First));
        EXPECT_EQ(current("Navn"), QString::fromUtf8(c.found));
    }
    EXPECT_TRUE(m_ui.shown.isEmpty());
}

TEST_F(SearchTest, NextMatchThenNothingMoreGoesToTheFirstWithAMessage) {
    EXPECT_TRUE(cr::FindCompany(firma(), "BYGG", cr::SearchStart::First));
    EXPECT_EQ(current("Navn"), "Alfa Bygg");
    EXPECT_TRUE(cr::FindCompany(firma(), "BYGG", cr::SearchStart::Next));
    EXPECT_EQ(current("Navn"), "Gamma Bygg");
    // Gamma is current and Omega, which follows it, does not match. The failed search does not
    // stay on Gamma: it returns false, tells the user and moves to the first company.
    EXPECT_FALSE(cr::FindCompany(firma(), "BYGG", cr::SearchStart::Next));
    EXPECT_EQ(m_ui.shown, QStringList{"Let|Finner ikke noe likt"});
    EXPECT_EQ(current("Navn"), "Alfa Bygg");
}

TEST_F(SearchTest, MatchOnTheLastCompanyStaysWithoutAMessage) {
    EXPECT_TRUE(cr::FindCompany(firma(), "OMEGA", cr::SearchStart::First));
    // There is no company after Omega to move on to. As the current one matches, the search counts
    // as successful and stays, unlike the BYGG search, which still had a non-matching company
    // ahead.
    EXPECT_TRUE(cr::FindCompany(firma(), "OMEGA", cr::SearchStart::Next));
    EXPECT_EQ(current("Navn"), "Omega");
    EXPECT_TRUE(m_ui.shown.isEmpty());
}

TEST_F(SearchTest, EmptyTextMatchesNothingAndTheFilterApplies) {
    // An empty text would be contained in any value, so it has to be treated as no match and not
    // as a match on the first company.
    EXPECT_FALSE(cr::FindCompany(firma(), QString(), cr::SearchStart::First));
    EXPECT_EQ(m_ui.shown, QStringList{"Let|Finner ikke noe likt"});
    m_ui.shown.clear();
    // Leaves Gamma (20001) and Omega (20002). HANSEN belongs to the hidden Alfa and is not found,
    // and "first company" then means the first one listed, Gamma.
    ASSERT_TRUE(orvika::core::database::SetFilter(firma(), "Nr >= 20000"));
    EXPECT_FALSE(cr::FindCompany(firma(), "HANSEN", cr::SearchStart::First));
    EXPECT_EQ(current("Navn"), "Gamma Bygg");
}

// The new number is one above the highest customer number, with the company's own included: C
// already holds the highest, 12003, and still moves to 12004. The supplier's 30000 is left out of
// the count.
TEST_F(RegisterTest, NextCustomerNumberCountsItsOwnNumberAndAsksFirst) {
    addCompany({{"Navn", "A"}, {"Nr", 12001}, {"Kunde", true}});
    addCompany({{"Navn", "B"}, {"Nr", 12002}, {"Kunde", true}});
    addCompany({{"Navn", "C"}, {"Nr", 12003}, {"Kunde", true}});
    addCompany({{"Navn", "D"}, {"Nr", 30000}, {"Leverandor", true}});
    gotoCompany("C");
    m_ui.answerNo();
    // Answering no must return false and leave the number as it was, after exactly one question.
    EXPECT_FALSE(cr::NextCustomerNumber(firma()));
    EXPECT_EQ(firma().field("Nr").asInteger(), 12003);
    EXPECT_EQ(m_ui.shown.size(), 1);
    EXPECT_TRUE(m_ui.shown[0].endsWith("|Er du helt sikker på at du vil endre nummeret ?"));

    m_ui.answerYes();
    EXPECT_TRUE(cr::NextCustomerNumber(firma()));
    // The record is left in edit state with the new number in it, so the caller still has to post
    // it or cancel.
    EXPECT_EQ(firma().state(), orvika::core::storage::Table::State::Edit);
    EXPECT_EQ(firma().field("Nr").asInteger(), 12004);
    EXPECT_TRUE(firma().field("Kunde").asBoolean());
    EXPECT_EQ(current("Navn"), "C");
}

// The highest supplier number is 20005, giving 20006, while the customer's 25000 is ignored. D was
// a customer without a number, and taking a supplier number also marks it as a supplier.
TEST_F(RegisterTest, NextSupplierNumberConsidersSuppliersOnly) {
    addCompany({{"Navn", "A"}, {"Nr", 20001}, {"Leverandor", true}});
    addCompany({{"Navn", "B"}, {"Nr", 20005}, {"Leverandor", true}});
    addCompany({{"Navn", "C"}, {"Nr", 25000}, {"Kunde", true}});
    addCompany({{"Navn", "D"}, {"Kunde", true}});
    gotoCompany("D");
    EXPECT_TRUE(cr::NextSupplierNumber(firma()));
    EXPECT_EQ(firma().field("Nr").asInteger(), 20006);
    EXPECT_TRUE(firma().field("Leverandor").asBoolean());
    EXPECT_TRUE(m_ui.shown.isEmpty()); // no question for suppliers
}

// A telephone number of more than 7 characters suggests its first four as the start of the fax
// number, 70012345 giving 7001. A fax number already filled in is kept, shown by the empty result.
TEST(CompanyValues, FaxFromTelephone) {
    EXPECT_EQ(cr::FaxFromTelephone("70012345", ""), std::optional<QString>("7001"));
    EXPECT_EQ(cr::FaxFromTelephone("7001234", ""), std::nullopt); // not more than 7
    EXPECT_EQ(cr::FaxFromTelephone("70012345", "70012399"), std::nullopt);
}

TEST(CompanyValues, TownFromPostalCode) {
    // The flag tells whether the code is a number, not whether a town was found: 0150 gives true
    // with an empty town, 60A5 gives false.
    struct Case {
        const char* code;
        const char* town;
        bool number;
    };
    const Case cases[] = {{"6065", "ULSTEINVIK", true}, {"0150", "", true},
                          {"6099", "FOSNAVÅG", true},   {"6771", "NORDFJORDEID", true},
                          {"5024", "BERGEN", true},     {"60A5", "", false}};
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(cr::TownForPostalCode(c.code, &ok), QString::fromUtf8(c.town)) << c.code;
        EXPECT_EQ(ok, c.number) << c.code;
    }
}

// The first company has no postal address and the second has neither street address nor contact. A
// missing value removes its whole line, including the "Att:" prefix, and no line break is left at
// the end.
TEST_F(RegisterTest, CopyAddressLeavesOutEmptyLines) {
    addCompany({{"Navn", "Nord AS"},
                {"Gateadresse", "Kaia 1"},
                {"Postnr", "6065"},
                {"Poststed", "ULSTEINVIK"},
                {"Kontakt", "Kari"}});
    addCompany({{"Navn", "Sør AS"},
                {"Postadresse", "Boks 5"},
                {"Postnr", "5024"},
                {"Poststed", "BERGEN"}});
    gotoCompany("Nord AS");
    EXPECT_EQ(cr::AddressText(firma()), "Nord AS\nKaia 1\n6065 ULSTEINVIK\nAtt: Kari");
    gotoCompany("Sør AS");
    EXPECT_EQ(cr::AddressText(firma()), "Sør AS\nBoks 5\n5024 BERGEN");
}

TEST_F(RegisterTest, BalanceFromPostingsAsCustomerSupplierOrBoth) {
    struct Case {
        bool customer, supplier;
        double turnover;
    };
    // Postings of type 0 add up to 1000 + 250 = 1250 and type 5 to 600. The balance is 600 - 1250
    // = -650 whatever the role. Turnover depends on it: 600 for a customer, 1250 for a supplier
    // and the sum, 1850, for both.
    const Case cases[] = {{true, false, 600}, {false, true, 1250}, {true, true, 1850}};
    addCompany({{"Navn", "Nord AS"}, {"Nr", 12001}});
    addCompany({{"Navn", "Annen"}, {"Nr", 12002}});
    addPosting(12001, 0, 1000);
    addPosting(12001, 5, 600);
    addPosting(12001, 0, 250);
    addPosting(12002, 0, 99999); // another company's
    for (const Case& c : cases) {
        gotoCompany("Nord AS");
        firma().edit();
        firma().field("Kunde").setAsBoolean(c.customer);
        firma().field("Leverandor").setAsBoolean(c.supplier);
        firma().post();
        // Narrows the posting table to this company before the sums are made. Without it the 99999
        // of company 12002 would be counted too.
        ASSERT_TRUE(cr::SelectPostings(poster(), firma()));
        const auto b = cr::UpdateBalance(firma(), poster());
        ASSERT_TRUE(b);
        EXPECT_DOUBLE_EQ(b->balance, -650);
        EXPECT_DOUBLE_EQ(b->turnover, c.turnover);
        // UpdateBalance saves the company itself, so the record is back in browse state and the
        // stored fields equal the returned ones.
        EXPECT_EQ(firma().state(), orvika::core::storage::Table::State::Browse);
        EXPECT_DOUBLE_EQ(firma().field("Saldo").asFloat(), -650);
        EXPECT_DOUBLE_EQ(firma().field("Omsetning").asFloat(), c.turnover);
    }
}

// A company with no number is treated as number 0, so the filter text stays valid and selects the
// posting booked on 0, not all postings.
TEST_F(RegisterTest, CompanyWithoutNumberSelectsNumberZero) {
    addCompany({{"Navn", "Uten"}});
    addPosting(0, 0, 5);
    addPosting(12001, 0, 7);
    gotoCompany("Uten");
    ASSERT_TRUE(cr::SelectPostings(poster(), firma()));
    EXPECT_EQ(poster().filterText(), "NR=0");
    EXPECT_EQ(poster().recordCount(), 1);
}

TEST_F(RegisterTest, BalanceListUpdatesOnlyTheListedCompanies) {
    addCompany({{"Navn", "Kunde A"}, {"Nr", 12001}, {"Kunde", true}});
    addCompany({{"Navn", "Kunde B"}, {"Nr", 12002}, {"Kunde", true}});
    addCompany({{"Navn", "Lev C"}, {"Nr", 20001}, {"Leverandor", true}});
    addPosting(12001, 0, 100);
    addPosting(12002, 5, 40);
    addPosting(20001, 0, 70);
    // The balance list works through the companies the filter leaves, here the two customers. The
    // supplier must be neither named in the progress texts nor written to.
    ASSERT_TRUE(cr::ApplySelection(firma(), cr::kKunder));
    cr::UpdateBalanceList(firma(), poster());
    EXPECT_EQ(m_ui.progressTexts,
              (QStringList{"Oppdaterer saldoliste .....|", "Kunde A", "Kunde B"}));
    EXPECT_EQ(m_ui.progressPos, 100);
    EXPECT_FALSE(m_ui.progressVisible);
    // The customer filter has to be lifted before the supplier can be reached below. Its balance
    // is still null, which shows that the update did not touch it.
    ASSERT_TRUE(cr::ApplySelection(firma(), cr::kAlle));
    gotoCompany("Kunde A");
    // An invoice of 100 counts against the company, giving -100, while B's type 5 posting of 40
    // gives +40 and also counts as customer turnover.
    EXPECT_DOUBLE_EQ(firma().field("Saldo").asFloat(), -100);
    gotoCompany("Kunde B");
    EXPECT_DOUBLE_EQ(firma().field("Saldo").asFloat(), 40);
    EXPECT_DOUBLE_EQ(firma().field("Omsetning").asFloat(), 40);
    gotoCompany("Lev C");
    EXPECT_TRUE(firma().field("Saldo").isNull());
}

TEST_F(RegisterTest, PaymentOnlyAgainstAnInvoicePosting) {
    cs::WriteString("PosteringKontoBank", "1920");
    addPosting(12001, 0, 1000);
    ASSERT_TRUE(orvika::core::database::SetFilter(poster(), "NR=12001"));
    poster().first();
    poster().edit();
    // The fixture books 1920 here, the same as the bank account set above. With 3000 the two
    // accounts differ, so the checks can tell which one ends up in which field.
    poster().field("KONTOINN").setAsFloat(3000);
    poster().post();
    // The payment becomes the current record. It has type 5 and takes over number, sum, invoice
    // number and name. Its KONTOINN is the bank account, and the invoice's KONTOINN becomes its
    // KONTOUT.
    ASSERT_TRUE(cr::RegisterPayment(poster()));
    EXPECT_EQ(poster().recordCount(), 2);
    EXPECT_DOUBLE_EQ(poster().field("POSTTYPE").asFloat(), 5);
    EXPECT_DOUBLE_EQ(poster().field("NR").asFloat(), 12001);
    EXPECT_DOUBLE_EQ(poster().field("POSTSUM").asFloat(), 1000);
    EXPECT_DOUBLE_EQ(poster().field("KONTOINN").asFloat(), 1920);
    EXPECT_DOUBLE_EQ(poster().field("KONTOUT").asFloat(), 3000);
    EXPECT_DOUBLE_EQ(poster().field("FAKTURANR").asFloat(), 77);
    EXPECT_EQ(poster().field("NAVN").asString(), "Firma");
    // The payment itself is no invoice.
    EXPECT_FALSE(cr::CanRegisterPayment(poster()));
    // The current record is now the payment, so a second call must refuse and add nothing.
    // Otherwise a payment could be paid again.
    EXPECT_FALSE(cr::RegisterPayment(poster()));
    EXPECT_EQ(poster().recordCount(), 2);
}

TEST_F(RegisterTest, MailToAll) {
    // With no companies the result is the bare prefix. Below, addresses are closed with a
    // semicolon, the last one too, and a company without an address adds nothing.
    EXPECT_EQ(cr::MailToAllText(firma()), "mailto:");
    addCompany({{"Navn", "A"}, {"E_Mail", "a@a.no"}});
    addCompany({{"Navn", "B"}});
    addCompany({{"Navn", "C"}, {"E_Mail", "c@c.no"}});
    bool complete = false;
    EXPECT_EQ(cr::MailToAllText(firma(), &complete), "mailto:a@a.no;c@c.no;");
    EXPECT_TRUE(complete);
}

TEST_F(RegisterTest, MailToAllNeverPassesTheLimit) {
    const QString address =
        QString(90, QLatin1Char('x')) + QStringLiteral("@e.no"); // 95 characters
    // One address with its semicolon takes 96 characters, so all fifty would need 7 + 50 * 96 =
    // 4807. The test depends on the limit being lower than that.
    for (int i = 0; i < 50; ++i)
        addCompany({{"Navn", QString::number(1000 + i)}, {"E_Mail", address}});
    // Starts as true so that the check shows the function writing false.
    bool complete = true;
    const QString text = cr::MailToAllText(firma(), &complete);
    EXPECT_FALSE(complete);
    EXPECT_LE(text.size(), cr::kMaxMailToAllLength);
    // The text is cut between addresses, so the last one is whole and still has its semicolon.
    EXPECT_TRUE(text.endsWith(address + ";"));
}

TEST_F(RegisterTest, CompanyFolderOfANewSupplierIsMadeInsideItsWorkingFolder) {
    addCompany({{"Navn", "Nord AS"}, {"Leverandor", true}});
    addCompany({{"Navn", "../../etc/x\x01y"}, {"Kunde", true}});
    gotoCompany("Nord AS");
    // Declining must leave the company without a stored path. The next call therefore asks again.
    m_ui.answerNo();
    cr::OpenCompanyFolder(firma());
    EXPECT_TRUE(current("FirmaBane").isEmpty());

    m_ui.answerYes();
    cr::OpenCompanyFolder(firma());
    // The supplier mark picks the working folder, and the path returned for it already ends in a
    // separator, so the name is simply appended.
    const QString expected = ce::brattolipath("data\\leverandorer") + "Nord AS";
    EXPECT_EQ(current("FirmaBane"), expected);
    EXPECT_EQ(firma().state(), orvika::core::storage::Table::State::Browse);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    ASSERT_EQ(m_ui.openedUrls.size(), 1);
    EXPECT_EQ(m_ui.openedUrls[0], QUrl::fromLocalFile(expected));

    // Now that it exists it is opened without a question.
    m_ui.shown.clear();
    // The folder and the stored path are both there now, so it is opened a second time with no
    // message or question in between.
    cr::OpenCompanyFolder(firma());
    EXPECT_TRUE(m_ui.shown.isEmpty());
    EXPECT_EQ(m_ui.openedUrls.size(), 2);

    gotoCompany("../../etc/x\x01y");
    m_ui.answerYes();
    cr::OpenCompanyFolder(firma());
    const QString base = ce::brattolipath("data\\kunder");
    // Dots, slashes and the control character become underscores one for one: the two "../" give
    // six, and "etc/x", the control character and "y" give etc_x_y.
    EXPECT_EQ(current("FirmaBane"), base + "______etc_x_y");
    EXPECT_TRUE(QFileInfo(current("FirmaBane")).isDir());
    // The parent must be the customers' folder itself, which proves that the name led neither
    // upwards nor into a deeper folder.
    EXPECT_EQ(QFileInfo(current("FirmaBane")).absolutePath() + "/", base);
}

TEST_F(RegisterTest, CompaniesWhoseNamesMakeTheSameFolderGetTheirOwn) {
    // The second name makes the folder name of the first: the number keeps them apart.
    struct Case {
        const char* first;
        const char* second;
        bool supplier;
        const char* folder; // what both names make
    } cases[] = {
        {"Nord/Sør AS", "Nord_Sør AS", true, "Nord_Sør AS"},
        {"Fjord AS", "Fjord AS  ", false, "Fjord AS"},
    };
    qint64 nr = 30001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const qint64 firstNr = nr++, secondNr = nr++;
        addCompany({{"Nr", double(firstNr)},
                    {"Navn", QString::fromUtf8(c.first)},
                    {"Leverandor", c.supplier}});
        addCompany({{"Nr", double(secondNr)},
                    {"Navn", QString::fromUtf8(c.second)},
                    {"Leverandor", c.supplier}});
        const QString base = ce::brattolipath(c.supplier ? "data\\leverandorer" : "data\\kunder");
        // The company opened first gets the plain name. The second gets its own number after a
        // space, as in "Nord_Sør AS 30002" and "Fjord AS 30004".
        const QString expected[] = {base + QString::fromUtf8(c.folder),
                                    base + QString::fromUtf8(c.folder) + " " +
                                        QString::number(secondNr)};
        const char* names[] = {c.first, c.second};
        // The order matters: whichever company is opened first takes the plain folder name.
        for (int i = 0; i < 2; ++i) {
            gotoCompany(QString::fromUtf8(names[i]));
            m_ui.answerYes();
            cr::OpenCompanyFolder(firma());
            EXPECT_EQ(current("FirmaBane"), expected[i]);
            EXPECT_TRUE(QFileInfo(expected[i]).isDir());
        }
    }
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(RegisterTest, AFolderPathLongerThanTheFieldIsRefusedNotCut) {
    // A deep profile leaves room for 20 characters of a name in the field.
    const int room = firma().field("FirmaBane").size();
    QString base = m_profile.maker() + "data/";
    // Pads the base to exactly room - 20 characters, closing slash included. A name of 20
    // characters then fills the field completely, and one of 21 is one too long.
    base += QString(room - 20 - int(base.size()) - 1, QLatin1Char('d')) + "/";
    ce::SetFolderPath("data\\kunder", base);
    ASSERT_EQ(ce::brattolipath("data\\kunder"), base);
    const QString tooLong(21, QLatin1Char('k'));
    const QString fits(20, QLatin1Char('f'));
    addCompany({{"Nr", 12001.0}, {"Navn", tooLong}, {"Kunde", true}});
    addCompany({{"Nr", 12002.0}, {"Navn", fits}, {"Kunde", true}});
    gotoCompany(tooLong);
    m_ui.answerYes();
    cr::OpenCompanyFolder(firma());
    // A cut path would point to a different folder, so nothing is stored, made or opened. The
    // record must not be left in edit state either.
    EXPECT_EQ(current("FirmaBane"), QString());
    EXPECT_EQ(firma().state(), orvika::core::storage::Table::State::Browse);
    ASSERT_FALSE(m_ui.shown.isEmpty());
    EXPECT_TRUE(m_ui.shown.last().startsWith("FEIL|Kan ikke opprette mappen " + base + tooLong))
        << m_ui.shown.last().toStdString();
    EXPECT_TRUE(QDir(base).isEmpty());
    EXPECT_TRUE(m_ui.openedUrls.isEmpty());

    gotoCompany(fits);
    m_ui.answerYes();
    cr::OpenCompanyFolder(firma());
    EXPECT_EQ(current("FirmaBane"), base + fits);
    EXPECT_TRUE(QFileInfo(base + fits).isDir());
}

TEST_F(RegisterTest, FolderThatCannotBeMadeIsReportedAndStaysSaved) {
    // The path is already stored, but its parent folders do not exist, so making the last folder
    // fails even after a yes. The error is reported, the stored path is left alone and nothing is
    // opened.
    addCompany({{"Navn", "X"}, {"FirmaBane", m_dir.path() + "/missing/parent/X"}});
    gotoCompany("X");
    m_ui.answerYes();
    cr::OpenCompanyFolder(firma());
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 3);
    EXPECT_EQ(current("FirmaBane"), m_dir.path() + "/missing/parent/X");
    EXPECT_TRUE(m_ui.openedUrls.isEmpty());
}

TEST(SafeOpen, OnlyWebAndFileAddressesAreOpened) {
    struct Case {
        const char* text;
        const char* url; // empty: refused
    };
    const Case cases[] = {
        {"www.firma.no", "http://www.firma.no"},
        {"https://firma.no/side?a=1", "https://firma.no/side?a=1"},
        {"HTTP://firma.no", "http://firma.no"},
        {"file:///home/u/intranett/index.htm", "file:///home/u/intranett/index.htm"},
        {"/home/u/a b.htm", "file:///home/u/a%20b.htm"},
        {"javascript:alert(1)", ""},
        {"mailto:a@b.no", ""},
        {"ftp://firma.no", ""},
        {"smb://server/share", ""},
        {"http://", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cr::OpenableUrl(c.text).toString(QUrl::FullyEncoded), QString::fromLatin1(c.url))
            << c.text;
}

TEST(SafeOpen, RefusalIsToldAndNothingIsHandedOver) {
    orvika::test::TempProfile profile;
    orvika::test::ScriptedUi ui;
    // Empty text is refused without a message, while the refused script address below is named in
    // one. In both cases no address is handed on to be opened.
    EXPECT_FALSE(cr::ShellOpen(""));
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_FALSE(cr::ShellOpen("javascript:alert(1)"));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].startsWith("FEIL|Kan ikke åpne \"javascript:alert(1)\""));
    EXPECT_TRUE(ui.openedUrls.isEmpty());
    EXPECT_TRUE(cr::ShellOpen("www.firma.no"));
    EXPECT_EQ(ui.openedUrls, QList<QUrl>{QUrl("http://www.firma.no")});
}

TEST(SafeOpen, FolderNamesStayOneFolder) {
    struct Case {
        const char* name;
        const char* folder;
    };
    // Both kinds of slash, control characters and the dots of "." and ".." become underscores, and
    // a lone space becomes one too, so the name is not left empty. Ordinary spaces, letters like Æ
    // and the dot that ends "Co." are kept.
    const Case cases[] = {{"Nord AS", "Nord AS"},
                          {"..", "__"},
                          {"a/b\\c", "a_b_c"},
                          {"../x", "___x"},
                          {" ", "_"},
                          {".", "_"},
                          {"Tab\there", "Tab_here"},
                          {"Ærlig & Co.", "Ærlig & Co."}};
    for (const Case& c : cases)
        EXPECT_EQ(cr::SafeFolderName(QString::fromUtf8(c.name)), QString::fromUtf8(c.folder))
            << c.name;
}

} // namespace
