// The "IP" button's rule on hosts files written for the test.

#include "database/login/hostsfile.h"
#include "support/casename.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

using namespace orvika::core::database;

namespace {

// One hosts text and the server name it should give. An empty optional means that no line names
// ff_server, which is not the same as an empty name.
struct HostsCase {
    const char* name;
    const char* text;
    std::optional<QString> server;
};

// Called by GoogleTest when it prints a parameter. Tabs and line ends are written as escapes,
// since they decide the result and could not be seen otherwise.
void PrintTo(const HostsCase& c, std::ostream* os) {
    QString t = QString::fromUtf8(c.text);
    t.replace(QLatin1Char('\t'), QStringLiteral("\\t"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    *os << '"' << t.toStdString() << '"';
}

class HostsTextTest : public ::testing::TestWithParam<HostsCase> {};

TEST_P(HostsTextTest, LastFfServerLineGivesTheAddress) {
    EXPECT_EQ(ServerFromHostsText(QString::fromUtf8(GetParam().text)), GetParam().server);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HostsTextTest,
    ::testing::Values(
        HostsCase{"Tab", "127.0.0.1\tff_server\n", QStringLiteral("ff_server@127.0.0.1")},
        HostsCase{"CrLfAfterAnotherLine", "127.0.0.1 localhost\n192.0.2.10 ff_server\r\n",
                  QStringLiteral("ff_server@192.0.2.10")},
        // A TAB wins over an earlier space.
        HostsCase{"TabWinsOverAnEarlierSpace", "10.0.0.1 x\tff_server\n",
                  QStringLiteral("ff_server@10.0.0.1 x")},
        HostsCase{"LastOfTwoLines", "10.0.0.1\tff_server\n10.0.0.2\tff_server\n",
                  QStringLiteral("ff_server@10.0.0.2")},
        HostsCase{"SpacesAroundAndBetween", "  10.0.0.3   ff_server\n",
                  QStringLiteral("ff_server@10.0.0.3")},
        HostsCase{"CommentedLineIsNotRead", "10.0.0.1\tff_server\n# 10.0.0.9\tff_server\n",
                  QStringLiteral("ff_server@10.0.0.1")},
        HostsCase{"NoServerLine", "127.0.0.1 localhost\n", std::nullopt},
        HostsCase{"EmptyFile", "", std::nullopt}),
    orvika::test::CaseName([](const HostsCase& c) { return QString::fromLatin1(c.name); }));

TEST(HostsFileTest, ReadsTheHostsFileOfTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder exists but has no hosts file yet, which gives nothing instead of an error.
    EXPECT_EQ(ServerFromHostsFile(dir.path()), std::nullopt);
    // The name is in upper case, so this also checks that the file is found when spelled that way.
    QFile f(dir.filePath(QStringLiteral("HOSTS")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("127.0.0.1\tff_server\r\n");
    // QFile buffers what is written, so the file is closed before another reader opens it.
    f.close();
    EXPECT_EQ(ServerFromHostsFile(dir.path()), QStringLiteral("ff_server@127.0.0.1"));
}

TEST(HostsFileTest, MissingFolderGivesNothing) {
    // An empty path is the sign that no hosts file was found, and reading from that folder then
    // gives no server.
    EXPECT_EQ(HostsFilePath(QStringLiteral("/nonexistent-orvika")), QString());
    EXPECT_EQ(ServerFromHostsFile(QStringLiteral("/nonexistent-orvika")), std::nullopt);
}

} // namespace
