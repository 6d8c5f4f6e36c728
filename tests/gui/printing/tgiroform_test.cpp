// The giro window on the offscreen platform: its start values, the layout buttons, and a
// batch from its button through to the postings.

#include "core/register/registerfixture.h"
#include "database/rules/recordrules.h"
#include "printing/tgiroform.h"
#include "settings/settings.h"
#include "support/recordingcanvas.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace orvika::test;
namespace gp = orvika::gui::printing;
namespace st = orvika::core::settings;

namespace {

// Runs the giro window against a register of three customers, with printing and questions answered
// in the test. SetUp fills the register and leaves the first company current, so a form that gets
// the tables afterwards starts from company 12001. TearDown undoes this from the inside out:
// tables, then rules, then the base fixture.
class GiroFormTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        orvika::core::database::InstallRecordRules(*m_dm);
        st::WriteInteger(QStringLiteral("Skriver_VisDialog"), 1);
        for (int i = 1; i <= 3; ++i) {
            // Set ahead of each insert, so the kind comes from the Kunde value given below and not
            // from a question.
            orvika::core::database::CurrentRecordRules()->setAskCompanyKind(false);
            addCompany(
                {{"Nr", 12000 + i}, {"Navn", QStringLiteral("Firma %1").arg(i)}, {"Kunde", true}});
        }
        firma().first();
    }
    void TearDown() override {
        m_dm->closeAll();
        orvika::core::database::RemoveRecordRules();
        RegisterTest::TearDown();
    }
};

TEST_F(GiroFormTest, StartValuesAndABatchFromItsButton) {
    st::WriteString(QStringLiteral("Firma_Navn"), QStringLiteral("Eget Firma AS"));
    st::WriteString(QStringLiteral("Firma_KontoNr"), QStringLiteral("1234.56.78903"));
    gp::TGiroForm form;
    // The tables go in before FormShow, because the payer's number and name come from the current
    // company.
    form.setTables(&firma(), &poster());
    form.FormShow();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Utskrift av giroblanketter"));
    EXPECT_EQ(form.kronerEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(form.oreEdit()->text(), QStringLiteral("00"));
    EXPECT_EQ(form.accountEdit()->text(), QStringLiteral("1234.56.78903"));
    EXPECT_EQ(form.customerNumber()->text(), QStringLiteral("12001"));
    EXPECT_EQ(form.payerName()->text(), QStringLiteral("Firma 1"));
    EXPECT_EQ(form.mode(), 1);
    QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("Blankett2")),
                      Qt::LeftButton);
    EXPECT_EQ(form.mode(), 2);
    // The form is not called here: moving the table alone has to change the payer.
    firma().next();
    EXPECT_EQ(form.payerName()->text(), QStringLiteral("Firma 2")); // follows the current company

    RecordingCanvas printer;
    // Declared after the canvas, so it is destroyed first and never outlives what it refers to.
    InstalledPrinter installed(printer);
    // Queued before the click, because the whole batch, question included, runs inside it.
    m_ui.answerYes();
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("SkrivUtAlle")), Qt::LeftButton);
    // Three customers give three pages and three postings, but the approval question comes once
    // for the batch.
    EXPECT_EQ(printer.pages, 3);
    EXPECT_EQ(poster().recordCount(), 3);
    EXPECT_EQ(m_ui.shown.filter(QStringLiteral("Er utskrifter godkjent for føring i regnskapet ?"))
                  .size(),
              1);
}

} // namespace
