// The contacts an export reads a block of companies ahead are those the contact table shows
// for each company as it follows the company table, and the table follows again afterwards.

#include "exchange/contactsahead.h"
#include "exchangefixture.h"

namespace orvika::test::exchange {
namespace {

namespace ex = orvika::core::exchange;

class ContactsAheadTest : public ExchangeTest {
protected:
    // Per company of the walk: the names of its contacts, as the linked table shows them.
    std::vector<QStringList> followed() {
        std::vector<QStringList> out;
        for (m_lever->first(); !m_lever->eof(); m_lever->next()) {
            QStringList names;
            for (m_kontakt->first(); !m_kontakt->eof(); m_kontakt->next())
                names << m_kontakt->field(QStringLiteral("Kontakt")).asString();
            out.push_back(names);
        }
        return out;
    }
    std::vector<QStringList> readAhead(int block) {
        const int name = int(m_kontakt->definition().field(QStringLiteral("Kontakt")) -
                             m_kontakt->definition().fields.data());
        std::vector<QStringList> out;
        ex::ContactsAhead ahead(*m_lever, *m_kontakt, block);
        EXPECT_EQ(m_kontakt->master(), nullptr); // let go while the walk runs
        for (m_lever->first(); !m_lever->eof(); m_lever->next()) {
            QStringList names;
            for (const auto& row : ahead.current())
                names << row[std::size_t(name)].toString();
            out.push_back(names);
        }
        return out;
    }
};

TEST_F(ContactsAheadTest, GivesEachCompanyWhatTheLinkedTableShowsAndLinksItAgain) {
    // Names out of number order, so the walk's order (by name) is not the contacts' order.
    std::vector<Row> companies;
    for (int i = 0; i < 9; ++i)
        companies.push_back({{"Navn", QStringLiteral("Firma %1").arg(9 - i)}});
    addCompanies(companies);
    std::vector<Row> contacts;
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < i % 3; ++k) // every third company has none
            contacts.push_back({{"Nr", 12001 + i},
                                {"Kontakt", QStringLiteral("Person %1-%2").arg(i).arg(k)},
                                {"Stilling", k == 0 ? QStringLiteral("sjef") : QString()}});
    contacts.push_back({{"Nr", 99999}, {"Kontakt", QStringLiteral("Uten firma")}});
    addContacts(contacts);

    const std::vector<QStringList> expected = followed();
    ASSERT_EQ(expected.size(), 9u);
    for (int block : {1, 2, 4, 256}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(readAhead(block), expected);
        EXPECT_EQ(m_kontakt->master(), m_lever.get());
    }
    // Once linked again the table follows the company table as before.
    EXPECT_EQ(followed(), expected);

    // The contact table's own filter holds for the rows read ahead too.
    m_kontakt->setFilterText(QStringLiteral("Stilling='sjef'"));
    m_kontakt->setFiltered(true);
    const std::vector<QStringList> bosses = followed();
    EXPECT_EQ(readAhead(2), bosses);
    int withBoss = 0;
    for (const QStringList& names : bosses)
        withBoss += int(names.size());
    EXPECT_EQ(withBoss, 6);
}

TEST_F(ContactsAheadTest, AContactTableWithoutTheLinkIsReadAsItStands) {
    addCompanies({{{"Navn", QStringLiteral("A")}}, {{"Navn", QStringLiteral("B")}}});
    addContacts({{{"Nr", 12001}, {"Kontakt", QStringLiteral("Kari")}},
                 {{"Nr", 12002}, {"Kontakt", QStringLiteral("Per")}}});
    m_kontakt->setMaster(nullptr, QString(), QString());
    ex::ContactsAhead ahead(*m_lever, *m_kontakt);
    m_lever->first();
    EXPECT_EQ(ahead.current().size(), 2u); // every contact the table shows
    EXPECT_EQ(m_kontakt->master(), nullptr);
}

} // namespace
} // namespace orvika::test::exchange
