// Two programs on one shared database insert companies, complaints and postings at the
// same moment; every number handed out must be different. Each "program" is a thread with
// its own connection, tables and rules.

#include "database/rules/recordrules.h"
#include "rulesfixture.h"
#include "storage/backend.h"
#include "storage/error.h"
#include "support/servers.h"
#include "support/tempprofile.h"

#include <QSet>
#include <gtest/gtest.h>
#include <latch>
#include <optional>
#include <thread>

using namespace orvika::core::database;
namespace cs = orvika::core::storage;
using orvika::test::TempProfile;
using orvika::test::TestDataModule;
using orvika::test::TestPlace;

namespace {

const QStringList kTables{QStringLiteral("FirmaTable"), QStringLiteral("ReklamasjonTable"),
                          QStringLiteral("PosteringTable")};
constexpr int kRounds = 40;

struct Numbers {
    QList<qint64> company, complaint, posting;
    QString failure;
};

// One program: kRounds companies, complaints and postings, one at a time as a user makes
// them; or (`bulk`) kRounds companies as an import makes them: in batches, each company
// posted right after it is filled.
void program(TestPlace& place, std::latch& start, Numbers& out, bool bulk = false) {
    try {
        TestDataModule dm(place.connect(false), place.alias, false, kTables);
        auto rules = std::make_unique<RecordRules>(dm);
        rules->install();
        dm.openAll();
        auto& lever = dm["FirmaTable"];
        auto& rek = dm["ReklamasjonTable"];
        auto& post = dm["PosteringTable"];
        start.arrive_and_wait();
        std::optional<cs::Batch> batch;
        if (bulk) {
            rules->setBulkInsert(true);
            batch.emplace(dm.database(), 7);
        }
        for (int i = 0; i < kRounds; ++i) {
            rules->setAskCompanyKind(false); // as the imports do: no question
            lever.insert();
            out.company << lever.field("Nr").asInteger();
            lever.field("Navn").setAsString(QStringLiteral("Firma"));
            lever.post();
            if (bulk)
                continue;
            rek.insert();
            out.complaint << rek.field("id").asInteger();
            rek.post();
            post.insert();
            out.posting << qint64(post.field("REGNR").asFloat());
            post.post();
        }
        if (batch)
            batch->commit();
        dm.closeAll();
        rules.reset();
    } catch (const cs::Error& e) {
        out.failure = e.message() + QStringLiteral(": ") + e.detail();
    }
}

class ConcurrentNumbering : public ::testing::TestWithParam<bool> {};

TEST_P(ConcurrentNumbering, TwoProgramsNeverShareANumber) {
    const bool bulk = GetParam();
    TempProfile profile;
    TestPlace place(ORVIKA_RULES_ON_PG);
    ORVIKA_REQUIRE_SERVER(place.available(), "no PostgreSQL server (ORVIKA_TEST_PG)");
    { TestDataModule create(place.connect(true), place.alias, true, kTables); }
    std::latch start(2);
    Numbers a, b;
    std::thread ta([&] { program(place, start, a, bulk); });
    std::thread tb([&] { program(place, start, b, bulk); });
    ta.join();
    tb.join();
    ASSERT_TRUE(a.failure.isEmpty()) << a.failure.toStdString();
    ASSERT_TRUE(b.failure.isEmpty()) << b.failure.toStdString();

    auto allDifferent = [](const QList<qint64>& x, const QList<qint64>& y) {
        QSet<qint64> seen;
        for (qint64 n : x + y)
            if (seen.contains(n))
                return false;
            else
                seen.insert(n);
        return true;
    };
    EXPECT_TRUE(allDifferent(a.company, b.company));
    EXPECT_TRUE(allDifferent(a.complaint, b.complaint));
    EXPECT_TRUE(allDifferent(a.posting, b.posting));

    // The numbering rule still holds: one unbroken series from the first number.
    QList<qint64> companies = a.company + b.company;
    std::sort(companies.begin(), companies.end());
    EXPECT_EQ(companies.front(), 20001);
    EXPECT_EQ(companies.back(), 20001 + 2 * kRounds - 1);
    if (!bulk) {
        QList<qint64> complaints = a.complaint + b.complaint;
        std::sort(complaints.begin(), complaints.end());
        EXPECT_EQ(complaints.back(), 2 * kRounds);
    }

    // Nothing is left held once both programs are done.
    auto db = place.connect(false);
    cs::NumberReservation holds(*db);
    EXPECT_TRUE(holds.held(place.alias, QStringLiteral("Lever.Nr")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, ConcurrentNumbering, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "InBulkLoops" : "OneAtATime");
                         });

} // namespace
