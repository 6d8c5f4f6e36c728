// The record rules on real embedded tables of the catalogue, through a data module of the
// test's own, with a scripted Ui answering the questions.

#include "database/rules/recordrules.h"
#include "database/tableops/tableops.h"
#include "foundation/log.h"
#include "rulesfixture.h"
#include "settings/settings.h"
#include "storage/error.h"
#include "support/casename.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace orvika::core::database;
namespace s = orvika::core::settings;
namespace cs = orvika::core::storage;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;
using orvika::test::TestDataModule;
using orvika::test::TestPlace;
using State = cs::Table::State;

namespace {

// Shared base of the tests here: a profile with its own settings, an embedded database with the
// tables created in it, and the rules hooked onto them. A test queues answers in m_ui before the
// call that asks, because insert() and remove() put their questions while they run.
class RulesTest : public ::testing::Test {
protected:
    // The settings file is written before start(), and the rules are installed before the tables
    // open. LagreNyPost=Nei keeps a new record unsaved until post(), so a test can cancel it and
    // leave no row; the tests of saving at once clear that setting themselves. FirmaDef1 and
    // FirmaDef2 become the two choices in the company question.
    void SetUp() override {
        m_profile.writeMainSettings(QStringLiteral("[STANDARD]\nLagreNyPost=Nei\nBekreft_Slett="
                                                   "Ja\nFirmaDef1=Kunde\nFirmaDef2=Leverandør\n"));
        m_profile.start();
        m_dm = std::make_unique<TestDataModule>(m_place.connect(true), m_place.alias, true);
        m_rules = std::make_unique<RecordRules>(*m_dm);
        m_rules->install();
        m_dm->openAll();
    }
    // The rules were built on a reference to the data module, so they go before it does. Tests
    // that have already reset m_rules come through here unharmed, since resetting an empty pointer
    // does nothing.
    void TearDown() override {
        m_dm->closeAll();
        m_rules.reset();
        m_dm.reset();
    }

    cs::Table& t(const char* component) { return (*m_dm)[component]; }

    // Companies written past the rules, as another program or an old import left them.
    void addCompany(qint64 nr, bool customer, bool supplier, const QString& name = QString()) {
        // A second data module on the same database, with no rules installed on it: nobody is
        // asked, and number and kinds are stored exactly as given. The fixture's own FirmaTable
        // was opened earlier, so callers refresh it before they rely on these rows.
        TestDataModule raw(m_place.connect(false), m_place.alias, false,
                           {QStringLiteral("FirmaTable")});
        auto& c = raw["FirmaTable"];
        c.open();
        c.append();
        c.field("Nr").setAsInteger(nr);
        c.field("Kunde").setAsBoolean(customer);
        c.field("Leverandor").setAsBoolean(supplier);
        c.field("Navn").setAsString(name.isEmpty() ? QStringLiteral("Firma %1").arg(nr) : name);
        c.post();
    }

    // Makes a company the way a user does, through the question, and returns the number the rules
    // gave it. The answer is queued first because insert() asks for it, and the number is read
    // before post() while the new record is current.
    qint64 newCompany(bool customer) {
        m_ui.answerCompanyKind(customer);
        auto& c = t("FirmaTable");
        c.refresh();
        c.insert();
        const qint64 nr = c.field("Nr").asInteger();
        c.post();
        return nr;
    }

