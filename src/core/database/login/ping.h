#pragma once
// The echo request of the login window's ping light: one ICMP echo to an address, a reply
// or nothing within the time-out. Tries an unprivileged ICMP socket first, then a raw one
// (root), then the system's ping program.

#include <QString>
#include <functional>

namespace orvika::core::database {

enum class PingMethod { Auto, Datagram, Raw, Program };

// Milliseconds on a steady clock; tests replace it to reach the time-out without waiting.
using MonotonicClock = std::function<qint64()>;

struct PingOptions {
    int timeoutMs = 1000;
    PingMethod method = PingMethod::Auto;
    MonotonicClock clock; // empty: the steady clock
};

struct PingResult {
    bool reply = false;                   // an echo reply that carried our data
    PingMethod method = PingMethod::Auto; // the method that was used in the end
    QString failure;                      // why there was no reply, for the log
};

PingResult Ping(const QString& host, const PingOptions& options = {});

} // namespace orvika::core::database
