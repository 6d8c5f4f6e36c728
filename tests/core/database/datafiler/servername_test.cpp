// Server names of the connection settings taken apart for the PostgreSQL client, and the
// connection string that nothing in them can add parameters to.

#include "database/datafiler/servername.h"

#include <QMap>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace orvika::core::database;

namespace {

// One server text and what ParseServerName must make of it. An empty host and port 0 stand for
// parts the text leaves out. Where valid is false the other fields are only filler, because the
// test stops after comparing the flag.
struct Case {
    const char* server;
    const char* database;
    const char* host;
    int port;
    bool valid;
};

class ServerNameCases : public ::testing::TestWithParam<Case> {};

TEST_P(ServerNameCases, Parsed) {
    const Case& c = GetParam();
    const ServerAddress a = ParseServerName(QString::fromUtf8(c.server));
    EXPECT_EQ(a.valid, c.valid);
    // Nothing is expected of the parts of a rejected name, so only its flag counts.
    if (!c.valid)
        return;
    EXPECT_EQ(a.database, QString::fromUtf8(c.database));
    EXPECT_EQ(a.host, QString::fromUtf8(c.host));
    EXPECT_EQ(a.port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ServerNameCases,
    ::testing::Values(Case{"ff_server", "ff_server", "", 0, true},
                      Case{"vindral@127.0.0.1:55466", "vindral", "127.0.0.1", 55466, true},
                      Case{"ff_server@db.firma.no", "ff_server", "db.firma.no", 0, true},
                      Case{"ff_server@[::1]:5433", "ff_server", "::1", 5433, true},
                      Case{"@host", "", "host", 0, true}, Case{"x@host:0", "", "", 0, false},
                      Case{"x@host:99999", "", "", 0, false}, Case{"x@host:abc", "", "", 0, false},
                      Case{"x@", "", "", 0, false}, Case{"x@[::1", "", "", 0, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// What libpq itself reads out of the string.
QMap<QString, QString> parsedByLibpq(const QString& conninfo) {
    // A string libpq cannot parse gives an empty map, so the value comparisons in the tests fail
    // instead of reading a null array.
    QMap<QString, QString> out;
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    if (!opts) {
        // The error text is allocated by libpq and has to be released by its own function.
        PQfreemem(err);
        return out;
    }
    // The array ends at an entry with a null keyword. Options the string does not set have a null
    // value and are skipped, so contains() tells whether the string itself named a parameter.
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (o->val)
            out.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(opts);
    return out;
}

TEST(ServerConnInfo, QuotedValuesCannotAddParameters) {
    // Everything before the "@" is the database name here, quotes included. Without escaping, its
    // first quote would end the dbname value and host='evil' would be read as a parameter.
    ServerAddress a = ParseServerName(QStringLiteral("x' host='evil' y='@127.0.0.1:5432"));
    const QString info = ServerConnInfo(a, QStringLiteral("ola\\ nordmann"),
                                        QStringLiteral("p w' sslmode='disable"), 3);
    const auto p = parsedByLibpq(info);
    EXPECT_EQ(p.value(QStringLiteral("host")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(p.value(QStringLiteral("port")), QStringLiteral("5432"));
    EXPECT_EQ(p.value(QStringLiteral("dbname")), QStringLiteral("x' host='evil' y='"));
    EXPECT_EQ(p.value(QStringLiteral("user")), QStringLiteral("ola\\ nordmann"));
    EXPECT_EQ(p.value(QStringLiteral("password")), QStringLiteral("p w' sslmode='disable"));
    // The password holds this word as plain text. Finding it as a key would mean that the quote in
    // the password had closed its value.
    EXPECT_FALSE(p.contains(QStringLiteral("sslmode")));
    EXPECT_EQ(p.value(QStringLiteral("connect_timeout")), QStringLiteral("3"));
}

TEST(ServerConnInfo, LeavesOutWhatTheNameDoesNotGive) {
    const auto p = parsedByLibpq(
        ServerConnInfo(ParseServerName(QStringLiteral("ff_server")), QString(), QString(), 3));
    EXPECT_EQ(p.value(QStringLiteral("dbname")), QStringLiteral("ff_server"));
    // An empty host or password must be absent, not present with an empty value.
    EXPECT_FALSE(p.contains(QStringLiteral("host")));
    EXPECT_FALSE(p.contains(QStringLiteral("password")));
}

} // namespace
