// Several employees on one PostgreSQL server, each with a login role of their own in the
// groups the administrator's set-up made: they number companies together without a gap or a
// twin, the second of two saves of one company is refused, an exclusive open keeps the other
// out, a read-only user browses and may not save, and nobody's program creates anything.

#include "core/database/datafiler/serverfixture.h"
#include "database/datafiler/lysbakkengine.h"
#include "database/rules/recordrules.h"
#include "rulesfixture.h"
#include "storage/error.h"
#include "support/servers.h"
#include "support/tempprofile.h"

#include <QSet>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace orvika::core::database;
namespace cs = orvika::core::storage;
using orvika::test::ServerPlace;
using orvika::test::TempProfile;
using orvika::test::TestDataModule;

namespace {

// Every test has the ServerPlace fixture create the alias, adds login roles to it and opens one
// TestDataModule per role, so that two modules in one process stand for two employees' programs.
// Work goes through the modules' tables. The outcome is read from those tables, from the cs::Error
// a refused call throws, or over the administrator's connection, independently of the program
// being tested. Roles are added after SetUp has created the alias and before a program connects
// with them.
const QString kAlias = QStringLiteral("Vindral");
const QStringList kTables{QStringLiteral("FirmaTable"), QStringLiteral("KontaktTable")};
// Per thread, so the two together insert 400 companies.
constexpr int kCompanies = 200;

class ServerUsers : public ::testing::Test {
protected:
    void SetUp() override {
        ORVIKA_REQUIRE_SERVER(m_place.available(), "ORVIKA_TEST_PG_ADMIN not set");
        m_place.create(kAlias);
    }
    std::unique_ptr<TestDataModule> program(const QString& role) {
        // The false tells the module not to create the tables: they have to be there from the
        // set-up already.
        return std::make_unique<TestDataModule>(m_place.connect(role), kAlias, false, kTables);
    }
    // Relations in the alias' schema: what an employee must never add to.
    QString relations() const {
        // pg_class holds indexes, sequences and views as well as tables, so an extra index alone
        // would change the count. The schema's name is the alias in lower case.
        return m_place.adminValue(
            QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                           "c.relnamespace WHERE n.nspname = 'vindral'"));
    }

    // Declared before m_place, so it is constructed first and destroyed last.
    TempProfile m_profile;
    ServerPlace m_place;
};

struct Work {
    QList<qint64> numbers;
    QString failure;
};

// Runs on a thread of its own, where an exception that got out would end the whole process. A
// storage error is therefore kept as text in out.failure, which the test looks at after the join.
void insertCompanies(TestDataModule& dm, std::latch& start, Work& out) {
    try {
        RecordRules rules(dm);
        rules.install();
        dm.openAll();
        auto& lever = dm["FirmaTable"];
        // Opening the tables is done by now. The latch lets go when the second thread arrives, so
        // the inserts overlap instead of running one series after the other.
        start.arrive_and_wait();
        for (int i = 0; i < kCompanies; ++i) {
            rules.setAskCompanyKind(false);
            lever.insert();
            // The number is read before post(): it is given when the row is begun, not when it is
            // saved.
            out.numbers << lever.field("Nr").asInteger();
            lever.field("Navn").setAsString(QStringLiteral("Firma %1").arg(i));
            lever.post();
        }
        dm.closeAll();
    } catch (const cs::Error& e) {
        out.failure = e.message() + QStringLiteral(": ") + e.detail();
    }
}

TEST_F(ServerUsers, TwoEmployeesWorkTogetherOnTheirOwnRoles) {
    const QString kari = m_place.addUser(QStringLiteral("Kari"));
    const QString ola = m_place.addUser(QStringLiteral("ola"));
    // Counted after the roles are added and before any program connects, so a difference later can
    // only come from the programs' work.
    const QString before = relations();
    auto a = program(kari);
    auto b = program(ola);

    // Numbering at the same moment: one unbroken series, no number twice.
    {
        std::latch start(2);
        Work wa, wb;
        std::thread ta([&] { insertCompanies(*a, start, wa); });
        std::thread tb([&] { insertCompanies(*b, start, wb); });
        ta.join();
        tb.join();
        // A failed thread leaves a short or empty list, which would make the checks below
        // misleading and front() invalid.
        ASSERT_TRUE(wa.failure.isEmpty()) << wa.failure.toStdString();
        ASSERT_TRUE(wb.failure.isEmpty()) << wb.failure.toStdString();
        QList<qint64> all = wa.numbers + wb.numbers;
        std::sort(all.begin(), all.end());
        // The set drops twins, so a size of 400 means no number came twice. With 20001 lowest and
        // 20400 highest, 400 different numbers fill the range and leave no gap.
        EXPECT_EQ(QSet<qint64>(all.begin(), all.end()).size(), 2 * kCompanies);
        EXPECT_EQ(all.front(), 20001);
        EXPECT_EQ(all.back(), 20001 + 2 * kCompanies - 1);
    }
    EXPECT_EQ(relations(), before);

    // The same company edited by both: the second save is refused.
    auto& la = (*a)["FirmaTable"];
    auto& lb = (*b)["FirmaTable"];
    la.open();
    lb.open();
    // Both threads used the same names, so this one exists twice. The clash below needs both
    // tables to stand on the same one of the two rows.
    ASSERT_TRUE(la.findKey(QStringLiteral("Firma 7")));
    ASSERT_TRUE(lb.findKey(QStringLiteral("Firma 7")));
    la.edit();
    // Both edits begin before either save, and neither is refused for the other's sake. The clash
    // shows first at post().
    lb.edit();
    la.field("Navn").setAsString(QStringLiteral("Firma 7 (Kari)"));
    lb.field("Navn").setAsString(QStringLiteral("Firma 7 (Ola)"));
    la.post();
    try {
        lb.post();
        ADD_FAILURE() << "the second save overwrote the first";
    } catch (const cs::Error& e) {
        EXPECT_EQ(e.code(), cs::code::RecordChanged);
        EXPECT_TRUE(e.message().contains(QStringLiteral("endret av en annen bruker")))
            << e.message().toStdString();
    }
    lb.cancel();

    // An exclusive open by one keeps the other out.
    la.close();
    lb.close();
    la.setExclusive(true);
    la.open();
    try {
        lb.open();
        ADD_FAILURE() << "a table opened exclusively by another user was opened";
    } catch (const cs::Error& e) {
        EXPECT_EQ(e.code(), cs::code::TableCannotOpen);
    }
    la.close();
    // The same open that was just refused now works, so it was the exclusive hold that stopped it
    // and not missing rights.
    EXPECT_NO_THROW(lb.open());
}

