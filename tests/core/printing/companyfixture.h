#pragma once
// The print tests with a company table: the catalogue's company and posting tables in a real
// embedded database, and the recording canvas as the printer.

#include "core/register/registerfixture.h"
#include "database/rules/recordrules.h"
#include "printfixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QVariantMap>

namespace orvika::test {

class CompanyPrintTest : public PrintTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<RegisterDataModule>(m_dir.path(), QStringLiteral("Firmadata"));
        m_dm->openAll();
    }
    void TearDown() override { m_dm.reset(); }

    core::storage::Table& firma() { return m_dm->firma(); }
    void addCompany(const QVariantMap& values) {
        // With the record rules on, the companies here come with their numbers: no kind question.
        if (auto* rules = core::database::CurrentRecordRules())
            rules->setAskCompanyKind(false);
        firma().append();
        for (auto it = values.begin(); it != values.end(); ++it)
            firma().field(it.key()).setValue(it.value());
        firma().post();
    }
    // n customers "Firma 01" ... with every field of a label filled.
    void addCustomers(int n, int firstNr = 12001) {
        for (int i = 0; i < n; ++i)
            addCompany({{"Nr", firstNr + i},
                        {"Navn", QStringLiteral("Firma %1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                        {"Kontakt", QStringLiteral("Kari")},
                        {"Postadresse", QStringLiteral("Postboks %1").arg(i)},
                        {"Gateadresse", QStringLiteral("Storgata %1").arg(i)},
                        {"Postnr", QStringLiteral("0150")},
                        {"Poststed", QStringLiteral("Oslo")},
                        {"Kunde", true}});
    }
    QStringList names(int page) const {
        return m_canvas.textStrings(page).filter(
            QRegularExpression(QStringLiteral("^Firma \\d+$")));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<RegisterDataModule> m_dm;
};

} // namespace orvika::test
