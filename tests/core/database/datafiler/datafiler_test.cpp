// The data module on the embedded database: the login decision, the connection steps with
// their log lines and exits, the alias "Vindral" made on a fresh profile, the opening of
// the tables by settings group, and the idle timer.

#include "database/catalogue/catalogue.h"
#include "database/login/login.h"
#include "database/tableops/tableops.h"
#include "datafilerfixture.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"
#include "support/casename.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTest>
#include <functional>

using namespace orvika::core::database;
namespace ce = orvika::core::environment;
namespace s = orvika::core::storage;
using orvika::test::AllGroupsOpen;
using orvika::test::DataFilerTest;

namespace {

// Order and length of the input are kept, so the result can be compared straight with log lines or
// progress texts. The lookup result is dereferenced at once, so each component name passed in has
// to be one the catalogue knows.
QStringList tableNames(const QStringList& components) {
    QStringList out;
    for (const QString& c : components)
        out << CatalogueTable(c)->tableName;
    return out;
}

// A port on the loopback nobody listens on.
int freePort() {
    // Binding to port 0 lets the system pick a port that is free at that moment. Closing the probe
    // again leaves nobody listening there, so a connection to the number returned finds no server.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The number has to be read while the probe is still listening, because a closed QTcpServer
    // reports port 0.
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// With no settings at all the module still has to end up connected. The argument "-autologon"
// keeps the login window out of it, and whole lists are compared, so an extra line or a changed
// order of steps fails as well as a missing one.
TEST_F(DataFilerTest, EmptySettingsConnectCreateVindralAndOpenNothing) {
    start({}, {QStringLiteral("-autologon")});
    TDataFiler& df = create();

    EXPECT_EQ(df.engine().serverName(), QStringLiteral("ff_server"));
    EXPECT_EQ(df.engine().protocol(), Protocol::SingleUser); // the client's configured one
    EXPECT_TRUE(df.engine().active());
    // The protocol line shows the text of the setting, which is blank here, while the engine
    // itself reports SingleUser. The engine is first released, then given server, protocol and
    // user, then started, and the session comes after the engine. The alias line is last because
    // the alias is made through the open session.
    EXPECT_EQ(logWith(QStringLiteral("FF: ")),
              (QStringList{QStringLiteral("FF: Klargjør tilkobling til databaseserver"),
                           QStringLiteral("FF: Serv=ff_server"),
                           QStringLiteral("FF: LysbakkEngine.Active=False"),
                           QStringLiteral("FF: LysbakkEngine.ServerName=ff_server"),
                           QStringLiteral("FF: LysbakkEngine.Protocol="),
                           QStringLiteral("FF: LysbakkEngine.UserName=") + user(),
                           QStringLiteral("FF: LysbakkEngine.Active=True"),
                           QStringLiteral("FF: ServerSession.Active=True"),
                           QStringLiteral("FF: Opprettet Alias:Vindral")}));
    // The alias lives under the working folder and holds every table of the catalogue.
    const QString folder = ce::brattolipath(QStringLiteral("data\\ff2"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("orvika.sqlite3")));
    // Going through the catalogue itself means that a table added there later is checked here
    // without any change to the test.
    for (const s::TableDef& def : Catalogue())
        EXPECT_TRUE(df.database().tableExists(QStringLiteral("Vindral"), def.tableName))
            << def.tableName.toStdString();
    // No group is switched on.
    EXPECT_EQ(logWith(QStringLiteral("DB: ")),
              QStringList{QStringLiteral("DB: Datafiler åpnes av ") + user()});
    // The table objects are made for the whole catalogue even when no group is switched on, so
    // closed tables can be looked up and must be told apart by active(), not by their absence.
    for (const auto& t : df.tables())
        EXPECT_FALSE(t->active());
    EXPECT_EQ(df.tables().size(), Catalogue().size());
    EXPECT_TRUE(m_exitCodes.isEmpty());
    EXPECT_TRUE(m_ui.errors.isEmpty());
    EXPECT_FALSE(m_ui.progressVisible);
    // Seven texts cover the connection steps up to the start of the opening. What follows belongs
    // to the opening of the tables and is compared in the tests of the groups.
    EXPECT_EQ(progressLines().mid(0, 7),
              (QStringList{QStringLiteral("Kobler fra ff_server"),
                           QStringLiteral("setter servernavn til: ff_server"),
                           QStringLiteral("setter protokoll: "),
                           QStringLiteral("Setter bruker til: ") + user(),
                           QStringLiteral("Aktiviserer database: "),
                           QStringLiteral("Aktiverer sesjon på ff_server"),
                           QStringLiteral("Åpner datafiler.....")}));
    EXPECT_EQ(m_ui.titles, (QStringList{QStringLiteral("Kobler til server, vent ......"),
                                        QStringLiteral("database: Vindral, bruker: ") + user()}));
}

// The same profile is used twice, so the second module meets the database that the first one made
// and must find the alias instead of making it again.
TEST_F(DataFilerTest, SecondStartFindsVindral) {
    start({}, {QStringLiteral("-autologon")});
    create();
    // The first module has to be gone before the profile restarts, so that the second start opens
    // the database with nothing left over from the first.
    m_df.reset();
    m_profile.restart({QStringLiteral("-autologon")});
    create();
    // The text "FF: V" picks out the line that reports an existing alias. The line of the first
    // start, "FF: Opprettet Alias:Vindral", does not match it, so the result is the same whether
    // or not the earlier lines are still in the log.
    EXPECT_EQ(logWith(QStringLiteral("FF: V")),
              QStringList{QStringLiteral("FF: Vindral eksisterer på server")});
}

struct LoginCase {
    const char* name;
    QStringList settings;
    QStringList args;
    bool windowAnswer;
    int windowRuns;
    bool connects;
};

class LoginDecision : public DataFilerTest, public ::testing::WithParamInterface<LoginCase> {};

// Both outcomes return a module from create(). A refused login shows as a request to quit and a
// module that is not connected.
TEST_P(LoginDecision, ConnectsOrQuits) {
    const LoginCase& c = GetParam();
    start(c.settings, c.args);
    int runs = 0;
    // The replacement has to be in place before create(), because the decision is taken there. It
    // counts its calls in a local variable held by reference, so it is good for this test body and
    // no longer.
    SetLoginWindow([&] {
        ++runs;
        return c.windowAnswer;
    });
    TDataFiler& df = create();
    EXPECT_EQ(runs, c.windowRuns);
    EXPECT_EQ(df.connected(), c.connects);
    EXPECT_EQ(m_ui.quitRequests, c.connects ? 0 : 1);
    // The first line of the connection steps tells whether they were begun at all. A refused login
    // must leave no trace of them, not just end without a connection.
    EXPECT_EQ(logWith(QStringLiteral("FF: Klargjør")).size(), c.connects ? 1 : 0);
}

// The position of "-autologon" matters: as the first argument it skips the window, but behind
// "--debug" it is passed over, so the window runs once and its refusal quits. The setting
// autologon=1 has the same effect as the first argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginDecision,
    ::testing::Values(
        LoginCase{"FirstArgument", {}, {QStringLiteral("-autologon")}, false, 0, true},
        LoginCase{"SecondArgumentIsNotAutologon",
                  {},
                  {QStringLiteral("--debug"), QStringLiteral("-autologon")},
                  false,
                  1,
                  false},
        LoginCase{"Setting", {QStringLiteral("autologon=1")}, {}, false, 0, true},
        LoginCase{"WindowConfirmed", {}, {}, true, 1, true},
        LoginCase{"WindowRefused", {}, {}, false, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The arguments are counted from 1, so with "-autologon" as number 1, "a@one" is number 2 and
// "b@two" number 4. Each match is logged as it is found and replaces the one before, which leaves
// b@two as the server.
TEST_F(DataFilerTest, AnArgumentWithAtAnywhereIsTheServerAndTheLastWins) {
    start({QStringLiteral("Net_Servernavn=fra_innstilling")},
          {QStringLiteral("-autologon"), QStringLiteral("a@one"), QStringLiteral("--debug"),
           QStringLiteral("b@two")});
    TDataFiler& df = create();
    EXPECT_EQ(df.engine().serverName(), QStringLiteral("b@two"));
    EXPECT_EQ(logWith(QStringLiteral("FF: ParamStr")),
              (QStringList{QStringLiteral("FF: ParamStr(2) Serv=a@one"),
                           QStringLiteral("FF: ParamStr(4) Serv=b@two")}));
    // The server from the settings is logged too, although an argument replaces it, so the log
    // shows both where the name started and where it ended.
    EXPECT_TRUE(
        logWith(QStringLiteral("FF: Serv=")).contains(QStringLiteral("FF: Serv=fra_innstilling")));
}

// A protocol name the module does not know is no error: the text goes into the log as it was
// written, the engine keeps SingleUser, and the connection is made with that.
TEST_F(DataFilerTest, UnknownProtocolLeavesTheEngineAsItWas) {
    start({QStringLiteral("Net_Protokoll=NetBEUI")}, {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    EXPECT_EQ(df.engine().protocol(), Protocol::SingleUser);
    EXPECT_TRUE(df.connected());
    EXPECT_TRUE(log().contains(QStringLiteral("FF: LysbakkEngine.Protocol=NetBEUI")));
}

// The three ways the connection ends the program, each with its window and code.
TEST_F(DataFilerTest, IpxSpxIsRefusedWith4098) {
    start({QStringLiteral("Net_Protokoll=IPX/SPX")}, {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    // The fixture notes the exit code instead of ending the process. That is why create() comes
    // back and the window, the log and the state of the module can be looked at afterwards.
    EXPECT_EQ(m_exitCodes, QList<int>{4098});
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 4098);
    EXPECT_EQ(m_ui.errors[0].message, QStringLiteral("Finner ikke server"));
    // The window keeps the two facts apart: the protocol stands in the details and the server name
    // in the code text. The log has one line for the general error and one for the detail, both
    // ending with the server name.
    EXPECT_EQ(m_ui.errors[0].details, QStringList{QStringLiteral("IPX/SPX")});
    EXPECT_EQ(m_ui.errors[0].codeText, QStringLiteral("ff_server"));
    EXPECT_TRUE(log().contains(QStringLiteral("FEIL NR.4098: FlashFiler ff_server")));
    EXPECT_TRUE(log().contains(QStringLiteral("FEIL NR.4098: IPX/SPX ff_server")));
    // The line about the started engine belongs to a start that succeeded, so it must be missing
    // when the protocol is refused.
    EXPECT_FALSE(log().contains(QStringLiteral("FF: LysbakkEngine.Active=True")));
    EXPECT_FALSE(df.connected());
    EXPECT_FALSE(m_ui.progressVisible);
}

TEST_F(DataFilerTest, StoppedServerGives4098WithinTheTimeOut) {
    // The "@" makes this argument the server name, and the port comes from freePort(), so TCP/IP
    // is tried against an address where no server answers. The whole text, user part included,
    // must come back in the error lines.
    const QString server = QStringLiteral("orvika_test@127.0.0.1:%1").arg(freePort());
    start({QStringLiteral("Net_Protokoll=TCP/IP")}, {QStringLiteral("-autologon"), server});
    QElapsedTimer clock;
    clock.start();
    create();
    const qint64 ms = clock.elapsed();
    std::printf("stopped server: 4098 after %lld ms\n", static_cast<long long>(ms));
    EXPECT_EQ(m_exitCodes, QList<int>{4098});
    EXPECT_TRUE(log().contains(QStringLiteral("FEIL NR.4098: FlashFiler ") + server));
    EXPECT_TRUE(log().contains(QStringLiteral("FEIL NR.4098: TCP/IP ") + server));
    // Nothing was made where the tables would have been.
    EXPECT_FALSE(QFileInfo::exists(ce::brattolipath(QStringLiteral("data\\ff2")) +
                                   QStringLiteral("orvika.sqlite3")));
}

// An engine that can be told to fail at two points of the connection. With both flags off it
// behaves like its base class, since each override passes the call on after its own check.
class FailingEngine : public LysbakkEngine {
public:
    bool failRelease = false;
    bool failSession = false;
    void setActive(bool on) override {
        // The failure is limited to switching off. Starting the engine still goes to the base
        // class, so a test can tell a failed release from a failed start.
        if (!on && failRelease)
            throw s::Error(4097, QStringLiteral("Server kan ikke lukkes"),
                           QStringLiteral("opptatt"));
        LysbakkEngine::setActive(on);
    }
    std::unique_ptr<s::Database> openSession() override {
        // Number 0 and a general text are thrown on purpose: the module is expected to show its
        // own number and message for this step, which could not be seen if the thrown ones were
        // the same.
        if (failSession)
            throw s::Error(0, QStringLiteral("Databasefeil"), QStringLiteral("sesjonen avvist"));
        return LysbakkEngine::openSession();
    }
    // Marks the engine as running without starting anything, so that the connection steps meet an
    // engine that has to be closed first.
    void pretendActive() { m_active = true; }
};

// The error thrown by the release ends the program with its own number. Its message is shown as it
// is, while the details hold the server name and not the thrown detail "opptatt".
TEST_F(DataFilerTest, EngineThatWillNotCloseEndsWith4097) {
    start({}, {QStringLiteral("-autologon")});
    auto engine = std::make_unique<FailingEngine>();
    // The flags are set while the test still owns the engine. After the move into create() the
    // pointer is empty and must not be used.
    engine->failRelease = true;
    engine->pretendActive();
    create(std::move(engine));
    EXPECT_EQ(m_exitCodes, QList<int>{4097});
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].message, QStringLiteral("Server kan ikke lukkes"));
    EXPECT_EQ(m_ui.errors[0].details, QStringList{QStringLiteral("ff_server")});
    EXPECT_EQ(m_ui.errors[0].codeText, QStringLiteral("ff_server"));
    // The release is logged after it has succeeded, so a thrown error has to leave this line out.
    EXPECT_FALSE(log().contains(QStringLiteral("FF: LysbakkEngine.Active=False")));
}

// A session that fails is handled more gently than an engine that fails: the program is asked to
// quit and no exit code is given. The thrown number 0 and its text are replaced by 4099 and a hint
// to look at the server settings.
TEST_F(DataFilerTest, SessionThatCannotStartQuitsWith4099AndOpensNothing) {
    // One group is switched on so that there would be something to open. Without it, the empty
    // list of "DB: " lines at the end would prove nothing.
    start({QStringLiteral("Database_Firma_Åpnes=1")}, {QStringLiteral("-autologon")});
    auto engine = std::make_unique<FailingEngine>();
    engine->failSession = true;
    TDataFiler& df = create(std::move(engine));
    EXPECT_TRUE(m_exitCodes.isEmpty()); // asked to terminate, not ended at once
    EXPECT_EQ(m_ui.quitRequests, 1);
    ASSERT_EQ(m_ui.errors.size(), 1);
    EXPECT_EQ(m_ui.errors[0].code, 4099);
    EXPECT_EQ(m_ui.errors[0].message,
              QStringLiteral("Sesjon kan ikke startes, sjekk innstillinger til databaseserver"));
    EXPECT_FALSE(m_ui.progressVisible);
    EXPECT_FALSE(df.connected());
    EXPECT_TRUE(logWith(QStringLiteral("DB: ")).isEmpty());
}

// The log, the progress texts and the progress positions are three separate traces of the same
// opening. They are compared one by one because they differ: the pictures are logged like the
// others but have no text of their own.
TEST_F(DataFilerTest, AllGroupsOpenInOrderWithTheirTextsAndPositions) {
    start(AllGroupsOpen(), {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    QStringList expected{QStringLiteral("DB: Datafiler åpnes av ") + user()};
    // This list drives both comparisons. It is used whole for the log first, and then loses the
    // pictures before it is compared with the texts, so the two steps cannot change places.
    QStringList components = OpenAllFilesComponents();
    for (const QString& c : components) {
        const QString alias = QStringLiteral("Vindral");
        expected << QStringLiteral("DB: %1:%2 åpnes av %3")
                        .arg(alias, CatalogueTable(c)->tableName, user());
    }
    EXPECT_EQ(logWith(QStringLiteral("DB: ")), expected);
    for (const auto& t : df.tables())
        EXPECT_TRUE(t->active()) << t->tableName().toStdString();

    // Each table is preceded by its own name, except the pictures after the documents.
    components.removeAll(QStringLiteral("BildeTable"));
    const QStringList texts = progressLines();
    // The texts of the connection steps come first in the same list, so the comparison starts just
    // after the text that announces the opening.
    const qsizetype from = texts.indexOf(QStringLiteral("Åpner datafiler....."));
    ASSERT_GE(from, 0);
    EXPECT_EQ(texts.mid(from + 1), tableNames(components) << QStringLiteral("Ferdig."));
    // The table fv99 must be announced directly after f99. If fv99 were missing, the index would
    // be -1 and value(-2) would give an empty text, so the test would fail without reading outside
    // the list.
    const qsizetype invoice = texts.indexOf(QStringLiteral("fv99"));
    EXPECT_EQ(texts.value(invoice - 1), QStringLiteral("f99"));

    // Positions are also reported before the opening begins. The part from the first 4 onwards is
    // taken as the opening, and the 0 after 100 is the bar being set back when all is done.
    const QList<int> opening = m_ui.positions.mid(m_ui.positions.indexOf(4));
    EXPECT_EQ(opening, (QList<int>{4,  8,  12, 16, 20, 24, 28, 32, 36, 40, 48, 52, 56,  60,
                                   64, 68, 72, 76, 80, 84, 86, 88, 90, 92, 96, 98, 100, 0}));
    // The mark that an opening is under way must be down again once create() has returned.
    EXPECT_FALSE(OpeningAllFiles());
}

// These nine steps and the closing 0 are reported even when no table opens. Groups that open put
// their own positions in between, so the bar moves in the same direction whatever is switched on.
TEST_F(DataFilerTest, PositionsOfGroupsThatStayClosed) {
    start({}, {QStringLiteral("-autologon")});
    create();
    const QList<int> opening = m_ui.positions.mid(m_ui.positions.indexOf(4));
    EXPECT_EQ(opening, (QList<int>{4, 8, 24, 48, 52, 60, 72, 80, 100, 0}));
}

// Each group opened on its own, with both of its flags on: the tables it opens and in which
// order, the progress positions, which tables take the flags, and which keep them when the
// settings switch them off again and everything is opened anew.
struct GroupCase {
    // The names in opened, flagged and the two keep lists are component names, not table names.
    // Flagged lists the tables that take both flags while the settings are on, and the keep lists
    // hold those that still have a flag after the settings are off and the files are opened again.
    const char* group;
    QStringList opened;
    QList<int> positions;
    QStringList flagged;
    QStringList keepReadOnly;
    QStringList keepExclusive;
};
class GroupOpenedAlone : public DataFilerTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupOpenedAlone, OpensItsTablesWithItsPositionsAndFlags) {
    const GroupCase& c = GetParam();
    const QString g = QString::fromLatin1(c.group);
    // The keys are kept as variables because the same two are written again later with 0. A key
    // spelt differently the second time would leave the first value standing.
    const QString readOnlyKey = QStringLiteral("Database_%1_Skrivebeskyttet").arg(g);
    const QString exclusiveKey = QStringLiteral("Database_%1_Eksklusiv").arg(g);
    start({QStringLiteral("Database_%1_Åpnes=1").arg(g), readOnlyKey + QStringLiteral("=1"),
           exclusiveKey + QStringLiteral("=1")},
          {QStringLiteral("-autologon")});
    TDataFiler& df = create();

    QStringList opened;
    // The table name is cut out of the log line. For "DB: Vindral:Lever åpnes av ..." the part
    // after the second colon is "Lever åpnes av ...", and its first word is "Lever". This relies
    // on table names without spaces.
    for (const QString& l : logWith(QStringLiteral("DB: Vindral:")))
        opened << l.section(QLatin1Char(':'), 2).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(opened, tableNames(c.opened));
    QStringList texts = progressLines();
    texts = texts.mid(texts.indexOf(QStringLiteral("Åpner datafiler.....")) + 1);
    QStringList named = c.opened;
    named.removeAll(QStringLiteral("BildeTable")); // follows the documents without a text
    EXPECT_EQ(texts, tableNames(named) << QStringLiteral("Ferdig."));
    EXPECT_EQ(m_ui.positions.mid(m_ui.positions.indexOf(4)), c.positions);

    // The flag to read is passed as a pointer to a member function, so one loop serves both flags.
    // It goes through all tables and not just those of the group, so a flag that spills over to
    // another group is found. Sorting takes the table order out of the comparison.
    auto withFlag = [&df](bool (s::Table::*flag)() const) {
        QStringList out;
        for (const auto& t : df.tables())
            if (((*t).*flag)())
                out << t->componentName();
        out.sort();
        return out;
    };
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // The employee register is read-only whatever its group says.
    auto readOnly = [&sorted](QStringList l) {
        l << QStringLiteral("PersonTable");
        // In the group Personal the employee table is already in the list, and adding it again
        // would give it twice, while the tables themselves report it once.
        l.removeDuplicates();
        return sorted(l);
    };
    for (const QString& comp : c.opened)
        EXPECT_TRUE(df.table(comp)->active()) << comp.toStdString();
    // The added employee table applies to the read-only flag alone. The exclusive flag follows the
    // list of the group as it stands, also for Personal.
    EXPECT_EQ(withFlag(&s::Table::readOnly), readOnly(c.flagged));
    EXPECT_EQ(withFlag(&s::Table::exclusive), sorted(c.flagged));

    // The second opening within the same run separates two kinds of group. TidTable loses both
    // flags when its settings go to 0, while FirmaTable and KontaktTable keep both, because their
    // group raises a flag but does not lower it.
    orvika::core::settings::WriteString(readOnlyKey, QStringLiteral("0"));
    orvika::core::settings::WriteString(exclusiveKey, QStringLiteral("0"));
    df.OpenAllFiles();
    EXPECT_EQ(withFlag(&s::Table::readOnly), readOnly(c.keepReadOnly));
    EXPECT_EQ(withFlag(&s::Table::exclusive), sorted(c.keepExclusive));
    for (const QString& comp : c.opened)
        EXPECT_TRUE(df.table(comp)->active()) << comp.toStdString();
}

// Also the right list for Personal and Dokument, whose tables open without adding positions. It
// has to agree with the list in PositionsOfGroupsThatStayClosed.
const QList<int> kClosed{4, 8, 24, 48, 52, 60, 72, 80, 100, 0};

// The positions beyond kClosed belong to one group each: 12 and 16 to Utstyr, 20 to Timer, 28 to
// 36 to Varer, 40 to Firma, 56 to Regnskap, 64 and 68 to Reise, 76 to Prosjekt and 84 to 98 to
// Salg. Put together they give the full list of AllGroupsOpenInOrderWithTheirTextsAndPositions, so
// a changed position has to be changed in both places.
INSTANTIATE_TEST_SUITE_P(
    Groups, GroupOpenedAlone,
    ::testing::Values(GroupCase{"Personal", {"PersonTable"}, kClosed, {"PersonTable"}, {}, {}},
                      GroupCase{"Utstyr",
                                {"JobbTable", "Utstyrtable", "KabelTable"},
                                {4, 8, 12, 16, 24, 48, 52, 60, 72, 80, 100, 0},
                                {"JobbTable", "Utstyrtable"},
                                {},
                                {}},
                      GroupCase{"Timer",
                                {"TidTable"},
                                {4, 8, 20, 24, 48, 52, 60, 72, 80, 100, 0},
                                {"TidTable"},
                                {},
                                {}},
                      GroupCase{"Dokument",
                                {"DokumentTable", "BildeTable"},
                                kClosed,
                                {"DokumentTable"},
                                {"DokumentTable"},
                                {"DokumentTable"}},
                      GroupCase{"Varer",
                                {"VareTable", "VareRegister", "VareTable2", "ButikkTable",
                                 "InnkjopTable", "InnkjopVareTable", "KalkulerTable",
                                 "KalkulerVaretable"},
                                {4, 8, 24, 28, 32, 36, 48, 52, 60, 72, 80, 100, 0},
                                {},
                                {},
                                {}},
                      GroupCase{"Firma",
                                {"FirmaTable", "KontaktTable"},
                                {4, 8, 24, 40, 48, 52, 60, 72, 80, 100, 0},
                                {"FirmaTable", "KontaktTable"},
                                {"FirmaTable", "KontaktTable"},
                                {"FirmaTable", "KontaktTable"}},
                      GroupCase{"Regnskap",
                                {"KontoTable", "PosteringTable"},
                                {4, 8, 24, 48, 52, 56, 60, 72, 80, 100, 0},
                                {"KontoTable", "PosteringTable"},
                                {},
                                {}},
                      GroupCase{"Reise",
                                {"KmTable", "ReiseTable", "UtleggTable"},
                                {4, 8, 24, 48, 52, 60, 64, 68, 72, 80, 100, 0},
                                {},
                                {},
                                {}},
                      GroupCase{"Prosjekt",
                                {"ProsjektTable", "SystemTable"},
                                {4, 8, 24, 48, 52, 60, 72, 76, 80, 100, 0},
                                {"ProsjektTable", "SystemTable"},
                                {"ProsjektTable", "SystemTable"},
                                {"ProsjektTable", "SystemTable"}},
                      GroupCase{"Salg",
                                {"OrdreTable", "OrdreVareTable", "ReklamasjonTable", "Fakturatable",
                                 "FakturaVareTable", "TilbudTable", "TilbudVareTable"},
                                {4, 8, 24, 48, 52, 60, 72, 80, 84, 86, 88, 90, 92, 96, 98, 100, 0},
                                {"OrdreTable", "OrdreVareTable", "ReklamasjonTable", "Fakturatable",
                                 "FakturaVareTable", "TilbudTable", "TilbudVareTable"},
                                {"OrdreTable", "OrdreVareTable", "ReklamasjonTable", "Fakturatable",
                                 "FakturaVareTable", "TilbudTable", "TilbudVareTable"},
                                {"OrdreTable", "OrdreVareTable", "ReklamasjonTable", "Fakturatable",
                                 "FakturaVareTable", "TilbudTable", "TilbudVareTable"}}),
    orvika::test::CaseName([](const GroupCase& c) { return QString::fromLatin1(c.group); }));

// Every table is pointed at its group's database whether the group opens or not, except the
// travels and their expenses, which move only when their group opens; the shop table stays
// on the database it was made with.
TEST_F(DataFilerTest, EachTableGetsItsGroupsDatabase) {
    QStringList lines;
    // A single arg() fills both places marked %1, so the group Firma gives
    // "Database_Firma_Mappe=DFirma". With a different folder for each group, a table that took the
    // folder of another group would show.
    for (const SettingsGroup& g : SettingsGroups())
        lines << QStringLiteral("Database_%1_Mappe=D%1").arg(g.name);
    lines << QStringLiteral("Database_Vareregister_Mappe=DVareregister");
    start(lines, {QStringLiteral("-autologon")});
    TDataFiler& df = create();

    const QStringList movedOnOpen{"ReiseTable", "UtleggTable"};
    // The expected name is worked out from the catalogue: a fixed database comes first, otherwise
    // it is "D" and the folder group of the table. The folder group is looked up per table, since
    // it need not be the group that opens it.
    auto expectDatabases = [&](bool travelsMoved) {
        for (const auto& t : df.tables()) {
            const QString comp = t->componentName();
            const TableOpening o = CatalogueOpening(comp);
            QString expected =
                o.fixedDatabase.isEmpty() ? QStringLiteral("D") + o.folderGroup : o.fixedDatabase;
            // Until their group opens, these two tables have no database name at all, so the
            // expected text is empty.
            if (movedOnOpen.contains(comp) && !travelsMoved)
                expected.clear();
            EXPECT_EQ(t->databaseName(), expected) << comp.toStdString();
        }
    };
    expectDatabases(false);
    // The alias DReise does not exist in this profile, so the travels cannot really be opened.
    // That does not matter here, because the name is set before the opening is tried and the name
    // is what is compared.
    orvika::core::settings::WriteString(QStringLiteral("Database_Reise_Åpnes"),
                                        QStringLiteral("1"));
    df.OpenAllFiles();
    expectDatabases(true);
}

// The group asks for a table that can be written to, and the table must still open read-only. The
// refused insert shows that the flag is respected by the record functions and is not just a value
// that can be read.
TEST_F(DataFilerTest, EmployeeTableIsAlwaysReadOnly) {
    start({QStringLiteral("Database_Personal_Åpnes=1"),
           QStringLiteral("Database_Personal_Skrivebeskyttet=0")},
          {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    s::Table* person = df.table(QStringLiteral("PersonTable"));
    ASSERT_TRUE(person->active());
    EXPECT_TRUE(person->readOnly());
    EXPECT_FALSE(InsertRecord(*person));
}

// Flags switched off again: the groups that only ever raise them keep them on.
TEST_F(DataFilerTest, FlagsThatPersistAndFlagsThatFollowTheSettings) {
    QStringList on = AllGroupsOpen();
    // These seven are the groups with tables that take the flags, leaving out Personal, whose
    // table is read-only in any case. Varer and Reise have no such tables.
    for (const char* g : {"Utstyr", "Timer", "Dokument", "Firma", "Regnskap", "Prosjekt", "Salg"})
        on << QStringLiteral("Database_%1_Skrivebeskyttet=1").arg(QString::fromLatin1(g));
    start(on, {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    for (const char* g : {"Utstyr", "Timer", "Dokument", "Firma", "Regnskap", "Prosjekt", "Salg"})
        orvika::core::settings::WriteString(
            QStringLiteral("Database_%1_Skrivebeskyttet").arg(QString::fromLatin1(g)),
            QStringLiteral("0"));
    // Writing the settings does not touch tables that are already set up. The new values count
    // from the next opening, which is why this call is needed before the flags are read.
    df.OpenAllFiles();

    // All from Dokument, Firma, Prosjekt and Salg. The tables in the second list come from Utstyr,
    // Timer and Regnskap, where the flag is set from the setting each time, up or down. A table
    // moved between these groups changes list as well.
    const QStringList persist{"DokumentTable",    "FirmaTable",       "KontaktTable",
                              "ProsjektTable",    "SystemTable",      "OrdreTable",
                              "OrdreVareTable",   "ReklamasjonTable", "Fakturatable",
                              "FakturaVareTable", "TilbudTable",      "TilbudVareTable"};
    const QStringList follow{"JobbTable", "Utstyrtable", "TidTable", "KontoTable",
                             "PosteringTable"};
    for (const QString& c : persist)
        EXPECT_TRUE(df.table(c)->readOnly()) << c.toStdString();
    for (const QString& c : follow)
        EXPECT_FALSE(df.table(c)->readOnly()) << c.toStdString();
    // Tables without flags of their own are never made read-only.
    for (const char* c : {"KabelTable", "BildeTable", "VareTable", "KmTable"})
        EXPECT_FALSE(df.table(QString::fromLatin1(c))->readOnly()) << c;
}

// Reading the flag back would not show that it has any effect, so a second connection tries to
// open the same table.
TEST_F(DataFilerTest, ExclusiveFlagOpensExclusively) {
    start({QStringLiteral("Database_Timer_Åpnes=1"), QStringLiteral("Database_Timer_Eksklusiv=1")},
          {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    s::Table* tid = df.table(QStringLiteral("TidTable"));
    ASSERT_TRUE(tid->active());
    EXPECT_TRUE(tid->exclusive());
    // Another connection is kept out while it is held.
    auto other = s::Database::openEmbedded(ce::env().etcFolder);
    s::Table second(*other, *CatalogueTable(QStringLiteral("TidTable")));
    // The second table must be pointed at the same alias as the first. Otherwise its opening would
    // fail for lack of a database, and the expected error would say nothing about the exclusive
    // hold.
    second.setDatabaseName(QStringLiteral("Vindral"));
    EXPECT_THROW(second.open(), s::Error);
}

// An alias that does not exist concerns the tables that use it and nothing more. There is no error
// window, and the failure of Lever does not keep Kontakt in the same group from being tried and
// logged.
TEST_F(DataFilerTest, TableOnAMissingAliasIsLoggedAndTheOthersOpen) {
    start({QStringLiteral("Database_Firma_Åpnes=1"), QStringLiteral("Database_Firma_Mappe=Borte"),
           QStringLiteral("Database_Timer_Åpnes=1")},
          {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    EXPECT_TRUE(m_ui.errors.isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("FEIL UNDER ÅPNING AV TABELL! DB: Borte:Lever")));
    EXPECT_TRUE(log().contains(QStringLiteral("FEIL UNDER ÅPNING AV TABELL! DB: Borte:Kontakt")));
    EXPECT_TRUE(df.table(QStringLiteral("TidTable"))->active());
}

TEST_F(DataFilerTest, CloseAllFilesClosesInItsOrderWithOneLineEach) {
    start(AllGroupsOpen(), {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    // The length of the log is noted so that the lines from the opening stay out of the
    // comparison. The same number serves the second call, which must add nothing because tables
    // that are already closed are passed over.
    const qsizetype before = log().size();
    df.CloseAllFiles();
    QStringList expected;
    for (const QString& c : CloseAllFilesOrder())
        expected << QStringLiteral("DB: Vindral:%1 lukkes av %2")
                        .arg(CatalogueTable(c)->tableName, user());
    EXPECT_EQ(log().mid(before), expected);
    df.CloseAllFiles(); // nothing open: nothing logged
    EXPECT_EQ(log().size(), before + expected.size());
}

// One second in the settings becomes an interval of 1000 milliseconds. No key is pressed in the
// test, so nothing restarts the timer and it runs out once the event loop gets time.
TEST_F(DataFilerTest, IdleTimerClosesEveryOpenTable) {
    start({QStringLiteral("Database_Firma_Åpnes=1"), QStringLiteral("Database_Timer_Åpnes=1"),
           QStringLiteral("DataBase_AutoLukk=1"), QStringLiteral("DataBase_AutoTimerSekund=1")},
          {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    ASSERT_TRUE(df.fileTimer().isActive());
    EXPECT_EQ(df.fileTimer().interval(), 1000);
    const qsizetype before = log().size();
    // The wait keeps the event loop running, which a plain sleep would not do, and without it the
    // timer could not fire. FirmaTable is the last of the three to close, so when it is closed the
    // other two lines are in the log as well.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !df.table(QStringLiteral("FirmaTable"))->active(); }, 5000));
    EXPECT_EQ(log().mid(before),
              (QStringList{QStringLiteral("DB: Vindral:TIMER lukkes av ") + user(),
                           QStringLiteral("DB: Vindral:Kontakt lukkes av ") + user(),
                           QStringLiteral("DB: Vindral:Lever lukkes av ") + user()}));
}

// The values are texts because they go into the settings exactly as written, which lets a case try
// an empty value as well as a number.
struct TimerCase {
    const char* name;
    const char* autoClose;
    const char* seconds;
    bool armed;
};
class IdleTimerSettings : public DataFilerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(IdleTimerSettings, ArmedOnlyWhenSwitchedOnWithSeconds) {
    const TimerCase& c = GetParam();
    start({QStringLiteral("DataBase_AutoLukk=") + QString::fromLatin1(c.autoClose),
           QStringLiteral("DataBase_AutoTimerSekund=") + QString::fromLatin1(c.seconds)},
          {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    EXPECT_EQ(df.fileTimer().isActive(), c.armed);
    // The interval counts when the timer runs. For 60 seconds it must be 60000 milliseconds.
    if (c.armed) {
        EXPECT_EQ(df.fileTimer().interval(), QString::fromLatin1(c.seconds).toInt() * 1000);
    }
}

// Both settings are needed: switched on with 0 seconds is treated as off. A QTimer with interval 0
// would fire as soon as the event loop was free and close the tables at once.
INSTANTIATE_TEST_SUITE_P(Cases, IdleTimerSettings,
                         ::testing::Values(TimerCase{"On60", "1", "60", true},
                                           TimerCase{"Off", "0", "60", false},
                                           TimerCase{"ZeroSeconds", "1", "0", false},
                                           TimerCase{"Absent", "", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The time is set to 60 seconds so that it cannot run out during the test.
TEST_F(DataFilerTest, EveryKeyInATableViewRestartsTheIdleTime) {
    start({QStringLiteral("Database_Firma_Åpnes=1"), QStringLiteral("DataBase_AutoLukk=1"),
           QStringLiteral("DataBase_AutoTimerSekund=60")},
          {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    // Stopped by hand first, since the timer is already running after create(). That it runs again
    // afterwards can then be due to the key alone, even though the key A is reported as not
    // handled.
    df.fileTimer().stop();
    EXPECT_FALSE(
        HandleTableKey(*df.table(QStringLiteral("FirmaTable")), Qt::Key_A, Qt::NoModifier));
    EXPECT_TRUE(df.fileTimer().isActive());
}

// The whole exchange is compared from the log: the contacts close before the companies, then the
// opening is announced, and the companies open before the contacts. The answer false lets the
// caller go on treating the key as unused.
TEST_F(DataFilerTest, CtrlF11ReopensAllTablesAndCountsAsNotHandled) {
    start({QStringLiteral("Database_Firma_Åpnes=1")}, {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    // The reference is used again after the reopening. The tables are closed and opened as the
    // same objects, so it stays good.
    s::Table& firma = *df.table(QStringLiteral("FirmaTable"));
    const qsizetype before = log().size();
    EXPECT_FALSE(HandleTableKey(firma, Qt::Key_F11, Qt::ControlModifier));
    EXPECT_EQ(log().mid(before),
              (QStringList{QStringLiteral("DB: Vindral:Kontakt lukkes av ") + user(),
                           QStringLiteral("DB: Vindral:Lever lukkes av ") + user(),
                           QStringLiteral("DB: Datafiler åpnes av ") + user(),
                           QStringLiteral("DB: Vindral:Lever åpnes av ") + user(),
                           QStringLiteral("DB: Vindral:Kontakt åpnes av ") + user()}));
    // F11 alone is still the table's own open/close toggle.
    EXPECT_TRUE(HandleTableKey(firma, Qt::Key_F11, Qt::NoModifier));
    // The reopening had left the table open, so one press of F11 closes it.
    EXPECT_FALSE(firma.active());
}

// The flag is raised after create(), so the tables are open by then. The call must return before
// it does anything: not even the line that announces the opening is logged, and the open table is
// left open.
TEST_F(DataFilerTest, StoppingFlagMakesOpenAllFilesDoNothing) {
    start({QStringLiteral("Database_Firma_Åpnes=1")}, {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    ce::env().stopping = true;
    const qsizetype before = log().size();
    df.OpenAllFiles();
    EXPECT_EQ(log().size(), before);
    EXPECT_TRUE(df.table(QStringLiteral("FirmaTable"))->active());
}

// The settings count the pauses from 1 and the arrays from 0, so PauseLengd4 ends up at index 3.
// Pauses without a setting get length 0 and an empty start.
TEST_F(DataFilerTest, WorkingDateAndWorkTimeValues) {
    start({QStringLiteral("Arbeid_PauseLengd1=30"), QStringLiteral("Arbeid_PauseLengd4=15"),
           QStringLiteral("Arbeid_PauseTid1=11:30:00"), QStringLiteral("Arbeid_PauseTid3=14:00"),
           QStringLiteral("Arbeid_ArbeidstidSlutt=16:00")},
          {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    EXPECT_EQ(df.workingDate(), QDate::currentDate());
    EXPECT_EQ(df.workTime().pauseLength, (std::array<quint16, 4>{30, 0, 0, 15}));
    // Times are kept as hours and minutes: "11:30:00" loses its seconds, and "14:00" stays as it
    // is.
    EXPECT_EQ(df.workTime().pauseStart, (std::array<QString, 4>{"11:30", "", "14:00", ""}));
    EXPECT_EQ(df.workTime().endOfDay, QStringLiteral("16:00"));
}

// No group is switched on, so the data sources, the link from contacts to companies and the filter
// must be in place before any table is opened.
TEST_F(DataFilerTest, TablesByComponentNameWithTheirDataSourcesAndLinks) {
    start({}, {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    // Upper and lower case make no difference to the lookup, and a name that is not found gives a
    // null pointer instead of an error.
    EXPECT_EQ(df.table(QStringLiteral("firmatable")), df.table(QStringLiteral("FirmaTable")));
    EXPECT_EQ(df.table(QStringLiteral("NoSuchTable")), nullptr);
    for (const auto& t : df.tables())
        EXPECT_NE(t->dataSource(), nullptr);
    EXPECT_EQ(df.table(QStringLiteral("KontaktTable"))->master(),
              df.table(QStringLiteral("FirmaTable")));
    EXPECT_EQ(df.table(QStringLiteral("ButikkTable"))->databaseName(), QStringLiteral("Vindral"));
    EXPECT_TRUE(df.table(QStringLiteral("ReklamasjonTable"))->filtered());
    EXPECT_EQ(DataFiler(), &df);
    EXPECT_EQ(df.aliasNames(), QStringList{QStringLiteral("Vindral")});
}

// A new company is saved at once (its number is then taken for everyone) and stays in
// editing. Leaving it without saving it, however that happens, must not leave an empty
// company in the register, and its number is the next one's again.
struct AbandonCase {
    // One way of leaving a company that is new and still in editing. The function gets the table
    // and the recording interface, so that it can prepare an answer before a question comes, and
    // it must leave the table open, because the test reads from it afterwards.
    const char* name;
    std::function<void(s::Table& firma, orvika::test::RecordingUi& ui)> leave;
};
class AbandonedNewCompany : public DataFilerTest,
                            public ::testing::WithParamInterface<AbandonCase> {};

// Two rounds are run because the number is the point: had the first round used up 12001, the
// second would be given another one.
TEST_P(AbandonedNewCompany, LeavesNoRowAndItsNumberIsGivenAgain) {
    start({QStringLiteral("Database_Firma_Åpnes=1")}, {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    s::Table& firma = *df.table(QStringLiteral("FirmaTable"));
    ASSERT_TRUE(firma.active());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The insert asks what kind of company it is, so the answer has to be ready beforehand,
        // once for each insert.
        m_ui.answerCompanyKind(true);
        ASSERT_TRUE(InsertRecord(firma));
        ASSERT_EQ(firma.state(), s::Table::State::Edit);
        EXPECT_EQ(firma.field(QStringLiteral("Nr")).asInteger(), 12001);
        // The rows in storage are counted apart from what the table shows, because the row must
        // already be there while the table is still in editing.
        ASSERT_EQ(orvika::test::StoredRows(firma), 1) << "saved at once";
        GetParam().leave(firma, m_ui);
        EXPECT_EQ(firma.state(), s::Table::State::Browse);
        EXPECT_EQ(orvika::test::StoredRows(firma), 0);
        // After the refresh the table itself must agree with the storage, so the abandoned row
        // cannot live on in what is shown.
        firma.refresh();
        EXPECT_EQ(firma.recordCount(), 0);
    }
    // A third insert, this time with a name and a proper save, shows that the clean-up of the
    // earlier rounds does not follow the next company: it gets 12001 and stays.
    m_ui.answerCompanyKind(true);
    ASSERT_TRUE(InsertRecord(firma));
    EXPECT_EQ(firma.field(QStringLiteral("Nr")).asInteger(), 12001);
    firma.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Fjordkraft AS"));
    ASSERT_TRUE(PostRecord(firma));
    EXPECT_EQ(orvika::test::StoredRows(firma), 1);
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

// The ways differ in whether a field was changed and in who ends the editing: a cancel, a No to
// the question about saving, a move to another record, or the closing of the table.
INSTANTIATE_TEST_SUITE_P(
    Ways, AbandonedNewCompany,
    ::testing::Values(
        AbandonCase{"Cancelled", [](s::Table& f, auto&) { CancelEdits(f); }},
        AbandonCase{"NameTypedThenCancelled",
                    [](s::Table& f, auto&) {
                        // A changed field makes the record differ from what was saved at the
                        // insert. The cancel must still remove the whole row and not just put the
                        // name back.
                        f.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Halv AS"));
                        CancelEdits(f);
                    }},
        AbandonCase{"NotSavedWhenAsked",
                    [](s::Table& f, orvika::test::RecordingUi& ui) {
                        // The answer has to be given first, because the prompt asks for it during
                        // the call.
                        ui.answerNo();
                        SaveChangesPrompt(f);
                    }},
        AbandonCase{"LeftUntouchedByAMove", [](s::Table& f, auto&) { f.first(); }},
        AbandonCase{"StillNewWhenTheTableCloses",
                    [](s::Table& f, auto&) {
                        CloseTable(f);
                        // Opened again because the test goes on to refresh and count. An assertion
                        // that fails here leaves just this function, and the checks that follow in
                        // the test are still run.
                        ASSERT_TRUE(OpenTable(f));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// What the user saved, and a company that something already refers to, stay.
TEST_F(DataFilerTest, ANewCompanySavedOrReferredToStaysWhenAnEditIsCancelled) {
    start({QStringLiteral("Database_Firma_Åpnes=1")}, {QStringLiteral("-autologon")});
    TDataFiler& df = create();
    s::Table& firma = *df.table(QStringLiteral("FirmaTable"));
    s::Table& kontakt = *df.table(QStringLiteral("KontaktTable"));

    m_ui.answerCompanyKind(true);
    ASSERT_TRUE(InsertRecord(firma));
    firma.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Lagret AS"));
    ASSERT_TRUE(PostRecord(firma));
    // From here on the company is an ordinary saved one. Cancelling this edit puts back the name
    // from the last save and must not be taken for leaving a new company.
    ASSERT_TRUE(EditRecord(firma));
    firma.field(QStringLiteral("Navn")).setAsString(QStringLiteral("Endret AS"));
    CancelEdits(firma);
    EXPECT_EQ(orvika::test::StoredRows(firma), 1);
    EXPECT_EQ(firma.field(QStringLiteral("Navn")).asString(), QStringLiteral("Lagret AS"));

    // A contact saved under the new company while the company is still being edited.
    m_ui.answerCompanyKind(true);
    ASSERT_TRUE(InsertRecord(firma));
    const qint64 nr = firma.field(QStringLiteral("Nr")).asInteger();
    // The first company was saved and holds 12001, so the next number is 12002.
    EXPECT_EQ(nr, 12002);
    ASSERT_TRUE(InsertRecord(kontakt));
    kontakt.field(QStringLiteral("Kontakt")).setAsString(QStringLiteral("Kari Nordmann"));
    ASSERT_TRUE(PostRecord(kontakt));
    // The contact was given no number by the test. It takes the number of the company it stands
    // under, and that is what makes it refer to the company still in editing.
    EXPECT_EQ(kontakt.field(QStringLiteral("Nr")).asInteger(), nr);
    CancelEdits(firma);
    // Removing the new company now would leave the contact with a number that belongs to nobody.
    // Both companies therefore stay, the table remains on the second one, and the contact is
    // untouched.
    EXPECT_EQ(orvika::test::StoredRows(firma), 2);
    EXPECT_EQ(firma.field(QStringLiteral("Nr")).asInteger(), nr);
    EXPECT_EQ(orvika::test::StoredRows(kontakt), 1);
    EXPECT_TRUE(m_ui.errors.isEmpty());
}

} // namespace
