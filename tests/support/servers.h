#pragma once
// Tests that need a server started by scripts/test (PostgreSQL, MariaDB, SMTP, CUPS, ...).
// Under CI, where ORVIKA_TEST_SERVERS=1, a missing server is a failure: scripts/test starts
// every one, so its absence is a fault of the run. Elsewhere the test is skipped.

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace orvika::test {

inline bool ServersRequired() {
    return qEnvironmentVariable("ORVIKA_TEST_SERVERS") == QLatin1String("1");
}

} // namespace orvika::test

// In a test body or SetUp: ends the test (failed under CI, skipped elsewhere) unless
// `available`; `what` says which server or variable is missing.
#define ORVIKA_REQUIRE_SERVER(available, what)                                                     \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (::orvika::test::ServersRequired())                                                 \
                FAIL() << what << ", but the test servers are required";                           \
            GTEST_SKIP() << what;                                                                  \
        }                                                                                          \
    } while (0)
