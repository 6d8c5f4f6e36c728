// The table layer against a real database: navigation, fields, writes, filters, order,
// master-detail, bookmarks, concurrency, locks and crash safety. Every case runs on SQLite
// and (when a server is given) on PostgreSQL.

#include "storagefixture.h"

#include "storage/datasource.h"

#include <QDateTime>
#include <QSignalSpy>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvika::core::storage;
using orvika::test::BackendKind;
using orvika::test::StorageTest;

namespace {

const QString Navn = QStringLiteral("Navn");
const QString Nr = QStringLiteral("Nr");

// Turns a refusal into a number that can be compared: the code of the Error that f throws, or -1
// when f returns normally. Tables of cases can therefore use -1 for "accepted". An exception that
// is not an Error passes through and fails the test.
int errorCode(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.code();
    }
    return -1;
}

} // namespace

TEST_P(StorageTest, NavigatesInIndexOrderWithStates) {
    // Added out of order and in mixed case. The expected order alfa, bravo, Charlie, Delta comes
    // from the active index on Navn in leverDef and ignores case; a plain comparison of character
    // codes would put Charlie and Delta first.
    addCompanies({QStringLiteral("Delta"), QStringLiteral("alfa"), QStringLiteral("Charlie"),
                  QStringLiteral("bravo")});
    auto t = makeTable(leverDef());
    EXPECT_EQ(t->state(), Table::State::Inactive);
    t->open();
    EXPECT_EQ(t->state(), Table::State::Browse);
    EXPECT_EQ(t->recordCount(), 4);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("alfa"));
    EXPECT_EQ(t->recNo(), 1);
    t->next();
    // Field names are looked up without regard to case: the definition says Navn.
    EXPECT_EQ(t->field(QStringLiteral("navn")).asString(), QStringLiteral("bravo"));
    // moveBy returns the rows really moved. From bravo, row 2 of 4, a request for 5 stops at row
    // 4, so the answer is 2 and eof is set.
    EXPECT_EQ(t->moveBy(5), 2);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Delta"));
    EXPECT_EQ(t->recNo(), 4);
    // Reaching eof left the cursor on the last row, not behind it, so one step back shows Charlie
    // (row 3) and not Delta again.
    t->prior();
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Charlie"));
    t->first();
    // A step back from the first row sets bof and leaves the record where it is.
    t->prior();
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("alfa"));
    t->last();
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Delta"));

    t->edit();
    EXPECT_EQ(t->state(), Table::State::Edit);
    t->cancel();
    // Cancelling an insert returns to the record that was current before it, here Delta.
    t->insert();
    EXPECT_EQ(t->state(), Table::State::Insert);
    t->cancel();
    EXPECT_EQ(t->state(), Table::State::Browse);
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Delta"));
    t->close();
    EXPECT_EQ(t->state(), Table::State::Inactive);
}

TEST_P(StorageTest, NavigatesAcrossManyChunksBothWays) {
    // More rows than several chunks of the rowid list, so moves cross window edges.
    auto t = makeTable(leverDef());
    t->open();
    {
        Batch batch(*m_db, 500);
        for (int i = 0; i < 3000; ++i) {
            t->append();
            // Padding to five digits makes name order equal to number order: "Firma 00999" sorts
            // before "Firma 01000". The loops below depend on it, since they walk by name and
            // compare Nr.
            t->field(Navn).setAsString(QStringLiteral("Firma %1").arg(i, 5, 10, QLatin1Char('0')));
            t->field(Nr).setAsInteger(i);
            t->post();
        }
        batch.commit();
    }
    auto u = makeTable(leverDef());
    u->open();
    int n = 0;
    // n counts up to 3000 here and down again in the next loop, whose first check expects 2999. A
    // row skipped or shown twice at a window edge breaks the sequence at once, in either
    // direction.
    for (u->first(); !u->eof(); u->next())
        ASSERT_EQ(u->field(Nr).asInteger(), n++);
    EXPECT_EQ(n, 3000);
    for (u->last(); !u->bof(); u->prior())
        ASSERT_EQ(u->field(Nr).asInteger(), --n);
    EXPECT_EQ(n, 0);
    // Nr starts at 0 and recNo at 1, so the company numbered 1500 is record 1501. Moving by -700
    // then gives Nr 800 and record 801, which shows that the position stays right after a search
    // and a long jump.
    u->findNearest(QStringLiteral("Firma 01500"));
    EXPECT_EQ(u->field(Nr).asInteger(), 1500);
    EXPECT_EQ(u->recNo(), 1501);
    EXPECT_EQ(u->moveBy(-700), -700);
    EXPECT_EQ(u->field(Nr).asInteger(), 800);
    EXPECT_EQ(u->recNo(), 801);
    EXPECT_EQ(u->recordCount(), 3000);
    u->last();
    EXPECT_EQ(u->recNo(), 3000);
}

// Worked through for the limit of 6 units: "12345" plus an emoji would be 5 + 2 = 7, so the emoji
// is dropped whole and 5 units remain; "1234" plus an emoji is exactly 6 and only the x goes; of
// four emoji, three fit.
TEST_P(StorageTest, StringLongerThanItsSizeIsCut) {
    // Postnr is String(6). A character outside the BMP takes two units and is never split.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("1234567890"), QStringLiteral("123456")},
        {QStringLiteral("12345\U0001F600"), QStringLiteral("12345")},
        {QStringLiteral("1234\U0001F600x"), QStringLiteral("1234\U0001F600")},
        {QStringLiteral("123456\U0001F600"), QStringLiteral("123456")},
        {QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600"),
         QStringLiteral("\U0001F600\U0001F600\U0001F600")},
        {QStringLiteral("12\U0001F600"), QStringLiteral("12\U0001F600")},
    };
    auto t = makeTable(leverDef());
    t->open();
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        t->insert();
        t->field(QStringLiteral("Postnr")).setAsString(in);
        // Navn holds 30. The expected text further down is 30 characters long but more than 30
        // bytes in UTF-8, because Æ, Ø and Å take two bytes each, so the size must count
        // characters and not bytes.
        t->field(Navn).setAsString(QStringLiteral("Ærlig Øvre Åsen AS og mange flere ord her") +
                                   in);
        // Checked before the post and again after a refresh: the cut happens on assignment, and
        // the stored value is the same as the one the user saw.
        EXPECT_EQ(t->field(QStringLiteral("Postnr")).asString(), out);
        t->post();
        t->refresh();
        EXPECT_EQ(t->field(QStringLiteral("Postnr")).asString(), out);
        EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Ærlig Øvre Åsen AS og mange fl"));
        // Half of a surrogate pair has no UTF-8 form and would come out as the replacement
        // character, so its absence shows that no pair was split.
        EXPECT_FALSE(
            t->field(QStringLiteral("Postnr")).asString().toUtf8().contains("\xef\xbf\xbd"));
    }
}

// Each value goes in once as text and once as an integer, because both setters must apply the same
// limits. A code of -1 marks a value that is accepted, as errorCode returns it when nothing is
// thrown. The accepted values sit on the edge of their type: 32767, 65535 and -2147483648.
TEST_P(StorageTest, ValuesOutsideTheirTypeAreRefused) {
    struct Case {
        const char* field;
        const char* text;
        int code;
    } cases[] = {
        {"aktiv", "40000", code::MaxValue},
        {"aktiv", "-40000", code::MinValue},
        {"aktiv", "32767", -1},
        {"KontoInn", "-1", code::MinValue},
        {"KontoInn", "65536", code::MaxValue},
        {"KontoInn", "65535", -1},
        {"Nr", "3000000000", code::MaxValue},
        {"Nr", "-2147483648", -1},
    };
    auto t = makeTable(leverDef());
    t->open();
    // Fields take values only while a record is being edited or inserted; in browse state each
    // assignment would fail with a different code.
    t->insert();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        Field f = t->field(QString::fromLatin1(c.field));
        EXPECT_EQ(errorCode([&] { f.setAsString(QString::fromLatin1(c.text)); }), c.code);
        // Parsed as 64 bits so that 3000000000 reaches the setter whole; as an int it would
        // already have changed before the range check could see it.
        EXPECT_EQ(errorCode([&] { f.setAsInteger(QString::fromLatin1(c.text).toLongLong()); }),
                  c.code);
    }
}

