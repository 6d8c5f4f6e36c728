// Labels, envelope and the two company lists against the recording canvas.

#include "companyfixture.h"

#include "foundation/textutil.h"
#include "printing/labels.h"
#include "register/companyfilter.h"

#include <QRegularExpression>

using namespace orvika::test;
namespace pr = orvika::core::printing;
namespace cr = orvika::core::register_;

namespace {

class LabelTest : public CompanyPrintTest {
protected:
    // The sheet is read from the settings at the time of the call, so a case must store its
    // margins first. With false the current company is repeated over the sheet; with true each
    // company of the chosen kinds gets one label.
    pr::LabelRun run(bool whole) {
        pr::LabelRun r;
        r.sheet = pr::ReadLabelSheet();
        r.font = {QStringLiteral("Arial"), 10};
        r.wholeTable = whole;
        return r;
    }
};

TEST_F(LabelTest, OneSheetOfTheCurrentCompanyAtThePrecomputedPlaces) {
    set("Etikett_Venstremarg", QStringLiteral("5"));
    set("Etikett_Toppmarg", QStringLiteral("7"));
    addCustomers(3);
    ASSERT_TRUE(firma().findKey(QStringLiteral("Firma 02")));
    pr::LabelRun r = run(false);
    EXPECT_EQ(r.sheet.across, 3); // the form's defaults
    EXPECT_EQ(r.sheet.down, 8);
    // The return value counts labels, not companies: 3 across times 8 down, all for the one
    // current company.
    EXPECT_EQ(pr::PrintLabels(firma(), r), 24);
    EXPECT_EQ(m_canvas.pages, 1);
    EXPECT_EQ(m_canvas.jobTitles, QStringList{QStringLiteral("FIRMAER: Adresselapper")});
    const QList<DrawOp> t = m_canvas.texts();
    ASSERT_EQ(t.size(), 24 * 5);
    // Sheet measures are in units of a 200th of the page width, rounded down to whole pixels
    // before they are multiplied.
    const int unit = m_canvas.pageWidth() / 200;
    const int m = m_canvas.charWidth(); // width of "M" in the label font
    const int p = pitch(10);
    // Label 8 is column 2, row 3.
    const DrawOp* l8 = &t[7 * 5];
    // Across, that is the left margin of 5 units, one pixel, one column pitch of 67 units and the
    // width of an M as indent. Down, it is the top margin of 7 units, one pixel and two row
    // pitches of 37 units.
    const int x = 5 * unit + 1 + 67 * unit + m, y = 7 * unit + 1 + 2 * 37 * unit;
    const QStringList lines{QStringLiteral("Firma 02"), QStringLiteral("Att: Kari"),
                            QStringLiteral("Postboks 1"), QStringLiteral("Storgata 1"),
                            QStringLiteral("0150  Oslo")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l8[i].text, lines[i]);
        EXPECT_EQ(QPoint(l8[i].x1, l8[i].y1), QPoint(x, y + i * p)) << i;
    }
    EXPECT_TRUE(l8[0].font.bold);
    EXPECT_FALSE(l8[1].font.bold);
    EXPECT_TRUE(l8[4].font.bold);
}

