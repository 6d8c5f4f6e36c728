// Changing the filter goes from the old rows to the new ones in one step; the existence
// question answers for the rows shown or all of them, with further terms, each time with the
// values it is given; moments read back exactly as written, however many share a text.

#include "storagefixture.h"

#include <QSignalSpy>

#include <algorithm>

using namespace orvika::core::storage;
using orvika::test::StorageTest;

namespace {

const QString Navn = QStringLiteral("Navn");
const QString Nr = QStringLiteral("Nr");

class FilterChangeTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto t = makeTable(leverDef());
        t->open();
        struct R {
            const char* navn;
            int nr;
            bool kunde;
            int aktiv;
        } rows[] = {
            {"Alfa", 1, true, 1},    {"Beta", 2, true, 10},   {"Gamma", 3, false, 3},
            {"Delta", 4, false, 12}, {"Epsilon", 5, true, 7},
        };
        for (const auto& r : rows) {
            t->append();
            t->field(Navn).setAsString(QString::fromUtf8(r.navn));
            t->field(Nr).setAsInteger(r.nr);
            t->field(QStringLiteral("Kunde")).setAsBoolean(r.kunde);
            t->field(QStringLiteral("aktiv")).setAsInteger(r.aktiv);
            t->post();
        }
    }
};

TEST_P(FilterChangeTest, GoesStraightToTheNewRows) {
    auto t = makeTable(leverDef());
    t->open();
    struct {
        const char* from; // empty: unfiltered
        const char* to;
        QStringList names;
    } cases[] = {
        {"", "Kunde=TRUE", {"Alfa", "Beta", "Epsilon"}},
        {"Kunde=TRUE", "aktiv>5", {"Beta", "Delta", "Epsilon"}},
        {"aktiv>5", "Kunde=FALSE AND aktiv<5", {"Gamma"}},
        {"Kunde=TRUE", "Nr>99", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        t->setFiltered(false);
        if (*c.from)
            t->setFilter(QString::fromLatin1(c.from));
        QSignalSpy changed(t.get(), &Table::dataChanged);
        t->setFilter(QString::fromLatin1(c.to));
        // Once: nothing in between shows the rows without a filter.
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(t->filtered());
        EXPECT_EQ(t->filterText(), QString::fromLatin1(c.to));
        EXPECT_EQ(namesInOrder(*t), c.names);
        t->first();
        EXPECT_EQ(t->eof(), c.names.isEmpty());
        if (!c.names.isEmpty()) {
            EXPECT_EQ(t->field(Navn).asString(), c.names.front());
        }
    }

    // An expression the grammar refuses changes nothing.
    t->setFilter(QStringLiteral("aktiv>5"));
    EXPECT_THROW(t->setFilter(QStringLiteral("aktiv>>5")), Error);
    EXPECT_EQ(t->filterText(), QStringLiteral("aktiv>5"));
    EXPECT_EQ(t->recordCount(), 3);

    // On a closed table it is kept for the open.
    t->close();
    t->setFilter(QStringLiteral("Kunde=FALSE"));
    t->open();
    EXPECT_EQ(namesInOrder(*t), (QStringList{"Delta", "Gamma"}));
}

TEST_P(FilterChangeTest, ExistsForTheRowsShownOrAllWithTheValuesGiven) {
    auto t = makeTable(leverDef());
    auto term = [](const char* text) { return parseFilter(QString::fromLatin1(text)).terms; };
    struct {
        const char* filter; // on the table; empty: none
        Rows rows;
        const char* extra;
        bool want;
    } cases[] = {
        {"", Rows::All, "aktiv>11", true},
        {"", Rows::All, "aktiv>12", false},
        {"Kunde=TRUE", Rows::Shown, "aktiv>11", false}, // Delta is no customer
        {"Kunde=TRUE", Rows::All, "aktiv>11", true},
        {"Kunde=TRUE", Rows::Shown, "aktiv>9", true},
        {"Kunde=TRUE", Rows::Shown, "Navn='Gamma'", false},
        {"Kunde=FALSE", Rows::Shown, "Navn='Gamma'", true},
        {"Nr>99", Rows::Shown, "", false},
        {"Nr>4", Rows::Shown, "", true},
    };
    for (bool open : {false, true}) {
        if (open)
            t->open();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.filter) + " / " + c.extra + (open ? " open" : " closed"));
            if (*c.filter)
                t->setFilter(QString::fromLatin1(c.filter));
            else
                t->setFiltered(false);
            EXPECT_EQ(t->exists(c.rows, *c.extra ? term(c.extra) : std::vector<FilterComparison>{}),
                      c.want);
        }
    }
    // The question leaves the current record where it was.
    t->setFiltered(false);
    t->last();
    const Bookmark at = t->bookmark();
    EXPECT_TRUE(t->exists(Rows::Shown, term("Nr=1")));
    EXPECT_EQ(t->bookmark(), at);
}

