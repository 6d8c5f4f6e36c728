// Rows read by position (Table::readRows) are exactly the rows a walk with next() visits,
// in the same order, whichever way the pages are read (forward by key, backward by key, far
// jumps by offset), and reading them never moves the current record.

#include "storagefixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

using namespace orvika::core::storage;
using orvika::test::StorageTest;

namespace {

const QString Navn = QStringLiteral("Navn");
const QString Nr = QStringLiteral("Nr");
const QString Kode = QStringLiteral("KODE");

struct Seen {
    qint64 rowid = 0;
    QString navn;
    QString kode;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.rowid << ':' << s.navn.toStdString() << ':' << s.kode.toStdString();
}

std::vector<Seen> walk(Table& t) {
    std::vector<Seen> out;
    const int kode = t.hasField(Kode) ? t.field(Kode).index() : -1;
    for (t.first(); !t.eof(); t.next())
        out.push_back({t.bookmark().rowid, t.field(0).asString(),
                       kode >= 0 ? t.rawValue(kode).toString() : QString()});
    return out;
}

Seen seen(const Table& t, const RowValues& r) {
    const TableDef& d = t.definition();
    QString kode;
    for (size_t i = 0; i < d.fields.size(); ++i)
        if (d.fields[i].name == Kode)
            kode = r.values[i].toString();
    return {r.rowid, r.values[0].toString(), kode};
}

enum class Order { Forward, Backward, Scattered };

// Every row by pages of `page` rows, the pages read in the given order; the current record
// must be where it was afterwards.
std::vector<Seen> byPages(Table& t, int page, Order order) {
    const Bookmark at = t.bookmark();
    const QVariant first = t.field(0).value();
    const int pages = (t.recordCount() + page - 1) / page + 1; // one past the end: empty
    std::vector<int> sequence(static_cast<size_t>(pages));
    for (int p = 0; p < pages; ++p)
        sequence[size_t(p)] = p;
    if (order == Order::Backward)
        std::reverse(sequence.begin(), sequence.end());
    if (order == Order::Scattered) // far jumps first, then their neighbours
        std::stable_partition(sequence.begin(), sequence.end(), [](int p) { return p % 3 == 0; });
    std::vector<std::vector<RowValues>> read(static_cast<size_t>(pages));
    for (int p : sequence)
        read[size_t(p)] = t.readRows(p * page, page);
    EXPECT_TRUE(read.back().empty());
    EXPECT_EQ(t.bookmark(), at);
    EXPECT_EQ(t.field(0).value(), first);
    std::vector<Seen> out;
    for (const auto& rows : read)
        for (const RowValues& r : rows)
            out.push_back(seen(t, r));
    return out;
}

void expectPagesMatchWalk(Table& t, const char* what) {
    const std::vector<Seen> walked = walk(t);
    t.moveBy(walked.size() / 2); // somewhere in the middle, to show it stays there
    for (int page : {1, 4, 7})
        for (Order order : {Order::Forward, Order::Backward, Order::Scattered}) {
            t.refresh(); // forget range edges: each order starts from nothing
            EXPECT_EQ(byPages(t, page, order), walked)
                << what << ", pages of " << page << ", order " << int(order);
        }
}

class ReadRowsTest : public StorageTest {
protected:
    // Duplicate and differently cased names, Norwegian letters, unwritten numbers.
    void fill() {
        auto t = makeTable(leverDef());
        t->open();
        const char* names[] = {"Berg",  "berg", "Åsen", "Dal",  "Berg", "Ødegård", "Aal",
                               "Fjell", "dal",  "Elv",  "Zeta", "Æra",  "Hage",    "Berg",
                               "Gran",  "Ask",  "Ilen", "Kløv", "Lia",  "Myr"};
        int i = 0;
        for (const char* n : names) {
            t->append();
            t->field(Navn).setAsString(QString::fromUtf8(n));
            if (i % 4 != 1)
                t->field(Nr).setAsInteger(i % 5); // ties and nulls
            t->field(QStringLiteral("Kunde")).setAsBoolean(i % 3 == 0);
            t->post();
            ++i;
        }
    }
    static void calcKode(Table& t) {
        t.field(Kode).setAsString(t.field(Navn).asString().left(2) +
                                  QString::number(t.field(Nr).asInteger()));
    }
};

} // namespace