TEST_F(LabelTest, LinesFollowWhatTheCompanyHas) {
    struct Case {
        const char* name;
        QString contact, postal, street;
        QStringList lines;
    };
    // The postal address decides about the street too: without it Gata 1 is left out although it
    // is filled in. With a postal address but no street, the empty street line stays and holds its
    // place above the postcode.
    const Case cases[] = {
        {"no contact, no postal address",
         {},
         {},
         QStringLiteral("Gata 1"),
         {QStringLiteral("Navn AS"), QStringLiteral("0150  Oslo")}},
        {"postal address without street",
         QStringLiteral("Per"),
         QStringLiteral("Boks 4"),
         {},
         {QStringLiteral("Navn AS"), QStringLiteral("Att: Per"), QStringLiteral("Boks 4"),
          QString(), QStringLiteral("0150  Oslo")}},
    };
    int nr = 12001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_canvas.ops.clear();
        firma().first();
        // Removes the previous case's company, moving to the first record again before each
        // removal until the table is empty.
        while (!firma().isEmpty()) {
            firma().first();
            firma().remove();
        }
        addCompany({{"Nr", nr++},
                    {"Navn", QStringLiteral("Navn AS")},
                    {"Kontakt", c.contact},
                    {"Postadresse", c.postal},
                    {"Gateadresse", c.street},
                    {"Postnr", QStringLiteral("0150")},
                    {"Poststed", QStringLiteral("Oslo")},
                    {"Kunde", true}});
        firma().first();
        pr::LabelRun r = run(false);
        // Starting at place 24 of 24 leaves room for one label, so the canvas holds that label's
        // lines and nothing else.
        r.startAt = r.sheet.perSheet(); // the last place only
        ASSERT_EQ(pr::PrintLabels(firma(), r), 1);
        EXPECT_EQ(m_canvas.textStrings(), c.lines);
        const QList<DrawOp> t = m_canvas.texts();
        // The empty street line is drawn as a text as well, so the distance stays at one pitch
        // across it.
        for (int i = 1; i < t.size(); ++i)
            EXPECT_EQ(t[i].y1 - t[i - 1].y1, pitch(10)) << i;
    }
}

