/*
 * Feeds inbox files to the document table and checks what becomes of each record. An inbox is a
 * text file in which a start marker is followed by up to seven values, one on a line. The fixture
 * writes such a file, ReadInbox claims it and posts the records, and the tests then look at the
 * table, the log and the files left in the folder. Records that cannot be posted must end up in a
 * kept file, or stay in the claimed one.
 */
#include "documentfixture.h"
#include "documents/inbox.h"
#include "environment/environment.h"
#include "foundation/codec.h"
#include "settings/settings.h"
#include "storage/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace cd = orvika::core::documents;
namespace cs = orvika::core::settings;
using namespace orvika::test;
using orvika::core::storage::Table;

namespace {

// The setting is written before start(), so logging to file is already chosen when the profile
// starts; the tests read the messages back through logLines().
struct LoggingProfile : TempProfile {
    LoggingProfile() : TempProfile({}, false) {
        writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\n"));
        start();
    }
};

class InboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<DocumentDataModule>(m_dir.path());
        m_dm->openAll();
        // Needs the rules that the module's constructor installed. New documents are expected to
        // take this company's number and name, which the inbox lines do not carry.
        orvika::core::database::CurrentRecordRules()->SetDocumentCompany(
            12001, QStringLiteral("Fjellvind AS"));
    }
    void TearDown() override { m_dm.reset(); }
    // Makes the folder if needed and ends each line with CR LF, the last one too. An ASSERT in
    // here leaves this helper but not the calling test.
    void writeInbox(const QStringList& lines) {
        QDir().mkpath(QFileInfo(cd::InboxPath()).path());
        QFile f(cd::InboxPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(orvika::core::foundation::encode(lines.join(QStringLiteral("\r\n")) +
                                                 QStringLiteral("\r\n")));
    }
    // Collects one field from all rows in the table's current order and leaves the table at its
    // end, so a test must seek before it reads a single row.
    QStringList column(const char* field) {
        QStringList out;
        Table& t = m_dm->documents();
        t.first();
        for (; !t.eof(); t.next())
            out << t.field(QString::fromLatin1(field)).asString();
        return out;
    }
    // Declared first, so the profile is set up before the other members and outlives them.
    LoggingProfile m_profile;
    ScriptedUi m_ui;
    QTemporaryDir m_dir;
    std::unique_ptr<DocumentDataModule> m_dm;
};

// On a hit the table stays on the matching row, and the caller reads its fields from there; on a
// miss it stands at the end.
bool seek(Table& t, const QString& path) {
    for (t.first(); !t.eof(); t.next())
        if (t.field(QStringLiteral("DOKUMENT")).asString() == path)
            return true;
    return false;
}

const QString S = QStringLiteral("*START*");
const QString E = QStringLiteral("*STOPP*");

} // namespace

TEST(InboxParse, RecordsEndAtStoppOrTheSeventhValue) {
    const QStringList lines = {
        QStringLiteral("støy før første post"),
        S,
        QStringLiteral("/d/a.rtf"),
        E,
        S,
        QStringLiteral("/d/b.rtf"),
        "12",
        "3",
        QStringLiteral("Tekst"),
        "7",
        "1",
        "KN",
        QStringLiteral("ikke en verdi"),
        S,
        QStringLiteral("/d/c.rtf"),
        S,
        E,
        QStringLiteral(" *START* "),
    };
    const QList<cd::InboxRecord> r = cd::ParseInbox(lines);
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0].values, QStringList{QStringLiteral("/d/a.rtf")});
    // Lines count from one, as the log messages do.
    EXPECT_EQ(r[0].firstLine, 2);
    EXPECT_EQ(r[0].lines, (QStringList{S, QStringLiteral("/d/a.rtf"), E}));
    // KN is the seventh value and completes the record without a stop marker, so the line after it
    // is left out.
    EXPECT_EQ(r[1].values.size(), 7);
    EXPECT_EQ(r[1].values[6], QStringLiteral("KN"));
    EXPECT_EQ(r[2].values, QStringList{QStringLiteral("/d/c.rtf")}) << "a new start ends it";
    EXPECT_TRUE(r[3].values.isEmpty());
    // Spaces around a marker do not matter, and the end of the input ends an open record.
    EXPECT_TRUE(r[4].values.isEmpty());
}