TEST_P(ReadRowsTest, MatchTheWalkForEachOrderAndFilter) {
    fill();
    struct Case {
        const char* index;
        const char* filter;
    } cases[] = {
        {"Navn", ""},
        {"", ""},   // storage order
        {"Nr", ""}, // nulls first, ties by row
        {"Nr", "Kunde = TRUE"},
        {"Navn", "Navn > 'c' AND Navn < 'Ø'"},
        {"Navn", "Navn = 'zzz'"}, // nothing shown
    };
    for (const Case& c : cases) {
        auto t = makeTable(leverDef());
        t->setIndex(QString::fromUtf8(c.index));
        if (*c.filter) {
            t->setFilterText(QString::fromUtf8(c.filter));
            t->setFiltered(true);
        }
        t->onCalcFields = calcKode;
        t->open();
        expectPagesMatchWalk(*t, (std::string(c.index) + " / " + c.filter).c_str());
    }
}

TEST_P(ReadRowsTest, FillCalculatedFieldsWithoutTouchingTheCurrentRecord) {
    fill();
    auto t = makeTable(leverDef());
    int calls = 0;
    t->onCalcFields = [&calls](Table& tt) {
        ++calls;
        calcKode(tt);
    };
    t->open();
    t->next();
    const QString current = t->field(Kode).asString();
    calls = 0;
    const std::vector<RowValues> rows = t->readRows(2, 5);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(calls, 5);
    for (const RowValues& r : rows)
        EXPECT_EQ(seen(*t, r).kode,
                  seen(*t, r).navn.left(2) + QString::number(r.values[2].toLongLong()));
    EXPECT_EQ(t->field(Kode).asString(), current);
    EXPECT_EQ(t->recNo(), 2);

    // An edit in progress keeps its buffer.
    t->edit();
    t->field(Navn).setAsString(QStringLiteral("Endret"));
    t->readRows(0, 20);
    EXPECT_EQ(t->state(), Table::State::Edit);
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Endret"));
    EXPECT_TRUE(t->modified());
    t->cancel();
}