TEST_F(LabelTest, WholeTableFillsSheetsAndNeverAddsABlankOne) {
    struct Case {
        const char* name;
        int customers, suppliers;
        // The first flag lets customers through and the second suppliers, as the case with 20
        // customers and 6 suppliers shows.
        std::array<bool, 3> kinds;
        int startAt;
        int labels, pages, onLastPage;
    };
    // 25 labels give 24 and 1, while exactly 24 must not open a second sheet. Starting at place 5
    // leaves 20 places on the first sheet, so 22 labels put 2 on the next.
    const Case cases[] = {
        {"25 on a 24-label sheet", 25, 0, {true, true, true}, 1, 25, 2, 1},
        {"exactly one sheet", 24, 0, {true, true, true}, 1, 24, 1, 24},
        {"suppliers left out", 20, 6, {true, false, false}, 1, 20, 1, 20},
        {"partly used sheet", 22, 0, {true, true, true}, 5, 22, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data module lets go of its open tables before their directory is removed. The new
        // module then builds an empty database at the same path, so company numbers can be used
        // again.
        m_dm.reset();
        m_dir.remove();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        m_dm = std::make_unique<RegisterDataModule>(m_dir.path(), QStringLiteral("Firmadata"));
        m_dm->openAll();
        m_canvas.ops.clear();
        addCustomers(c.customers);
        for (int i = 0; i < c.suppliers; ++i)
            addCompany({{"Nr", 20001 + i},
                        {"Navn", QStringLiteral("Lev %1").arg(i)},
                        {"Leverandor", true}});
        firma().last(); // "Fra start" goes back to the first
        pr::LabelRun r = run(true);
        r.kinds = c.kinds;
        r.startAt = c.startAt;
        EXPECT_EQ(pr::PrintLabels(firma(), r), c.labels);
        EXPECT_EQ(m_canvas.pages, c.pages);
        // Pages count from 1, so this looks at the last one. The names() pattern matches just
        // Firma and digits, so a supplier called Lev would be missing from the count.
        EXPECT_EQ(names(c.pages).size(), c.onLastPage);
        // Controls must be switched on again after the run, or views bound to the table would stop
        // following it.
        EXPECT_FALSE(firma().controlsDisabled());
        const DrawOp* first = m_canvas.findText(QStringLiteral("Firma 01"));
        ASSERT_TRUE(first);
        const pr::LabelPlaces places =
            pr::ComputeLabelPlaces(r.sheet, m_canvas.pageWidth() / 200, m_canvas.charWidth());
        // Start place 5 becomes index 4: 4 % 3 = 1 is the second column and 4 / 3 = 1 the second
        // row. The 3 is the default number of labels across.
        const int at = c.startAt - 1;
        EXPECT_EQ(QPoint(first->x1, first->y1),
                  QPoint(places.x[size_t(at % 3)], places.y[size_t(at / 3)]));
    }
}

TEST_F(LabelTest, TextStaysInsideItsLabel) {
    addCompany({{"Nr", 12001},
                {"Navn", QString(60, QLatin1Char('N'))},
                {"Kontakt", QStringLiteral("Kari")},
                {"Postadresse", QStringLiteral("Boks 1")},
                {"Gateadresse", QStringLiteral("Gata 2")},
                {"Postnr", QStringLiteral("0150")},
                {"Poststed", QStringLiteral("Oslo")},
                {"Kunde", true}});
    firma().first();
    pr::LabelRun r = run(false);
    // Narrower and lower than the default label, so that both the long name and the number of
    // lines exceed the room.
    r.sheet.pitchX = 30;
    r.sheet.pitchY = 12; // room for three lines of 10 points at most
    r.startAt = r.sheet.perSheet();
    ASSERT_EQ(pr::PrintLabels(firma(), r), 1);
    const pr::LabelPlaces places =
        pr::ComputeLabelPlaces(r.sheet, m_canvas.pageWidth() / 200, m_canvas.charWidth());
    const QList<DrawOp> t = m_canvas.texts();
    ASSERT_FALSE(t.isEmpty());
    // The last place on a sheet of 3 by 8 has column index 2 and row index 7.
    const int x0 = places.x[2], y0 = places.y[7];
    for (const DrawOp& op : t) {
        // The right and lower edges of the drawn text are compared, since a text can start inside
        // the label and still run into its neighbour.
        EXPECT_LE(op.x2, x0 + places.width) << op.text.toStdString();
        EXPECT_LE(op.y2, y0 + places.height) << op.text.toStdString();
    }
    EXPECT_TRUE(t.first().text.startsWith(QStringLiteral("NNNN")));
    EXPECT_LT(t.first().text.size(), 60);
    // Lines that do not fit are dropped, so fewer than the company's five are drawn.
    EXPECT_LT(t.size(), 5);
}

TEST_F(LabelTest, NothingToPrintIsSaidAndNothingPrinted) {
    addCustomers(2);
    firma().first();
    pr::LabelRun r = run(true);
    // With no kind chosen no company qualifies, and the user is told so in a message.
    r.kinds = {false, false, false};
    EXPECT_EQ(pr::PrintLabels(firma(), r), 0);
    ASSERT_EQ(m_ui.shown.size(), 1);
    EXPECT_TRUE(m_ui.shown.first().startsWith(QStringLiteral("Utskrift av adresse-etiketter|")));
    EXPECT_EQ(m_canvas.documents, 0);

    m_ui.shown.clear();
    m_printer.answers = {false}; // the print dialog cancelled
    set("Skriver_VisDialog", 0);
    // Also returns 0, but without a message: the user cancelled and knows why nothing came out. A
    // caller cannot tell the two outcomes apart by the number.
    EXPECT_EQ(pr::PrintLabels(firma(), run(false)), 0);
    EXPECT_EQ(m_canvas.documents, 0);
    EXPECT_TRUE(m_ui.shown.isEmpty());
}

TEST_F(LabelTest, StoredSheetComesBackAndBadValuesGiveTheDefaults) {
    pr::LabelSheet s;
    s.across = 2;
    s.down = 7;
    s.pitchX = 99;
    s.pitchY = 38;
    s.leftMargin = 4;
    s.topMargin = 9;
    s.bottomPosition = 3;
    pr::StoreLabelSheet(s);
    const pr::LabelSheet back = pr::ReadLabelSheet();
    // The bottom margin is not stored by the case but asked of the sheet, and its 12 equals the
    // top margin 9 plus the bottom position 3.
    EXPECT_EQ(QList<int>({back.across, back.down, back.pitchX, back.pitchY, back.leftMargin,
                          back.topMargin, back.bottomPosition, back.bottomMargin()}),
              QList<int>({2, 7, 99, 38, 4, 9, 3, 12}));
    set("Etikett_X", QStringLiteral("tre"));
    set("Etikett_Y", QStringLiteral("40"));
    set("Etikett_Venstremarg", QStringLiteral("-3"));
    const pr::LabelSheet bad = pr::ReadLabelSheet();
    // The word cannot be read as a number, so the form's default 3 comes back and not the 2 stored
    // above.
    EXPECT_EQ(bad.across, 3);
    // Too large a number is held at 15 and does not fall back to the default of 8.
    EXPECT_EQ(bad.down, 15);
    // A negative margin comes back as 0.
    EXPECT_EQ(bad.leftMargin, 0);
}

TEST_F(LabelTest, EnvelopeStartsWhereTheFeedPutsIt) {
    addCustomers(1);
    firma().first();
    // 0 prints upright and 1 in landscape; the setting is read anew for each envelope.
    for (int lengthwise : {0, 1}) {
        SCOPED_TRACE(lengthwise);
        m_canvas.ops.clear();
        set("Skriver_Konvolutt", lengthwise);
        ASSERT_TRUE(pr::PrintEnvelope(firma()));
        const QList<DrawOp> t = m_canvas.texts();
        ASSERT_EQ(t.size(), 5);
        // Read after printing, when the canvas has the orientation of this envelope.
        const int w = m_canvas.pageWidth();
        EXPECT_EQ(m_canvas.landscape(), lengthwise == 1);
        const QPoint start =
            lengthwise ? QPoint(3 * (w / 8), 5 * (w / 16)) : QPoint(6 * (w / 40), 6 * (w / 40));
        EXPECT_EQ(QPoint(t[0].x1, t[0].y1), start);
        EXPECT_EQ(t[4].y1, start.y() + 4 * pitch(12));
        for (const DrawOp& op : t) {
            EXPECT_TRUE(op.font.bold);
            EXPECT_EQ(op.font.size, 12);
        }
    }
    EXPECT_EQ(m_canvas.jobTitles.last(), QStringLiteral("FIRMAER: Konvolutt"));
}

TEST_F(LabelTest, PhoneListColumnsStripesAndHeadingOnEveryPage) {
    set("Firma_Navn", QStringLiteral("Eget Firma"));
    // 120 companies are enough to need a second page, and with the one added below the list has
    // 121 rows.
    addCustomers(120);
    addCompany({{"Nr", 30001},
                {"Navn", QStringLiteral("Et svært langt firmanavn som kuttes AS")},
                {"Telefon", QStringLiteral("12345678901234")},
                {"Kontakt", QStringLiteral("Ola Nordmann")}});
    ASSERT_TRUE(pr::PrintPhoneList(firma(), QStringLiteral("Telefonliste")));
    ASSERT_GE(m_canvas.pages, 2);
    const QString heading =
        QStringLiteral("nr.    Navn                               Telefon   Mobil     Telefax   "
                       "Privat    Kontaktperson");
    int headings = 0;
    for (const DrawOp& op : m_canvas.texts())
        if (op.text == heading) {
            // The heading is matched as a whole line and counted over all pages, so a page without
            // it or with two makes the total differ from the page count.
            ++headings;
            EXPECT_TRUE(op.font.bold);
        }
    EXPECT_EQ(headings, m_canvas.pages);
    // The row lines up with the heading: 7 columns for the number, 35 for the name and 10 for each
    // telephone. The 30 blanks in the expected text are the empty Mobil, Telefax and Privat
    // columns.
    const DrawOp* longOne = m_canvas.findTextStarting(QStringLiteral("30001  "));
    ASSERT_TRUE(longOne);
    // Navn is cut to its 30 characters by the table and padded to 35; Telefon cut to 10.
    EXPECT_EQ(longOne->text, QStringLiteral("30001  ") +
                                 QStringLiteral("Et svært langt firmanavn som k") +
                                 QString(5, QLatin1Char(' ')) + QStringLiteral("1234567890") +
                                 QString(30, QLatin1Char(' ')) + QStringLiteral("Ola Nordmann"));
    // Every third company row lies on a plain yellow band, the heading on a framed one.
    int rows = 0, striped = 0;
    for (const DrawOp& op : m_canvas.texts())
        if (op.text.startsWith(QStringLiteral("1")) || op.text.startsWith(QStringLiteral("3"))) {
            ++rows;
            if (op.brush.color == pr::colours::kYellow) {
                ++striped;
                // The count runs on over page breaks, so the band does not start again on a new
                // page.
                EXPECT_EQ(rows % 3, 0) << op.text.toStdString();
            }
        }
    EXPECT_EQ(rows, 121);
    // 121 / 3 gives 40. Together with the check on each row, this proves that no third row lacks
    // its band.
    EXPECT_EQ(striped, 121 / 3);
    EXPECT_FALSE(firma().controlsDisabled());
    EXPECT_EQ(m_canvas.jobTitles, QStringList{QStringLiteral("Telefonliste")});
}

TEST_F(LabelTest, AddressListTextAndTitles) {
    struct Case {
        QString street, postal, code, place, text;
    };
    // A missing street is left out with its comma, and so is the postal address when the street is
    // missing too. Once there is a street, the later separators stay: Gata 1 alone becomes "Gata
    // 1, ,  ", with the blank between postcode and place at the end.
    const Case cases[] = {
        {{}, {}, QStringLiteral("0150"), QStringLiteral("Oslo"), QStringLiteral("0150 Oslo")},
        {QStringLiteral("Gata 1"), {}, {}, {}, QStringLiteral("Gata 1, ,  ")},
        {QStringLiteral("Gata 1"), QStringLiteral("Boks 2"), QStringLiteral("0150"),
         QStringLiteral("Oslo"), QStringLiteral("Gata 1, Boks 2, 0150 Oslo")},
        {{}, QStringLiteral("Boks 2"), {}, {}, QStringLiteral("Boks 2,  ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pr::AddressListText(c.street, c.postal, c.code, c.place), c.text);

    set("FirmaDef1", QStringLiteral("Medlemmer"));
    set("FirmaDef3", QStringLiteral("Utstyr"));
    addCompany(
        {{"Nr", 12001}, {"Navn", QStringLiteral("A")}, {"Bransje", QStringLiteral("Fiske")}});
    // The title for kBransje is taken from the current company's field, so a record must be
    // current before the titles are asked for.
    firma().first();
    struct Title {
        int selection;
        QString phone, address;
    };
    // Customers and equipment take their titles from FirmaDef1 and FirmaDef3. A selection without
    // a title of its own, such as kSaldoNegativ, gets the general phone list title and an empty
    // subtitle.
    const Title titles[] = {
        {cr::kAlle, QStringLiteral("Telefonliste"), {}},
        {cr::kKunder, QStringLiteral("Medlemmer"), QStringLiteral("Medlemmer")},
        {cr::kUtstyr, QStringLiteral("Utstyr"), QStringLiteral("Utstyr")},
        {cr::kBransje, QStringLiteral("Fiske"), QStringLiteral("Fiske")},
        {cr::kKreditt, QStringLiteral("Kredittbegrensning"), QStringLiteral("Kredittbegrensning")},
        {cr::kSaldoNegativ, QStringLiteral("Telefonliste"), {}},
    };
    for (const Title& t : titles) {
        EXPECT_EQ(pr::PhoneListTitle(t.selection, firma()), t.phone) << t.selection;
        EXPECT_EQ(pr::AddressListSubtitle(t.selection, firma()), t.address) << t.selection;
    }
    ASSERT_TRUE(pr::PrintAddressList(firma(), QStringLiteral("Fiske")));
    // The subtitle is put after the fixed word to form the job title.
    EXPECT_EQ(m_canvas.jobTitles, QStringList{QStringLiteral("Adresser Fiske")});
}

} // namespace
