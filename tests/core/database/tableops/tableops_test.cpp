// The guarded table operations against a real embedded database: the company table of the
// catalogue in an alias of its own, a scripted Ui answering the questions.

#include "database/catalogue/catalogue.h"
#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"
#include "support/casename.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvika::core::database;
namespace ce = orvika::core::environment;
namespace s = orvika::core::storage;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;
using State = s::Table::State;

namespace {

// Drives the guarded table functions, mostly through m_table, a closed table on a fresh database
// in a temporary folder, and judges them by the return value, the table's state, the windows the
// scripted Ui collected and the log. Rows are put in with plain storage calls, not with the
// functions under test. Answers to questions are queued before the call that asks. Tests of
// sharing open a second database object on the same folder to play another user.
const QString kAlias = QStringLiteral("Firmadata");

// Each test gets its own folder and database, so rows, indexes and the page cap set by one test
// never meet another. Members are destroyed from the last to the first: the table goes before the
// database it was built on, and the database before the folder that holds its files.
class TableOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_profile.writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\n"));
        m_profile.start();
        ASSERT_TRUE(m_dir.isValid());
        m_db = s::Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
        m_db->addAlias(kAlias, m_dir.filePath(QStringLiteral("firmadata")));
        m_db->createTable(kAlias, lever());
        m_table = makeTable();
    }
    void TearDown() override {
        m_table.reset();
        SetOpeningAllFiles(false);
    }

    static const s::TableDef& lever() { return *CatalogueTable(QStringLiteral("Lever")); }

    // Gives a closed table on m_db unless another database is passed. The table is tied to that
    // database, which therefore has to outlive it.
    std::unique_ptr<s::Table> makeTable(s::Database* db = nullptr, const QString& alias = kAlias) {
        auto t = std::make_unique<s::Table>(db ? *db : *m_db, lever());
        t->setDatabaseName(alias);
        return t;
    }

    // Works through a table object of its own, which goes away at the end, so m_table keeps its
    // state and may still be closed when the test begins. The names are added in the order given,
    // which need not be the order they are read in.
    void addCompanies(const QStringList& names) {
        auto t = makeTable();
        t->open();
        for (const QString& n : names) {
            t->append();
            t->field(QStringLiteral("Navn")).setAsString(n);
            t->post();
        }
    }

    // Follows the table's current order and filter and leaves the cursor past the last record, so
    // the record a test stood on is no longer current afterwards.
    QStringList names(s::Table& t) {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.field(QStringLiteral("Navn")).asString();
        return out;
    }

    // Keeps both kinds of line in the order they were written, so one comparison shows that an
    // open was logged and that no error came between.
    QStringList dbLines() const {
        return m_profile.logLines().filter(QRegularExpression(QStringLiteral("^(DB: |FEIL)")));
    }
    QString openLine(const QString& alias = kAlias) const {
        return QStringLiteral("DB: %1:Lever åpnes av %2").arg(alias, ce::CurrentUserName());
    }
    QString closeLine() const {
        return QStringLiteral("DB: %1:Lever lukkes av %2").arg(kAlias, ce::CurrentUserName());
    }
    // One entry per window, the message first and then the details, joined by a bar: a failed post
    // reads as Kan ikke lagre denne posten|Lever.
    QStringList errorMessages() const {
        QStringList out;
        for (const auto& e : m_ui.errors)
            out << e.message + QLatin1Char('|') + e.details.join(QLatin1Char('|'));
        return out;
    }
    qint64 calls() const { return m_db->statementCount(); }

    TempProfile m_profile{{}, false};
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    std::unique_ptr<s::Database> m_db;
    std::unique_ptr<s::Table> m_table;
};