TEST_P(StorageTest, RequiredFieldEmptyOnPostIsRefusedAndNothingIsWritten) {
    auto t = makeTable(kontaktDef());
    t->open();
    t->insert();
    t->field(Nr).setAsInteger(5);
    // Kontakt is required in kontaktDef and has no value yet. The refused post leaves the table in
    // Insert with Nr still 5, so the user can fill in the missing field and post again.
    EXPECT_EQ(errorCode([&] { t->post(); }), code::FieldRequired);
    EXPECT_EQ(t->state(), Table::State::Insert);
    t->field(QStringLiteral("Kontakt")).setAsString(QStringLiteral("Kari"));
    t->post();
    // One row, not two: the refused attempt stored nothing.
    EXPECT_EQ(t->recordCount(), 1);
}

TEST_P(StorageTest, MissingTableAndMissingAlias) {
    // The two failures have codes of their own, so a caller can tell a missing table in a known
    // alias from an alias that was never registered.
    TableDef def = leverDef();
    def.tableName = QStringLiteral("Finnesikke");
    auto t = makeTable(def);
    EXPECT_EQ(errorCode([&] { t->open(); }), code::TableCannotOpen);
    auto u = makeTable(leverDef());
    u->setDatabaseName(QStringLiteral("Ukjent_alias"));
    EXPECT_EQ(errorCode([&] { u->open(); }), code::DatabaseMissing);
    EXPECT_FALSE(u->active());
}

TEST_P(StorageTest, NullIsDistinctFromEmptyWhereTheTypeNeedsIt) {
    auto t = makeTable(leverDef());
    t->open();
    t->insert();
    t->field(Navn).setAsString(QStringLiteral("A"));
    // Being assigned is what counts, not the content: a null QString makes the memo an empty text
    // that is not null, and 0 makes Saldo a real zero. Nr and Dato are never assigned and stay
    // null.
    t->field(QStringLiteral("Notat")).setAsString(QString());
    t->field(QStringLiteral("Saldo")).setAsFloat(0);
    t->post();
    t->refresh();
    EXPECT_TRUE(t->field(Nr).isNull());
    // A null number reads as 0, so isNull is the only way to tell it from a stored zero.
    EXPECT_EQ(t->field(Nr).asInteger(), 0);
    EXPECT_FALSE(t->field(QStringLiteral("Saldo")).isNull());
    EXPECT_TRUE(t->field(QStringLiteral("Dato")).isNull());
    EXPECT_FALSE(t->field(QStringLiteral("Notat")).isNull());
    EXPECT_TRUE(t->field(QStringLiteral("Bransje")).isNull()); // String: unwritten reads as empty
    EXPECT_EQ(t->field(QStringLiteral("Bransje")).asString(), QString());
}

TEST_P(StorageTest, TypedValuesRoundTrip) {
    auto t = makeTable(leverDef());
    t->open();
    t->insert();
    // The length is given because the data starts with a zero byte; without it the array would end
    // there and hold nothing.
    const QByteArray bytes("\x00\x01\xff\x7f", 4);
    const QDateTime when(QDate(2026, 3, 14), QTime(9, 26, 53));
    t->field(Navn).setAsString(QStringLiteral("Ål"));
    // Text uses a decimal comma in both directions: "-1234,5" is stored as the number -1234.5 and
    // reads back with the comma.
    t->field(QStringLiteral("saldo")).setAsString(QStringLiteral("-1234,5"));
    t->field(QStringLiteral("KUNDE")).setAsBoolean(true);
    t->field(QStringLiteral("Dato")).setAsDateTime(when);
    t->field(QStringLiteral("Bilde")).setAsBytes(bytes);
    t->field(QStringLiteral("Notat")).setAsString(QStringLiteral("linje 1\nlinje 2 «æøå»"));
    t->post();
    // A second Table reads the row from the database, so the checks cannot be met by values still
    // held in the first one.
    auto u = makeTable(leverDef());
    u->open();
    EXPECT_DOUBLE_EQ(u->field(QStringLiteral("Saldo")).asFloat(), -1234.5);
    EXPECT_EQ(u->field(QStringLiteral("Saldo")).asString(), QStringLiteral("-1234,5"));
    EXPECT_TRUE(u->field(QStringLiteral("Kunde")).asBoolean());
    EXPECT_EQ(u->field(QStringLiteral("Dato")).asDateTime(), when);
    EXPECT_EQ(u->field(QStringLiteral("Dato")).asString(), QStringLiteral("14.03.2026 09:26:53"));
    EXPECT_EQ(u->field(QStringLiteral("Bilde")).asBytes(), bytes);
    EXPECT_EQ(u->field(QStringLiteral("Notat")).asString(),
              QStringLiteral("linje 1\nlinje 2 «æøå»"));
}

// On a new server session the open's checks, the table's lock and the first screen of rows
// come in one round trip; a second open of the table on the session too. A table that is
// not there, or held, is still refused with its own error.
TEST_P(StorageTest, ATableOpensOnAFreshSessionInOneRoundTrip) {
    if (kind() != orvika::test::BackendKind::PostgreSQL)
        GTEST_SKIP() << "the embedded database has no round trips";
    addCompanies({QStringLiteral("Alfa"), QStringLiteral("Beta")});
    // A session of its own is needed: the one behind m_db has already worked with this table in
    // SetUp and addCompanies.
    auto db = connect();
    for (int pass = 0; pass < 2; ++pass) {
        auto t = makeTable(leverDef(), db.get());
        // The count spans both the open and the walk over the two rows, so the rows must arrive
        // with the open; a separate fetch would make it 2.
        const qint64 before = db->roundTripCount();
        t->open();
        EXPECT_EQ(namesInOrder(*t), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
        EXPECT_EQ(db->roundTripCount() - before, 1) << "pass " << pass;
        t->close();
    }
    TableDef missing = leverDef();
    missing.tableName = QStringLiteral("Finnesikke");
    auto gone = makeTable(missing, db.get());
    EXPECT_EQ(errorCode([&] { gone->open(); }), code::TableCannotOpen);
    // held locks the table exclusively through m_db, and other then tries a shared open from the
    // second session. Once held is closed the same Table object opens, so a refused open leaves it
    // usable.
    auto held = makeTable(leverDef());
    held->setExclusive(true);
    held->open();
    auto other = makeTable(leverDef(), db.get());
    EXPECT_EQ(errorCode([&] { other->open(); }), code::TableCannotOpen);
    held->close();
    other->open();
    EXPECT_EQ(other->recordCount(), 2);
}

TEST_P(StorageTest, MemosAndPicturesAreReadWhenAskedAndKeptByWrites) {
    const QString notat = QStringLiteral("Notat"), bilde = QStringLiteral("Bilde");
    // About 16000 characters, different for each record, so a memo taken from the wrong row cannot
    // pass for the right one.
    auto memoOf = [](int i) { return QStringLiteral("notat %1 ").arg(i).repeated(2000); };
    {
        auto w = makeTable(leverDef());
        w->open();
        for (int i = 0; i < 20; ++i) {
            w->append();
            w->field(Navn).setAsString(QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')));
            w->field(notat).setAsString(memoOf(i));
            w->field(bilde).setAsBytes(QByteArray(300, char('a' + i)));
            w->post();
        }
    }
    auto t = makeTable(leverDef());
    t->open();
    // The open stands on F00, so three steps lead to F03.
    t->moveBy(3); // F03
    // Moving and reading short fields never reads a memo; the first look at one reads the
    // record's memos and pictures together, once.
    qint64 before = m_db->statementCount();
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("F03"));
    EXPECT_EQ(m_db->statementCount(), before);
    EXPECT_EQ(t->field(notat).asString(), memoOf(3));
    EXPECT_EQ(t->field(bilde).asBytes(), QByteArray(300, 'd'));
    EXPECT_EQ(t->field(notat).asString(), memoOf(3));
    // Three reads of two long fields cost one statement. The second look at the memo is answered
    // from what the first one fetched.
    EXPECT_EQ(m_db->statementCount(), before + 1);
    t->next();
    EXPECT_EQ(t->field(notat).asString(), memoOf(4));

    // An edit of another field keeps the memo and the picture.
    t->edit();
    // Only Postnr is assigned, and nothing here has read the picture of F04. The post must not
    // write an empty picture over the stored one; 'e' is 'a' + 4.
    t->field(QStringLiteral("Postnr")).setAsString(QStringLiteral("0150"));
    t->post();
    t->refresh();
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("F04"));
    EXPECT_EQ(t->field(notat).asString(), memoOf(4));
    EXPECT_EQ(t->field(bilde).asBytes(), QByteArray(300, 'e'));
    // A changed memo is what the record shows after the post and what the next reader sees.
    t->edit();
    t->field(notat).setAsString(QStringLiteral("ny"));
    EXPECT_EQ(t->field(notat).asString(), QStringLiteral("ny"));
    t->post();
    EXPECT_EQ(t->field(notat).asString(), QStringLiteral("ny"));
    // Opened after the post, so it shows what was stored and not what t still holds.
    auto u = makeTable(leverDef());
    u->open();
    ASSERT_TRUE(u->findKey(QStringLiteral("F04")));
    EXPECT_EQ(u->field(notat).asString(), QStringLiteral("ny"));
    // A new record starts empty and never reads another's memo.
    t->insert();
    EXPECT_TRUE(t->field(notat).isNull());
    t->cancel();

    // Rows read by position leave the memos out; a calculated field asking for one gets its
    // own row's memo, and the current record stays as it was.
    t->onCalcFields = [&](Table& x) {
        // Runs for rows other than the current one too, so x.field(notat) must answer for the row
        // being calculated. For F10 the first nine characters are "notat 10 ".
        x.field(QStringLiteral("KODE")).setAsString(x.field(notat).asString().left(9));
    };
    ASSERT_TRUE(t->findKey(QStringLiteral("F07")));
    // Positions count from 0 and F00 is at 0, so this asks for F10, F11 and F12 while the cursor
    // stays on F07.
    const auto rows = t->readRows(10, 3);
    ASSERT_EQ(rows.size(), 3u);
    // Places in the field list of leverDef, counted from 0: Notat is 10 and KODE is 13. Inserting
    // or moving a field there means changing these numbers.
    const int kode = 13, notatIx = 10;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[size_t(i)].values[size_t(kode)].toString(), memoOf(10 + i).left(9));
        // An invalid value marks a memo that was left out of the row, although the calculated
        // field beside it was made from that same memo.
        EXPECT_FALSE(rows[size_t(i)].values[size_t(notatIx)].isValid());
    }
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("F07"));
    EXPECT_EQ(t->field(notat).asString(), memoOf(7));
    EXPECT_EQ(t->field(QStringLiteral("KODE")).asString(), memoOf(7).left(9));
}