TEST_F(InboxTest, PostsEveryRecordAndRemovesTheFile) {
    // Three forms of record: a path alone, all seven values with no stop marker, and one whose
    // project number cannot be read.
    writeInbox({S, QStringLiteral("/home/kari/brev.rtf"), E, S,
                QStringLiteral("/home/kari/tilbud.sxw"), "12", "3",
                QStringLiteral("Tilbud på bord"), "7", "1", "KN", S, QStringLiteral("/tmp/x.doc"),
                "1x2", "", QStringLiteral("Feil tall"), E});
    ASSERT_TRUE(cd::InboxExists());
    const cd::InboxResult r = cd::ReadInbox(m_dm->documents());
    EXPECT_TRUE(r.claimed);
    EXPECT_EQ(r.posted, 3);
    EXPECT_EQ(r.failed, 0);
    EXPECT_FALSE(cd::InboxExists());
    EXPECT_FALSE(QFileInfo::exists(cd::KeptInboxPath()));
    // The name pattern also covers the claimed copy, so this shows that it was deleted once all
    // was posted.
    EXPECT_TRUE(QDir(QFileInfo(cd::InboxPath()).path())
                    .entryList({QStringLiteral("DOKUMENT*")}, QDir::Files)
                    .isEmpty());
    EXPECT_EQ(column("DOKUMENT").size(), 3);
    EXPECT_TRUE(column("DOKUMENT").contains(QStringLiteral("/home/kari/brev.rtf")));
    Table& t = m_dm->documents();
    ASSERT_TRUE(seek(t, QStringLiteral("/home/kari/tilbud.sxw")));
    EXPECT_EQ(t.field(QStringLiteral("PROSJEKTNR")).asFloat(), 12.0);
    EXPECT_EQ(t.field(QStringLiteral("SYSTEMNR")).asFloat(), 3.0);
    EXPECT_EQ(t.field(QStringLiteral("TEKST")).asString(), QStringLiteral("Tilbud på bord"));
    EXPECT_EQ(t.field(QStringLiteral("UTSTYRNR")).asFloat(), 7.0);
    EXPECT_EQ(t.field(QStringLiteral("UTSTYRDEL")).asFloat(), 1.0);
    EXPECT_EQ(t.field(QStringLiteral("INITIALER")).asString(), QStringLiteral("KN"));
    // The new-record rule's company.
    EXPECT_EQ(t.field(QStringLiteral("NR")).asFloat(), 12001.0);
    EXPECT_EQ(t.field(QStringLiteral("NAVN")).asString(), QStringLiteral("Fjellvind AS"));
    ASSERT_TRUE(seek(t, QStringLiteral("/tmp/x.doc")));
    EXPECT_TRUE(t.field(QStringLiteral("PROSJEKTNR")).isNull()) << "a bad number leaves it empty";
    // An empty line gives a null field, not the number 0.
    EXPECT_TRUE(t.field(QStringLiteral("SYSTEMNR")).isNull());
    const QStringList log = m_profile.logLines();
    EXPECT_TRUE(
        log.filter(QStringLiteral(
                       "ADVARSEL: DOKUMENT.LOG linje 14: PROSJEKTNR er ikke et tall: \"1x2\""))
            .size() == 1)
        << log.join('\n').toStdString();
}