    // SetUp calls start() on this profile itself, once the main settings have been written.
    TempProfile m_profile{{}, false};
    ScriptedUi m_ui;
    TestPlace m_place{false};
    // The order of these members matters: they are destroyed from the bottom up, so the rules go
    // before the data module they refer to, and the data module before the place it was connected
    // through.
    std::unique_ptr<TestDataModule> m_dm;
    std::unique_ptr<RecordRules> m_rules;
};

// ---- Installing ----

// The three rule sets are separate: each one, installed on its own context, sets up the
// new records of its own tables and leaves the others' alone.
TEST_F(RulesTest, EachRuleSetWorksOnItsOwnTablesAlone) {
    // The fixture's full set of rules would number every table and hide which set did it, so it is
    // removed before the separate sets are tried.
    m_rules.reset();
    enum class Set { Company, Sales, Hours };
    // Tells whether a hook fills the field of a new record: without one the field is still null
    // after insert(). The record is cancelled, so no row is left to influence the next round.
    auto numbered = [this](const char* component, const char* field) {
        cs::Table& table = t(component);
        table.insert();
        const bool set = !table.field(QString::fromLatin1(field)).isNull();
        table.cancel();
        return set;
    };
    // All three sets are constructed on the context in every round, but one is installed. A table
    // that reacts in another set's round would therefore show that construction alone hooks
    // something, or that a set reaches into foreign tables.
    for (const Set which : {Set::Company, Set::Sales, Set::Hours}) {
        RuleContext ctx(*m_dm);
        CompanyRules company(ctx);
        SalesRules sales(ctx);
        HoursRules hours(ctx);
        switch (which) {
        case Set::Company:
            company.install();
            break;
        case Set::Sales:
            sales.install();
            break;
        case Set::Hours:
            hours.install();
            break;
        }
        const int n = int(which);
        // Of the three inserts below, the company one asks a question, and it does so when its
        // rules are installed. In the other two rounds no answer is queued, so a stray question
        // would turn up in m_ui.unanswered.
        if (which == Set::Company)
            m_ui.answerCompanyKind(true);
        EXPECT_EQ(numbered("FirmaTable", "Nr"), which == Set::Company) << n;
        EXPECT_EQ(numbered("PosteringTable", "REGNR"), which == Set::Sales) << n;
        EXPECT_EQ(numbered("TidTable", "FRA"), which == Set::Hours) << n;
        EXPECT_TRUE(m_ui.unanswered.isEmpty()) << n;
        // The hooks are dropped while the rule objects still exist. Without this the next round
        // would start with the previous set still working on the tables.
        ctx.dropHooks();
    }
}

TEST_F(RulesTest, RulesInstalledAgainReplaceTheOldOnesAndLeaveNothingBehind) {
    m_rules.reset(); // the fixture's own set goes, and its hooks with it
    for (int round = 0; round < 2; ++round)
        InstallRecordRules(*m_dm);
    ASSERT_NE(CurrentRecordRules(), nullptr);
    // If the first installation had left its hooks behind, this one insert would ask for the kind
    // twice. One question and the first customer number, 12001, show that a single set is at work.
    const qint64 nr = newCompany(true);
    EXPECT_EQ(nr, 12001);
    EXPECT_EQ(m_ui.shown.filter(QStringLiteral("Registrer nytt firma")).size(), 1)
        << m_ui.shown.join(u'\n').toStdString();
    EXPECT_TRUE(m_ui.unanswered.isEmpty());
    RemoveRecordRules();
    // Without rules a new company gets no number and nobody is asked.
    m_ui.shown.clear();
    // With the rules gone, insert() is a plain insert: no answer is queued here, and the number
    // field stays null.
    auto& c = t("FirmaTable");
    c.insert();
    EXPECT_TRUE(c.field("Nr").isNull());
    c.cancel();
    EXPECT_TRUE(m_ui.shown.filter(QStringLiteral("Registrer nytt firma")).isEmpty());
}

// ---- Company numbering ----

struct NumberCase {
    const char* what;
    std::vector<std::tuple<qint64, bool, bool>> companies; // Nr, Kunde, Leverandor
    const char* filter;
    // The numbers expected for a new customer and for a new supplier, both worked out on the same
    // stored companies.
    qint64 customer, supplier;
};

// Takes the fixture from RulesTest and the case from WithParamInterface, so every case starts on
// freshly created tables.
class CompanyNumbering : public RulesTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(CompanyNumbering, GivesTheNumbersOfTheScan) {
    const NumberCase& c = GetParam();
    for (const auto& [nr, customer, supplier] : c.companies)
        addCompany(nr, customer, supplier);
    auto& lever = t("FirmaTable");
    lever.refresh();
    // A case without filter text leaves the list unfiltered. With one, the numbering sees just the
    // rows that pass it, which is what the last two cases depend on.
    if (*c.filter) {
        lever.setFilterText(QString::fromLatin1(c.filter));
        lever.setFiltered(true);
    }
    m_ui.answerCompanyKind(true);
    lever.insert();
    EXPECT_EQ(lever.field("Nr").asInteger(), c.customer) << c.what;
    // Cancelled so that the customer number does not become a row. In the case with 20010 and
    // 20003, a stored 20011 would push the supplier number, expected to be 20011 as well, up to
    // 20012.
    lever.cancel();
    m_ui.answerCompanyKind(false);
    lever.insert();
    EXPECT_EQ(lever.field("Nr").asInteger(), c.supplier) << c.what;
    lever.cancel();
}

// The rule behind the numbers: take the highest visible number at or above the start (12001 for
// customers, 20001 for suppliers) and add one, or give the start itself if there is none. A
// customer insert looks at rows marked Kunde, a supplier insert at all rows. So customer 20010 and
// supplier 20003 give 20011 for both kinds.
const NumberCase kNumberCases[] = {
    {"empty table", {}, "", 12001, 20001},
    {"customers and a supplier",
     {{12001, true, false},
      {12002, true, false},
      {12003, true, false},
      {12004, true, false},
      {12005, true, false},
      {20003, false, true}},
     "",
     12006,
     20004},
    {"a supplier insert considers customers",
     {{20010, true, false}, {20003, false, true}},
     "",
     20011,
     20011},
    {"numbers below the start do not count",
     {{500, true, true}, {11999, true, false}},
     "",
     12001,
     20001},
    {"a list filtered to suppliers hides pure customers",
     {{12001, true, false}, {12002, true, false}, {20001, false, true}},
     "Leverandor = TRUE",
     12001,
     20002},
    {"a customer that is also a supplier passes that filter",
     {{12001, true, false}, {12007, true, true}, {20001, false, true}},
     "Leverandor = TRUE",
     12008,
     20002},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompanyNumbering, ::testing::ValuesIn(kNumberCases),
                         orvika::test::CaseName([](const NumberCase& c) {
                             return QString::fromUtf8(c.what);
                         }));

// The query against the record-by-record scan it replaces, on a mixed table with a filter.
TEST_F(RulesTest, CompanyNumberEqualsTheRecordByRecordScan) {
    // The fixed seed gives the same random sequence in every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    // The numbers run from 11950 to 20149 and so lie on both sides of the two starts, 12001 and
    // 20001. About half the rows are customers and a third suppliers, drawn independently, so rows
    // that are both or neither also occur.
    for (int i = 0; i < 300; ++i)
        addCompany(11950 + rng.bounded(8200), rng.bounded(2) == 0, rng.bounded(3) == 0,
                   QStringLiteral("F%1").arg(rng.bounded(50)));
    auto& lever = t("FirmaTable");
    lever.refresh();
    // The last filter compares text, not numbers: F10 to F29 pass along with F0, F1 and F2, while
    // F3 to F9 and F30 to F49 do not.
    for (const QString& filter :
         {QString(), QStringLiteral("Leverandor = TRUE"), QStringLiteral("Navn < 'F3'")}) {
        lever.setFilterText(filter);
        lever.setFiltered(!filter.isEmpty());
        for (const bool customer : {true, false}) {
            // The plain form of the rule, independent of the order of the rows. For customers
            // numbered 12003 and then 12001, next goes from 12001 to 12004 and stays there, since
            // 12001 is below it.
            qint64 next = customer ? 12001 : 20001;
            for (lever.first(); !lever.eof(); lever.next())
                if (!customer || lever.field("Kunde").asBoolean())
                    if (lever.field("Nr").asInteger() >= next)
                        next = lever.field("Nr").asInteger() + 1;
            // Called directly on the filtered table, without an insert, so no question is asked
            // and no row is added between the comparisons.
            EXPECT_EQ(RecordRules::CompanyNumber(lever, customer), next)
                << filter.toStdString() << customer;
        }
    }
}

TEST_F(RulesTest, CancellingTheKindQuestionAddsNothing) {
    auto& lever = t("FirmaTable");
    // The second argument cancels the question, whatever kind the first one marks. InsertRecord()
    // then returns false and leaves the table browsing, and the cancel is not reported as an
    // error.
    m_ui.answerCompanyKind(true, true);
    EXPECT_FALSE(InsertRecord(lever));
    EXPECT_EQ(lever.state(), State::Browse);
    EXPECT_EQ(lever.recordCount(), 0);
    // The question shows its title and then the two kind names, which come from FirmaDef1 and
    // FirmaDef2 as SetUp wrote them.
    EXPECT_EQ(m_ui.shown, QStringList{QStringLiteral("Registrer nytt firma|Kunde|Leverandør")});
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(RulesTest, NewCompanyDefaultsAndSaveAtOnce) {
    // Clearing the setting switches saving at once back on, against the Nei from SetUp. It is read
    // when a record is inserted, so it takes effect although the rules are already installed.
    s::WriteString(QStringLiteral("LagreNyPost"), QString());
    auto& lever = t("FirmaTable");
    m_ui.answerCompanyKind(false);
    ASSERT_TRUE(InsertRecord(lever));
    // Saved at once and back in editing.
    EXPECT_EQ(lever.state(), State::Edit);
    EXPECT_EQ(lever.recordCount(), 1);
    EXPECT_EQ(lever.field("Nr").asInteger(), 20001);
    EXPECT_TRUE(lever.field("Leverandor").asBoolean());
    EXPECT_TRUE(lever.field("Mva").asBoolean());
    for (const char* off : {"Kunde", "Utstyr", "Avtale", "Kreditt", "Fastkunde"})
        EXPECT_FALSE(lever.field(off).asBoolean()) << off;
    // Ends the editing that saving at once leaves behind, before the next record is begun.
    lever.post();
    m_ui.answerCompanyKind(true);
    ASSERT_TRUE(InsertRecord(lever));
    EXPECT_TRUE(lever.field("Kunde").asBoolean());
    EXPECT_FALSE(lever.field("Leverandor").asBoolean());
    // The stored supplier 20001 lies above the customer start but is not marked Kunde, so it does
    // not count and the customer series begins at its own start.
    EXPECT_EQ(lever.field("Nr").asInteger(), 12001);
}

// Every table whose new records are saved at once: a new record left without being saved
// takes its row back, so neither an empty record nor a gap in the numbers remains.
struct AbandonedCase {
    const char* name;
    const char* component;
    // The field in which the rules put the number of a new record; it differs from table to table.
    const char* numberField;
    // Answers the question a new record asks: each one, or only the first of the table.
    std::function<void(ScriptedUi&)> answer;
    // True for companies, whose kind is asked for at every insert. The number questions come when
    // the table has no rows, so there one answer is enough for the whole test.
    bool asksEachTime = false;
};

class AbandonedNewRecord : public RulesTest, public ::testing::WithParamInterface<AbandonedCase> {
protected:
    // Counts the rows really in the database, through a second table object with the same
    // definition but without rules or filter. The count of the table under test would not do, as
    // that object is holding the record being edited.
    int stored(cs::Table& table) {
        cs::Table own(m_dm->database(), table.definition());
        own.setDatabaseName(table.databaseName());
        own.open();
        const int n = own.recordCount();
        own.close();
        return n;
    }
    qint64 insertNumbered(cs::Table& table) {
        // An answer is queued only when a question is due: for each company, or for the first row
        // of a table that asks where its series should start. Tables without an answer function
        // number themselves without asking.
        if (GetParam().answer && (GetParam().asksEachTime || stored(table) == 0))
            GetParam().answer(m_ui);
        table.insert();
        // Read as a float and then narrowed, because the number fields differ in type: the other
        // tests read REGNR as a float and Nr, id and Nummer as integers.
        return qint64(table.field(QString::fromLatin1(GetParam().numberField)).asFloat());
    }
};

// Traced for companies: 12001 is saved; 12002 is given, stored at once and cancelled, which leaves
// one row; 12002 is given again and posted; then comes 12003, and cancelling that leaves two rows.
TEST_P(AbandonedNewRecord, TakesItsRowBackAndTheNumberIsGivenAgain) {
    s::WriteString(QStringLiteral("LagreNyPost"), QString());
    cs::Table& table = t(GetParam().component);
    const qint64 first = insertNumbered(table);
    table.post(); // one saved before, so the number given back is not simply the first
    ASSERT_EQ(stored(table), 1);
    const qint64 n = insertNumbered(table);
    EXPECT_GT(n, first);
    EXPECT_EQ(table.state(), State::Edit);
    EXPECT_EQ(stored(table), 2) << "saved at once";
    // The record is in editing with its row already stored, so an ordinary cancel would merely
    // undo the changes and keep the row. Here the rules have to delete it as well.
    table.cancel();
    EXPECT_EQ(table.state(), State::Browse);
    EXPECT_EQ(stored(table), 1);
    // The same number comes back, so the abandoned record leaves no gap in the series.
    EXPECT_EQ(insertNumbered(table), n);
    table.post();
    EXPECT_EQ(stored(table), 2);
    EXPECT_EQ(insertNumbered(table), n + 1);
    table.cancel();
    EXPECT_EQ(stored(table), 2);
    EXPECT_TRUE(m_ui.unanswered.isEmpty()) << m_ui.unanswered.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, AbandonedNewRecord,
    ::testing::Values(AbandonedCase{"Company", "FirmaTable", "Nr",
                                    [](ScriptedUi& ui) { ui.answerCompanyKind(true); }, true},
                      AbandonedCase{"Complaint", "ReklamasjonTable", "id", {}},
                      AbandonedCase{"Posting", "PosteringTable", "REGNR", {}},
                      AbandonedCase{"Invoice", "Fakturatable", "Nummer",
                                    [](ScriptedUi& ui) {
                                        // The typed number starts the series: 1000 is the record
                                        // saved first, 1001 the one abandoned and given again, and
                                        // 1002 the last one tried.
                                        ui.answerText(QStringLiteral("1000"));
                                        ui.answerYes();
                                    }},
                      AbandonedCase{"Calculation", "KalkulerTable", "Nummer",
                                    [](ScriptedUi& ui) {
                                        ui.answerText(QStringLiteral("7"));
                                        ui.answerYes();
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, ImportsUseTheLastKindWithoutAskingEvenAfterACancel) {
    // A cancelled question (whatever entry was marked in it) leaves the kind chosen last;
    // the records inserted without a question then get that kind and its numbers.
    auto& lever = t("FirmaTable");
    // The second round starts with supplier as the kind chosen last, so it also shows that a
    // properly answered question changes the remembered kind.
    for (const bool customer : {false, true}) {
        SCOPED_TRACE(customer ? "kunde" : "leverandør");
        const qint64 first = newCompany(customer);
        // The opposite kind is marked and then cancelled. If the mark were remembered, the
        // imported records below would get the wrong kind and a number from the wrong series.
        m_ui.answerCompanyKind(!customer, true);
        EXPECT_FALSE(InsertRecord(lever));
        EXPECT_EQ(m_rules->companyIsCustomer(), customer);
        m_ui.shown.clear();
        for (int i = 1; i <= 2; ++i) {
            // Has to be repeated before every insert: the insert uses it up and turns the question
            // on again, as the check after the loop shows.
            m_rules->setAskCompanyKind(false);
            ASSERT_TRUE(InsertRecord(lever));
            // In the supplier round first is 20001 and the imports get 20002 and 20003; in the
            // customer round it is 12001, followed by 12002 and 12003.
            EXPECT_EQ(lever.field("Nr").asInteger(), first + i);
            EXPECT_EQ(lever.field("Kunde").asBoolean(), customer);
            lever.post();
        }
        EXPECT_TRUE(m_ui.shown.isEmpty());
        EXPECT_TRUE(m_rules->askCompanyKind());
    }
    // Two rounds of one answered and two imported companies; the cancelled inserts have added
    // nothing.
    EXPECT_EQ(lever.recordCount(), 6);
}

TEST_F(RulesTest, CompanyDeleteAsksByName) {
    addCompany(12001, true, false, QStringLiteral("Nordlys AS"));
    auto& lever = t("FirmaTable");
    lever.refresh();
    lever.first();
    m_ui.answerNo();
    // A No ends the delete by throwing Abort from inside remove(), before the row is touched. A
    // caller that wants to carry on has to catch it.
    EXPECT_THROW(lever.remove(), cs::Abort);
    EXPECT_EQ(lever.recordCount(), 1);
    m_ui.answerYes();
    lever.remove();
    EXPECT_EQ(lever.recordCount(), 0);
    // The same text twice, once for the No and once for the Yes. Companies are asked for by name,
    // in place of the general question other tables use.
    EXPECT_EQ(m_ui.shown, QStringList(2, QStringLiteral("Slett|vil du slette Nordlys AS ?")));
}

TEST_F(RulesTest, StandardDeleteConfirmation) {
    auto& person = t("PersonTable");
    person.insert();
    EXPECT_FALSE(person.field("FASTANSATT").asBoolean());
    EXPECT_EQ(person.field("GRADERING").asInteger(), 1);
    person.post();
    m_ui.answerNo();
    EXPECT_THROW(person.remove(), cs::Abort);
    EXPECT_EQ(person.recordCount(), 1);
    EXPECT_EQ(m_ui.shown, QStringList{QStringLiteral("Slett|slette denne posten ?")});
    // The setting is looked up at each delete, so the change counts at once: the next remove()
    // goes through without a question, and the number of messages stays at one.
    s::WriteString(QStringLiteral("Bekreft_Slett"), QStringLiteral("Nei"));
    person.remove();
    EXPECT_EQ(person.recordCount(), 0);
    EXPECT_EQ(m_ui.shown.size(), 1);
}

// ---- Mileage, documents, pictures, complaints ----

TEST_F(RulesTest, MileageTotalAndLastValues) {
    auto& km = t("KmTable");
    km.insert();
    EXPECT_EQ(km.field("DATO").asDateTime().date(), QDate::currentDate());
    km.field("KMSTART").setAsFloat(1200);
    km.field("KMSLUTT").setAsFloat(1150);
    km.field("PROSJEKTNR").setAsFloat(77.9);
    km.field("SYSTEMNR").setAsFloat(5.5);
    km.field("TIMETYPE2").setAsInteger(3);
    km.post();
    // The total is end minus start, 1150 - 1200 = -50. A reading that runs backwards is stored as
    // a negative distance and not refused.
    EXPECT_EQ(km.field("KMTOTAL").asFloat(), -50);
    // Project and system numbers are remembered as whole numbers with the fraction cut off, not
    // rounded: 77.9 becomes 77 and 5.5 becomes 5. The next record is filled from these, so it gets
    // 77 and not 77.9.
    EXPECT_EQ(m_rules->lastValues().project, 77);
    EXPECT_EQ(m_rules->lastValues().system, 5);
    km.insert();
    EXPECT_EQ(km.field("PROSJEKTNR").asFloat(), 77);
    EXPECT_EQ(km.field("TIMETYPE2").asInteger(), 3);
    EXPECT_FALSE(km.field("HENGER").asBoolean());
}

TEST_F(RulesTest, NewDocumentCarriesTheLastDocument) {
    auto& doc = t("DokumentTable");
    doc.insert();
    doc.field("NR").setAsFloat(12005);
    doc.field("NAVN").setAsString(QStringLiteral("Fjordkraft Elektro"));
    doc.field("PROSJEKTNR").setAsFloat(31);
    doc.field("UTSTYRNR").setAsFloat(8);
    doc.field("INITIALER").setAsString(QStringLiteral("KLM"));
    doc.post();
    doc.insert();
    EXPECT_EQ(doc.field("NR").asFloat(), 12005);
    EXPECT_EQ(doc.field("NAVN").asString(), QStringLiteral("Fjordkraft Elektro"));
    EXPECT_EQ(doc.field("PROSJEKTNR").asFloat(), 31);
    EXPECT_EQ(doc.field("UTSTYRNR").asFloat(), 8);
    EXPECT_EQ(doc.field("INITIALER").asString(), QStringLiteral("KLM"));
    // The system number was left empty in the first document, so there is nothing to carry over
    // and it stays null instead of becoming 0.
    EXPECT_TRUE(doc.field("SYSTEMNR").isNull());
    doc.cancel();
    // Sets the company for the next document without posting one. The number is taken as it is,
    // while the name of 70 characters is cut to 63 when it is remembered.
    m_rules->SetDocumentCompany(20002, QString(70, QLatin1Char('x')));
    doc.insert();
    EXPECT_EQ(doc.field("NR").asFloat(), 20002);
    EXPECT_EQ(m_rules->lastValues().documentCompanyName.size(), 63);
}

TEST_F(RulesTest, PictureOfAPostingCarriesItsNumberAndCompany) {
    addCompany(12001, true, false);
    auto& lever = t("FirmaTable");
    lever.refresh();
    lever.first();
    auto& post = t("PosteringTable");
    post.insert();
    // A company number different from the 12001 that the company list stands on, so the last check
    // can tell which of the two the picture got.
    post.field("NR").setAsFloat(20555);
    post.post();
    auto& pic = t("BildeTable");
    // The database accepts the field name in either case, but the rule that reads the number out
    // of the filter text looks for capitals. In small letters the filter works and the new picture
    // still gets no company.
    pic.setFilterText(QStringLiteral("nr=12001"));
    pic.setFiltered(true);
    pic.insert();
    EXPECT_TRUE(pic.field("nr").isNull()) << "the filter text is matched as written";
    pic.cancel();
    pic.setFilterText(QStringLiteral("NR=12001"));
    pic.insert();
    EXPECT_EQ(pic.field("nr").asFloat(), 12001);
    EXPECT_FALSE(pic.field("strekk").asBoolean());
    pic.cancel();
    // This text also contains NR=1, but the 1 is taken as the posting's number and not as a
    // company. The company then comes from that posting, 20555.
    pic.setFilterText(QStringLiteral("REGNR=1"));
    pic.insert();
    EXPECT_EQ(pic.field("regnr").asFloat(), 1);
    EXPECT_EQ(pic.field("nr").asFloat(), 20555);
}

TEST_F(RulesTest, ComplaintNumbersCountHiddenComplaints) {
    auto& rek = t("ReklamasjonTable");
    rek.insert();
    EXPECT_EQ(rek.field("id").asInteger(), 1);
    EXPECT_EQ(rek.field("aktiv").asInteger(), 1);
    rek.post();
    rek.insert();
    // This is complaint 2, and the filter set below hides it. Counting visible rows alone would
    // give number 2 a second time; the next complaint gets 3.
    rek.field("aktiv").setAsInteger(20);
    rek.post();
    rek.setFilterText(QStringLiteral("aktiv<10"));
    rek.setFiltered(true);
    rek.insert();
    EXPECT_EQ(rek.field("id").asInteger(), 3);
    rek.post();
    // The filter is still on after the numbering has looked past it, so the list shows complaints
    // 1 and 3. Companies differ here: their numbering respects the filter.
    EXPECT_TRUE(rek.filtered());
    EXPECT_EQ(rek.recordCount(), 2);
}

// ---- Postings ----

TEST_F(RulesTest, PostingNumbersAndTheirGivingBack) {
    auto& post = t("PosteringTable");
    for (int i = 0; i < 41; ++i) {
        post.insert();
        post.post();
    }
    // Closing and reopening makes the next number depend on the 41 stored rows and not on what the
    // table object held from the loop.
    post.close();
    post.open();
    // Asking for the next number does not use it up: the insert that follows still gets 42.
    // Cancelling gives it back, and posting is what moves the series on to 43.
    EXPECT_EQ(m_rules->nextPostingNumber(), 42);
    post.insert();
    EXPECT_EQ(post.field("REGNR").asFloat(), 42);
    post.cancel();
    post.insert();
    EXPECT_EQ(post.field("REGNR").asFloat(), 42);
    post.post();
    post.insert();
    EXPECT_EQ(post.field("REGNR").asFloat(), 43);
}

TEST_F(RulesTest, FirstPostingGivesTheCompanyItsAccounts) {
    s::WriteString(QStringLiteral("Satser_MVA"), QStringLiteral("25"));
    addCompany(12001, true, false);
    auto& lever = t("FirmaTable");
    lever.refresh();
    // The posting belongs to the company the list stands on, so the list has to be on 12001 before
    // the insert. That record also receives the accounts when the posting is saved.
    lever.first();
    auto& post = t("PosteringTable");
    post.insert();
    EXPECT_EQ(post.field("MVAPROSENT").asFloat(), 25);
    EXPECT_EQ(post.field("KONTOINN").asFloat(), 0);
    post.field("KONTOINN").setAsFloat(1920);
    post.field("KONTOUT").setAsFloat(3000);
    post.field("PROSJEKTNR").setAsFloat(14);
    post.post();
    // The company had no accounts, so the first posting hands over its own, 1920 and 3000. They
    // are also kept in the settings as the accounts used last.
    EXPECT_EQ(lever.field("KontoInn").asInteger(), 1920);
    EXPECT_EQ(lever.field("KontoUt").asInteger(), 3000);
    EXPECT_EQ(s::ReadString(QStringLiteral("Konto_Sistekontoinn")), QStringLiteral("1920"));
    EXPECT_EQ(s::ReadString(QStringLiteral("Konto_Sistekontout")), QStringLiteral("3000"));
    post.insert();
    EXPECT_EQ(post.field("KONTOINN").asFloat(), 1920);
    EXPECT_EQ(post.field("PROSJEKTNR").asFloat(), 14);
    // Other accounts on a later posting stay with that posting. The company already has its own,
    // so 1500 and 3100 do not replace them.
    post.field("KONTOINN").setAsFloat(1500);
    post.field("KONTOUT").setAsFloat(3100);
    post.post();
    EXPECT_EQ(lever.field("KontoInn").asInteger(), 1920);
    EXPECT_EQ(lever.field("KontoUt").asInteger(), 3000);
}

// ---- Sales documents ----

TEST_F(RulesTest, FirstInvoiceAsksForItsNumber) {
    s::WriteString(QStringLiteral("FakturaDager"), QStringLiteral("14 dager"));
    auto& inv = t("Fakturatable");
    // The number is asked for because the table is empty. The second invoice simply follows on
    // with 1001, and the question has still been shown just once at the end.
    m_ui.answerText(QStringLiteral("1000"));
    inv.insert();
    EXPECT_EQ(inv.field("Nummer").asInteger(), 1000);
    EXPECT_EQ(inv.field("Systemnr").asInteger(), 1000);
    EXPECT_EQ(inv.field("Status").asString(), QStringLiteral("Ufakturert"));
    EXPECT_EQ(inv.field("Valuta").asString(), QStringLiteral("NOK"));
    EXPECT_TRUE(inv.field("MVApliktig").asBoolean());
    // The due date is today plus the number of days in FakturaDager, here 14.
    EXPECT_EQ(inv.field("Forfalldato").asDateTime().date(), QDate::currentDate().addDays(14));
    inv.post();
    inv.insert();
    EXPECT_EQ(inv.field("Nummer").asInteger(), 1001);
    EXPECT_EQ(m_ui.shown, QStringList{QStringLiteral("2|Angi nummeret du vil starte på:||")});
}

TEST_F(RulesTest, NumberQuestionAnsweredWithLetters) {
    auto& offer = t("TilbudTable");
    m_ui.answerText(QStringLiteral("tusen"));
    offer.insert();
    // An answer that is no number does not stop the insert: a message follows the question, and
    // the series starts at 1.
    EXPECT_EQ(offer.field("Nummer").asInteger(), 1);
    EXPECT_EQ(m_ui.shown.value(1), QStringLiteral("3|Feil ved oppretting av nytt nummer!||"));
}

TEST_F(RulesTest, SalesNumberingClearsTheFilterExceptForCalculations) {
    auto& order = t("OrdreTable");
    m_ui.answerText(QStringLiteral("500"));
    order.insert();
    EXPECT_EQ(order.field("Status").asString(), QStringLiteral("Ikke startet"));
    order.post();
    // The filter hides order 500. Numbering under it would find an empty table and ask for a start
    // again, so the filter is removed altogether, text included, and the next order becomes 501.
    order.setFilterText(QStringLiteral("Nummer < 100"));
    order.setFiltered(true);
    order.insert();
    EXPECT_EQ(order.field("Nummer").asInteger(), 501);
    EXPECT_FALSE(order.filtered());
    EXPECT_TRUE(order.filterText().isEmpty());
    order.cancel();

    auto& calc = t("KalkulerTable");
    m_ui.answerText(QStringLiteral("7"));
    calc.insert(); // saved at once whatever LagreNyPost says
    EXPECT_EQ(calc.state(), State::Edit);
    EXPECT_EQ(calc.recordCount(), 1);
    EXPECT_EQ(calc.field("Metode").asInteger(), 1);
    calc.post();
    calc.setFilterText(QStringLiteral("Nummer < 5"));
    calc.setFiltered(true);
    // Calculations keep their filter. It hides number 7, the table looks empty, and so the start
    // of the series is asked for a second time.
    m_ui.answerText(QStringLiteral("3"));
    calc.insert();
    EXPECT_EQ(calc.field("Nummer").asInteger(), 3) << "the filter stays and hides number 7";
    EXPECT_TRUE(calc.filtered());
}

TEST_F(RulesTest, PurchaseDeliversToTheOwnCompany) {
    s::WriteString(QStringLiteral("Firma_Navn"), QStringLiteral("Vindral AS"));
    s::WriteString(QStringLiteral("Firma_GateAdresse"), QStringLiteral("Storgata 1"));
    s::WriteString(QStringLiteral("Firma_PostAdresse"), QStringLiteral("Postboks 9"));
    s::WriteString(QStringLiteral("Firma_PostNr"), QStringLiteral("9008"));
    s::WriteString(QStringLiteral("Firma_PostSted"), QStringLiteral("Tromsø"));
    auto& buy = t("InnkjopTable");
    m_ui.answerText(QStringLiteral("1"));
    buy.insert();
    EXPECT_EQ(buy.field("Status").asString(), QStringLiteral("Ikke bestilt"));
    // The delivery fields do not match the settings one to one: the street field takes the company
    // name, and the postal field takes the street and postal addresses joined by a space.
    EXPECT_EQ(buy.field("LeverGateadresse").asString(), QStringLiteral("Vindral AS"));
    EXPECT_EQ(buy.field("LeverPostadresse").asString(), QStringLiteral("Storgata 1 Postboks 9"));
    EXPECT_EQ(buy.field("LeverPostnr").asString(), QStringLiteral("9008"));
    EXPECT_EQ(buy.field("LeverPoststed").asString(), QStringLiteral("Tromsø"));
}

TEST_F(RulesTest, AnInvoiceIsNeverDeleted) {
    auto& inv = t("Fakturatable");
    m_ui.answerText(QStringLiteral("10"));
    inv.insert();
    inv.post();
    // The refusal comes as an Abort thrown from remove(), turned into false here. No Yes or No is
    // queued, because an invoice is refused with a message and not with a question.
    EXPECT_FALSE([&] {
        try {
            inv.remove();
            return true;
        } catch (const cs::Abort&) {
            return false;
        }
    }());
    EXPECT_EQ(inv.recordCount(), 1);
    EXPECT_EQ(
        m_ui.shown.last(),
        QStringLiteral("1|Kan ikke slette faktura|Du kan sette faktura som feil-faktura ved å "
                       "velge \"Mulihgeter|Merke faktura som feil\".|"));
}

TEST(DueDate, TermsInCalendarDays) {
    TempProfile profile;
    // The terms used when an invoice has none of its own.
    s::WriteString(QStringLiteral("FakturaDager"), QStringLiteral("30 dager"));
    // The starting dates make the count cross month ends. 2024 is a leap year, so 20 February plus
    // 14 days is 5 March and plus 30 days is 21 March; 25 December plus 14 days runs into the new
    // year. Omgående means the next day, and terms without a number of days give back the date
    // unchanged, time included.
    const QDateTime feb20(QDate(2024, 2, 20), QTime(10, 15));
    const QDateTime dec25(QDate(2023, 12, 25), QTime(9, 0));
    EXPECT_EQ(RecordRules::DueDate(QStringLiteral("14 dager"), feb20).date(), QDate(2024, 3, 5));
    EXPECT_EQ(RecordRules::DueDate(QStringLiteral("14 dager"), dec25).date(), QDate(2024, 1, 8));
    EXPECT_EQ(RecordRules::DueDate(QStringLiteral("Omgående"), feb20).date(), QDate(2024, 2, 21));
    EXPECT_EQ(RecordRules::DueDate(QString(), feb20).date(), QDate(2024, 3, 21));
    EXPECT_EQ(RecordRules::DueDate(QStringLiteral("ved levering"), feb20), feb20);
}

struct LineCase {
    const char* lines;
    double total, cost, profit;
};

class DocumentLines : public RulesTest, public ::testing::WithParamInterface<LineCase> {};

// The amounts are checked without a post(), so the three results have to be worked out while the
// fields are being set. After the last one, all four amounts must have been taken into account.
TEST_P(DocumentLines, RecomputeOnEveryAmount) {
    auto& line = t(GetParam().lines);
    line.insert();
    line.field("Pris").setAsFloat(200);
    line.field("Antall").setAsFloat(3);
    line.field("Rabatt").setAsFloat(10);
    line.field("Kostpris").setAsFloat(120);
    EXPECT_DOUBLE_EQ(line.field("Totalpris").asFloat(), GetParam().total);
    EXPECT_DOUBLE_EQ(line.field("TotalKostpris").asFloat(), GetParam().cost);
    EXPECT_DOUBLE_EQ(line.field("Fortjeneste").asFloat(), GetParam().profit);
}

// Gross is 200 x 3 = 600 and cost 120 x 3 = 360, with 10 % discount. On offers, orders and
// invoices the discount lowers the price: 540 - 360 = 180. On purchases and calculations it lowers
// the cost: 600 - 324 = 276.
INSTANTIATE_TEST_SUITE_P(Kinds, DocumentLines,
                         ::testing::Values(LineCase{"TilbudVareTable", 540, 360, 180},
                                           LineCase{"OrdreVareTable", 540, 360, 180},
                                           LineCase{"FakturaVareTable", 540, 360, 180},
                                           LineCase{"InnkjopVareTable", 600, 324, 276},
                                           LineCase{"KalkulerVaretable", 600, 324, 276}),
                         orvika::test::CaseName([](const LineCase& c) {
                             return QString::fromLatin1(c.lines);
                         }));

// ---- Cable rows, goods, travels ----

TEST_F(RulesTest, CableSortKeys) {
    struct Row {
        const char *skap, *komp;
        // An invalid QVariant means that the sort number is never filled in, which is not the same
        // as setting it to 0.
        QVariant sorter;
        const char* key;
        double sorterAfter;
    };
    // The key is cabinet, component and sort number joined by points, the number padded to three
    // digits but not shortened when longer. A component of # gives the cabinet followed by three
    // spaces and sets the sort number to -1. The last row would need 21 characters and is cut to
    // 20, so its 012 ends as 01.
    const Row rows[] = {
        {"A1", "K2", 5.0, "A1.K2.005", 5},
        {"A1", "K2", QVariant(), "A1.K2.000", 0},
        {"A1", "K2", 1234.0, "A1.K2.1234", 1234},
        {"B7", "#", 9.0, "B7   ", -1},
        {"SKAP1234", "KOMP5678", 12.0, "SKAP1234.KOMP5678.01", 12},
    };
    auto& cable = t("KabelTable");
    for (const Row& r : rows) {
        cable.insert();
        cable.field("SKAPNR").setAsString(QString::fromLatin1(r.skap));
        cable.field("KOMPNR").setAsString(QString::fromLatin1(r.komp));
        if (r.sorter.isValid())
            cable.field("SORTERNR").setAsFloat(r.sorter.toDouble());
        cable.post();
        EXPECT_EQ(cable.field("SORTERING").asString(), QString::fromLatin1(r.key));
        EXPECT_EQ(cable.field("SORTERNR").asFloat(), r.sorterAfter);
    }
}

TEST_F(RulesTest, GoodsWithdrawalTotalAndLastValues) {
    auto& out = t("VareTable");
    out.insert();
    out.field("ANTALL").setAsFloat(4);
    out.field("SUM").setAsFloat(12.5);
    out.field("PROSJEKTNR").setAsFloat(9.7);
    out.field("UTSTYRNR").setAsFloat(3);
    out.post();
    // SUM holds the price of one piece, so the total is 4 x 12.5 = 50.
    EXPECT_EQ(out.field("TOTAL").asFloat(), 50);
    out.insert();
    // As with mileage, the remembered project loses its fraction: 9.7 becomes 9.
    EXPECT_EQ(out.field("PROSJEKTNR").asFloat(), 9);
    EXPECT_EQ(out.field("UTSTYRNR").asFloat(), 3);
    EXPECT_FALSE(out.field("TILLEGG").asBoolean());
}

TEST_F(RulesTest, TravelAddsUpItsExpenses) {
    auto& travel = t("ReiseTable");
    travel.insert();
    EXPECT_EQ(travel.field("REGNR").asFloat(), 1);
    travel.field("PREBETALT").setAsFloat(50);
    travel.field("FORSKUDD").setAsFloat(100);
    travel.post();
    auto& expense = t("UtleggTable");
    for (double sum : {100.0, 250.0}) {
        expense.insert();
        // The expense takes its number from the travel that is current, which is what ties the two
        // together when they are added up.
        EXPECT_EQ(expense.field("REGNR").asFloat(), 1);
        expense.field("SUM").setAsFloat(sum);
        expense.post();
    }
    // Posting the travel again adds up the expenses stored since: 100 + 250 = 350. What is owed is
    // that sum less the prepaid 50 and the advance of 100, which makes 200.
    travel.edit();
    travel.post();
    EXPECT_EQ(travel.field("SUMUTGIFT").asFloat(), 350);
    EXPECT_EQ(travel.field("TILGODE").asFloat(), 200);
    travel.insert();
    EXPECT_EQ(travel.field("REGNR").asFloat(), 2);
    travel.post();
    EXPECT_TRUE(travel.field("SUMUTGIFT").isNull()) << "no expenses leave the sums alone";
}

TEST_F(RulesTest, ProjectsFilterTheirParts) {
    auto& project = t("ProsjektTable");
    auto& parts = t("SystemTable");
    parts.insert(); // the filter guard leaves an empty table alone
    parts.post();
    project.insert();
    // The new project has no number yet, and its parts are filtered on 0 until it is posted with
    // one.
    EXPECT_EQ(parts.filterText(), QStringLiteral("PROSJEKTNR=0"));
    project.field("PROSJEKTNR").setAsFloat(42);
    project.post();
    EXPECT_EQ(parts.filterText(), QStringLiteral("PROSJEKTNR=42"));
    EXPECT_TRUE(parts.filtered());
    parts.insert();
    EXPECT_EQ(parts.field("PROSJEKTNR").asFloat(), 42);
    parts.post();
    // A fraction is written with a point, an empty number as NULL: both stay valid filters.
    const std::pair<std::optional<double>, const char*> cases[] = {
        {12.5, "PROSJEKTNR=12.5"}, {std::nullopt, "PROSJEKTNR=NULL"}, {-3, "PROSJEKTNR=-3"}};
    // The same project is renumbered in each round. No part has the new number yet, so the
    // filtered list starts out empty; a part added there takes the project's number and is the one
    // row in view.
    for (const auto& [nr, text] : cases) {
        SCOPED_TRACE(text);
        project.edit();
        if (nr)
            project.field("PROSJEKTNR").setAsFloat(*nr);
        else
            project.field("PROSJEKTNR").clear();
        project.post();
        EXPECT_EQ(parts.filterText(), QString::fromLatin1(text));
        EXPECT_TRUE(parts.filtered());
        EXPECT_TRUE(parts.isEmpty());
        // Comparing with NULL matches no row, so a part added while the project has no number
        // could not be seen in the list.
        if (nr) {
            parts.insert();
            EXPECT_EQ(parts.field("PROSJEKTNR").asFloat(), *nr);
            parts.post();
            EXPECT_EQ(parts.recordCount(), 1);
        }
    }
}

// ---- Hours ----

class HoursTest : public RulesTest {
protected:
    // A simple working day: it ends at 16:00 and has one pause, half an hour from 11:30. With no
    // evening pause, the overtime figures below have nothing taken off them.
    void SetUp() override {
        RulesTest::SetUp();
        m_dm->m_work.endOfDay = QStringLiteral("16:00");
        m_dm->m_work.pauseStart = {QStringLiteral("11:30"), QString(), QString(), QString()};
        m_dm->m_work.pauseLength = {30, 0, 0, 0};
    }
};

TEST_F(HoursTest, PostNormalisesSplitsAndRemembers) {
    auto& hours = t("TidTable");
    hours.insert();
    EXPECT_EQ(hours.field("FRA").asString(), QStringLiteral("08:00"));
    EXPECT_EQ(hours.field("TIL").asString(), QStringLiteral("16:00"));
    EXPECT_TRUE(hours.field("UTFORT").asBoolean());
    EXPECT_TRUE(hours.field("EKSTERN").asBoolean());
    hours.field("DATO").setAsDateTime(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    // Short ways of typing a time are put into full form on post: 8 becomes 08:00 and 1730 becomes
    // 17:30. The hours are then worked out from those.
    hours.field("FRA").setAsString(QStringLiteral("8"));
    hours.field("TIL").setAsString(QStringLiteral("1730"));
    hours.field("INITIALER").setAsString(QStringLiteral("OLA"));
    hours.field("PRIORITERT").setAsBoolean(true);
    hours.post();
    EXPECT_EQ(hours.field("FRA").asString(), QStringLiteral("08:00"));
    EXPECT_EQ(hours.field("TIL").asString(), QStringLiteral("17:30"));
    EXPECT_EQ(hours.field("TIMER").asFloat(), 7.5) << "8 h cap, then the lunch";
    // 08:00 to 17:30 is 9.5 h. Eight of them are ordinary, less half an hour of lunch, and the
    // remaining 1.5 h are overtime at 50 %, so the sum checked below is 7.5 + 1.5 = 9.
    EXPECT_EQ(hours.field("OVERTID_50").asFloat(), 1.5);
    EXPECT_EQ(hours.field("KODE").asString(), QStringLiteral("!"));
    EXPECT_DOUBLE_EQ(m_rules->TotalTimeSum(), 9);

    hours.insert();
    EXPECT_EQ(hours.field("DATO").asDateTime().date(), QDate(2024, 1, 2));
    EXPECT_EQ(hours.field("INITIALER").asString(), QStringLiteral("OLA"));
    EXPECT_EQ(hours.field("TIL").asString(), QStringLiteral("17:30"));
    // Hours already typed in keep the post from splitting the period. Otherwise the carried-over
    // end of 17:30 could bring overtime again.
    hours.field("TIMER").setAsFloat(7.5);
    hours.post();
    EXPECT_EQ(hours.field("TIMER").asFloat(), 7.5);
    EXPECT_EQ(hours.field("OVERTID_50").asFloat(), 0) << "typed hours stay";
}

TEST_F(HoursTest, NextDayAndCompanyLink) {
    addCompany(12009, true, false);
    auto& lever = t("FirmaTable");
    lever.refresh();
    lever.first();
    m_rules->lastValues().nextDay = true;
    m_rules->lastValues().companyLink = true;
    // A Friday. The new record is dated the day after, a Saturday: this plain step of one day does
    // not avoid the weekend, as the routine jobs do.
    m_rules->lastValues().date = QDate(2024, 3, 8);
    auto& hours = t("TidTable");
    hours.insert();
    EXPECT_EQ(hours.field("DATO").asDateTime().date(), QDate(2024, 3, 9));
    // The company number comes from the record the company list stands on, because companyLink is
    // set.
    EXPECT_EQ(hours.field("REG_NR").asFloat(), 12009);
}

// The next date is done plus interval days, moved off the weekend: a Saturday goes back to Friday,
// a Sunday on to Monday. From Monday 4 March, 5 days gives Saturday the 9th and so the 8th; 6 days
// gives Sunday the 10th and so the 11th.
struct JobCase {
    QDate done;
    int interval;
    QDate next;
    bool nextDay = false; // the customer window's "Øk dato" left on
};

class RoutineJobs : public HoursTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(RoutineJobs, NextOccurrenceKeepsOffTheWeekend) {
    auto& jobs = t("JobbTable");
    jobs.insert();
    jobs.field("UTSTYRNR").setAsFloat(5);
    jobs.field("JOBB").setAsFloat(2);
    // In the job table REG_NR holds the interval in days, whereas in an hours record it holds a
    // company number.
    jobs.field("REG_NR").setAsFloat(GetParam().interval);
    jobs.field("TEKST").setAsString(QStringLiteral("Smøre lager"));
    jobs.field("FRA").setAsString(QStringLiteral("09:00"));
    jobs.field("TIL").setAsString(QStringLiteral("10:00"));
    jobs.post();
    auto& hours = t("TidTable");
    hours.insert();
    hours.field("DATO").setAsDateTime(QDateTime(GetParam().done, QTime(0, 0)));
    // Equipment and job number together lead from the hours record to the routine job, so both
    // must match the job stored above.
    hours.field("UTSTYRNR").setAsFloat(5);
    hours.field("JOBB").setAsFloat(2);
    // A new hours record starts out as done, and a job already done gets no next one, so the mark
    // has to be taken off first.
    hours.field("UTFORT").setAsBoolean(false);
    hours.post();
    // The setting that moves ordinary new records on by a day must not add to the interval. The
    // cases that turn it on therefore expect the same dates as those without it.
    m_rules->lastValues().nextDay = GetParam().nextDay;
    m_rules->SetNesteJObb();
    ASSERT_EQ(hours.recordCount(), 2);
    // SetNesteJObb() leaves the table on the record it has added, so this and the checks below
    // read the new job, not the finished one.
    EXPECT_EQ(hours.field("DATO").asDateTime().date(), GetParam().next);
    EXPECT_EQ(hours.field("TEKST").asString(), QStringLiteral("Smøre lager"));
    EXPECT_TRUE(hours.field("RUTINE").asBoolean());
    EXPECT_FALSE(hours.field("UTFORT").asBoolean());
    EXPECT_EQ(hours.field("TIMER").asFloat(), 1) << "split from the job's times on post";
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

// 2024-03-04 is a Monday.
INSTANTIATE_TEST_SUITE_P(Intervals, RoutineJobs,
                         ::testing::Values(JobCase{QDate(2024, 3, 4), 7, QDate(2024, 3, 11)},
                                           JobCase{QDate(2024, 3, 4), 5,
                                                   QDate(2024, 3, 8)}, // Saturday -> Friday
                                           JobCase{QDate(2024, 3, 4), 6, QDate(2024, 3, 11)},
                                           // Sunday -> Monday
                                           JobCase{QDate(2024, 3, 4), 5, QDate(2024, 3, 8), true},
                                           JobCase{QDate(2024, 2, 27), 2, QDate(2024, 2, 29)},
                                           JobCase{QDate(2024, 2, 27), 2, QDate(2024, 2, 29), true},
                                           // 2 March 2024 is a Saturday
                                           JobCase{QDate(2024, 2, 26), 5, QDate(2024, 3, 1)}),
                         orvika::test::CaseName([](const JobCase& c) {
                             // Two pairs of cases share date and interval, and GoogleTest needs
                             // different names within a suite, so the nextDay setting goes into
                             // the name.
                             return QStringLiteral("every %1 days from %2%3")
                                 .arg(c.interval)
                                 .arg(c.done.toString(QStringLiteral("d MMM")))
                                 .arg(c.nextDay ? QStringLiteral(" next day on") : QString());
                         }));

TEST_F(HoursTest, AJobThatCannotBeMarkedDoneGetsNoNextOneAndARetryMakesOne) {
    auto& jobs = t("JobbTable");
    jobs.insert();
    // Equipment number 0 counts as a real value here: the job is still found through 0 and 3.
    jobs.field("UTSTYRNR").setAsFloat(0);
    jobs.field("JOBB").setAsFloat(3);
    jobs.field("REG_NR").setAsFloat(7);
    jobs.post();
    auto& hours = t("TidTable");
    hours.insert();
    hours.field("DATO").setAsDateTime(QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
    hours.field("UTSTYRNR").setAsFloat(0);
    hours.field("JOBB").setAsFloat(3);
    hours.field("UTFORT").setAsBoolean(false);
    hours.post();
    bool refuse = true;
    // Stands in for a record that cannot be saved, failing just when it is marked as done. The
    // flag is captured by reference, so the same hook lets the retry through once the flag is
    // cleared.
    const cs::HookToken token = hours.beforePost.add([&refuse](cs::Table& h) {
        if (refuse && h.field(QStringLiteral("UTFORT")).asBoolean())
            throw cs::Error(4, QStringLiteral("låst av en annen"));
    });
    // Marking the old job done comes before adding the next. When it fails, the error is shown and
    // nothing is added; the other order would leave a new job behind, and the retry would make
    // another.
    m_rules->SetNesteJObb();
    // Drops the edit that could not be posted, so that the record is unfinished again for the
    // retry.
    hours.cancel();
    EXPECT_EQ(hours.recordCount(), 1);
    EXPECT_EQ(m_ui.errors.size(), 1);
    refuse = false;
    hours.first();
    m_rules->SetNesteJObb();
    EXPECT_EQ(hours.recordCount(), 2);
    m_rules->SetNesteJObb(); // the new one: its job 3 again, a week on
    hours.first();
    m_rules->SetNesteJObb(); // already done: nothing
    EXPECT_EQ(hours.recordCount(), 3);
}

struct UnsplitCase {
    const char* name;
    const char *from, *to;
    const char *storedFrom, *storedTo;
    const char* warning; // null: split as usual
};

TEST_F(HoursTest, ClockTextsThatAreNoPeriodStayUnsplitWithAWarning) {
    // Sends the log to a file in the profile's own directory, where logLines() can find the
    // warnings.
    orvika::core::foundation::SetLogTarget(true,
                                           m_profile.maker() + QStringLiteral("log/orvika.log"));
    const UnsplitCase cases[] = {
        {"not a clock", "ab", "16:00", "ab", "16:00", "\"ab\"-\"16:00\" er ikke klokkeslett"},
        {"minutes past 59", "8", "1275", "08:00", "1275", "\"08:00\"-\"1275\" er ikke klokkeslett"},
        {"past midnight", "22", "2", "22:00", "02:00", "til 02:00 er før fra 22:00"},
        {"half past", "8:30", "12", "08:30", "12:00", nullptr},
    };
    auto& hours = t("TidTable");
    // A time that can be understood is put into full form even when the other cannot: 8 is stored
    // as 08:00 beside 1275, which stays as typed because 75 is no minute. With 22 and 2 both are
    // valid times, but the end lies before the start, so that period is not split either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hours.insert();
        hours.field("DATO").setAsDateTime(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        hours.field("FRA").setAsString(QString::fromLatin1(c.from));
        hours.field("TIL").setAsString(QString::fromLatin1(c.to));
        hours.post();
        EXPECT_EQ(hours.field("FRA").asString(), QString::fromLatin1(c.storedFrom));
        EXPECT_EQ(hours.field("TIL").asString(), QString::fromLatin1(c.storedTo));
        // The log grows from case to case, which is why the newest warning is the one compared.
        const QStringList warned =
            m_profile.logLines().filter(QStringLiteral("ADVARSEL: timene er ikke fordelt"));
        if (c.warning) {
            EXPECT_EQ(hours.field("TIMER").asFloat(), 0);
            EXPECT_EQ(hours.field("OVERTID_50").asFloat(), 0);
            ASSERT_FALSE(warned.isEmpty());
            EXPECT_TRUE(warned.last().contains(QString::fromUtf8(c.warning)))
                << warned.last().toStdString();
        } else {
            EXPECT_EQ(hours.field("TIMER").asFloat(), 3); // 3.5 h less the lunch
        }
    }
    // Takes the log off the profile's file before the profile goes, so that later tests do not
    // write there.
    orvika::core::foundation::ResetLog();
}

TEST_F(HoursTest, AnEmptyEndOfTheDayMakesOvertimeAndIsToldOnce) {
    orvika::core::foundation::SetLogTarget(true,
                                           m_profile.maker() + QStringLiteral("log/orvika.log"));
    m_dm->m_work.endOfDay.clear();
    auto& hours = t("TidTable");
    // The second record gets the same split, but the checks after the loop still find one message
    // and one log line: the empty setting is told about once, not at every post.
    for (int i = 0; i < 2; ++i) {
        hours.insert();
        hours.field("DATO").setAsDateTime(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        hours.field("FRA").setAsString(QStringLiteral("08:00"));
        hours.field("TIL").setAsString(QStringLiteral("15:00"));
        hours.post();
        EXPECT_EQ(hours.field("TIMER").asFloat(), 0);
        // 7 h from the start of the day: 5 at 50 % less the lunch, the rest at 100 %.
        EXPECT_EQ(hours.field("OVERTID_50").asFloat(), 4.5);
        // OVERTID_10 is where the hours at 100 % are stored: 7 h less the 5 at 50 % leaves 2.
        EXPECT_EQ(hours.field("OVERTID_10").asFloat(), 2);
    }
    EXPECT_EQ(m_ui.shown.filter(QStringLiteral("Arbeid_ArbeidstidSlutt")).size(), 1);
    EXPECT_EQ(m_profile.logLines()
                  .filter(QStringLiteral("ADVARSEL: Arbeid_ArbeidstidSlutt er tom"))
                  .size(),
              1);
    orvika::core::foundation::ResetLog();
}

TEST_F(HoursTest, ProjectViewClearsEquipment) {
    m_rules->lastValues().equipment = 4;
    m_rules->lastValues().equipmentPart = 2;
    // Switching the hours to the project view also resets the remembered equipment and part to 0,
    // so the 4 and 2 set above are gone from the last values.
    m_rules->SetTimeListeProsjekt();
    EXPECT_TRUE(m_rules->hoursProjectView());
    EXPECT_EQ(m_rules->lastValues().equipment, 0);
    EXPECT_EQ(m_rules->lastValues().equipmentPart, 0);
}

} // namespace