// ---- filters ----

class FilterTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        // A skip or a failed assertion in the base SetUp only returns from that function, so this
        // one has to check for it; going on would use m_db while it is null.
        if (IsSkipped() || HasFatalFailure())
            return;
        auto t = makeTable(leverDef());
        t->open();
        // The values sit on the edges the filters ask about: a Saldo of exactly 0, an aktiv of
        // exactly 10, and dates on the first and last day of 2026 and one day outside each. Postnr
        // repeats Nr as text. KontoInn, Notat and Bransje are never written, so they stay null.
        struct R {
            const char* navn;
            int nr;
            bool kunde, lev, utstyr;
            double saldo;
            int aktiv;
            QDate dato;
        } rows[] = {
            {"Alfa", 12001, true, false, false, 100, 1, QDate(2026, 1, 1)},
            {"Beta", 12002, true, true, true, -5, 10, QDate(2025, 12, 31)},
            {"Gamma", 20001, false, true, false, 0, 3, QDate(2026, 12, 31)},
            {"O'Neill", 20002, false, false, true, 7.5, 12, QDate(2027, 1, 1)},
        };
        for (const auto& r : rows) {
            t->append();
            t->field(Navn).setAsString(QString::fromUtf8(r.navn));
            t->field(Nr).setAsInteger(r.nr);
            t->field(QStringLiteral("Kunde")).setAsBoolean(r.kunde);
            t->field(QStringLiteral("Leverandor")).setAsBoolean(r.lev);
            t->field(QStringLiteral("Utstyr")).setAsBoolean(r.utstyr);
            t->field(QStringLiteral("Saldo")).setAsFloat(r.saldo);
            t->field(QStringLiteral("aktiv")).setAsInteger(r.aktiv);
            t->field(QStringLiteral("Dato")).setAsDateTime(QDateTime(r.dato, QTime(0, 0)));
            t->field(QStringLiteral("Postnr")).setAsString(QString::number(r.nr));
            t->post();
        }
    }

    // Opens a fresh table for each expression, so one case cannot influence the next. The names
    // come back in Navn order, not in the order the rows were stored.
    QStringList filtered(const QString& expr) {
        auto t = makeTable(leverDef());
        t->open();
        t->setFilterText(expr);
        t->setFiltered(true);
        return namesInOrder(*t);
    }
};

// Limits are included: Alfa on 01.01.2026 and Gamma on 31.12.2026 are inside the date range, while
// Beta and O'Neill are each one day outside. "aktiv<10" compares numbers: Gamma with 3 passes,
// though as text "3" sorts after "10".
TEST_P(FilterTest, SelectsWhatTheExpressionSays) {
    // The syntax is forgiving: field names, TRUE, NULL and AND in any case, spaces anywhere
    // between the parts, a number without quotes for a text field, and a quote inside a text
    // without doubling, as in 'O'Neill'. An empty expression selects all rows.
    const std::pair<const char*, QStringList> cases[] = {
        {"KUNDE=TRUE", {"Alfa", "Beta"}},
        {"Leverandor=True and Kunde=True", {"Beta"}},
        {"UTSTYR=TRUE", {"Beta", "O'Neill"}},
        {"Utstyr=true", {"Beta", "O'Neill"}},
        {"kunde=false", {"Gamma", "O'Neill"}},
        {"Saldo >= 0", {"Alfa", "Gamma", "O'Neill"}},
        {"aktiv<10", {"Alfa", "Gamma"}},
        {"Nr=12001 AND aktiv=1", {"Alfa"}},
        {"Nr<>12001 AND Nr<20000", {"Beta"}},
        {"DATO<='31.12.2026' AND DATO>='01.01.2026'", {"Alfa", "Gamma"}},
        {"Navn='beta'", {"Beta"}},
        {"Navn='O'Neill'", {"O'Neill"}},
        {"Postnr='12002'", {"Beta"}},
        {"Postnr=20001", {"Gamma"}},
        {"  Saldo > -5.5   AND   Saldo<0 ", {"Beta"}},
        {"Nr<>NULL", {"Alfa", "Beta", "Gamma", "O'Neill"}},
        {"Saldo=null AND Kunde=TRUE", {}},
        {"Nr=12001 AND Dato<>NULL", {"Alfa"}},
        {"", {"Alfa", "Beta", "Gamma", "O'Neill"}},
    };
    for (const auto& [expr, expected] : cases) {
        SCOPED_TRACE(expr);
        EXPECT_EQ(filtered(QString::fromUtf8(expr)), expected);
    }
}

// filterTerm writes the current value in the syntax that setFilterText reads, so each term is both
// compared as text and used as a filter. Numbers lose needless decimals (-5), dates are written
// dd.mm.yyyy, and a null gives =NULL.
TEST_P(FilterTest, FilterTermOfAFieldSelectsTheRowsWithItsValue) {
    struct Case {
        const char* row;
        const char* field;
        const char* term;
        QStringList expected;
    } cases[] = {
        {"O'Neill", "Saldo", "Saldo=7.5", {"O'Neill"}},
        {"Beta", "Saldo", "Saldo=-5", {"Beta"}},
        {"Beta", "Nr", "Nr=12002", {"Beta"}},
        {"Gamma", "Kunde", "Kunde=FALSE", {"Gamma", "O'Neill"}},
        {"O'Neill", "Navn", "Navn='O'Neill'", {"O'Neill"}},
        {"Alfa", "Dato", "Dato='01.01.2026'", {"Alfa"}},
        {"Alfa", "Postnr", "Postnr='12001'", {"Alfa"}},
        {"Alfa", "KontoInn", "KontoInn=NULL", {"Alfa", "Beta", "Gamma", "O'Neill"}},
    };
    auto t = makeTable(leverDef());
    t->open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        t->setFiltered(false);
        ASSERT_TRUE(t->findKey(QString::fromUtf8(c.row)));
        const QString term = t->field(QString::fromUtf8(c.field)).filterTerm();
        EXPECT_EQ(term, QString::fromUtf8(c.term));
        // Other rows may share the value: Kunde=FALSE taken from Gamma also finds O'Neill, and
        // KontoInn=NULL finds all four because no row was given one.
        EXPECT_EQ(filtered(term), c.expected);
    }
}

TEST_P(FilterTest, TextThatLooksLikeSqlIsOnlyALiteral) {
    const char* cases[] = {
        "Navn='x'' OR 1=1 --'",
        "Navn='x' OR '1'='1'",
        "Navn='a'); DELETE FROM \"Lever\"; --'",
    };
    for (const char* expr : cases) {
        SCOPED_TRACE(expr);
        // An empty result and not an error: the quoted text is compared with Navn as a value, and
        // no company has such a name.
        EXPECT_EQ(filtered(QString::fromUtf8(expr)), QStringList());
    }
    EXPECT_EQ(filtered(QString()).size(), 4); // and nothing was deleted
}

