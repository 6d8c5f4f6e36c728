// Giro slips and their postings against the recording canvas and a real ledger table with
// the record rules.

#include "companyfixture.h"

#include "database/rules/recordrules.h"
#include "foundation/textutil.h"
#include "printing/giro.h"
#include "storage/error.h"

using namespace orvika::test;
namespace pr = orvika::core::printing;

namespace {

// Lets the expected rows be written by column: PadRight("120014", 30) is the six digits and 24
// blanks, so the next field starts at column 30.
QString PadRight(const char* s, int n) {
    return orvika::core::foundation::PadRight(QString::fromUtf8(s), n);
}

// Drives the giro printer over a real company table and ledger, with the canvas recording what is
// drawn and scripted answers standing in for the print dialog and the message boxes. Each case
// adds companies, makes one current and queues the answers before it calls a print method, because
// the method reads all three while it runs. The result is then read from three places: the drawn
// texts, the messages shown and the rows in the ledger.
class GiroTest : public CompanyPrintTest {
protected:
    // The base class comes first because it creates the data module that the rules are installed
    // on.
    void SetUp() override {
        CompanyPrintTest::SetUp();
        orvika::core::database::InstallRecordRules(*m_dm);
        // The companies here come with their numbers; no kind question.
        orvika::core::database::CurrentRecordRules()->setAskCompanyKind(false);
        set("Firma_Navn", QStringLiteral("Eget Firma AS"));
        set("Firma_KontoNr", QStringLiteral("1234.56.78903"));
    }
    void TearDown() override {
        m_dm->closeAll(); // the tables' hooks still call the rules
        // The rules were installed on the data module, so they go before the base class destroys
        // it.
        orvika::core::database::RemoveRecordRules();
        CompanyPrintTest::TearDown();
    }
    // Only the mode differs from the start values, so the amount stays at 100,00 and the expected
    // postings end in 100.
    pr::GiroInput input(int mode) {
        pr::GiroInput in = pr::DefaultGiroInput();
        in.mode = mode;
        return in;
    }
    // The postings as "nr navn type sum".
    QStringList postings() {
        // Moves the ledger's own cursor and leaves it past the last row, so a caller that reads a
        // field afterwards must position the table again. The rows are sorted as text to make the
        // comparison independent of the order in which they are stored.
        QStringList out;
        auto& p = m_dm->poster();
        for (p.first(); !p.eof(); p.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(p.field(QStringLiteral("NR")).asFloat())
                       .arg(p.field(QStringLiteral("NAVN")).asString())
                       .arg(p.field(QStringLiteral("POSTTYPE")).asFloat())
                       .arg(p.field(QStringLiteral("POSTSUM")).asFloat());
        out.sort();
        return out;
    }
    // A new printer for each call, but always over the same two tables, so the company that is
    // current in firma() decides where printing starts.
    pr::GiroPrinter giro() { return pr::GiroPrinter(firma(), &m_dm->poster()); }
};

TEST_F(GiroTest, SlipRowsAndTheirPlaces) {
    addCompany({{"Nr", 12001},
                {"Navn", QStringLiteral("Betaler AS")},
                {"Postadresse", QStringLiteral("Boks 9")},
                {"Postnr", QStringLiteral("5003")},
                {"Poststed", QStringLiteral("Bergen")}});
    firma().first();
    pr::GiroInput in = input(2);
    in.kroner = QStringLiteral("1234");
    in.ore = QStringLiteral("50");
    in.message1 = QStringLiteral("Kontingent 2027");
    in.payeeName = QStringLiteral("Eget Firma AS");
    in.kid = true;
    // The payer's lines come from the current company record, hence the move to the first record
    // above; the amount, message and payee come from the input.
    const QStringList rows = pr::GiroRows(pr::LesVar(in, firma()));
    ASSERT_EQ(rows.size(), 13);
    // Name and blanks fill columns 0 to 29, the amount ends at column 44, and ten blanks put the
    // account number at column 55. Kroner and øre are joined with a point here, while the last row
    // keeps them in separate fields.
    EXPECT_EQ(rows[0], QStringLiteral("Betaler AS") + QString(20, ' ') +
                           QStringLiteral("        1234.50") + QString(10, ' ') +
                           QStringLiteral("1234.56.78903"));
    EXPECT_EQ(rows[3], QStringLiteral("Kundenummer: 12001"));
    EXPECT_EQ(rows[4], QStringLiteral("Kontingent 2027"));
    EXPECT_EQ(rows[6], QString()); // message lines 4 and 5
    EXPECT_EQ(rows[7], QString());
    // Payer and payee share a row: the payer is padded to 50 columns and the payee follows, so a
    // payer line of another width would shift the right half of the slip.
    EXPECT_EQ(rows[8], PadRight("Betaler AS", 50) + QStringLiteral("Eget Firma AS"));
    EXPECT_EQ(rows[10], PadRight("5003 Bergen", 50) + QStringLiteral(" "));
    EXPECT_EQ(rows[11], QString(50, ' ')); // the payer's fourth line
    // Kroner right-aligned in 9 columns, the øre as two digits; the KID in the reference field.
    EXPECT_EQ(rows[12], PadRight("120014", 30) + QStringLiteral("     1234") + QString(4, ' ') +
                            QStringLiteral("50") + QString(10, ' ') +
                            QStringLiteral("1234.56.78903"));
    // The reference field takes 30 columns and the four digits have five blanks before them in
    // their field of nine, which gives 30 + 5 = 35.
    EXPECT_EQ(rows[12].indexOf(QStringLiteral("1234")),
              35); // where the kroner stand with or without KID

    // On paper: one pitch per row, and the line feeds between the groups.
    auto g = giro();
    // PrintGiro draws into a job that is already open, so the job is started and ended around it
    // here; the SkrivUt methods are called without this.
    ASSERT_TRUE(engine().PrinterSetup());
    ASSERT_TRUE(engine().BeginListJob(QStringLiteral("Eget Firma AS"), QString()));
    g.PrintGiro(in);
    engine().EndListJob();
    const QList<DrawOp> t = m_canvas.texts();
    ASSERT_EQ(t.size(), 13); // modes 2 and 3: no page header
    const int p = pitch(10);
    // Rows 1-2, a feed, 3-8, two feeds, 9-12, four feeds, 13.
    const int pitches[13] = {1, 2, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 20};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(t[i].y1 + px(10), pitches[i] * p) << i;
    EXPECT_TRUE(t[0].font.bold);
    EXPECT_EQ(t[0].font.name, QStringLiteral("Courier New"));
}

TEST_F(GiroTest, LetterModePlacesTheSlipFromThePageBottom) {
    addCustomers(1);
    firma().first();
    set("Girojustering", 10);
    pr::GiroInput in = input(1);
    // The line break must give two drawn texts, which is why the second line can be looked up on
    // its own below.
    in.memo = QStringLiteral("Hei!\nHer er årets giro.");
    ASSERT_TRUE(engine().PrinterSetup());
    ASSERT_TRUE(engine().BeginListJob(QStringLiteral("Eget Firma AS"), QString()));
    giro().PrintGiro(in);
    engine().EndListJob();
    const DrawOp* header = m_canvas.findText(QStringLiteral("Eget Firma AS"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->font.size, 20);
    const DrawOp* letter = m_canvas.findText(QStringLiteral("Her er årets giro."));
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->font.size, 11);
    // The trailing blanks pick out the slip's padded first row and pass over a text that is just
    // the company name.
    const DrawOp* first = m_canvas.findTextStarting(QStringLiteral("Firma 01      "));
    ASSERT_TRUE(first);
    // The slip is measured up from the page bottom, 101 units of a 200th of the page width. The
    // width is divided first, in whole numbers, so multiplying before dividing could give another
    // pixel.
    const int top = m_canvas.pageHeight() - 101 * (m_canvas.pageWidth() / 200);
    EXPECT_EQ(first->y1 + px(10), top + pitch(10));
}

// Each of the three batch methods runs from a chosen current company, and the postings must match
// the slips printed. The case that prints up to the current company asks no question and posts
// nothing, even with a yes waiting, and a cancelled print dialog ends the batch the same way.
TEST_F(GiroTest, BatchesPrintAndPostExactlyThePrintedCompanies) {
    struct Case {
        const char* name;
        int mode;
        int current; // 0-based company made current first
        // A member pointer lets one loop body run all three batch methods.
        void (pr::GiroPrinter::*button)(const pr::GiroInput&);
        bool dialogOk;
        bool yes;
        int pages;
        QStringList posted; // company numbers
        bool asked;
    };
    // In the first case the third company is current and three pages still come out, so printing
    // all does not start from the cursor. Starting from the second gives 12002 and 12003, and
    // stopping at the second gives two pages.
    const Case cases[] = {
        {"all, mode 1",
         1,
         2,
         &pr::GiroPrinter::SkrivUtAlle,
         true,
         true,
         3,
         {"12001", "12002", "12003"},
         true},
        {"all, answered no", 2, 0, &pr::GiroPrinter::SkrivUtAlle, true, false, 3, {}, true},
        {"from the second",
         3,
         1,
         &pr::GiroPrinter::SkrivUtFraDenne,
         true,
         true,
         2,
         {"12002", "12003"},
         true},
        {"up to the second", 1, 1, &pr::GiroPrinter::SkrivUtTilDenne, true, true, 2, {}, false},
        {"dialog cancelled", 1, 0, &pr::GiroPrinter::SkrivUtAlle, false, true, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tables, recorded drawing and messages are shared by all the cases, so leftovers would
        // add to the next case's counts.
        m_dm->poster().emptyTable();
        firma().emptyTable();
        m_canvas.ops.clear();
        m_canvas.pages = 0;
        m_ui.shown.clear();
        addCustomers(3);
        firma().first();
        // The move counts from the first company, so 1 makes the second one current.
        firma().moveBy(c.current);
        set("Skriver_VisDialog", 0);
        m_printer.answers = {c.dialogOk};
        c.yes ? m_ui.answerYes() : m_ui.answerNo();
        auto g = giro();
        (g.*c.button)(input(c.mode));
        EXPECT_EQ(m_canvas.pages, c.pages);
        QStringList want;
        // The name is rebuilt from the number: 12002 ends in 02 and belongs to Firma 02. This
        // holds because the numbers start at 12001 and the names at 01.
        for (const QString& nr : c.posted)
            want << QStringLiteral("%1 Firma %2 0 100").arg(nr, nr.right(2));
        EXPECT_EQ(postings(), want);
        // One question covers the whole batch, however many slips it has.
        EXPECT_EQ(m_ui.shown.filter(QStringLiteral("godkjent for føring")).size(), c.asked ? 1 : 0);
        if (c.mode == 1 && c.pages > 0) { // one header per page
            int headers = 0;
            // The firm's name may stand elsewhere on the page, so size 20 is what marks a header.
            for (const DrawOp& op : m_canvas.texts())
                headers += op.text == QStringLiteral("Eget Firma AS") && op.font.size == 20;
            EXPECT_EQ(headers, c.pages);
        }
        if (!c.asked)
            m_ui.answerNo(); // drop the unused answer
        m_ui.shown.clear();
    }
}

TEST_F(GiroTest, DuplicateNamesNeverPostTwice) {
    for (int nr : {12001, 12002})
        addCompany({{"Nr", nr}, {"Navn", QStringLiteral("Samme Navn AS")}, {"Kunde", true}});
    addCompany({{"Nr", 12003}, {"Navn", QStringLiteral("Annet AS")}, {"Kunde", true}});
    // The lookup is by name, and two companies share it. Two pages show that printing begins at
    // the first of the pair and that Annet AS, which sorts before them, is left out.
    ASSERT_TRUE(firma().findKey(QStringLiteral("Samme Navn AS")));
    m_ui.answerYes();
    auto g = giro();
    g.SkrivUtFraDenne(input(2));
    EXPECT_EQ(m_canvas.pages, 2);
    EXPECT_EQ(postings(), (QStringList{"12001 Samme Navn AS 0 100", "12002 Samme Navn AS 0 100"}));
}

// Unlike the batches, the single slip asks about posting even after the print dialog is cancelled,
// and a yes then posts although no document was made.
TEST_F(GiroTest, SingleSlipAsksEvenWhenNothingPrinted) {
    addCustomers(1);
    firma().first();
    set("Skriver_VisDialog", 0);
    m_printer.answers = {false};
    m_ui.answerYes();
    giro().SkrivUtDenne(input(1));
    EXPECT_EQ(m_canvas.documents, 0);
    EXPECT_EQ(m_ui.shown.size(), 1);
    EXPECT_TRUE(m_ui.shown.first().endsWith(
        QStringLiteral("|Er utskrift godkjent for føring i regnskapet ?")));
    EXPECT_EQ(postings(), QStringList{QStringLiteral("12001 Firma 01 0 100")});
    auto& p = m_dm->poster();
    // postings() has just left the cursor past the end, so the ledger must be moved back before a
    // field is read.
    p.first();
    EXPECT_EQ(p.field(QStringLiteral("MVAPROSENT")).asFloat(), 0.0);
}

TEST_F(GiroTest, AmountsAccountsAndMemoAreCheckedBeforePrinting) {
    addCustomers(1);
    firma().first();
    struct Case {
        QString kroner, ore;
        bool ok;
    };
    // Kroner must be digits with a total above zero, and øre exactly two digits. The limit is nine
    // digits: 999999999 passes, while 1000000000 is one digit too long for the nine-column field
    // on the slip.
    const Case cases[] = {
        {"100", "00", true},         {"1234", "50", true},      {"12a", "00", false},
        {"100", "5", false},         {"0", "00", false},        {"", "50", false},
        {"1000000000", "00", false}, {"999999999", "99", true},
    };
    // CheckAmount returns the complaint as text, so an empty result means the amount is accepted.
    for (const Case& c : cases)
        EXPECT_EQ(pr::CheckAmount(c.kroner, c.ore).isEmpty(), c.ok)
            << c.kroner.toStdString() << "," << c.ore.toStdString();

    pr::GiroInput bad = input(1);
    bad.ore = QStringLiteral("5");
    giro().SkrivUtDenne(bad);
    EXPECT_EQ(m_canvas.documents, 0);
    EXPECT_TRUE(
        m_ui.shown.filter(QStringLiteral("godkjent")).isEmpty()); // refused before the question
    EXPECT_EQ(m_ui.shown.size(), 1);

    // The last digit is the modulus 11 check digit of Norwegian account numbers. The weights
    // 5432765432 over 1234567890 give 195, which leaves 8 when divided by 11, and 11 - 8 = 3.
    // Ending in 4 is therefore wrong.
    EXPECT_TRUE(pr::AccountNumberValid(QStringLiteral("1234.56.78903")));
    EXPECT_FALSE(pr::AccountNumberValid(QStringLiteral("1234.56.78904")));
    EXPECT_FALSE(pr::AccountNumberValid(QStringLiteral("1234")));
    // The added digit fits the modulus 10 rule. For 12001 the digits doubled from the right give 2
    // + 0 + 2 and the others 0 + 2, together 6, so 4 fills up to 10. For 20002 the sum is 8 and
    // the digit 2.
    EXPECT_EQ(pr::KidNumber(12001), QStringLiteral("120014"));
    EXPECT_EQ(pr::KidNumber(20002), QStringLiteral("200022"));

    // A bad account number is a warning only.
    m_ui.shown.clear();
    pr::GiroInput warn = input(2);
    warn.account = QStringLiteral("1234.56.78904");
    // Answers the posting question, which still comes because the warning does not stop the slip.
    m_ui.answerNo();
    giro().SkrivUtDenne(warn);
    EXPECT_EQ(m_canvas.documents, 1);
    EXPECT_EQ(m_ui.shown.filter(QStringLiteral("kontrollsiffer")).size(), 1);

    // A letter that would run into the slip is refused.
    m_ui.shown.clear();
    pr::GiroInput tooLong = input(1);
    tooLong.memo = QStringList(200, QStringLiteral("linje")).join(QLatin1Char('\n'));
    giro().SkrivUtDenne(tooLong);
    // The counter is not reset between the parts, so 1 is the document from the warning above and
    // the long letter has added none.
    EXPECT_EQ(m_canvas.documents, 1);
    EXPECT_EQ(m_ui.shown.filter(QStringLiteral("for lang")).size(), 1);
}

TEST_F(GiroTest, APostingThatCannotBeSavedLeavesNoRow) {
    addCustomers(1);
    firma().first();
    auto& p = m_dm->poster();
    // The failure is raised after the new row has been filled in but before it is stored, which is
    // the moment when a half-made posting could be left behind.
    p.beforePost = [](orvika::core::storage::Table&) {
        throw orvika::core::storage::Error(4100, QStringLiteral("kan ikke lagre"));
    };
    m_ui.answerError(orvika::test::ErrorChoice::Continue);
    auto g = giro();
    EXPECT_FALSE(g.Poster(input(1)));
    // Back in Browse means that the pending row was given up; a table still in insert mode could
    // store it with a later move or close.
    EXPECT_EQ(p.state(), orvika::core::storage::Table::State::Browse);
    EXPECT_EQ(p.recordCount(), 0);
}

TEST_F(GiroTest, StartValuesFromTheSettings) {
    set("Firma_PostAdresse", QStringLiteral("Postboks 1"));
    pr::GiroInput in = pr::DefaultGiroInput();
    EXPECT_EQ(in.kroner, QStringLiteral("100"));
    EXPECT_EQ(in.ore, QStringLiteral("00"));
    EXPECT_EQ(in.payeeAddress, QStringLiteral("Postboks 1"));
    const QDate due = QDate::currentDate().addDays(30);
    // Day and month have no leading zero, so 5 March is written 5.3 and not 05.03.
    EXPECT_EQ(in.dueDate,
              QStringLiteral("%1.%2.%3").arg(due.day()).arg(due.month()).arg(due.year()));
    set("MedlemsKontingent", QStringLiteral("350"));
    // The settings are read on each call, so a changed fee shows in the next input but not in one
    // already made.
    EXPECT_EQ(pr::DefaultGiroInput().kroner, QStringLiteral("350"));
}

} // namespace
