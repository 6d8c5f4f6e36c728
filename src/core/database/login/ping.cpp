/*
 * Tests whether an IPv4 host answers an ICMP echo and reports which method was used and why it
 * failed. Ping resolves the name once and then tries a datagram socket, a raw socket or the
 * system's ping program, or in Auto mode each in that order. Both socket types share echo(), which
 * builds the request, waits until a deadline and discards packets that do not match. Only a socket
 * that cannot be opened moves Auto on to the next method; a timeout is a final answer.
 */
#include "ping.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvika::core::database {

namespace {

constexpr int kHeaderSize = 8;
constexpr int kPayloadSize = 32;

qint64 steadyNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The Internet checksum: 16-bit big-endian words are added, the carries folded back in, and the
// result inverted. The bytes 08 00 00 00 sum to 0x0800 and give 0xF7FF.
quint16 checksum(const unsigned char* data, int size) {
    quint32 sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    // An odd last byte counts as the high half of a word padded with zero.
    if (size % 2)
        sum += quint32(data[size - 1]) << 8;
    // One fold can produce a new carry, hence the loop: 0x2FFFE becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// Owns a descriptor for the length of one ping.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool resolve(const QString& host, sockaddr_in* out, QString* failure) {
    if (host.isEmpty()) {
        *failure = QStringLiteral("ingen adresse");
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_RAW;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        *failure = QStringLiteral("ukjent adresse %1 (%2)")
                       .arg(host, QString::fromLocal8Bit(gai_strerror(rc)));
        return false;
    }
    // Only the first address is used, and it is copied out before the list is freed.
    std::memcpy(out, found->ai_addr, sizeof(sockaddr_in));
    ::freeaddrinfo(found);
    return true;
}

QByteArray payload(quint16 sequence) {
    QByteArray p(kPayloadSize, '\0');
    // The letters a to w, shifted by the sequence number: sequence 1 starts at "b" and wraps to
    // "a" after "w". Successive pings thus carry different data.
    for (int i = 0; i < kPayloadSize; ++i)
        p[i] = char('a' + (i + sequence) % 23);
    return p;
}

QByteArray echoRequest(quint16 id, quint16 sequence) {
    QByteArray packet(kHeaderSize, '\0');
    packet[0] = char(ICMP_ECHO);
    packet[4] = char(id >> 8);
    packet[5] = char(id & 0xFF);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    packet += payload(sequence);
    // Computed while bytes 2 and 3 are still zero, as the checksum covers its own field; filling
    // them earlier would give a wrong sum.
    const quint16 sum =
        checksum(reinterpret_cast<const unsigned char*>(packet.constData()), int(packet.size()));
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xFF);
    return packet;
}