TEST_P(FilterTest, ExpressionsItCannotTakeAreErrorsAndLeaveTheFilterAsItWas) {
    const char* cases[] = {
        "Ukjent=TRUE",        // unknown field
        "KODE='x'",           // calculated, not stored
        "Dato<='32.12.2026'", // no such day
        "Dato<='2026-12-31'", // not dd.mm.yyyy
        "Kunde==TRUE",
        "Kunde=TRUE OR Nr=1",
        "Kunde=TRUE AND",
        "Navn='abc",
        "Kunde=1",    // a number is no boolean
        "Nr='12001'", // a text is no number
        "Saldo >= 0; DROP TABLE Lever",
        "1=1",
        "Nr=12001x",
        "(Kunde=TRUE)",
        "Navn='Alfa'' AND Kunde=TRUE'", // the text ends before AND; the stray quote is garbage
        "Nr=99999999999999999999",      // beyond 64 bits: an error, not 0
        "Nr>-99999999999999999999",
        "Nr<NULL", // NULL only with = and <>
    };
    auto t = makeTable(leverDef());
    t->open();
    // A valid filter that shows Alfa and Beta. After each refused text both the filter text and
    // the count of 2 are checked, because a refusal that changed just one of them would leave the
    // table showing rows that its filter does not describe.
    t->setFilterText(QStringLiteral("Kunde=TRUE"));
    t->setFiltered(true);
    for (const char* expr : cases) {
        SCOPED_TRACE(expr);
        EXPECT_EQ(errorCode([&] { t->setFilterText(QString::fromUtf8(expr)); }), code::General);
        EXPECT_EQ(t->filterText(), QStringLiteral("Kunde=TRUE"));
        EXPECT_EQ(t->recordCount(), 2);
    }
}

TEST_P(FilterTest, EditedRecordLeavesTheFilteredTable) {
    auto t = makeTable(leverDef());
    t->open();
    t->setFilterText(QStringLiteral("aktiv<10"));
    t->setFiltered(true);
    ASSERT_EQ(t->recordCount(), 2);
    t->first();
    ASSERT_EQ(t->field(Navn).asString(), QStringLiteral("Alfa"));
    t->edit();
    // Alfa goes from 1 to 10 and no longer meets aktiv<10. The post takes it out of the table at
    // once, without a refresh, and the cursor lands on Gamma, the next row still shown.
    t->field(QStringLiteral("aktiv")).setAsInteger(10);
    t->post();
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Gamma"));
    EXPECT_EQ(namesInOrder(*t), QStringList{QStringLiteral("Gamma")});
}

TEST_P(FilterTest, AggregatesOverTheRowsShownOrAllWithFurtherTerms) {
    // Further terms are passed as structures and not as text: a number carries its value as a
    // string, a boolean carries it in the last member.
    FilterComparison atLeast20000{Nr, FilterComparison::Op::Ge, FilterComparison::Kind::Number,
                                  QStringLiteral("20000")};
    FilterComparison utstyr{QStringLiteral("Utstyr"),
                            FilterComparison::Op::Eq,
                            FilterComparison::Kind::Boolean,
                            {},
                            true};
    // Under Kunde=TRUE the sum of Saldo is 100 - 5 = 95. Rows::All drops the table's own filter
    // but keeps the further terms, so the highest Nr with equipment goes from 12002 to 20002. With
    // no qualifying row the answer is an invalid QVariant, for Sum as well, which keeps "no rows"
    // apart from a sum of 0.
    struct Case {
        const char* filter; // empty: not filtered
        Aggregate fn;
        const char* field;
        Rows rows;
        std::vector<FilterComparison> extra;
        QVariant expected; // invalid: no row qualifies
    } cases[] = {
        {"", Aggregate::Max, "Nr", Rows::Shown, {}, 20002},
        {"Kunde=TRUE", Aggregate::Max, "Nr", Rows::Shown, {}, 12002},
        {"Kunde=TRUE", Aggregate::Max, "Nr", Rows::All, {}, 20002},
        {"Kunde=TRUE", Aggregate::Min, "Saldo", Rows::Shown, {}, -5.0},
        {"Kunde=TRUE", Aggregate::Sum, "Saldo", Rows::Shown, {}, 95.0},
        {"", Aggregate::Sum, "Saldo", Rows::Shown, {atLeast20000}, 7.5},
        {"Kunde=TRUE", Aggregate::Max, "Nr", Rows::Shown, {utstyr}, 12002},
        {"Kunde=TRUE", Aggregate::Max, "Nr", Rows::All, {utstyr}, 20002},
        {"Kunde=TRUE", Aggregate::Max, "Nr", Rows::Shown, {atLeast20000}, QVariant()},
        {"Nr>30000", Aggregate::Max, "Nr", Rows::Shown, {}, QVariant()},
        {"Nr>30000", Aggregate::Sum, "Saldo", Rows::Shown, {}, QVariant()},
        // Last in stored order, whatever the index says: Beta was posted after Alfa.
        {"Kunde=TRUE", Aggregate::Last, "Navn", Rows::Shown, {}, QStringLiteral("Beta")},
        {"", Aggregate::Last, "Navn", Rows::Shown, {}, QStringLiteral("O'Neill")},
        {"", Aggregate::Last, "Nr", Rows::Shown, {utstyr}, 20002},
    };
    auto t = makeTable(leverDef());
    t->open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + c.field + " " + std::to_string(int(c.fn)));
        t->setFilterText(QString::fromUtf8(c.filter));
        // An empty text in the case means filtering is switched off, not that an empty filter is
        // applied.
        t->setFiltered(*c.filter != 0);
        const QVariant v = t->aggregate(c.fn, QString::fromUtf8(c.field), c.rows, c.extra);
        ASSERT_EQ(v.isValid(), c.expected.isValid()) << v.toString().toStdString();
        if (c.expected.isValid()) {
            // Compared as text so that the int written in the case matches whatever integer type
            // the database hands back.
            EXPECT_EQ(v.toString(), c.expected.toString());
        }
    }
    // A closed table answers the same; an unknown field is an error.
    t->setFilterText(QStringLiteral("Kunde=TRUE"));
    t->setFiltered(true);
    t->close();
    // The filter text set before the close still counts: Beta is the only customer with equipment,
    // hence 12002.
    EXPECT_EQ(t->aggregate(Aggregate::Max, Nr, Rows::Shown, {utstyr}).toLongLong(), 12002);
    EXPECT_EQ(errorCode([&] { t->aggregate(Aggregate::Max, QStringLiteral("Ukjent")); }),
              code::General);
    // KODE is calculated on the client and has no column the database could aggregate, so it is
    // refused like an unknown name.
    EXPECT_EQ(errorCode([&] { t->aggregate(Aggregate::Max, QStringLiteral("KODE")); }),
              code::General);
}

TEST_P(FilterTest, GroupedSumsOverTheRowsShown) {
    auto t = makeTable(leverDef());
    t->open();
    // One more customer with equipment, and one row whose sum is null.
    t->append();
    // Delta falls into Beta's group, customers with equipment, and makes its sum -5 + 2.25 =
    // -2.75.
    t->field(Navn).setAsString(QStringLiteral("Delta"));
    t->field(Nr).setAsInteger(12003);
    t->field(QStringLiteral("Kunde")).setAsBoolean(true);
    t->field(QStringLiteral("Utstyr")).setAsBoolean(true);
    t->field(QStringLiteral("Saldo")).setAsFloat(2.25);
    t->post();
    t->append();
    // Epsilon gets neither Nr nor Saldo. It joins Gamma in false/false, where the null adds
    // nothing and the sum stays 0.
    t->field(Navn).setAsString(QStringLiteral("Epsilon"));
    t->field(QStringLiteral("Kunde")).setAsBoolean(false);
    t->field(QStringLiteral("Utstyr")).setAsBoolean(false);
    t->post();
    auto sums = [&](Rows rows) {
        std::map<QString, double> out;
        for (const GroupSum& g : t->groupedSum({QStringLiteral("Kunde"), QStringLiteral("Utstyr")},
                                               QStringLiteral("Saldo"), rows)) {
            // The keys come in the order the group fields were asked for, so "true/false" means
            // Kunde true and Utstyr false.
            EXPECT_EQ(g.keys.size(), 2u);
            out[g.keys[0].toString() + QLatin1Char('/') + g.keys[1].toString()] = g.sum;
        }
        return out;
    };
    const std::map<QString, double> all{{QStringLiteral("true/false"), 100},
                                        {QStringLiteral("true/true"), -2.75},
                                        {QStringLiteral("false/false"), 0},
                                        {QStringLiteral("false/true"), 7.5}};
    EXPECT_EQ(sums(Rows::Shown), all);
    t->setFilterText(QStringLiteral("Nr>=12002"));
    t->setFiltered(true);
    // Nr>=12002 removes Alfa with 12001, and the group true/false had no other row, so it
    // disappears instead of showing 0. Epsilon's null Nr fails the filter too, but Gamma keeps
    // false/false alive.
    const std::map<QString, double> shown{{QStringLiteral("true/true"), -2.75},
                                          {QStringLiteral("false/false"), 0},
                                          {QStringLiteral("false/true"), 7.5}};
    EXPECT_EQ(sums(Rows::Shown), shown);
    EXPECT_EQ(sums(Rows::All), all);
}