TEST_F(ServerUsers, AReadOnlyUserBrowsesAndIsRefusedASave) {
    const QString kari = m_place.addUser(QStringLiteral("kari"));
    const QString les = m_place.addUser(QStringLiteral("Leser"), true);
    {
        auto a = program(kari);
        auto& lever = (*a)["FirmaTable"];
        lever.open();
        for (const char* n : {"Alfa", "Beta"}) {
            lever.append();
            lever.field("Navn").setAsString(QString::fromLatin1(n));
            lever.post();
        }
    }
    auto r = program(les);
    auto& lever = (*r)["FirmaTable"];
    lever.open();
    EXPECT_EQ(lever.recordCount(), 2);
    lever.first();
    EXPECT_EQ(lever.field("Navn").asString(), QStringLiteral("Alfa"));
    // A read-only user may begin an edit and change the field in memory; the refusal comes when
    // the row is posted.
    lever.edit();
    lever.field("Navn").setAsString(QStringLiteral("Omega"));
    try {
        lever.post();
        ADD_FAILURE() << "a read-only user saved";
    } catch (const cs::Error& e) {
        EXPECT_EQ(e.reason(), cs::Reason::NoRights);
        EXPECT_TRUE(e.message().contains(QStringLiteral("«%1» har bare lesetilgang").arg(les)))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(m_place.database)) << e.message().toStdString();
        // The detail must not show the user the SQL statement that failed.
        EXPECT_FALSE(e.detail().contains(QLatin1String("UPDATE"))) << e.detail().toStdString();
    }
    lever.cancel();
    // Read past the program, to see what is really stored. The ORDER BY fixes the text whatever
    // order the rows lie in.
    EXPECT_EQ(m_place.adminValue(QStringLiteral(
                  "SELECT string_agg(\"Navn\", ',' ORDER BY \"Navn\") FROM vindral.\"Lever\"")),
              QStringLiteral("Alfa,Beta"));
}

TEST_F(ServerUsers, AUserListedByTheAdministratorLogsInByTheProgramsName) {
    const QString kari = m_place.addUser(QStringLiteral("KariAnne"));
    const QString les = m_place.addUser(QStringLiteral("Leser"), true);
    std::vector<std::pair<QString, bool>> listed;
    for (const cs::ServerUser& u : m_place.admin().users(kAlias))
        listed.emplace_back(u.name, u.readOnly);
    // Only the expected list is sorted, so users() itself has to return the roles ordered by name.
    std::vector<std::pair<QString, bool>> expected{{kari, false}, {les, true}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // Added again read-only, the user leaves the writing group.
    m_place.admin().addUser(kAlias, QStringLiteral("KariAnne_") + kari.section(QLatin1Char('_'), 1),
                            m_place.password(kari), true);
    for (const cs::ServerUser& u : m_place.admin().users(kAlias)) {
        if (u.name == kari) {
            EXPECT_TRUE(u.readOnly);
        }
    }
    // Added as "KariAnne", logged in as the program names its users (in upper case).
    LysbakkEngine engine;
    engine.setProtocol(Protocol::TcpIp);
    engine.setServerName(m_place.serverName());
    engine.setUserName(kari.toUpper());
    engine.setPassword(m_place.password(kari));
    engine.setActive(true);
    auto db = engine.openSession();
    // The role is read-only by now, and that still has to count as access to the alias.
    EXPECT_NO_THROW(db->requireAccess(kAlias));
}

} // namespace