// Controls switched off for a walk are on again however the walk ends; nested guards count,
// and a guard told not to switch them off leaves them alone.
TEST_F(TableOpsTest, ControlsComeBackOnHoweverAWalkEnds) {
    addCompanies({QStringLiteral("A"), QStringLiteral("B")});
    m_table->open();
    for (const bool fails : {false, true}) {
        // On the second round Abort leaves the block from inside the try, and only stack unwinding
        // runs the destructor of outer. The check after the catch therefore holds for both ways
        // out.
        try {
            const ControlsOff outer(*m_table);
            {
                const ControlsOff inner(*m_table);
                m_table->next();
                EXPECT_TRUE(m_table->controlsDisabled());
            }
            EXPECT_TRUE(m_table->controlsDisabled()) << "the outer guard still holds them";
            if (fails)
                throw s::Abort();
        } catch (const s::Abort&) {
        }
        EXPECT_FALSE(m_table->controlsDisabled()) << fails;
    }
    const ControlsOff none(*m_table, false);
    EXPECT_FALSE(m_table->controlsDisabled());
}

TEST_F(TableOpsTest, OpenAndCloseEachWriteTheirLogLine) {
    ASSERT_TRUE(OpenTable(*m_table));
    EXPECT_TRUE(m_table->active());
    CloseTable(*m_table);
    CloseTable(*m_table); // a closed table is not logged again
    EXPECT_FALSE(m_table->active());
    EXPECT_EQ(dbLines(), (QStringList{openLine(), closeLine()}));
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(TableOpsTest, OpeningAnOpenTableClosesItFirst) {
    ASSERT_TRUE(OpenTable(*m_table));
    ASSERT_TRUE(OpenTable(*m_table));
    EXPECT_EQ(dbLines(), (QStringList{openLine(), closeLine(), openLine()}));
}

TEST_F(TableOpsTest, MissingTableInAKnownAliasIs4100WithTheAlias) {
    // The alias is registered but Lever was never created in it, which is what separates 4100 from
    // the 4101 of an unregistered alias.
    m_db->addAlias(QStringLiteral("Tom"), m_dir.filePath(QStringLiteral("tom")));
    auto t = makeTable(nullptr, QStringLiteral("Tom"));
    EXPECT_FALSE(OpenTable(*t));
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 4100);
    EXPECT_EQ(m_ui.errors[0].message, QStringLiteral("Kan ikke åpne tabell"));
    EXPECT_EQ(m_ui.errors[0].details, QStringList{QStringLiteral("Lever")});
    EXPECT_EQ(m_ui.errors[0].codeText, QStringLiteral("Alias:Tom"));
    EXPECT_EQ(dbLines(), (QStringList{QStringLiteral("FEIL NR.4100: FlashFiler Alias:Tom"),
                                      QStringLiteral("FEIL NR.4100: Lever Alias:Tom")}));
}

TEST_F(TableOpsTest, UnknownDatabaseIs4101) {
    auto t = makeTable(nullptr, QStringLiteral("Nowhere"));
    EXPECT_FALSE(OpenTable(*t));
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 4101);
    EXPECT_EQ(m_ui.errors[0].message, QStringLiteral("Databasen finnes ikke"));
    EXPECT_EQ(m_ui.errors[0].details, QStringList{QStringLiteral("Nowhere")});
    EXPECT_EQ(m_ui.errors[0].codeText, QString());
}

TEST_F(TableOpsTest, TableWithoutDatabaseGetsTheDefaultAlias) {
    orvika::core::settings::WriteString(QStringLiteral("Net_Alias"), kAlias);
    auto t = makeTable(nullptr, QString());
    ASSERT_TRUE(OpenTable(*t));
    // The alias read from Net_Alias is stored in the table itself, not just used for this open.
    EXPECT_EQ(t->databaseName(), kAlias);
}

TEST_F(TableOpsTest, TableWithoutDatabaseOrDefaultAliasUsesVindral) {
    auto t = makeTable(nullptr, QString());
    EXPECT_FALSE(OpenTable(*t));
    // The fallback alias is not registered in the test database, so the open fails with 4101, but
    // the name has been set on the table all the same.
    EXPECT_EQ(t->databaseName(), QStringLiteral("Vindral"));
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 4101);
}

TEST_F(TableOpsTest, WhileAllTablesOpenAFailureIsOnlyLogged) {
    SetOpeningAllFiles(true);
    auto t = makeTable(nullptr, QStringLiteral("Nowhere"));
    EXPECT_FALSE(OpenTable(*t));
    EXPECT_TRUE(m_ui.errors.isEmpty());
    // A single line without a number replaces the two FEIL NR. lines, and names alias and table
    // together.
    EXPECT_EQ(dbLines(),
              QStringList{QStringLiteral("FEIL UNDER ÅPNING AV TABELL! DB: Nowhere:Lever")});
}