// ---- order ----

TEST_P(StorageTest, NorwegianOrderCaseInsensitiveWithAeOeAaAfterZ) {
    // "Ab" and "ab" differ only in case and are expected in the order they are added here, so
    // swapping them in this list would change the result.
    addCompanies({QStringLiteral("ørn"), QStringLiteral("Ål"), QStringLiteral("aa"),
                  QStringLiteral("Øst"), QStringLiteral("zeta"), QStringLiteral("åse"),
                  QStringLiteral("Æble"), QStringLiteral("Ab"), QStringLiteral("ab")});
    auto t = makeTable(leverDef());
    t->open();
    // ICU's Norwegian order (the same collator on both backends): "aa" is the old spelling
    // of å and sorts among the å words.
    EXPECT_EQ(namesInOrder(*t),
              (QStringList{QStringLiteral("Ab"), QStringLiteral("ab"), QStringLiteral("zeta"),
                           QStringLiteral("Æble"), QStringLiteral("ørn"), QStringLiteral("Øst"),
                           QStringLiteral("aa"), QStringLiteral("Ål"), QStringLiteral("åse")}));
    // findNearest goes to the first row that does not sort before the text. "øs" passes ørn and
    // stops at Øst, "b" has no match and lands on zeta, and an empty text gives the first row.
    const std::pair<const char*, const char*> nearest[] = {
        {"Ø", "ørn"}, {"øs", "Øst"}, {"Z", "zeta"}, {"æ", "Æble"},
        {"AB", "Ab"}, {"b", "zeta"}, {"ÅS", "åse"}, {"", "Ab"},
    };
    for (const auto& [prefix, expected] : nearest) {
        SCOPED_TRACE(prefix);
        t->findNearest(QString::fromUtf8(prefix));
        EXPECT_EQ(t->field(Navn).asString(), QString::fromUtf8(expected));
    }
    EXPECT_TRUE(t->findKey(QStringLiteral("ØST")));
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Øst"));
    // findKey wants the whole key, in any case: "Øs" is only the start of Øst and is not found. A
    // failed search leaves the cursor where it was.
    EXPECT_FALSE(t->findKey(QStringLiteral("Øs")));
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Øst"));
}

// Embedded, selecting a missing index makes it; on a server it orders by the field and creates
// nothing (the tables are the administrator's).
TEST_P(StorageTest, InsertedRowLandsAtItsPlaceAndSelectingAMissingIndexOrdersByItsField) {
    addCompanies({QStringLiteral("Berg"), QStringLiteral("Dal"), QStringLiteral("Fjell")});
    auto t = makeTable(leverDef());
    t->open();
    t->insert();
    t->field(Navn).setAsString(QStringLiteral("Elv"));
    // Number 0 makes the two orders differ: by name Elv is third, between Dal and Fjell, but by Nr
    // it comes before Berg with 1.
    t->field(Nr).setAsInteger(0);
    t->post();
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Elv"));
    // The new row is current after the post and already counted at its sorted place: Berg, Dal,
    // Elv.
    EXPECT_EQ(t->recNo(), 3);
    EXPECT_EQ(t->recordCount(), 4);
    t->next();
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Fjell"));

    const QString ix = Database::indexName(QStringLiteral("Lever"), QStringLiteral("Nr"));
    // SetUp made no index on Nr, which is what lets the check after setIndex show who creates one.
    EXPECT_FALSE(m_db->indexExists(m_alias, QStringLiteral("Lever"), ix));
    t->setIndex(QStringLiteral("NR"));
    EXPECT_EQ(m_db->indexExists(m_alias, QStringLiteral("Lever"), ix),
              kind() == BackendKind::SQLite);
    // The name comes back as the definition spells it, although it was selected as "NR".
    EXPECT_EQ(t->indexName(), QStringLiteral("Nr"));
    // An index over several fields is named after them in order; a memo cannot be a key.
    const QString pair = Database::indexName(
        QStringLiteral("Lever"), QStringList{QStringLiteral("Kunde"), QStringLiteral("Nr")});
    EXPECT_EQ(pair, QStringLiteral("Lever_Kunde_Nr"));
    // "kunde" is matched to the field Kunde, so the index gets the name built above and not one in
    // lower case. That is also why the second call finds it already there.
    m_db->createIndex(m_alias, leverDef(),
                      QStringList{QStringLiteral("kunde"), QStringLiteral("Nr")});
    EXPECT_TRUE(m_db->indexExists(m_alias, QStringLiteral("Lever"), pair));
    m_db->createIndex(m_alias, leverDef(),
                      QStringList{QStringLiteral("Kunde"), QStringLiteral("Nr")}); // again: no-op
    EXPECT_EQ(errorCode([&] {
                  m_db->createIndex(m_alias, leverDef(), QStringList{Nr, QStringLiteral("Notat")});
              }),
              code::General);
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Fjell")); // stays on its record
    EXPECT_EQ(namesInOrder(*t), (QStringList{QStringLiteral("Elv"), QStringLiteral("Berg"),
                                             QStringLiteral("Dal"), QStringLiteral("Fjell")}));
    // Searching follows the selected index: the key is now a number, and 2 belongs to Dal, the
    // second company added.
    EXPECT_TRUE(t->findKey(2));
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("Dal"));
}

// ---- master and detail ----

TEST_P(StorageTest, DetailFollowsItsMasterAndNewRowsGetTheMastersValue) {
    addCompanies({QStringLiteral("Alfa"), QStringLiteral("Beta")}); // Nr 1, 2
    auto firma = makeTable(leverDef());
    auto kontakt = makeTable(kontaktDef());
    firma->open();
    // Linked before the detail is opened, so its first read is already limited to Alfa's number.
    kontakt->setMaster(firma.get(), QStringLiteral("Nr"), QStringLiteral("Nr"));
    kontakt->open();
    EXPECT_TRUE(kontakt->isEmpty());

    kontakt->insert();
    // The master's current Nr is filled in by the insert itself, before any field is assigned; the
    // user types only the name.
    EXPECT_EQ(kontakt->field(Nr).asInteger(), 1);
    kontakt->field(QStringLiteral("Kontakt")).setAsString(QStringLiteral("Kari"));
    kontakt->post();
    EXPECT_EQ(kontakt->recordCount(), 1);
    EXPECT_EQ(kontakt->field(QStringLiteral("Kontakt")).asString(), QStringLiteral("Kari"));

    firma->next(); // Beta
    // Nothing is called on kontakt here. Moving the master is enough to change the rows the detail
    // shows.
    EXPECT_TRUE(kontakt->isEmpty());
    for (const char* name : {"Per", "Pål"}) {
        kontakt->append();
        kontakt->field(QStringLiteral("Kontakt")).setAsString(QString::fromUtf8(name));
        kontakt->post();
    }
    EXPECT_EQ(kontakt->recordCount(), 2);
    // Both contacts were appended without setting Nr, so the 2 can only have come from Beta.
    EXPECT_EQ(kontakt->field(Nr).asInteger(), 2);

    // Aggregates see the master's rows only, unless asked for all.
    EXPECT_EQ(kontakt->aggregate(Aggregate::Last, QStringLiteral("Kontakt")).toString(),
              QStringLiteral("Pål"));
    firma->first();
    EXPECT_EQ(kontakt->recordCount(), 1);
    EXPECT_EQ(kontakt->field(QStringLiteral("Kontakt")).asString(), QStringLiteral("Kari"));
    EXPECT_EQ(kontakt->aggregate(Aggregate::Last, QStringLiteral("Kontakt")).toString(),
              QStringLiteral("Kari"));
    EXPECT_EQ(kontakt->aggregate(Aggregate::Last, QStringLiteral("Kontakt"), Rows::All).toString(),
              QStringLiteral("Pål"));
    // Beta's contacts carry Nr 2, but with Alfa current the aggregate sees only Kari's row.
    EXPECT_EQ(kontakt->aggregate(Aggregate::Max, Nr).toInt(), 1);
    // A closed master has no current record, so the detail shows nothing, though three contacts
    // are stored.
    firma->close();
    EXPECT_TRUE(kontakt->isEmpty());
}