// Rows read by their place relative to a record are the walk's rows around it, read in any
// order and from any distance; places before the first row are empty, none after the last.
// Counts that stop at a limit are exact below it and say nothing at it.
TEST_P(ReadRowsTest, AroundARecordAndCountsUpToALimit) {
    fill();
    struct Case {
        const char* index;
        const char* filter;
    } cases[] = {{"Navn", ""}, {"Nr", ""}, {"Navn", "Kunde = TRUE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " / " + c.filter);
        auto t = makeTable(leverDef());
        t->setIndex(QString::fromUtf8(c.index));
        if (*c.filter) {
            t->setFilterText(QString::fromUtf8(c.filter));
            t->setFiltered(true);
        }
        t->onCalcFields = calcKode;
        t->open();
        const std::vector<Seen> walked = walk(*t);
        const int n = int(walked.size());
        for (int o : {0, n / 2, n - 1}) {
            t->first();
            t->moveBy(o);
            const Bookmark origin = t->bookmark();
            for (int page : {1, 3, 64}) {
                t->refresh(); // forget what earlier reads left to continue from
                std::vector<Seen> around;
                // Far pages first (counted from the record), then their neighbours.
                std::vector<int> firsts;
                for (int f = -o - page; f < n - o + page; f += page)
                    firsts.push_back(f);
                std::stable_partition(firsts.begin(), firsts.end(),
                                      [&](int f) { return (f / page) % 3 == 0; });
                std::map<int, std::vector<RowValues>> got;
                for (int f : firsts)
                    got[f] = t->readRowsAround(origin, f, page);
                for (const auto& [f, rows] : got)
                    for (size_t i = 0; i < rows.size(); ++i) {
                        const int place = o + f + int(i); // the row's place in the walk
                        if (place < 0) {
                            EXPECT_EQ(rows[i].rowid, 0) << place;
                            continue;
                        }
                        ASSERT_LT(place, n) << "a row past the last";
                        around.push_back(seen(*t, rows[i]));
                    }
                EXPECT_EQ(around, walked) << "from row " << o << ", pages of " << page;
            }
        }
        // Counts up to a limit.
        t->first();
        t->moveBy(n / 2);
        t->refresh();
        EXPECT_EQ(t->recordCountUpTo(n + 1), std::optional<int>(n));
        t->refresh();
        EXPECT_EQ(t->recordCountUpTo(n), std::nullopt);
        t->refresh();
        EXPECT_EQ(t->recNoUpTo(n / 2 + 1), std::optional<int>(n / 2 + 1));
        t->refresh();
        t->last(); // the list read from its end: the place of the last row is not known
        EXPECT_EQ(t->recNoUpTo(1), std::nullopt);
        EXPECT_EQ(t->recNoUpTo(n), std::optional<int>(n));
    }
    // A record no longer shown has no rows around it.
    auto t = makeTable(leverDef());
    t->open();
    t->next();
    const Bookmark gone = t->bookmark();
    t->remove();
    EXPECT_TRUE(t->readRowsAround(gone, -2, 5).empty());
}

// A calculated-fields hook that throws, wherever the table runs it, leaves the calculated
// fields of the rows read afterwards filled as before.
TEST_P(ReadRowsTest, CalculatedFieldsAreFilledAgainAfterTheHookThrew) {
    fill();
    const struct Case {
        const char* where;
        std::function<void(Table&)> act;
    } cases[] = {
        {"edit", [](Table& t) { t.edit(); }},
        {"move", [](Table& t) { t.next(); }},
        {"rows by position", [](Table& t) { t.readRows(0, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto t = makeTable(leverDef());
        bool fail = false;
        t->onCalcFields = [&fail](Table& tt) {
            if (fail)
                throw Error(code::General, QStringLiteral("regnefeil"));
            calcKode(tt);
        };
        t->open();
        fail = true;
        EXPECT_THROW(c.act(*t), Error);
        fail = false;
        for (const RowValues& r : t->readRows(0, 4))
            EXPECT_EQ(seen(*t, r).kode,
                      seen(*t, r).navn.left(2) + QString::number(r.values[2].toLongLong()));
    }
}

TEST_P(ReadRowsTest, FollowTheMasterTheTableWasGiven) {
    addCompanies(
        {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gamma")}); // Nr 1..3
    {
        auto k = makeTable(kontaktDef());
        k->open();
        for (int i = 0; i < 14; ++i) {
            k->append();
            k->field(Nr).setAsInteger(1 + i % 3);
            k->field(QStringLiteral("Kontakt"))
                .setAsString(QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')));
            k->post();
        }
    }
    auto firma = makeTable(leverDef());
    auto kontakt = makeTable(kontaktDef()); // its definition names no master at all
    firma->open();
    kontakt->setMaster(firma.get(), Nr, Nr);
    kontakt->open();
    for (int m = 0; m < 3; ++m) {
        const std::vector<Seen> walked = walk(*kontakt);
        EXPECT_EQ(walked.size(), m == 0 ? 5u : m == 1 ? 5u : 4u);
        for (int page : {1, 2, 4})
            for (Order order : {Order::Forward, Order::Backward, Order::Scattered}) {
                kontakt->refresh();
                EXPECT_EQ(byPages(*kontakt, page, order), walked)
                    << "master row " << m << ", pages of " << page;
            }
        firma->next();
    }
    firma->close();
    EXPECT_TRUE(kontakt->readRows(0, 10).empty());
}

TEST_P(ReadRowsTest, PagesReadBeforeAWriteDoNotLeadTheNextRead) {
    fill();
    auto t = makeTable(leverDef());
    t->open();
    // Range edges known for positions 0..7; the insert below shifts every row by one.
    t->readRows(0, 4);
    t->readRows(4, 4);
    t->append();
    t->field(Navn).setAsString(QStringLiteral("Aaaa")); // sorts among the å words, near the end
    t->post();
    t->append();
    t->field(Navn).setAsString(QStringLiteral("Abc")); // first
    t->post();
    std::vector<Seen> walked = walk(*t);
    std::vector<Seen> paged;
    for (int p = 0; p * 4 < int(walked.size()); ++p)
        for (const RowValues& r : t->readRows(p * 4, 4))
            paged.push_back(seen(*t, r));
    EXPECT_EQ(paged, walked);

    // A removal the same way: the next page after a read must not skip or repeat a row.
    t->readRows(0, 4);
    t->first();
    t->remove();
    walked = walk(*t);
    paged.clear();
    for (const RowValues& r : t->readRows(0, 4))
        paged.push_back(seen(*t, r));
    for (const RowValues& r : t->readRows(4, 4))
        paged.push_back(seen(*t, r));
    walked.resize(8);
    EXPECT_EQ(paged, walked);
}

TEST_P(ReadRowsTest, OutsideTheRowsAndOnAClosedTable) {
    fill();
    auto t = makeTable(leverDef());
    EXPECT_THROW(t->readRows(0, 5), Error);
    t->open();
    EXPECT_TRUE(t->readRows(-1, 5).empty());
    EXPECT_TRUE(t->readRows(0, 0).empty());
    EXPECT_EQ(t->readRows(18, 10).size(), 2u);
    EXPECT_TRUE(t->readRows(20, 10).empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadRowsTest, ::testing::Values(ORVIKA_STORAGE_BACKENDS),
                         orvika::test::backendName);