TEST_F(TableOpsTest, StoppingRefusesToOpen) {
    ce::env().stopping = true;
    EXPECT_FALSE(OpenTable(*m_table));
    EXPECT_FALSE(m_table->active());
    EXPECT_TRUE(dbLines().isEmpty());
}

TEST_F(TableOpsTest, F11TwiceClosesAndReopens) {
    ASSERT_TRUE(OpenTable(*m_table));
    // The first open has already logged a line; mid(before) leaves it out, so only what the two
    // key presses wrote is compared.
    const int before = int(dbLines().size());
    EXPECT_TRUE(HandleTableKey(*m_table, Qt::Key_F11, Qt::NoModifier));
    EXPECT_FALSE(m_table->active());
    EXPECT_TRUE(HandleTableKey(*m_table, Qt::Key_F11, Qt::NoModifier));
    EXPECT_TRUE(m_table->active());
    EXPECT_EQ(dbLines().mid(before), (QStringList{closeLine(), openLine()}));
}

TEST_F(TableOpsTest, InsertIntoReadOnlyTableNeverReachesTheDatabase) {
    addCompanies({QStringLiteral("Alfa")});
    m_table->setReadOnly(true);
    ASSERT_TRUE(OpenTable(*m_table));
    bool ruleRan = false;
    // Both the rule and the statement count are watched: the refusal must come before beforeInsert
    // runs and before a statement is sent.
    m_table->beforeInsert = [&](s::Table&) { ruleRan = true; };
    const qint64 before = calls();
    EXPECT_FALSE(InsertRecord(*m_table));
    EXPECT_EQ(calls(), before);
    EXPECT_FALSE(ruleRan);
    EXPECT_EQ(m_table->state(), State::Browse);
    EXPECT_EQ(errorMessages(), QStringList{QStringLiteral(
                                   "Kan ikke sette inn ny post i skrivebeskyttet tabell|Lever")});
}

TEST_F(TableOpsTest, InsertOpensAClosedTableAndKeepsAPendingEdit) {
    ASSERT_TRUE(InsertRecord(*m_table));
    EXPECT_EQ(m_table->state(), State::Insert);
    m_table->field(QStringLiteral("Navn")).setAsString(QStringLiteral("Ny"));
    EXPECT_TRUE(InsertRecord(*m_table)); // already inserting: the record stays
    EXPECT_EQ(m_table->field(QStringLiteral("Navn")).asString(), QStringLiteral("Ny"));
    EXPECT_TRUE(PostRecord(*m_table));
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Ny")});
}

TEST_F(TableOpsTest, EditOnReadOnlyTableShowsItsText) {
    addCompanies({QStringLiteral("Alfa")});
    m_table->setReadOnly(true);
    ASSERT_TRUE(OpenTable(*m_table));
    EXPECT_FALSE(EditRecord(*m_table));
    EXPECT_EQ(m_table->state(), State::Browse);
    EXPECT_EQ(errorMessages(), QStringList{QStringLiteral("Kan ikke redigere denne posten|Lever")});
}

TEST_F(TableOpsTest, EditPostAndCancelByKey) {
    addCompanies({QStringLiteral("Alfa")});
    ASSERT_TRUE(OpenTable(*m_table));
    // F2 edits, F3 posts, F4 inserts and kBreakKey cancels. The cancelled insert leaves nothing
    // behind, so the one record is still there with its new name Beta.
    EXPECT_TRUE(HandleTableKey(*m_table, Qt::Key_F2, Qt::NoModifier));
    EXPECT_EQ(m_table->state(), State::Edit);
    m_table->field(QStringLiteral("Navn")).setAsString(QStringLiteral("Beta"));
    EXPECT_TRUE(HandleTableKey(*m_table, Qt::Key_F3, Qt::NoModifier));
    EXPECT_EQ(m_table->state(), State::Browse);
    EXPECT_TRUE(HandleTableKey(*m_table, Qt::Key_F4, Qt::NoModifier));
    EXPECT_EQ(m_table->state(), State::Insert);
    EXPECT_TRUE(HandleTableKey(*m_table, kBreakKey, Qt::NoModifier));
    EXPECT_EQ(m_table->state(), State::Browse);
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Beta")});
    // With a modifier the keys are not the table's.
    EXPECT_FALSE(HandleTableKey(*m_table, Qt::Key_F2, Qt::ShiftModifier));
    EXPECT_EQ(m_table->state(), State::Browse);
    EXPECT_FALSE(HandleTableKey(*m_table, Qt::Key_A, Qt::NoModifier));
}

