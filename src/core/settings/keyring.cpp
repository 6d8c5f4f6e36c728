/*
 * Makes QtKeychain's asynchronous jobs look like plain calls: read, write and remove each build a
 * job on the stack and hand it to runJob, which spins a local event loop until the job finishes or
 * five seconds pass. What a call learns about the service is kept in g_state for later ones. Once
 * that says Missing, no further job is started until resetState, so a dead service costs one wait
 * at most.
 */
#include "keyring.h"

#include "foundation/log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace orvika::core::settings::keyring {

namespace {
const QString kService = QStringLiteral("Orvika");
enum class State { Unknown, Available, Missing };
State g_state = State::Unknown;

void markMissing(const QString& why) {
    if (g_state != State::Missing) {
        g_state = State::Missing;
        foundation::WriteLog(QStringLiteral("ADVARSEL: Nøkkelringen er ikke tilgjengelig (%1). "
                                            "Passord huskes bare mens programmet kjører.")
                                 .arg(why));
    }
}

// Runs a job to its end; false on time-out. A missing session bus must not hang start-up.
bool runJob(QKeychain::Job& job) {
    // The event loop needs an application object; without one the keyring counts as missing.
    if (!QCoreApplication::instance()) {
        markMissing(QStringLiteral("ingen hendelsesløkke"));
        return false;
    }
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(5000);
    job.start();
    loop.exec();
    // A single-shot timer goes inactive when it fires, so one still active means the job ended
    // first.
    if (timer.isActive())
        return true;
    markMissing(QStringLiteral("tidsavbrudd"));
    return false;
}

bool backendMissing(QKeychain::Error e) {
    return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented ||
           e == QKeychain::OtherError || e == QKeychain::AccessDenied ||
           e == QKeychain::AccessDeniedByUser;
}
} // namespace

void resetState() {
    g_state = State::Unknown;
}

bool available() {
    // The probed entry need not exist: "not found" proves a working service just as well.
    if (g_state == State::Unknown)
        (void)read(QStringLiteral("__probe__"));
    return g_state == State::Available;
}

std::optional<QString> read(const QString& id) {
    if (g_state == State::Missing)
        return std::nullopt;
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(id);
    if (!runJob(job))
        return std::nullopt;
    if (job.error() == QKeychain::NoError) {
        g_state = State::Available;
        return job.textData();
    }
    if (job.error() == QKeychain::EntryNotFound) {
        g_state = State::Available;
        return std::nullopt;
    }
    if (backendMissing(job.error()))
        markMissing(job.errorString());
    return std::nullopt;
}

bool write(const QString& id, const QString& secret) {
    if (g_state == State::Missing)
        return false;
    QKeychain::WritePasswordJob job(kService);
    job.setKey(id);
    job.setTextData(secret);
    if (!runJob(job))
        return false;
    if (job.error() == QKeychain::NoError) {
        g_state = State::Available;
        return true;
    }
    // Unlike in read, any error here marks the keyring missing.
    markMissing(job.errorString());
    return false;
}

bool remove(const QString& id) {
    if (g_state == State::Missing)
        return false;
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(id);
    if (!runJob(job))
        return false;
    // An entry already gone counts as removed.
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

} // namespace orvika::core::settings::keyring