// Sends one echo over an open ICMP socket and waits for its reply until the deadline.
// `raw`: what arrives starts with the IP header, and the socket also sees other ICMP
// traffic (on loopback even our own request), so only a matching reply counts.
PingResult echo(int fd, bool raw, const sockaddr_in& to, const PingOptions& options,
                const MonotonicClock& clock, PingMethod method) {
    PingResult result;
    result.method = method;
    // Shared by all calls, so a late reply to an earlier ping does not match the current one. It
    // wraps to 0 after 65535.
    static quint16 sequence = 0;
    ++sequence;
    const quint16 id = quint16(::getpid() & 0xFFFF);
    const QByteArray request = echoRequest(id, sequence);
    const qint64 deadline = clock() + options.timeoutMs;
    if (::sendto(fd, request.constData(), size_t(request.size()), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof(to)) < 0) {
        result.failure = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    const QByteArray expected = payload(sequence);
    unsigned char buffer[1500];
    for (;;) {
        // Recomputed on each round, so unrelated packets and interrupted waits cannot extend the
        // total time.
        const qint64 remaining = deadline - clock();
        if (remaining <= 0) {
            result.failure = QStringLiteral("tidsavbrudd");
            return result;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(remaining));
        if (ready < 0 && errno != EINTR) {
            result.failure = QString::fromLocal8Bit(std::strerror(errno));
            return result;
        }
        // Nothing arrived or a signal interrupted the wait; the deadline check above decides
        // whether to go on.
        if (ready <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromSize = sizeof(from);
        const ssize_t got = ::recvfrom(fd, buffer, sizeof(buffer), 0,
                                       reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got <= 0)
            continue;
        int offset = 0;
        if (raw) {
            // The low four bits of the first byte give the IP header length in 32-bit words: 0x45
            // means 5 * 4 = 20 bytes before the ICMP part.
            offset = (buffer[0] & 0x0F) * 4;
            if (from.sin_addr.s_addr != to.sin_addr.s_addr)
                continue;
        }
        // The length is tested first, so the header fields below are read only when a full ICMP
        // header arrived: at least 28 bytes with a 20-byte IP header, 8 on a datagram socket.
        if (got < offset + kHeaderSize || buffer[offset] != ICMP_ECHOREPLY)
            continue;
        const quint16 replySequence = quint16(buffer[offset + 6] << 8 | buffer[offset + 7]);
        // The kernel puts its own id on datagram sockets; the raw one keeps ours.
        const quint16 replyId = quint16(buffer[offset + 4] << 8 | buffer[offset + 5]);
        if (replySequence != sequence || (raw && replyId != id))
            continue;
        const QByteArray data(reinterpret_cast<const char*>(buffer + offset + kHeaderSize),
                              int(got) - offset - kHeaderSize);
        // A reply with the right sequence ends the wait even when its data differ; that counts as
        // a failure and not as a packet to skip.
        result.reply = !data.isEmpty() && data == expected;
        if (!result.reply)
            result.failure = QStringLiteral("svar uten data");
        return result;
    }
}

PingResult viaSocket(int type, const sockaddr_in& to, const PingOptions& options,
                     const MonotonicClock& clock, bool* refused) {
    const PingMethod method = type == SOCK_RAW ? PingMethod::Raw : PingMethod::Datagram;
    Fd s;
    // Close-on-exec keeps the descriptor out of child processes. Fd closes it on every return.
    s.fd = ::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
    // Tells Auto that this kind of socket is not available here, as opposed to a host that stays
    // silent.
    if (s.fd < 0) {
        *refused = true;
        PingResult r;
        r.method = method;
        r.failure = QString::fromLocal8Bit(std::strerror(errno));
        return r;
    }
    *refused = false;
    return echo(s.fd, type == SOCK_RAW, to, options, clock, method);
}

PingResult viaProgram(const sockaddr_in& to, const PingOptions& options) {
    PingResult result;
    result.method = PingMethod::Program;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (program.isEmpty()) {
        result.failure = QStringLiteral("ping finnes ikke");
        return result;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &to.sin_addr, text, sizeof(text));
    // The resolved number, never the typed text, goes on the command line.
    const int seconds = std::max(1, (options.timeoutMs + 999) / 1000);
    QProcess ping;
    // The wait is given in whole seconds, rounded up and at least 1: 1500 ms becomes 2.
    ping.start(program, {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                         QString::number(seconds), QString::fromLatin1(text)});
    // The extra two seconds cover the rounding and the program's start, so normally ping reaches
    // its own timeout first: for 1500 ms it waits 2 s and we wait 3.5 s.
    if (!ping.waitForFinished(options.timeoutMs + 2000)) {
        ping.kill();
        ping.waitForFinished(1000);
        result.failure = QStringLiteral("tidsavbrudd");
        return result;
    }
    // An exit code of 0 is taken as an answer; a crash is not, whatever its code.
    result.reply = ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0;
    if (!result.reply)
        result.failure = QStringLiteral("ingen svar");
    return result;
}

} // namespace

PingResult Ping(const QString& host, const PingOptions& options) {
    // An empty clock in the options means the steady clock.
    const MonotonicClock clock = options.clock ? options.clock : MonotonicClock(steadyNow);
    sockaddr_in to{};
    PingResult failed;
    failed.method = options.method;
    if (!resolve(host, &to, &failed.failure))
        return failed;

    bool refused = false;
    switch (options.method) {
    case PingMethod::Datagram:
        return viaSocket(SOCK_DGRAM, to, options, clock, &refused);
    case PingMethod::Raw:
        return viaSocket(SOCK_RAW, to, options, clock, &refused);
    case PingMethod::Program:
        return viaProgram(to, options);
    case PingMethod::Auto:
        break;
    }
    PingResult r = viaSocket(SOCK_DGRAM, to, options, clock, &refused);
    if (!refused)
        return r;
    r = viaSocket(SOCK_RAW, to, options, clock, &refused);
    if (!refused)
        return r;
    return viaProgram(to, options);
}

} // namespace orvika::core::database