TEST_F(TableOpsTest, AddedKeysAndTheAfterEveryKeyHook) {
    ASSERT_TRUE(OpenTable(*m_table));
    int reopenAll = 0;
    QList<int> seen;
    // As the data module does: Ctrl+F11 reopens everything and counts as not handled.
    const int key = AddTableKey(Qt::Key_F11, Qt::ControlModifier, [&](s::Table&) {
        ++reopenAll;
        return false;
    });
    // The hook sees both keys although neither call counts as handled: Ctrl+F11 goes through the
    // added key, which returns false, and A has no handler.
    const int hook = AddTableKeyHook([&](s::Table&, int k, Qt::KeyboardModifiers) { seen << k; });
    EXPECT_FALSE(HandleTableKey(*m_table, Qt::Key_F11, Qt::ControlModifier));
    EXPECT_EQ(reopenAll, 1);
    EXPECT_TRUE(m_table->active()); // not the plain F11
    EXPECT_FALSE(HandleTableKey(*m_table, Qt::Key_A, Qt::NoModifier));
    EXPECT_EQ(seen, (QList<int>{Qt::Key_F11, Qt::Key_A}));
    // Both extensions hold references to locals of this test and are registered outside the table,
    // so they must be removed before the test returns.
    RemoveTableKeyExtension(key);
    RemoveTableKeyExtension(hook);
    HandleTableKey(*m_table, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(reopenAll, 1);
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(TableOpsTest, FullDiskDuringPostLeavesTheDataAsItWas) {
    addCompanies({QStringLiteral("Alfa")});
    ASSERT_TRUE(OpenTable(*m_table));
    // Cap the alias' database file where it is now: the next page it needs fails as a full
    // disk does.
    auto st = orvika::core::storage::raw::backend(*m_db).prepare(
        QStringLiteral("PRAGMA \"%1\".page_count").arg(kAlias));
    st->execute();
    ASSERT_TRUE(st->next());
    const qint64 pages = st->columnInt(0);
    st.reset();
    orvika::core::storage::raw::backend(*m_db).exec(
        QStringLiteral("PRAGMA \"%1\".max_page_count = %2").arg(kAlias).arg(pages));

    ASSERT_TRUE(InsertRecord(*m_table));
    m_table->field(QStringLiteral("Navn")).setAsString(QStringLiteral("Beta"));
    // 200 000 characters need more room than the pages already in the file can give, so the post
    // has to ask for a new page and hits the cap. A short name alone might fit in free space and
    // succeed.
    m_table->field(QStringLiteral("Notat")).setAsString(QString(200000, QLatin1Char('x')));
    EXPECT_FALSE(PostRecord(*m_table));
    EXPECT_EQ(errorMessages(), QStringList{QStringLiteral("Kan ikke lagre denne posten|Lever")});
    EXPECT_EQ(m_table->state(), State::Insert); // the user's record is still there to retry
    CancelEdits(*m_table);
    auto other = makeTable();
    other->open();
    EXPECT_EQ(names(*other), QStringList{QStringLiteral("Alfa")});
}

TEST_F(TableOpsTest, FilterOnAndTheSameFilterAgain) {
    addCompanies({QStringLiteral("Alfa"), QStringLiteral("Beta")});
    ASSERT_TRUE(SetFilter(*m_table, QStringLiteral("Navn = 'Beta'")));
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Beta")});
    EXPECT_TRUE(SetFilter(*m_table, QStringLiteral("Navn = 'Beta'")));
    EXPECT_TRUE(m_table->filtered());
}

TEST_F(TableOpsTest, EmptyFilterTextLeavesTheActiveFilterOn) {
    addCompanies({QStringLiteral("Alfa"), QStringLiteral("Beta")});
    ASSERT_TRUE(SetFilter(*m_table, QStringLiteral("Navn = 'Beta'")));
    // An empty text is refused without a window: it neither clears the filter nor counts as an
    // error.
    EXPECT_FALSE(SetFilter(*m_table, QString()));
    EXPECT_TRUE(m_table->filtered());
    EXPECT_EQ(m_table->filterText(), QStringLiteral("Navn = 'Beta'"));
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Beta")});
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(TableOpsTest, FilterOnAnEmptyUnfilteredTableDoesNothing) {
    // The closed table is opened on the way; with no rows in it and no filter on, the call returns
    // false and says nothing.
    EXPECT_FALSE(SetFilter(*m_table, QStringLiteral("Navn = 'Beta'")));
    EXPECT_TRUE(m_table->active()); // opened on the way
    EXPECT_FALSE(m_table->filtered());
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(TableOpsTest, FilterThatCannotBeAppliedKeepsTheRowsShown) {
    addCompanies({QStringLiteral("Alfa"), QStringLiteral("Beta")});
    ASSERT_TRUE(SetFilter(*m_table, QStringLiteral("Navn = 'Beta'")));
    // The unknown field makes the new filter fail, and the call has to end with the old text in
    // force and Beta still the only row.
    EXPECT_FALSE(SetFilter(*m_table, QStringLiteral("Finnesikke = 'x'")));
    EXPECT_EQ(errorMessages(), QStringList{QStringLiteral("Ingenting å filtrere|Lever")});
    EXPECT_TRUE(m_table->filtered());
    EXPECT_EQ(m_table->filterText(), QStringLiteral("Navn = 'Beta'"));
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Beta")});
}

// The two functions read the same setting in opposite ways: ConfirmDelete asks unless it is Nei,
// DeleteCurrent asks only when it is Ja. With no setting, or with ja in small letters, the first
// asks and the second deletes at once.
struct ConfirmCase {
    const char* setting; // nullptr: absent
    bool confirmDeleteAsks;
    bool deleteCurrentAsks;
};

class ConfirmDeleteTest : public TableOpsTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmDeleteTest, AsksAsTheSettingSays) {
    const ConfirmCase& c = GetParam();
    if (c.setting)
        orvika::core::settings::WriteString(QStringLiteral("Bekreft_Slett"),
                                            QString::fromUtf8(c.setting));
    addCompanies({QStringLiteral("Alfa")});
    ASSERT_TRUE(OpenTable(*m_table));
    const QString asked = QStringLiteral("Slett|slette denne posten ?");

    m_ui.answerYes();
    m_ui.answerYes(); // whichever asks is answered yes
    EXPECT_TRUE(ConfirmDelete());
    EXPECT_EQ(m_ui.shown.count(asked), c.confirmDeleteAsks ? 1 : 0);

    m_ui.shown.clear();
    DeleteCurrent(*m_table);
    EXPECT_EQ(m_ui.shown.count(asked), c.deleteCurrentAsks ? 1 : 0);
    EXPECT_TRUE(m_table->isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ConfirmDeleteTest,
    ::testing::Values(ConfirmCase{nullptr, true, false}, ConfirmCase{"Ja", true, true},
                      ConfirmCase{"Nei", false, false}, ConfirmCase{"ja", true, false}),
    orvika::test::CaseName([](const ConfirmCase& c) {
        return c.setting ? QString::fromLatin1(c.setting) : QStringLiteral("Absent");
    }));

TEST_F(TableOpsTest, DeclinedDeleteKeepsTheRecord) {
    orvika::core::settings::WriteString(QStringLiteral("Bekreft_Slett"), QStringLiteral("Ja"));
    addCompanies({QStringLiteral("Alfa")});
    ASSERT_TRUE(OpenTable(*m_table));
    m_ui.answerNo();
    DeleteCurrent(*m_table);
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Alfa")});
}

TEST_F(TableOpsTest, RuleThatCancelsADeleteSaysNothingMore) {
    addCompanies({QStringLiteral("Alfa")});
    ASSERT_TRUE(OpenTable(*m_table));
    // The setting is absent, so no question is asked and the rule is what stops the delete. Abort
    // is the silent way to stop: the record stays and no window opens, unlike for an s::Error.
    m_table->beforeDelete = [](s::Table&) { throw s::Abort(); };
    DeleteCurrent(*m_table);
    EXPECT_TRUE(m_ui.errors.isEmpty());
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Alfa")});
}

TEST_F(TableOpsTest, DeleteOnAnEmptyTableShowsItsText) {
    ASSERT_TRUE(OpenTable(*m_table));
    DeleteCurrent(*m_table);
    EXPECT_EQ(errorMessages(),
              QStringList{QStringLiteral("Feil under sletting av post i tabellen|Lever")});
}

TEST_F(TableOpsTest, ReserveNumberIsOnUnlessNei) {
    EXPECT_TRUE(ReserveNumber());
    orvika::core::settings::WriteString(QStringLiteral("LagreNyPost"), QStringLiteral("Nei"));
    EXPECT_FALSE(ReserveNumber());
}

TEST_F(TableOpsTest, EmptyTableOnlyAfterTheWarningIsConfirmed) {
    addCompanies({QStringLiteral("Alfa"), QStringLiteral("Beta")});
    ASSERT_TRUE(OpenTable(*m_table));
    m_ui.answerNo();
    EmptyTable(*m_table);
    EXPECT_EQ(names(*m_table).size(), 2);
    ASSERT_EQ(m_ui.shown.size(), 1);
    EXPECT_EQ(m_ui.shown[0],
              QStringLiteral("ADVARSEL|Vil du tømme hele tabellen ?\nDet er ingen argrefrist på "
                             "denne funksjonen.\nDet anbefales å ta sikkerhetskopi før du utfører "
                             "denne operasjonen."));

    m_ui.answerYes();
    EmptyTable(*m_table);
    // The table ends up open with no records, ready for use without another OpenTable.
    EXPECT_TRUE(m_table->active());
    EXPECT_EQ(m_table->recordCount(), 0);
}

TEST_F(TableOpsTest, EmptyingAReadOnlyTableShowsItsText) {
    addCompanies({QStringLiteral("Alfa")});
    m_table->setReadOnly(true);
    // The warning comes before the attempt, so it has to be confirmed for the failure to show.
    // m_table was never opened here, yet ends up open with its record intact.
    m_ui.answerYes();
    EmptyTable(*m_table);
    EXPECT_EQ(errorMessages(), QStringList{QStringLiteral("Feil under tømming av tabellen|Lever")});
    EXPECT_TRUE(m_table->active());
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Alfa")});
}

TEST_F(TableOpsTest, LockTableClosesUntilOk) {
    ASSERT_TRUE(OpenTable(*m_table));
    LockTable(*m_table);
    EXPECT_TRUE(m_table->active());
    EXPECT_EQ(m_ui.shown,
              QStringList{QStringLiteral("Informasjon|Tabellen er stengt til du trykker Ok")});
    // The close and the reopening are both logged; the scripted Ui does not wait for a user, so
    // the table is open again when LockTable returns.
    EXPECT_EQ(dbLines(), (QStringList{openLine(), closeLine(), openLine()}));
}

TEST_F(TableOpsTest, SaveChangesPromptPostsOrCancels) {
    addCompanies({QStringLiteral("Alfa")});
    ASSERT_TRUE(OpenTable(*m_table));
    SaveChangesPrompt(*m_table); // browsing: nothing to ask
    EXPECT_TRUE(m_ui.shown.isEmpty());

    ASSERT_TRUE(EditRecord(*m_table));
    m_table->field(QStringLiteral("Navn")).setAsString(QStringLiteral("Beta"));
    m_ui.answerNo();
    SaveChangesPrompt(*m_table);
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Alfa")});

    ASSERT_TRUE(EditRecord(*m_table));
    m_table->field(QStringLiteral("Navn")).setAsString(QStringLiteral("Gamma"));
    m_ui.answerYes();
    SaveChangesPrompt(*m_table);
    EXPECT_EQ(names(*m_table), QStringList{QStringLiteral("Gamma")});
    // Two questions for three calls: the one made in browse state asked nothing.
    EXPECT_EQ(m_ui.shown,
              QStringList(2, QStringLiteral("?|Data er endret, vil du lagre endringer")));
}

TEST_F(TableOpsTest, ModesSetReadOnlyAndExclusive) {
    // Mode 0 opens read-only, 2 exclusive and 1 plain. The order 0, 2, 1 matters: each call after
    // the first must clear the flag its predecessor set, and does so on a table that is already
    // open.
    ASSERT_TRUE(OpenTableMode(*m_table, 0));
    EXPECT_TRUE(m_table->readOnly());
    EXPECT_FALSE(m_table->exclusive());
    ASSERT_TRUE(OpenTableMode(*m_table, 2));
    EXPECT_FALSE(m_table->readOnly());
    EXPECT_TRUE(m_table->exclusive());
    ASSERT_TRUE(OpenTableMode(*m_table, 1));
    EXPECT_FALSE(m_table->readOnly());
    EXPECT_FALSE(m_table->exclusive());
    EXPECT_TRUE(m_table->active());
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(TableOpsTest, ExclusiveModeRefusedWhileAnotherUserHasTheTable) {
    // A second database object on the same folder stands for the other user. It knows Firmadata
    // without a call to addAlias, so the aliases are kept with the database and not in the object.
    // other is declared after otherDb and is therefore destroyed first.
    auto otherDb = s::Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
    auto other = makeTable(otherDb.get());
    other->open();
    EXPECT_FALSE(OpenTableMode(*m_table, 2));
    EXPECT_EQ(errorMessages(),
              QStringList{QStringLiteral("Kan ikke åpne tabellen i eksklusiv modus|Lever")});
    EXPECT_FALSE(m_table->active());
}

TEST_F(TableOpsTest, CreateIndexReturnsASharedTableToShared) {
    ASSERT_TRUE(OpenTable(*m_table));
    CreateIndex(*m_table, QStringLiteral("Poststed"), QStringLiteral("Poststed"));
    EXPECT_TRUE(m_table->active());
    EXPECT_FALSE(m_table->exclusive());
    // The index is stored under a name built from table and field, so the lookup goes through
    // indexName and not the bare Poststed.
    EXPECT_TRUE(m_db->indexExists(
        kAlias, QStringLiteral("Lever"),
        s::Database::indexName(QStringLiteral("Lever"), QStringLiteral("Poststed"))));
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

TEST_F(TableOpsTest, CreateIndexKeepsAnExclusiveTableExclusive) {
    ASSERT_TRUE(OpenTableMode(*m_table, 2));
    CreateIndex(*m_table, QStringLiteral("Poststed"), QStringLiteral("Poststed"));
    EXPECT_TRUE(m_table->active());
    EXPECT_TRUE(m_table->exclusive());
}

TEST_F(TableOpsTest, CreateIndexThatFailsStillLetsOthersIn) {
    ASSERT_TRUE(OpenTable(*m_table));
    CreateIndex(*m_table, QStringLiteral("Finnesikke"), QStringLiteral("Finnesikke"));
    EXPECT_EQ(errorMessages(), QStringList{QStringLiteral(
                                   "Kan ikke lage index: Finnesikke (felt:Finnesikke)|Lever")});
    EXPECT_TRUE(m_table->active());
    EXPECT_FALSE(m_table->exclusive());
    // The flag alone would not show that the hold on the table was given up after the failure;
    // another user opening Lever does.
    auto otherDb = s::Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
    auto other = makeTable(otherDb.get());
    EXPECT_NO_THROW(other->open());
}

TEST_F(TableOpsTest, SetIndexOrdersByTheField) {
    addCompanies({QStringLiteral("Alfa"), QStringLiteral("Beta")});
    ASSERT_TRUE(OpenTable(*m_table));
    SetIndex(*m_table, QStringLiteral("Postnr"));
    EXPECT_EQ(m_table->indexName(), QStringLiteral("Postnr"));
    SetIndex(*m_table, QStringLiteral("Finnesikke"));
    EXPECT_EQ(m_ui.errors.size(), 1); // one window, not one per attempt
    EXPECT_EQ(m_table->indexName(), QStringLiteral("Postnr"));
}

TEST_F(TableOpsTest, FirstRecordOpensTheTable) {
    addCompanies({QStringLiteral("Beta"), QStringLiteral("Alfa")});
    ASSERT_TRUE(FirstRecord(*m_table));
    // Beta was added first, so Alfa shows that the table opens in name order and not in the order
    // of entry.
    EXPECT_EQ(m_table->field(QStringLiteral("Navn")).asString(), QStringLiteral("Alfa"));
}

TEST_F(TableOpsTest, ProgressGoesToTheUi) {
    // The first query answers false and the second, after the position has moved, true.
    m_ui.requestCancelAfter(1);
    ShowProgress(QStringLiteral("Eksport"));
    EXPECT_TRUE(m_ui.progressVisible);
    ProgressText(QStringLiteral("Lever"));
    EXPECT_FALSE(ProgressCancelRequested());
    ProgressPosition(50);
    EXPECT_TRUE(ProgressCancelRequested());
    HideProgress();
    EXPECT_FALSE(m_ui.progressVisible);
    // Showing the window records title and text with a bar between; the text is still empty, hence
    // Eksport|. Later texts are recorded bare.
    EXPECT_EQ(m_ui.progressTexts,
              (QStringList{QStringLiteral("Eksport|"), QStringLiteral("Lever")}));
}

} // namespace

namespace {

// The one error boundary: which texts it shows for what a call throws.
TEST_F(TableOpsTest, GuardedCallShowsTheGivenMessageAndTheTableWhenTheErrorNamesNone) {
    // Each case pairs a call with the texts it should lead to. An empty message selects the
    // overload without one, and an empty shownMessage means that no window may appear.
    struct Case {
        const char* name;
        bool withTable;
        QString message;
        std::function<void()> call;
        bool ok;
        QString shownMessage, shownDetail; // what the error window must show; none when empty
    };
    // The detail is captured by value, so the lambda that is returned can be kept in a Case and
    // run long after fails has ended.
    const auto fails = [](const QString& detail) {
        return [detail] { throw s::Error(1, QStringLiteral("Lesefeil i tabellen"), detail); };
    };
    // A detail in the error wins: Nr is shown even though a table was given. With an empty detail
    // the table's name Lever fills in, and without a table the detail stays empty. A given message
    // replaces the error's own text.
    const std::vector<Case> cases = {
        {"runs through", true, QString(), [] {}, true, QString(), QString()},
        {"silent cancel", true, QStringLiteral("Kan ikke lagre"), [] { throw s::Abort(); }, false,
         QString(), QString()},
        {"own texts", true, QString(), fails(QStringLiteral("Nr")), false,
         QStringLiteral("Lesefeil i tabellen"), QStringLiteral("Nr")},
        {"table named", true, QString(), fails(QString()), false,
         QStringLiteral("Lesefeil i tabellen"), QStringLiteral("Lever")},
        {"message given", true, QStringLiteral("Kan ikke gå til start av tabell"), fails(QString()),
         false, QStringLiteral("Kan ikke gå til start av tabell"), QStringLiteral("Lever")},
        {"no table", false, QString(), fails(QString()), false,
         QStringLiteral("Lesefeil i tabellen"), QString()},
    };
    for (const Case& c : cases) {
        m_ui.errors.clear();
        const bool ok = c.withTable
                            ? (c.message.isEmpty() ? GuardedCall(*m_table, c.call)
                                                   : GuardedCall(*m_table, c.message, c.call))
                            : GuardedCall(c.call);
        EXPECT_EQ(ok, c.ok) << c.name;
        // Copied before the list is cleared, because the expected window is made by ShowError
        // itself and collected in the same list. Code 1 hands both texts on unchanged, so the two
        // windows can be compared directly.
        const QStringList shown = errorMessages();
        m_ui.errors.clear();
        if (!c.shownMessage.isEmpty())
            ShowError(1, c.shownMessage, c.shownDetail);
        EXPECT_EQ(shown, errorMessages()) << c.name;
        // Were ShowError to show nothing, two empty lists would compare equal above; this line
        // still demands a window.
        EXPECT_EQ(shown.isEmpty(), c.shownMessage.isEmpty()) << c.name;
    }
}

} // namespace