TEST_P(FilterChangeTest, MomentsReadBackAsWritten) {
    auto t = makeTable(leverDef());
    t->open();
    t->setFiltered(false);
    // More moments than are kept converted, some sharing a text, some a day, with and without
    // milliseconds.
    std::vector<QDateTime> written;
    const QDateTime start(QDate(2024, 2, 27), QTime(23, 59, 58));
    for (int i = 0; i < 150; ++i) {
        QDateTime m = start.addSecs(qint64(i / 2) * 3607);
        if (i % 3 == 0)
            m = m.addMSecs(i + 1);
        written.push_back(m);
    }
    for (int i = 0; i < int(written.size()); ++i) {
        t->append();
        t->field(Navn).setAsString(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')));
        t->field(Nr).setAsInteger(100 + i);
        t->field(QStringLiteral("Dato")).setAsDateTime(written[size_t(i)]);
        t->post();
    }
    t->setFilter(QStringLiteral("Nr>=100"));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        int i = 0;
        for (t->first(); !t->eof(); t->next(), ++i) {
            ASSERT_LT(i, int(written.size()));
            EXPECT_EQ(t->field(QStringLiteral("Dato")).asDateTime(), written[size_t(i)]) << i;
        }
        EXPECT_EQ(i, int(written.size()));
        for (const RowValues& r : t->readRows(0, int(written.size())))
            EXPECT_EQ(r.values[size_t(t->field(QStringLiteral("Dato")).index())].toDateTime(),
                      written[size_t(r.values[2].toLongLong() - 100)]);
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, FilterChangeTest, ::testing::Values(ORVIKA_STORAGE_BACKENDS),
                         orvika::test::backendName);

namespace {

// Rows leave the rows shown one after the other, by an edit that takes them out of the filter
// or by deletion, starting at either end. Each time the row that followed (or, at the end,
// the one before) is current, never an empty record, and every row is taken exactly once,
// also when there are more rows than one read brings.
class RowsLeavingTest : public StorageTest {};

TEST_P(RowsLeavingTest, EachRowLeavesOnceAndANeighbourBecomesCurrent) {
    const QString Kunde = QStringLiteral("Kunde");
    for (int n : {5, 64, 70, 400}) {
        for (bool fromLast : {true, false}) {
            for (bool byDelete : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << n << " rows, from the " << (fromLast ? "last" : "first") << ", by "
                             << (byDelete ? "deletion" : "edit"));
                auto t = makeTable(leverDef());
                t->open();
                t->emptyTable();
                for (int i = 1; i <= n; ++i) {
                    t->append();
                    t->field(Navn).setAsString(
                        QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')));
                    t->field(Nr).setAsInteger(i);
                    t->field(Kunde).setAsBoolean(true);
                    t->post();
                }
                t->setFilter(QStringLiteral("Kunde=TRUE"));
                ASSERT_EQ(t->recordCount(), n);
                fromLast ? t->last() : t->first();
                QStringList taken;
                for (int left = n; left > 0 && !t->isEmpty(); --left) {
                    taken << t->field(Navn).asString();
                    if (byDelete) {
                        t->remove();
                    } else {
                        t->edit();
                        t->field(Kunde).setAsBoolean(false);
                        t->post();
                    }
                }
                QStringList expected;
                for (int i = 1; i <= n; ++i)
                    expected << QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'));
                if (fromLast)
                    std::reverse(expected.begin(), expected.end());
                EXPECT_EQ(taken, expected);
                EXPECT_TRUE(t->isEmpty());
                EXPECT_EQ(t->recordCount(), 0);
                t->setFiltered(false);
                EXPECT_EQ(t->recordCount(), byDelete ? 0 : n);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RowsLeavingTest, ::testing::Values(ORVIKA_STORAGE_BACKENDS),
                         orvika::test::backendName);

} // namespace