namespace {

// Companies whose name order is not their number order, one pair sharing a number, and
// 0-3 contacts each, the one numbered 7 with more than one read of details holds.
void addWalkData(Database& db, Table& firma, Table& kontakt, int companies) {
    Batch batch(db, 500);
    for (int i = 0; i < companies; ++i) {
        firma.append();
        firma.field(Navn).setAsString(QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0')));
        // 37 shares no factor with 300 or 400, the sizes used here, so the formula gives each
        // number from 1 to companies once, in scattered order: F000 gets 1, F001 gets 38, and with
        // 300 companies F009 gets 333 % 300 + 1 = 34. The last company takes 7 instead, which some
        // earlier company already has.
        firma.field(Nr).setAsInteger(i == companies - 1 ? 7 : (i * 37) % companies + 1);
        firma.post();
    }
    for (int nr = 1; nr <= companies; ++nr) {
        // Companies without contacts are part of the data on purpose: 8 % 4 = 0 gives none, 5
        // gives one and 3 gives three.
        const int n = nr == 7 ? 1100 : nr % 4;
        // Counts down so that stored order and name order differ: number 3 is stored as K3-3,
        // K3-2, K3-1, and the index on Kontakt has to turn that round.
        for (int j = n; j > 0; --j) {
            kontakt.append();
            kontakt.field(Nr).setAsInteger(nr);
            kontakt.field(QStringLiteral("Kontakt"))
                .setAsString(QStringLiteral("K%1-%2").arg(nr).arg(j));
            kontakt.post();
        }
    }
    batch.commit();
}

// Reads the detail as a user would, from its first row to its end. The call to first() also posts
// an edit still open in that table, so calling this can write to the database.
QStringList contactsShown(Table& kontakt) {
    QStringList out;
    for (kontakt.first(); !kontakt.eof(); kontakt.next())
        out << kontakt.field(QStringLiteral("Kontakt")).asString();
    return out;
}

} // namespace

TEST_P(StorageTest, AWalkThroughAMasterShowsEachRowsDetailsAsAFreshQueryDoes) {
    constexpr int kCompanies = 300;
    {
        auto firma = makeTable(leverDef());
        auto kontakt = makeTable(kontaktDef());
        firma->open();
        kontakt->open();
        addWalkData(*m_db, *firma, *kontakt, kCompanies);
    }
    // What happens to the rows while the walk goes on, at a given step of it.
    using During = std::function<void(int step, Table& firma, Table& kontakt, Table& other,
                                      const std::vector<qint64>& nrs)>;
    struct Case {
        const char* name;
        QString index;  // of the contacts
        QString filter; // of the contacts
        During during;
    };
    auto addContact = [](Table& t, qint64 nr, const QString& name) {
        t.append();
        t.field(Nr).setAsInteger(nr);
        t.field(QStringLiteral("Kontakt")).setAsString(name);
        t.post();
    };
    // Narrows the table to one company to find a row to delete, then shows all rows again. The
    // check for an empty table is needed because a company may have no contacts.
    auto removeFirstContact = [](Table& t, qint64 nr) {
        t.setFilterText(QStringLiteral("Nr=%1").arg(nr));
        t.setFiltered(true);
        if (!t.isEmpty())
            t.remove();
        t.setFiltered(false);
    };
    // Declared outside the cases so that the second connection stays open after the step that
    // makes it.
    std::unique_ptr<Database> otherUser;
    // Each case disturbs the walk in a way that would leave details fetched ahead of it out of
    // date, or would need them in another order. The plain walk is the measure for the rest.
    const std::vector<Case> cases = {
        {"plain walk", QString(), QString(), nullptr},
        {"contacts in name order, filtered", QStringLiteral("Kontakt"),
         QStringLiteral("Kontakt<>'K9-1'"), nullptr},
        {"writes of this connection ahead of the walk", QString(), QString(),
         [&](int step, Table&, Table& kontakt, Table& other, const std::vector<qint64>& nrs) {
             // Written five companies ahead of the walk and through another Table on the same
             // connection. If the details of that company have already been fetched, they must not
             // be shown without the new row.
             if (step == 10)
                 addContact(other, nrs[15], QStringLiteral("Ny ved 15"));
             if (step == 20)
                 removeFirstContact(other, nrs[22]);
             if (step == 30)
                 addContact(kontakt, nrs[30], QStringLiteral("Ny her"));
             if (step == 40 && !kontakt.isEmpty()) {
                 kontakt.edit(); // posted by the detail's next move
                 kontakt.field(QStringLiteral("Kontakt")).setAsString(QStringLiteral("Endret"));
             }
         }},
        {"another user's write, then a refresh", QString(), QString(),
         [&](int step, Table&, Table& kontakt, Table&, const std::vector<qint64>& nrs) {
             if (step != 50)
                 return;
             // This connection is not told about a write made by another one, so the walk may go
             // on with old rows until kontakt.refresh(). The contact is added two companies ahead,
             // at step 52.
             otherUser = connect();
             auto t = makeTable(kontaktDef(), otherUser.get());
             t->open();
             addContact(*t, nrs[52], QStringLiteral("Fra en annen"));
             kontakt.refresh();
         }},
        {"the walk turns back and on", QString(), QString(),
         [&](int step, Table& firma, Table&, Table&, const std::vector<qint64>&) {
             // True at steps 24, 49 and so on, twelve times in 300. The step back and forth ends
             // on the same company, so step still matches its place in nrs.
             if (step % 25 == 24) {
                 firma.prior();
                 firma.next();
             }
         }},
    };
    // The cases share one database, and contacts added or removed by one are still so in the next.
    // That does no harm, because each step is compared with a fresh query and not with fixed
    // numbers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto firma = makeTable(leverDef());
        auto kontakt = makeTable(kontaktDef());
        auto other = makeTable(kontaktDef());
        auto ref = makeTable(kontaktDef());
        for (Table* t : {kontakt.get(), ref.get()}) {
            if (!c.index.isEmpty())
                t->setIndex(c.index);
        }
        firma->open();
        kontakt->open();
        other->open();
        ref->open();
        if (!c.filter.isEmpty()) {
            kontakt->setFilterText(c.filter);
            kontakt->setFiltered(true);
        }
        std::vector<qint64> nrs;
        // Collected before the link is made, so this pass does not move the contacts. The list
        // also tells the cases which numbers lie ahead.
        for (firma->first(); !firma->eof(); firma->next())
            nrs.push_back(firma->field(Nr).asInteger());
        ASSERT_EQ(int(nrs.size()), kCompanies);
        kontakt->setMaster(firma.get(), Nr, Nr);
        int step = 0;
        for (firma->first(); !firma->eof(); firma->next(), ++step) {
            if (c.during)
                c.during(step, *firma, *kontakt, *other, nrs);
            const qint64 nr = firma->field(Nr).asInteger();
            ASSERT_EQ(nr, nrs[size_t(step)]);
            const QStringList shown = contactsShown(*kontakt); // first: it posts an edit
            // ref has no master and asks for the same rows by filter alone, for example Nr=9 AND
            // Kontakt<>'K9-1'. It is the independent answer that the linked detail must equal,
            // order included.
            ref->setFilterText(
                QStringLiteral("Nr=%1").arg(nr) +
                (c.filter.isEmpty() ? QString() : QStringLiteral(" AND ") + c.filter));
            ref->setFiltered(true);
            ASSERT_EQ(shown, contactsShown(*ref)) << "step " << step << ", company " << nr;
            ASSERT_EQ(kontakt->recordCount(), shown.size());
        }
        EXPECT_EQ(step, kCompanies);
        kontakt->setMaster(nullptr, QString(), QString());
    }
}

TEST_P(StorageTest, AWalkThroughAMasterReadsTheDetailsOfManyRowsAtOnce) {
    constexpr int kCompanies = 400;
    auto firma = makeTable(leverDef());
    auto kontakt = makeTable(kontaktDef());
    firma->open();
    kontakt->open();
    addWalkData(*m_db, *firma, *kontakt, kCompanies);
    kontakt->setMaster(firma.get(), Nr, Nr);
    // Taken after the data is loaded and the link is made, so only the walk is counted. With 400
    // companies it must stay below 400 / 8 = 50 statements.
    const qint64 before = m_db->statementCount();
    int shown = 0;
    int expected = 0;
    for (firma->first(); !firma->eof(); firma->next()) {
        shown += int(contactsShown(*kontakt).size());
        const qint64 nr = firma->field(Nr).asInteger();
        // The same rule as in addWalkData. Two companies carry number 7, so its 1100 contacts are
        // shown, and counted, twice.
        expected += nr == 7 ? 1100 : int(nr % 4);
    }
    // One query per company (what following each step alone costs) would be 400 and more.
    EXPECT_LT(m_db->statementCount() - before, kCompanies / 8);
    EXPECT_EQ(shown, expected);
}

