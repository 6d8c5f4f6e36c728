// Real echo requests, to loopback only. The time-out is reached through the clock, so no
// packet ever leaves this machine and no test waits for it.

#include "database/login/ping.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvika::core::database;

namespace {

bool socketAllowed(int type) {
    const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(PingTest, LoopbackAnswers) {
    const PingResult r = Ping(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(r.reply) << r.failure.toStdString();
    EXPECT_NE(r.method, PingMethod::Auto);
}

TEST(PingTest, LoopbackByNameAnswers) {
    // "localhost" comes from the hosts file; no name server is asked.
    EXPECT_TRUE(Ping(QStringLiteral("localhost")).reply);
}

TEST(PingTest, EveryAvailableMethodGetsTheReply) {
    const struct {
        PingMethod method;
        bool available;
    } methods[] = {
        {PingMethod::Datagram, socketAllowed(SOCK_DGRAM)},
        {PingMethod::Raw, socketAllowed(SOCK_RAW)},
        {PingMethod::Program,
         ::access("/usr/bin/ping", X_OK) == 0 || ::access("/bin/ping", X_OK) == 0},
    };
    int tried = 0;
    for (const auto& m : methods) {
        if (!m.available)
            continue;
        ++tried;
        PingOptions o;
        o.method = m.method;
        const PingResult r = Ping(QStringLiteral("127.0.0.1"), o);
        EXPECT_TRUE(r.reply) << int(m.method) << ": " << r.failure.toStdString();
        EXPECT_EQ(r.method, m.method);
    }
    EXPECT_GT(tried, 0) << "no way to send an echo request on this machine";
}

TEST(PingTest, RefusedSocketFallsBack) {
    if (socketAllowed(SOCK_DGRAM))
        GTEST_SKIP() << "unprivileged ICMP sockets are allowed here";
    const PingResult r = Ping(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(r.reply);
    EXPECT_NE(r.method, PingMethod::Datagram);
}

TEST(PingTest, ReplyAfterTheTimeOutCountsAsNone) {
    if (!socketAllowed(SOCK_DGRAM) && !socketAllowed(SOCK_RAW))
        GTEST_SKIP() << "needs an ICMP socket to hold the clock";
    // The first reading sets the deadline; every later one is already past it.
    qint64 now = 5000;
    int readings = 0;
    PingOptions o;
    o.method = socketAllowed(SOCK_DGRAM) ? PingMethod::Datagram : PingMethod::Raw;
    o.clock = [&] {
        ++readings;
        const qint64 t = now;
        now += 1000;
        return t;
    };
    const PingResult r = Ping(QStringLiteral("127.0.0.1"), o);
    EXPECT_FALSE(r.reply);
    EXPECT_EQ(r.failure, QStringLiteral("tidsavbrudd"));
    EXPECT_EQ(readings, 2);
}

TEST(PingTest, EmptyAddressFails) {
    // "ff_server@" leaves nothing to ask for; no name server is bothered.
    const PingResult r = Ping(QString());
    EXPECT_FALSE(r.reply);
    EXPECT_EQ(r.failure, QStringLiteral("ingen adresse"));
}

} // namespace