TEST_F(InboxTest, AFailedPostLosesNoLine) {
    // A record rule that refuses one text, and a path longer than the field holds.
    orvika::core::storage::HookToken refuse = m_dm->documents().beforePost.add([](Table& t) {
        if (t.field(QStringLiteral("TEKST")).asString() == QStringLiteral("nektes"))
            throw orvika::core::storage::Error(0, QStringLiteral("Posten kan ikke lagres"));
    });
    // 3 characters and 260 more make 263, past the 254 that the field takes.
    const QString longPath = QStringLiteral("/d/") + QString(260, QLatin1Char('p'));
    const QStringList first = {S, QStringLiteral("/d/ok1.rtf"), E};
    const QStringList refused = {S,   QStringLiteral("/d/nei.rtf"), "1",
                                 "2", QStringLiteral("nektes"),     E};
    const QStringList tooLong = {S, longPath, E};
    // No stop marker here either: "AB" is the seventh value. The empty lines must be there, since
    // a value is known by its place alone.
    const QStringList last = {
        S, QStringLiteral("/d/ok2.rtf"), "", "", QStringLiteral("Siste"), "", "", "AB"};
    writeInbox(first + refused + tooLong + last);
    const cd::InboxResult r = cd::ReadInbox(m_dm->documents());
    EXPECT_EQ(r.posted, 2);
    EXPECT_EQ(r.failed, 2);
    EXPECT_TRUE(r.keptWritten);
    EXPECT_FALSE(cd::InboxExists());
    QStringList docs = column("DOKUMENT");
    docs.sort();
    EXPECT_EQ(docs, (QStringList{QStringLiteral("/d/ok1.rtf"), QStringLiteral("/d/ok2.rtf")}));
    // The kept file holds the failed records as they came, markers included and in their old
    // order, without the two that were posted.
    EXPECT_EQ(orvika::core::foundation::decode(m_profile.readFile(cd::KeptInboxPath())),
              (refused + tooLong).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const QStringList log = m_profile.logLines();
    EXPECT_EQ(log
                  .filter(QStringLiteral(
                      "FEIL: DOKUMENT.LOG linje 4: posten ble ikke lagret: Posten kan ikke lagres"))
                  .size(),
              1)
        << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("FEIL: DOKUMENT.LOG linje 10: posten ble ikke lagret: "
                                        "DOKUMENT har 263 tegn, feltet tar 254"))
                  .size(),
              1);
    // A refused post must not leave the table in the middle of an append, or the next record would
    // start from a half-filled row.
    EXPECT_EQ(m_dm->documents().state(), Table::State::Browse);

    // A second failing inbox adds to the kept file.
    writeInbox(refused);
    EXPECT_EQ(cd::ReadInbox(m_dm->documents()).failed, 1);
    EXPECT_EQ(orvika::core::foundation::decode(m_profile.readFile(cd::KeptInboxPath())),
              (refused + tooLong + refused).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST_F(InboxTest, AKeptFileThatCannotBeWrittenLeavesTheClaimedInboxWhole) {
    orvika::core::storage::HookToken refuse = m_dm->documents().beforePost.add(
        [](Table&) { throw orvika::core::storage::Error(0, QStringLiteral("nei")); });
    const QStringList lines = {S, QStringLiteral("/d/a.rtf"), E, S, QStringLiteral("/d/b.rtf"), E};
    writeInbox(lines);
    // Read before ReadInbox claims the file, to compare with what is left afterwards.
    const QByteArray bytes = m_profile.readFile(cd::InboxPath());
    ASSERT_TRUE(QDir().mkpath(cd::KeptInboxPath())); // a folder where the file would go
    const cd::InboxResult r = cd::ReadInbox(m_dm->documents());
    EXPECT_EQ(r.failed, 2);
    EXPECT_FALSE(r.keptWritten);
    // The claimed inbox carries a name of its own, ending in ".les". With no kept file written it
    // holds the sole copy of the failed records, so it must remain, byte for byte.
    const QStringList left = QDir(QFileInfo(cd::InboxPath()).path())
                                 .entryList({QStringLiteral("DOKUMENT.LOG.*.les")}, QDir::Files);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(m_profile.readFile(QFileInfo(cd::InboxPath()).path() + QLatin1Char('/') + left[0]),
              bytes);
}

TEST_F(InboxTest, AnotherPlaceBySettingAndNoFileNoWork) {
    // A path in the temporary folder where nothing exists yet; the setting alone must not make an
    // inbox.
    const QString other = m_dir.filePath(QStringLiteral("innboks.txt"));
    cs::WriteString(QStringLiteral("DokumentInnboks"), other);
    EXPECT_EQ(cd::InboxPath(), other);
    EXPECT_FALSE(cd::InboxExists());
    EXPECT_FALSE(cd::ReadInbox(m_dm->documents()).claimed);
    QDir().mkpath(other); // a folder by that name is no inbox
    EXPECT_FALSE(cd::InboxExists());
    EXPECT_FALSE(cd::ReadInbox(m_dm->documents()).claimed);
    // Clearing the setting brings back the default place in the data folder.
    cs::WriteString(QStringLiteral("DokumentInnboks"), QString());
    EXPECT_EQ(cd::InboxPath(), orvika::core::environment::brattolipath(QStringLiteral("data")) +
                                   QStringLiteral("DOKUMENT.LOG"));
}