// ---- bookmarks ----

TEST_P(StorageTest, BookmarkSurvivesOtherWrites) {
    addCompanies(
        {QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("F"), QStringLiteral("H")});
    auto t = makeTable(leverDef());
    t->open();
    ASSERT_TRUE(t->findKey(QStringLiteral("F")));
    // F is third now. The bookmark has to follow the record and not the position, because the
    // writes below change what stands in third place.
    const Bookmark f = t->bookmark();
    t->first();
    const Bookmark b = t->bookmark();
    // Each name falls into a gap between the stored ones, so two of these rows land before F and
    // push it back.
    for (const char* n : {"A", "C", "E", "G"}) {
        t->insert();
        t->field(Navn).setAsString(QString::fromLatin1(n));
        t->post();
    }
    ASSERT_TRUE(t->findKey(QStringLiteral("D")));
    t->edit();
    // Moves D from before F to the end of the order: an edit of the key shifts positions just as
    // an insert or a delete does.
    t->field(Navn).setAsString(QStringLiteral("Z"));
    t->post();
    ASSERT_TRUE(t->gotoBookmark(b));
    t->remove();
    EXPECT_TRUE(t->gotoBookmark(f));
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("F"));
    EXPECT_EQ(t->recNo(), 4); // A C E F
    // The record behind b is deleted, so the jump is refused and the cursor stays on F.
    EXPECT_FALSE(t->gotoBookmark(b));
    EXPECT_EQ(t->field(Navn).asString(), QStringLiteral("F"));
}

// ---- events ----

TEST_P(StorageTest, EventsRunAtTheirMomentsAndAbortCancelsSilently) {
    auto t = makeTable(leverDef());
    QStringList log;
    t->afterOpen = [&](Table&) { log << QStringLiteral("afterOpen"); };
    t->beforeInsert = [&](Table&) { log << QStringLiteral("beforeInsert"); };
    // Defaults set here are in the record before the user sees it; the test later finds Kunde true
    // although it never sets it.
    t->onNewRecord = [&](Table& x) {
        log << QStringLiteral("onNewRecord");
        x.field(QStringLiteral("Kunde")).setAsBoolean(true);
    };
    t->afterInsert = [&](Table&) { log << QStringLiteral("afterInsert"); };
    t->beforePost = [&](Table& x) {
        log << QStringLiteral("beforePost");
        if (x.field(Navn).asString() == QLatin1String("nei"))
            throw Abort();
    };
    t->afterPost = [&](Table&) { log << QStringLiteral("afterPost"); };
    t->beforeDelete = [&](Table&) {
        log << QStringLiteral("beforeDelete");
        throw Abort();
    };
    // KODE is made from the other fields: "orvik" with Nr 42 gives "OR42".
    t->onCalcFields = [](Table& x) {
        x.field(QStringLiteral("KODE"))
            .setAsString(x.field(Navn).asString().left(2).toUpper() +
                         QString::number(x.field(Nr).asInteger()));
    };
    // A document line recomputes its amount when one of its inputs changes.
    int recomputed = 0;
    // The hook may write another field of the same record. Setting Saldo to 21 puts 42 in Nr, and
    // the count of 1 shows that this second write does not start the hook again.
    t->setOnFieldChange(QStringLiteral("saldo"), [&](Field f) {
        ++recomputed;
        f.table().field(QStringLiteral("Nr")).setAsInteger(qRound64(f.asFloat() * 2));
    });

    t->open();
    t->insert();
    t->field(Navn).setAsString(QStringLiteral("nei"));
    // The abort reaches the caller, the record stays in Insert with its values, and afterPost does
    // not run. That is why the log below holds beforePost twice but afterPost once.
    EXPECT_THROW(t->post(), Abort);
    EXPECT_EQ(t->state(), Table::State::Insert);
    t->field(Navn).setAsString(QStringLiteral("orvik"));
    t->field(QStringLiteral("Saldo")).setAsFloat(21);
    EXPECT_EQ(recomputed, 1);
    t->post();
    EXPECT_TRUE(t->field(QStringLiteral("Kunde")).asBoolean());
    EXPECT_EQ(t->field(QStringLiteral("KODE")).asString(), QStringLiteral("OR42"));
    // The handler aborts before anything is deleted, so the count stays 1.
    EXPECT_THROW(t->remove(), Abort);
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("afterOpen"), QStringLiteral("beforeInsert"),
                                QStringLiteral("onNewRecord"), QStringLiteral("afterInsert"),
                                QStringLiteral("beforePost"), QStringLiteral("beforePost"),
                                QStringLiteral("afterPost"), QStringLiteral("beforeDelete")}));
    EXPECT_EQ(errorCode([&] { t->field(Navn).setAsString(QStringLiteral("x")); }),
              code::General); // browse state
}

TEST_P(StorageTest, HooksAddedWithATokenGoWhenTheTokenGoes) {
    auto t = makeTable(leverDef());
    t->open();
    QStringList log;
    // Clears the log first, so the list it returns names only the hooks run by this one record, in
    // the order they ran.
    auto post = [&] {
        log.clear();
        t->append();
        t->field(Navn).setAsString(QStringLiteral("x"));
        t->post();
        return log;
    };
    // Assigning fills the table's single own place, which runs before the hooks added with tokens.
    t->afterPost = [&](Table&) { log << QStringLiteral("own"); };
    HookToken a = t->afterPost.add([&](Table&) { log << QStringLiteral("a"); });
    HookToken b = t->afterPost.add([&](Table&) { log << QStringLiteral("b"); });
    EXPECT_EQ(post(), (QStringList{"own", "a", "b"}));
    b.reset();
    EXPECT_EQ(post(), (QStringList{"own", "a"}));
    t->afterPost = [&](Table&) { log << QStringLiteral("own2"); }; // in its place; tokens stay
    EXPECT_EQ(post(), (QStringList{"own2", "a"}));
    // A hook that takes a later one off: that one does not run in this round any more.
    HookToken d;
    // d is captured by reference and filled only afterwards. It is added later than c, so c runs
    // first and takes d off before its turn in the same round.
    HookToken c = t->afterPost.add([&](Table&) {
        log << QStringLiteral("c");
        d.reset();
    });
    d = t->afterPost.add([&](Table&) { log << QStringLiteral("d"); });
    EXPECT_EQ(post(), (QStringList{"own2", "a", "c"}));
    // Empties only the own place. The hook "a" goes in the next statement, when the token it was
    // moved into dies at the closing brace, and that leaves "c".
    t->afterPost = nullptr;
    { HookToken gone = std::move(a); }
    EXPECT_EQ(post(), (QStringList{"c"}));
    // Field hooks the same way.
    HookToken f = t->addOnFieldChange(Nr, [&](Field) { log << QStringLiteral("nr"); });
    log.clear();
    t->append();
    t->field(Nr).setAsInteger(5);
    // The token goes between two writes to the same field, so the value 5 is logged and the value
    // 6 is not.
    f.reset();
    t->field(Nr).setAsInteger(6);
    t->cancel();
    EXPECT_EQ(log, QStringList{"nr"});
    // A token that outlives its table does nothing when it goes.
    c = t->afterPost.add([&](Table&) {});
    // The table is destroyed while c still holds a token for one of its hooks.
    t.reset();
    c.reset();
}

TEST_P(StorageTest, DataSourceHoldsSignalsWhileControlsAreDisabled) {
    addCompanies({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto t = makeTable(leverDef());
    t->open();
    QSignalSpy record(t->dataSource(), &DataSource::recordChanged);
    t->next();
    EXPECT_EQ(record.count(), 1);
    // The calls nest: two disables need two enables. The moves in between send nothing, and the
    // last enable sends a single signal for both, taking the count from 1 to 2.
    t->disableControls();
    t->disableControls();
    t->next();
    t->first();
    t->enableControls();
    EXPECT_EQ(record.count(), 1);
    t->enableControls();
    EXPECT_EQ(record.count(), 2);
    EXPECT_EQ(t->dataSource()->table(), t.get());
}

// ---- several users ----

TEST_P(StorageTest, SecondWriterOfTheSameRowFailsAndTheFirstKeepsItsData) {
    addCompanies({QStringLiteral("Felles")});
    auto other = connect();
    auto a = makeTable(leverDef());
    auto b = makeTable(leverDef(), other.get());
    a->open();
    b->open();
    // Both users start from the same version of the row, and neither edit locks the other out. The
    // conflict shows only at the second post.
    a->edit();
    b->edit();
    a->field(QStringLiteral("Bransje")).setAsString(QStringLiteral("fra A"));
    b->field(QStringLiteral("Bransje")).setAsString(QStringLiteral("fra B"));
    a->post();
    try {
        b->post();
        FAIL() << "the second post overwrote the first";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), code::RecordChanged);
        // Users see this exact sentence, so changing the wording in the storage layer means
        // changing it here.
        EXPECT_EQ(e.message(), QStringLiteral("Posten er endret av en annen bruker siden den ble "
                                              "lest. Endringen er ikke lagret."));
    }
    // The refused record stays in Edit, so what the user typed is not thrown away; it is given up
    // only by the cancel below.
    EXPECT_EQ(b->state(), Table::State::Edit);
    b->cancel();
    b->refresh();
    EXPECT_EQ(b->field(QStringLiteral("Bransje")).asString(), QStringLiteral("fra A"));
    b->edit(); // a fresh edit sees A's row and may save
    b->field(QStringLiteral("Bransje")).setAsString(QStringLiteral("fra B"));
    b->post();
    a->refresh();
    EXPECT_EQ(a->field(QStringLiteral("Bransje")).asString(), QStringLiteral("fra B"));
}

TEST_P(StorageTest, ExclusiveOpenIsRefusedWhileAnotherHoldsTheTable) {
    auto other = connect();
    auto a = makeTable(leverDef());
    auto b = makeTable(leverDef(), other.get());
    a->open(); // shared
    // Set on b alone. The refusal works both ways: b cannot take the table while a shares it, and
    // a cannot share it while b holds it alone.
    b->setExclusive(true);
    EXPECT_EQ(errorCode([&] { b->open(); }), code::TableCannotOpen);
    a->close();
    b->open();
    EXPECT_TRUE(b->active());
    EXPECT_EQ(errorCode([&] { a->open(); }), code::TableCannotOpen);
    b->close();
    a->open();
    // A third Table on the second connection, shared by default, while a is open on the first.
    auto c = makeTable(leverDef(), other.get());
    c->open(); // two shared opens
    EXPECT_TRUE(c->active());
}

TEST_P(StorageTest, ExclusiveOpenIsRefusedAcrossProcesses) {
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    // The child opens a connection of its own, because a database connection must not be used on
    // both sides of a fork.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Set to 0 only after the whole exchange has worked; an exception or a failed read or
        // write leaves 1 for the parent to find.
        int rc = 1;
        try {
            auto db = connect();
            Table t(*db, leverDef());
            t.setDatabaseName(m_alias);
            t.setExclusive(true);
            t.open();
            char c = 'r';
            // The byte tells the parent that the lock is held, and the read then keeps the child,
            // and so the lock, in place until the parent has tried its own open. No waiting time
            // has to be guessed.
            if (write(toParent[1], &c, 1) == 1 && read(toChild[0], &c, 1) == 1)
                rc = 0;
        } catch (...) {
        }
        // Ends the child without running the rest of the test or TearDown, which would drop the
        // schema the parent is still using.
        _exit(rc);
    }
    char c = 0;
    // Blocks until the child reports its exclusive open, so the attempt below cannot come too
    // early.
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    auto t = makeTable(leverDef());
    EXPECT_EQ(errorCode([&] { t->open(); }), code::TableCannotOpen);
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child has ended by now and its lock with it, so the same Table object that was refused
    // before can open.
    t->open();
    EXPECT_TRUE(t->active());
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
}

TEST_P(StorageTest, ReadOnlyRefusesWritesWithoutCallingTheDatabase) {
    addCompanies({QStringLiteral("A")});
    auto t = makeTable(leverDef());
    t->setReadOnly(true);
    t->open();
    // Counted after the open, which needs the database. The six operations below must be refused
    // on the client, so the number may not move.
    const qint64 calls = m_db->statementCount();
    for (const auto& op : std::vector<std::function<void()>>{
             [&] { t->insert(); }, [&] { t->append(); }, [&] { t->edit(); }, [&] { t->remove(); },
             [&] { t->emptyTable(); }, [&] { t->createIndex(QStringLiteral("Nr")); }})
        EXPECT_EQ(errorCode(op), code::General);
    EXPECT_EQ(m_db->statementCount(), calls);
    EXPECT_EQ(t->state(), Table::State::Browse);
}

TEST_P(StorageTest, CommitsAreWrittenThroughToTheDisk) {
    auto t = makeTable(leverDef());
    t->open(); // attaches the alias
    // Gives the first column of the first row as text, or an empty string when there is no row.
    // The statement is reset so that it does not stay open on the connection.
    auto one = [&](const QString& sql) {
        auto st = raw::backend(*m_db).prepare(sql);
        st->execute();
        const QString v = st->next() ? st->columnText(0) : QString();
        st->reset();
        return v;
    };
    if (kind() == BackendKind::PostgreSQL) {
        // With this setting on, the server reports a commit only after its log has been flushed to
        // disk.
        EXPECT_EQ(one(QStringLiteral("SHOW synchronous_commit")), QStringLiteral("on"));
        return;
    }
    const QString schema = QLatin1Char('"') + m_alias.toLower() + QLatin1Char('"');
    // The two settings belong together: in WAL mode SQLite syncs the log at each commit only with
    // synchronous at FULL, while with NORMAL a power failure could take back the last commits.
    EXPECT_EQ(one(QStringLiteral("PRAGMA %1.journal_mode").arg(schema)), QStringLiteral("wal"));
    EXPECT_EQ(one(QStringLiteral("PRAGMA %1.synchronous").arg(schema)),
              QStringLiteral("2")); // FULL
}

TEST_P(StorageTest, KilledDuringABulkLoadKeepsEveryCommittedRow) {
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Each side closes the end it does not use. With the parent's write end closed too, its
        // read returns 0 when the child dies, instead of waiting for ever.
        close(toParent[0]);
        try {
            auto db = connect();
            Table t(*db, leverDef());
            t.setDatabaseName(m_alias);
            t.open();
            Batch batch(*db, 100);
            for (int i = 1;; ++i) {
                t.append();
                t.field(Navn).setAsString(QStringLiteral("Rad %1").arg(i));
                t.field(Nr).setAsInteger(i);
                t.post();
                // The divisor must stay equal to the batch size above, or the child would announce
                // rows that are not committed yet.
                if (i % 100 == 0) { // the batch committed rows 1..i
                    const int32_t n = i;
                    if (write(toParent[1], &n, sizeof n) != sizeof n)
                        break;
                }
            }
        } catch (...) {
        }
        _exit(1);
    }
    close(toParent[1]);
    int32_t committed = 0, n = 0;
    // Keeps the last number announced and stops at 1500, in the middle of the load. A child that
    // ends early closes the pipe, which ends the loop and fails the check on committed below.
    while (committed < 1500 && read(toParent[0], &n, sizeof n) == sizeof n)
        committed = n;
    // SIGKILL cannot be caught, so the child gets no chance to commit, roll back or close its
    // files.
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the process is really gone, so that the new connection meets only what it left
    // behind.
    waitpid(pid, &status, 0);
    close(toParent[0]);
    ASSERT_GE(committed, 1500);

    auto db = connect();
    Table t(*db, leverDef());
    t.setDatabaseName(m_alias);
    t.open();
    t.setFilterText(QStringLiteral("Nr<=%1").arg(committed));
    t.setFiltered(true);
    // Rows are numbered from 1 without gaps, so finding exactly committed rows with Nr up to that
    // number means none is missing: announced 1500, found 1500.
    EXPECT_EQ(t.recordCount(), committed);
    EXPECT_EQ(t.aggregate(Aggregate::Max, Nr).toInt(), committed);
    t.setFiltered(false);
    // More rows than announced may be there, since the child went on loading until the signal
    // reached it.
    EXPECT_GE(t.recordCount(), committed);
    EXPECT_LT(t.recordCount(), committed + 200); // at most the batch in flight is lost
}

// Runs each StorageTest case once per listed backend; backendName adds "sqlite" or "postgres" to
// the test name, so a failure tells which one it was.
INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, ::testing::Values(ORVIKA_STORAGE_BACKENDS),
                         orvika::test::backendName);
// FilterTest needs a line of its own: parameterized cases run only for the class they are
// instantiated for, and deriving from StorageTest does not bring its backends along.
INSTANTIATE_TEST_SUITE_P(Backends, FilterTest, ::testing::Values(ORVIKA_STORAGE_BACKENDS),
                         orvika::test::backendName);
