/*
 * Runs the storage layer's SQL on a PostgreSQL server through libpq, with a limit on the wait for
 * an answer. Prepared statements and plain commands alike pass through roundTrip, which sends,
 * polls the socket until a deadline and either hands back results or declares the session lost. A
 * statement is prepared together with its first run, and a generation counter raised by each new
 * connection tells it when to prepare again. Table locks are advisory locks of the session, so the
 * backend lists them and asks for them again after a reconnect. A commit whose answer was lost is
 * looked up by transaction id on a new session.
 */
#include "postgresbackend.h"

#include "error.h"

#include <QDateTime>
#include <QRegularExpression>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

namespace orvika::core::storage {

namespace {

// Without a processor of its own libpq prints notices on stderr, for instance when CREATE SCHEMA
// IF NOT EXISTS finds the schema there already.
void quietNotice(void*, const char*) {}

// Seconds to wait for a first answer when the connection string names no time-out.
constexpr int kDefaultConnectTimeout = 10;

// A missing result and a missing field both give an empty string, so callers can compare the state
// without testing for null first.
QString resultField(const PGresult* r, int field) {
    const char* v = r ? PQresultErrorField(r, field) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

// Only chooses between two messages for a refused right. Seven characters cover the six-letter
// verbs, so "  update x" is recognised; a statement that begins with anything else, such as WITH
// or CREATE, gets the general message.
bool isWrite(const QString& sql) {
    const QString head = sql.trimmed().left(7).toUpper();
    return head.startsWith(QLatin1String("INSERT")) || head.startsWith(QLatin1String("UPDATE")) ||
           head.startsWith(QLatin1String("DELETE"));
}

} // namespace

// The server's answer in this program's words; the server's own text goes to the detail,
// the SQL never does (it says nothing to a user and may carry more than it should).
Error PostgresBackend::resultError(const PGresult* r, const QString& sql) const {
    // The five-character SQLSTATE decides the case, because the message text follows the server's
    // language while the state does not.
    const QString state = resultField(r, PG_DIAG_SQLSTATE);
    QString original = resultField(r, PG_DIAG_MESSAGE_PRIMARY);
    // A result without a primary message, such as a command skipped in a pipeline, falls back to
    // its whole message, and a null result to the connection's last one.
    if (original.isEmpty())
        original = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed()
                     : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    // Both names are read from the live connection, so an error must be built before markLost
    // closes it; afterwards they would be empty.
    const QString user = userName();
    const QString database = databaseName();
    if (state == u"42501") {
        if (isWrite(sql))
            return Error(
                code::General, Reason::NoRights,
                QStringLiteral(
                    "Brukeren «%1» har bare lesetilgang i databasen «%2»: endringen er ikke lagret")
                    .arg(user, database),
                original);
        return Error(code::General, Reason::NoRights,
                     QStringLiteral("Brukeren «%1» har ikke rettigheter til dette i databasen «%2»")
                         .arg(user, database),
                     original);
    }
    if (state == u"57014")
        return Error(code::General,
                     QStringLiteral("Serveren brukte for lang tid, og handlingen ble avbrutt"),
                     original);
    if (state == u"40001" || state == u"40P01")
        return Error(code::General,
                     QStringLiteral("Databasen var opptatt av en annen bruker; prøv igjen"),
                     original);
    if (state == u"23505")
        return Error(code::KeyViolation, QStringLiteral("Posten finnes fra før"), original);
    if (state == u"42P01" || state == u"3F000")
        return Error(code::TableCannotOpen, QStringLiteral("Tabellen finnes ikke på serveren"),
                     original);
    // A lost session shows either as a state of class 08 or as one of the server's shutdown
    // states. Reason::ConnectionLost is what commit() looks for when it decides whether to look
    // the transaction up.
    if (state.startsWith(QLatin1String("08")) || state == u"57P01" || state == u"57P02" ||
        state == u"57P03")
        return Error(code::ServerNotFound, Reason::ConnectionLost,
                     QStringLiteral("Forbindelsen til serveren er brutt"), original);
    if (state == u"25P02")
        return Error(code::General, QStringLiteral("Handlingen ble avbrutt av en tidligere feil"),
                     original);
    return Error(code::General, QStringLiteral("Databaseserveren avviste handlingen"), original);
}

// A statement known to the server by name. Values are bound as text and the whole result is held
// in client memory, so next() costs no round trip. It may outlive a connection: the generation it
// was prepared on is compared with the backend's, and a difference makes the next run prepare it
// again. It refers to the backend, which must live longer.
class PgStatement : public Statement {
public:
    PgStatement(PostgresBackend& owner, QString name, int params, QString sql)
        : m_owner(owner), m_name(std::move(name)), m_sql(std::move(sql)), m_params(size_t(params)) {
    }
    // The rows go first because they need no connection; the DEALLOCATE is sent only when the name
    // exists in the current session.
    ~PgStatement() override {
        clear();
        dropPreloaded();
        // A statement made on an earlier connection, or never sent, has nothing to drop.
        if (m_generation == m_owner.generation())
            m_owner.dropStatement(m_name);
    }

    void bindNull(int i) override { slot(i).reset(); }
    void bindInt(int i, qint64 v) override { slot(i) = QByteArray::number(v); }
    // Seventeen significant digits are enough for the server to read back exactly the same double:
    // 0.1 is sent as 0.10000000000000001.
    void bindDouble(int i, double v) override { slot(i) = QByteArray::number(v, 'g', 17); }
    void bindBool(int i, bool v) override { slot(i) = v ? QByteArray("t") : QByteArray("f"); }
    void bindText(int i, const QString& v) override { slot(i) = v.toUtf8(); }
    // Uses the server's hexadecimal text form for bytea: the two bytes 01 and AB are sent as
    // \x01ab.
    void bindBlob(int i, const QByteArray& v) override { slot(i) = QByteArray("\\x") + v.toHex(); }

    // Frees the earlier rows, then either takes an answer that runTogether left behind or goes to
    // the server. Bindings survive the run, so a caller may change one value and execute again; a
    // parameter that was never bound is sent as NULL.
    void execute() override {
        clear();
        if (takePreloaded())
            return;
        // A preloaded run does not reach this point, since runTogether has counted it already.
        m_owner.countStatement();
        std::vector<const char*> values(m_params.size());
        for (size_t i = 0; i < m_params.size(); ++i)
            values[i] = m_params[i] ? m_params[i]->constData() : nullptr;
        // Prepared with its first run, in the same round trip, on whatever connection is current
        // (a lost one is replaced first, so the check below sees the session it runs on).
        m_owner.requireConnection();
        // Must be read after requireConnection: a reconnect there raises the generation, and a
        // test made earlier would run a name the new session does not know.
        const bool prepare = m_generation != m_owner.generation();
        bool prepared = !prepare;
        PGresult* r = m_owner.runPrepared(m_name, m_sql, prepare, int(values.size()), values.data(),
                                          prepared);
        if (prepared)
            m_generation = m_owner.generation();
        m_result = r;
        m_rows = PQntuples(r);
        // Stands before the first row, so column values may be read only after next() has returned
        // true.
        m_row = -1;
        // Commands that touch no rows give an empty string here, which counts as 0 changes.
        const char* n = PQcmdTuples(r);
        m_changes = (n && *n) ? std::atoll(n) : 0;
    }

    bool next() override {
        if (!m_result || m_row + 1 >= m_rows)
            return false;
        ++m_row;
        return true;
    }

    qint64 affectedRows() const override { return m_changes; }
    // Gives up the rows only. The bindings, the count of changed rows, the prepared name and an
    // answer waiting from preload() all stay.
    void reset() override { clear(); }

    bool isNull(int c) const override { return PQgetisnull(m_result, m_row, c); }
    // Reads the server's text without regard to locale. A NULL comes as an empty text and gives 0,
    // and digits are read up to the first other character, so "12.5" gives 12; isNull() tells NULL
    // and 0 apart.
    qint64 columnInt(int c) const override {
        const char* p = PQgetvalue(m_result, m_row, c);
        qint64 v = 0;
        std::from_chars(p, p + PQgetlength(m_result, m_row, c), v);
        return v;
    }
    double columnDouble(int c) const override {
        const char* p = PQgetvalue(m_result, m_row, c);
        double v = 0;
        std::from_chars(p, p + PQgetlength(m_result, m_row, c), v);
        return v;
    }
    // The text form of a boolean is "t" or "f"; a NULL is an empty string, whose first character
    // is the terminator, and so reads as false.
    bool columnBool(int c) const override { return PQgetvalue(m_result, m_row, c)[0] == 't'; }
    QString columnText(int c) const override {
        return QString::fromUtf8(PQgetvalue(m_result, m_row, c), PQgetlength(m_result, m_row, c));
    }
    QByteArray columnBlob(int c) const override {
        size_t len = 0;
        // libpq allocates the decoded bytes, so they are copied into the QByteArray and then given
        // back with PQfreemem, not with free or delete.
        unsigned char* p = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(m_result, m_row, c)), &len);
        QByteArray out(reinterpret_cast<const char*>(p), qsizetype(len));
        PQfreemem(p);
        return out;
    }

    // For a run together with another statement: what to send.
    QByteArray name() const { return m_name.toUtf8(); }
    QByteArray sqlText() const { return m_sql.toUtf8(); }
    bool needsPrepare() const { return m_generation != m_owner.generation(); }
    // The pointers lead into m_params, so no parameter may be bound again until the values have
    // been sent.
    std::vector<const char*> values() const {
        std::vector<const char*> v(m_params.size());
        for (size_t i = 0; i < m_params.size(); ++i)
            v[i] = m_params[i] ? m_params[i]->constData() : nullptr;
        return v;
    }
    // The answer of a run together: rows as after execute().
    void adopt(PGresult* r) {
        clear();
        m_generation = m_owner.generation();
        m_result = r;
        m_rows = PQntuples(r);
        m_row = -1;
        const char* n = PQcmdTuples(r);
        m_changes = (n && *n) ? std::atoll(n) : 0;
    }
    // Kept for the next execute() with the same values: the answer or the error.
    void preload(PGresult* r, std::optional<Error> error, bool prepared) {
        dropPreloaded();
        if (prepared)
            m_generation = m_owner.generation();
        m_preResult = r;
        m_preError = std::move(error);
        m_preParams = m_params;
        m_preGeneration = m_owner.generation();
        m_preloaded = true;
    }

private:
    // Uses the stored answer at most once: it is taken out before the comparison. If a parameter
    // was bound to another value, or a new session has begun since, the answer is thrown away and
    // false sends execute() to the server.
    bool takePreloaded() {
        if (!m_preloaded)
            return false;
        const bool same = m_preParams == m_params && m_preGeneration == m_owner.generation();
        PGresult* r = std::exchange(m_preResult, nullptr);
        std::optional<Error> error = std::exchange(m_preError, std::nullopt);
        m_preloaded = false;
        if (!same) {
            if (r)
                PQclear(r);
            return false;
        }
        // The flag and both members are cleared by now, so a second execute() after this error
        // makes a real run.
        if (error)
            throw *error;
        adopt(r);
        return true;
    }
    void dropPreloaded() {
        if (m_preResult)
            PQclear(m_preResult);
        m_preResult = nullptr;
        m_preError.reset();
        m_preloaded = false;
    }

    // Parameters are numbered from 1 as in the SQL, so $1 is m_params[0]. An index below 1 or
    // above the highest placeholder throws instead of reaching outside the vector.
    std::optional<QByteArray>& slot(int i) {
        if (i < 1 || size_t(i) > m_params.size())
            throw Error(code::General, QStringLiteral("Databasefeil"),
                        QStringLiteral("parameter %1 (%2)").arg(i).arg(m_sql));
        return m_params[size_t(i - 1)];
    }
    void clear() {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
        m_row = -1;
    }

    PostgresBackend& m_owner;
    QString m_name;
    QString m_sql;
    // One slot per placeholder in text form; an empty optional is SQL NULL, which differs from an
    // empty text.
    std::vector<std::optional<QByteArray>> m_params;
    quint64 m_generation = 0; // the connection it is prepared on
    PGresult* m_result = nullptr;
    int m_rows = 0;
    // Index of the current row; -1 before the first next().
    int m_row = -1;
    qint64 m_changes = 0;
    bool m_preloaded = false;
    PGresult* m_preResult = nullptr;
    std::optional<Error> m_preError;
    // The bindings at the time of the preload, compared in takePreloaded().
    std::vector<std::optional<QByteArray>> m_preParams;
    quint64 m_preGeneration = 0;
};

// Holds one session-level advisory lock for as long as the object lives. It does not take the lock
// itself: openTable and lockTable create it only after the server has granted the key.
class AdvisoryLock : public TableLock {
public:
    AdvisoryLock(PostgresBackend& owner, QString key, bool exclusive)
        : m_owner(owner), m_key(std::move(key)), m_exclusive(exclusive) {
        // The backend keeps this address for reconnect(), so the object must stay where it was
        // created; it is handed out in a unique_ptr for that.
        m_owner.m_locks.push_back(this);
    }
    ~AdvisoryLock() override {
        // Leaves the list before anything else, so that no later reconnect takes a lock for an
        // object that is gone.
        std::erase(m_owner.m_locks, this);
        try {
            m_owner.unlock(m_key, m_exclusive);
        } catch (const Error&) {
            // The session's end releases the lock anyway.
        }
    }

    PostgresBackend& m_owner;
    QString m_key;
    bool m_exclusive;
};

namespace {

// Finds the highest placeholder number, not how many there are: SQL with $1, $3 and $1 gives 3,
// and $2 would then be sent as NULL. A $ followed by digits inside a quoted text counts too.
int countParams(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("\\$(\\d+)"));
    int n = 0;
    for (auto it = re.globalMatch(sql); it.hasNext();)
        n = std::max(n, it.next().captured(1).toInt());
    return n;
}

} // namespace

// A time-out below one second is raised to 1, because 0 would turn the server's statement time-out
// off. The constructor connects at once and throws when that fails.
PostgresBackend::PostgresBackend(const QString& conninfo, int statementTimeoutSeconds)
    : m_conninfo(conninfo), m_statementTimeout(std::max(1, statementTimeoutSeconds)) {
    connectNow();
}

PostgresBackend::~PostgresBackend() {
    // Goes before PQfinish, because a prepared statement that is destroyed sends its DEALLOCATE
    // over the open connection.
    dropCached();
    if (m_conn)
        PQfinish(m_conn);
}

// What every connection adds to the caller's string: keepalives and a time-out for data the
// server does not acknowledge (a dead peer or a cut cable is an error, not a wait), the text
// forms the layer reads, and a statement time-out on the server. The caller's own values win,
// except that its `options` are kept and ours added.
void PostgresBackend::connectNow() {
    char* err = nullptr;
    // Taking the string apart first shows which settings the caller gave, since the ones left out
    // have a null value. A string that cannot be read ends here, before any network traffic.
    PQconninfoOption* parsed = PQconninfoParse(m_conninfo.toUtf8().constData(), &err);
    if (!parsed) {
        const QString msg = err ? QString::fromUtf8(err).trimmed() : QString();
        PQfreemem(err);
        throw Error(code::ServerNotFound, QStringLiteral("Finner ikke server"), msg);
    }
    std::vector<std::pair<QByteArray, QByteArray>> params;
    QByteArray options;
    for (PQconninfoOption* o = parsed; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (qstrcmp(o->keyword, "options") == 0)
            options = o->val;
        else
            params.emplace_back(o->keyword, o->val);
    }
    PQconninfoFree(parsed);
    // Adds a setting only when the caller's string did not name it.
    auto setDefault = [&params](const char* key, const QByteArray& value) {
        for (const auto& p : params)
            if (p.first == key)
                return;
        params.emplace_back(key, value);
    };
    setDefault("connect_timeout", QByteArray::number(kDefaultConnectTimeout));
    setDefault("keepalives", "1");
    setDefault("keepalives_idle", "10");
    setDefault("keepalives_interval", "5");
    setDefault("keepalives_count", "3");
    // Uses the same limit as the wait in roundTrip, so unacknowledged data and a missing answer
    // are given up after equal time.
    setDefault("tcp_user_timeout", QByteArray::number(waitMilliseconds()));
    setDefault("client_encoding", "UTF8");
    // The caller's options come first and ours follow. With a time-out of 30 seconds and no
    // options from the caller the value becomes "-c DateStyle=ISO,YMD -c statement_timeout=30000";
    // trimmed() removes the leading space.
    options += QByteArrayLiteral(" -c DateStyle=ISO,YMD -c statement_timeout=") +
               QByteArray::number(m_statementTimeout * 1000);
    params.emplace_back("options", options.trimmed());
    // The pointers are collected only when params is complete, since they lead into its byte
    // arrays. libpq finds the end of both lists by the null entries.
    std::vector<const char*> keys, values;
    for (const auto& p : params) {
        keys.push_back(p.first.constData());
        values.push_back(p.second.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(c) != CONNECTION_OK) {
        // The error is built while the failed connection still exists, because its message, user
        // and database are read from it.
        const Error e = connectError(c);
        PQfinish(c);
        throw e;
    }
    PQsetNoticeProcessor(c, quietNotice, nullptr);
    // An earlier connection is closed only after the new one is up, so a failed attempt leaves the
    // members as they were.
    if (m_conn)
        PQfinish(m_conn);
    m_conn = c;
    m_lost = false;
    m_inTransaction = false;
    // From here on each statement prepared on the former session counts as unprepared, and answers
    // preloaded there no longer match.
    ++m_generation;
}

// Why the server refused a session, naming the user and the database. A server with password
// logins answers a wrong password and an unknown user alike (so that nobody can probe for
// names); it names a missing user only where it lets users in without a password.
Error PostgresBackend::connectError(PGconn* c) {
    // The cases below are told apart by the English wording of the message. Text in another
    // language falls through to the last, general message, with the original kept as detail.
    const QString original = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    const QString user = QString::fromUtf8(PQuser(c));
    const QString database = QString::fromUtf8(PQdb(c));
    // The order of the tests matters: a refusal for lack of a pg_hba.conf entry can mention SSL as
    // well, so it is tested before the certificate and encryption case.
    auto has = [&original](const char* text) { return original.contains(QLatin1String(text)); };
    QString message;
    if (has("password authentication failed"))
        message =
            QStringLiteral(
                "Innloggingen ble avvist for brukeren «%1» på databasen «%2»: feil passord, eller "
                "brukeren finnes ikke på serveren")
                .arg(user, database);
    else if (has("no password supplied") || PQconnectionNeedsPassword(c))
        message =
            QStringLiteral("Brukeren «%1» må oppgi passord for databasen «%2»").arg(user, database);
    else if (has("role \"") && has("does not exist"))
        message = QStringLiteral("Brukeren «%1» finnes ikke på databaseserveren (database «%2»)")
                      .arg(user, database);
    else if (has("database \"") && has("does not exist"))
        message = QStringLiteral("Databasen «%1» finnes ikke på serveren").arg(database);
    else if (has("permission denied for database") || has("no pg_hba.conf entry"))
        message = QStringLiteral("Brukeren «%1» har ikke adgang til databasen «%2» på serveren")
                      .arg(user, database);
    else if (has("certificate") || has("SSL"))
        message = QStringLiteral(
            "Serveren kunne ikke bekreftes som sikker (sertifikat eller kryptering), og "
            "tilkoblingen ble stoppet");
    else
        message = QStringLiteral("Finner ikke server");
    // PasswordNeeded lets the caller tell a missing password, which can be asked for, from the
    // other failures.
    return Error(code::ServerNotFound,
                 PQconnectionNeedsPassword(c) ? Reason::PasswordNeeded : Reason::Other, message,
                 original);
}

int PostgresBackend::serverProcess() const {
    return m_conn ? PQbackendPID(m_conn) : 0;
}

QString PostgresBackend::userName() const {
    return m_conn ? QString::fromUtf8(PQuser(m_conn)) : QString();
}

QString PostgresBackend::databaseName() const {
    return m_conn ? QString::fromUtf8(PQdb(m_conn)) : QString();
}

// Adds a margin as long as the time-out itself, but between 1 and 10 seconds: a time-out of 3
// gives 6000 ms, one of 30 gives 40000 ms.
int PostgresBackend::waitMilliseconds() const {
    // The server ends a statement at its time-out and says so; a server that has not answered
    // a while after that is gone.
    return (m_statementTimeout + std::clamp(m_statementTimeout, 1, 10)) * 1000;
}

Error PostgresBackend::lostError(const QString& detail) {
    return Error(code::ServerNotFound, Reason::ConnectionLost, QStringLiteral("Finner ikke server"),
                 QStringLiteral("Forbindelsen til serveren er brutt") +
                     (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
}

void PostgresBackend::markLost() {
    // The socket is closed at once: a server that wakes up later finds nobody to answer.
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_lost = true;
    m_inTransaction = false;
}

// Call this before comparing generations or building a request, since it may replace the session.
// It returns with a usable connection or throws an error with Reason::ConnectionLost.
void PostgresBackend::requireConnection() {
    if (!m_lost && m_conn)
        return;
    // Between transactions a new session carries on; inside one, the work is gone.
    if (!m_inTransaction) {
        try {
            reconnect();
            return;
        } catch (const Error& e) {
            // Whatever made the new attempt fail is reported as a lost connection, with the cause
            // kept in the detail.
            throw lostError(e.detail());
        }
    }
    throw lostError(QString());
}

// Returns true when the socket has something to report, which may also be an error that the next
// libpq call then finds. False means that the deadline has passed or that polling itself failed.
bool PostgresBackend::waitSocket(bool forWrite, qint64 deadline) {
    const int fd = PQsocket(m_conn);
    if (fd < 0)
        return false;
    for (;;) {
        const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
        if (left <= 0)
            return false;
        // While sending, incoming data is watched as well: a server that is blocked on its own
        // output would otherwise never read the rest of ours.
        pollfd p{fd, short(forWrite ? (POLLOUT | POLLIN) : POLLIN), 0};
        // Each poll lasts at most a minute, which keeps the value within an int; the loop goes on
        // until the deadline, also after a signal has interrupted the poll.
        const int n = ::poll(&p, 1, int(std::min<qint64>(left, 1000 * 60)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// One round trip: sends with `send`, then waits at most the connection's wait for every
// result. Returns the first error or the last result; throws for a lost server.
PGresult* PostgresBackend::roundTrip(const std::function<int(PGconn*)>& send, bool pipeline,
                                     std::vector<PGresult*>* all) {
    // With `all`, every command's result is handed back in order (the caller clears them).
    auto dropAll = [all] {
        if (all) {
            for (PGresult* r : *all)
                PQclear(r);
            all->clear();
        }
    };
    // Comes before the send, so that the request goes to a connection that is known to exist. A
    // caller that depends on the generation must already have called it, as execute() and
    // runTogether() do.
    requireConnection();
    countRoundTrip();
    if (pipeline && !PQenterPipelineMode(m_conn))
        pipeline = false;
    // Zero means that libpq could not queue the command. If the connection has failed the session
    // is given up; otherwise only this command is refused.
    if (!send(m_conn)) {
        const QString msg = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        if (PQstatus(m_conn) == CONNECTION_BAD) {
            markLost();
            throw lostError(msg);
        }
        if (pipeline)
            PQexitPipelineMode(m_conn);
        throw Error(code::General, QStringLiteral("Databaseserveren avviste handlingen"), msg);
    }
    if (pipeline && !PQpipelineSync(m_conn)) {
        markLost();
        throw lostError(QString());
    }
    // One deadline covers both the rest of the sending and all the results, so many small answers
    // cannot stretch the wait.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + waitMilliseconds();
    for (;;) {
        const int f = PQflush(m_conn);
        if (f == 0)
            break;
        // Input is taken in between the flushes to make room for a server that is itself waiting
        // to send.
        if (f < 0 || !waitSocket(true, deadline) || !PQconsumeInput(m_conn)) {
            markLost();
            throw lostError(QStringLiteral("serveren svarer ikke"));
        }
    }
    PGresult* keep = nullptr;
    bool failed = false;
    for (;;) {
        // PQgetResult would block without a limit, so it is called only when libpq has a complete
        // result or knows there are no more.
        while (PQisBusy(m_conn)) {
            if (!waitSocket(false, deadline)) {
                dropAll();
                PQclear(keep);
                markLost();
                throw lostError(QStringLiteral("ingen svar fra serveren på %1 sekunder")
                                    .arg(waitMilliseconds() / 1000));
            }
            if (!PQconsumeInput(m_conn)) {
                const QString msg = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
                dropAll();
                PQclear(keep);
                markLost();
                throw lostError(msg);
            }
        }
        PGresult* r = PQgetResult(m_conn);
        // Outside a pipeline a null ends the answer. In a pipeline it only separates two commands,
        // and the sync result further down marks the end.
        if (!r) {
            if (pipeline)
                continue; // between the pipeline's commands
            break;
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        // No result is judged here; runTogether needs each one in its place to match it with its
        // command.
        if (all) {
            all->push_back(r);
            continue;
        }
        const bool error =
            st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY;
        // The first error stays in keep. When a prepare fails, the run that follows comes back as
        // aborted and is dropped, so the caller sees the cause and not its consequence.
        if (failed || (st == PGRES_PIPELINE_ABORTED)) {
            PQclear(r);
            continue;
        }
        // A result without error replaces the one before it: the run's rows take over from the
        // answer to the prepare, and in begin() the SELECT's row takes over from BEGIN.
        PQclear(keep);
        keep = r;
        failed = error;
    }
    if (pipeline)
        PQexitPipelineMode(m_conn);
    // The caller owns the results in the list. A dead connection or an empty list makes the whole
    // exchange count as lost, and then they are freed here.
    if (all) {
        if (PQstatus(m_conn) == CONNECTION_BAD || all->empty()) {
            dropAll();
            markLost();
            throw lostError(QString());
        }
        return nullptr;
    }
    if (!keep) {
        markLost();
        throw lostError(QString());
    }
    if (PQstatus(m_conn) == CONNECTION_BAD) {
        // The error is built before markLost, while the connection can still be read. If the
        // server said why it ended the session, that text becomes the detail.
        const Error e = failed ? resultError(keep, QString()) : lostError(QString());
        PQclear(keep);
        markLost();
        throw Error(code::ServerNotFound, Reason::ConnectionLost,
                    QStringLiteral("Finner ikke server"), e.detail());
    }
    return keep;
}

// Sends the prepare and the run in one pipeline when `prepare` is set, otherwise the run alone.
// The caller owns the returned result, and any other outcome is thrown as an Error.
PGresult* PostgresBackend::runPrepared(const QString& name, const QString& sql, bool prepare, int n,
                                       const char* const* values, bool& prepared) {
    const QByteArray nm = name.toUtf8();
    const QByteArray text = sql.toUtf8();
    PGresult* r = roundTrip(
        [&](PGconn* c) {
            // No parameter types are given, so the server infers them from the SQL. Where the
            // context does not settle the type, the SQL itself must cast, as in CAST($1 AS xid8).
            if (prepare && !PQsendPrepare(c, nm.constData(), text.constData(), 0, nullptr))
                return 0;
            return PQsendQueryPrepared(c, nm.constData(), n, values, nullptr, nullptr, 0);
        },
        prepare);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
        // The execution failed after a good prepare: the statement exists on the server.
        const QString state = resultField(r, PG_DIAG_SQLSTATE);
        prepared = prepare && !state.startsWith(QLatin1String("42")) &&
                   !state.startsWith(QLatin1String("25"));
        const Error e = resultError(r, sql);
        PQclear(r);
        throw e;
    }
    prepared = true;
    return r;
}

// Runs two statements in one round trip. The first gets its rows at once, as after execute(). The
// second keeps its rows or its error until its own execute() with the same values, so a failure
// there does not disturb the caller of the first.
void PostgresBackend::runTogether(PgStatement& first, PgStatement& second) {
    requireConnection();
    countStatement();
    countStatement();
    // Both are asked after requireConnection, because a new session would leave each of them
    // unprepared.
    const bool prepFirst = first.needsPrepare();
    const bool prepSecond = second.needsPrepare();
    const QByteArray n1 = first.name(), s1 = first.sqlText(), n2 = second.name(),
                     s2 = second.sqlText();
    const std::vector<const char*> v1 = first.values(), v2 = second.values();
    std::vector<PGresult*> results;
    roundTrip(
        [&](PGconn* c) {
            if (prepFirst && !PQsendPrepare(c, n1.constData(), s1.constData(), 0, nullptr))
                return 0;
            if (!PQsendQueryPrepared(c, n1.constData(), int(v1.size()), v1.data(), nullptr, nullptr,
                                     0))
                return 0;
            if (prepSecond && !PQsendPrepare(c, n2.constData(), s2.constData(), 0, nullptr))
                return 0;
            return PQsendQueryPrepared(c, n2.constData(), int(v2.size()), v2.data(), nullptr,
                                       nullptr, 0);
        },
        true, &results);
    // In order: [prepare], run of the first; [prepare], run of the second. After an error
    // the server skips the rest (aborted).
    size_t i = 0;
    // Gives null when the results run out, and failed() treats a null as an error, so a short
    // answer cannot pass as success.
    auto next = [&]() -> PGresult* { return i < results.size() ? results[i++] : nullptr; };
    auto failed = [](PGresult* r) {
        const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK;
    };
    // Takes one statement's share of the list: two results when it was prepared in this trip,
    // otherwise one. With both prepared, results 0 and 1 belong to the first and 2 and 3 to the
    // second.
    auto finish = [&](PgStatement& st, bool prepare, const QByteArray& sql,
                      bool toPreload) -> std::optional<Error> {
        PGresult* prep = prepare ? next() : nullptr;
        if (prepare && failed(prep)) {
            const Error e = resultError(prep, QString::fromUtf8(sql));
            PQclear(prep);
            PQclear(next()); // the run, aborted
            if (toPreload)
                st.preload(nullptr, e, false);
            return e;
        }
        PQclear(prep);
        PGresult* run = next();
        if (failed(run)) {
            const QString state = resultField(run, PG_DIAG_SQLSTATE);
            // A skipped run carries no message of its own, so it gets a fixed one; the real cause
            // belongs to the command before it.
            const Error e =
                run && PQresultStatus(run) == PGRES_PIPELINE_ABORTED
                    ? Error(code::General,
                            QStringLiteral("Handlingen ble avbrutt av en tidligere feil"))
                    : resultError(run, QString::fromUtf8(sql));
            PQclear(run);
            if (toPreload)
                st.preload(nullptr, e,
                           !state.startsWith(QLatin1String("42")) &&
                               !state.startsWith(QLatin1String("25")));
            return e;
        }
        if (toPreload)
            st.preload(run, std::nullopt, true);
        else
            st.adopt(run);
        return std::nullopt;
    };
    const std::optional<Error> e1 = finish(first, prepFirst, s1, false);
    finish(second, prepSecond, s2, true);
    while (i < results.size())
        PQclear(results[i++]);
    // Thrown last, when each result has been handed on or freed and the second statement has its
    // stored outcome.
    if (e1)
        throw *e1;
}

void PostgresBackend::dropStatement(const QString& name) {
    // The end of a session drops its statements. Going on here would make roundTrip open a new
    // connection just to remove a name it does not have.
    if (m_lost || !m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    // Called from a destructor, so nothing may escape. A refused DEALLOCATE, for instance in a
    // failed transaction, comes back as an ordinary result and is simply freed.
    try {
        const QByteArray sql = ("DEALLOCATE " + quoteIdent(name)).toUtf8();
        PQclear(roundTrip([&](PGconn* c) { return PQsendQuery(c, sql.constData()); }, false));
    } catch (const Error&) {
    }
}

bool PostgresBackend::collationExists() {
    Statement& st =
        cached(QStringLiteral("SELECT 1 FROM pg_catalog.pg_collation c JOIN "
                              "pg_catalog.pg_namespace n ON n.oid = c.collnamespace "
                              "WHERE n.nspname = 'public' AND c.collname = 'orvika_nb'"));
    st.execute();
    const bool found = st.next();
    st.reset();
    return found;
}

// Strength level 2 leaves case out of the comparison, and deterministic = false lets equality
// follow the same rule, so "Ola" and "OLA" count as equal also in a unique index.
void PostgresBackend::createCollation() {
    try {
        exec(QStringLiteral(
            "CREATE COLLATION IF NOT EXISTS public.orvika_nb "
            "(provider = icu, locale = 'nb-NO-u-ks-level2', deterministic = false)"));
    } catch (const Error&) {
        // Several administrators may set up at once: the loser finds the winner's.
        if (!collationExists())
            throw;
    }
}

// The number goes up for every name, so a new statement cannot clash with one whose DEALLOCATE did
// not get through.
QString PostgresBackend::nextStatementName() {
    return QStringLiteral("orvika_%1").arg(++m_statementSeq);
}

// A mistake in the SQL therefore shows at the first execute() and not here.
std::unique_ptr<Statement> PostgresBackend::prepare(const QString& sql) {
    // Sent with its first execution: a statement costs no round trip of its own.
    return std::make_unique<PgStatement>(*this, nextStatementName(), countParams(sql), sql);
}

// Uses the simple protocol, which takes several commands in one text but no parameters. The caller
// frees the result; with several commands it is the last one's.
PGresult* PostgresBackend::simple(const QString& sql) {
    countCall();
    const QByteArray text = sql.toUtf8();
    PGresult* r = roundTrip([&](PGconn* c) { return PQsendQuery(c, text.constData()); }, false);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        const Error e = resultError(r, sql);
        PQclear(r);
        throw e;
    }
    return r;
}

void PostgresBackend::exec(const QString& sql) {
    PQclear(simple(sql));
}

void PostgresBackend::begin() {
    // The transaction's id comes with the BEGIN, so a commit whose answer is lost can be
    // looked up later.
    PGresult* r = simple(QStringLiteral("BEGIN; SELECT pg_catalog.pg_current_xact_id()::text"));
    // Set only after the server has accepted the BEGIN. requireConnection uses the flag to choose
    // between a new session and an error.
    m_inTransaction = true;
    m_xid = PQntuples(r) == 1 ? QString::fromLatin1(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
}

// Returns normally only when the transaction is stored. After a lost answer the lookup either
// confirms it, reports that nothing was saved, or ends in Reason::CommitUnknown, where repeating
// the work could save it twice.
void PostgresBackend::commit() {
    const QString xid = m_xid;
    try {
        exec(QStringLiteral("COMMIT"));
        m_inTransaction = false;
        m_xid.clear();
        return;
    } catch (const Error& e) {
        // A refused COMMIT usually ends the transaction on the server too, so its real state is
        // asked for instead of assumed.
        m_inTransaction = m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE;
        m_xid.clear();
        if (e.reason() != Reason::ConnectionLost || xid.isEmpty())
            throw;
        // Kept until the server gives a final answer; reconnect() asks again as long as it is set.
        m_unknownCommit = xid;
    }
    // The commit was sent and no answer came: look it up on a new session at once.
    switch (checkPendingCommit()) {
    case CommitOutcome::Stored:
        return;
    case CommitOutcome::NotStored:
        throw Error(
            code::ServerNotFound, Reason::ConnectionLost, QStringLiteral("Finner ikke server"),
            QStringLiteral("Forbindelsen til serveren ble brutt, og endringen ble ikke lagret"));
    case CommitOutcome::None:
    case CommitOutcome::Unknown:
        break;
    }
    throw Error(
        code::ServerNotFound, Reason::CommitUnknown,
        QStringLiteral("Det er ukjent om endringen ble lagret"),
        QStringLiteral(
            "Forbindelsen til serveren ble brutt etter at lagringen var sendt. Det sjekkes når "
            "forbindelsen er tilbake; kontroller posten."));
}

void PostgresBackend::rollback() {
    m_xid.clear();
    if (m_lost || !m_conn) {
        // The server drops the work of a session that went away.
        m_inTransaction = false;
        return;
    }
    // After a COMMIT that failed, the server may have ended the transaction already, and then
    // there is nothing to roll back.
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        exec(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
}

void PostgresBackend::reconnect() {
    // Has to come first: it clears the lost flag, so the statements below run on the new session
    // instead of starting another reconnect.
    connectNow();
    // The table locks belong to the session: take them again. One that another program took
    // meanwhile cannot be had back; that table then runs without it until it is reopened.
    for (AdvisoryLock* l : m_locks) {
        try {
            tryLock(l->m_key, l->m_exclusive);
        } catch (const Error&) {
        }
    }
    if (!m_unknownCommit.isEmpty())
        checkPendingCommit();
}

// Asks the server for the fate of the transaction in m_unknownCommit. Errors are not passed on:
// they give Unknown and leave the id in place for a later try.
PostgresBackend::CommitOutcome PostgresBackend::checkPendingCommit() {
    if (m_unknownCommit.isEmpty())
        return CommitOutcome::None;
    try {
        if (m_lost || !m_conn)
            connectNow();
        auto st = prepare(QStringLiteral("SELECT pg_catalog.pg_xact_status(CAST($1 AS xid8))"));
        st->bindText(1, m_unknownCommit);
        st->execute();
        // The server answers NULL for a transaction too old for it to know. That becomes an empty
        // text and, like "aborted", counts as not stored.
        const QString status = st->next() && !st->isNull(0) ? st->columnText(0) : QString();
        if (status == u"in progress")
            return CommitOutcome::Unknown;
        const CommitOutcome outcome =
            status == u"committed" ? CommitOutcome::Stored : CommitOutcome::NotStored;
        // Cleared before the callback, so that a callback which uses the database does not start
        // the same lookup again.
        m_unknownCommit.clear();
        if (m_commitChecked)
            m_commitChecked(outcome == CommitOutcome::Stored);
        return outcome;
    } catch (const Error&) {
        return CommitOutcome::Unknown;
    }
}

// Never waits for another holder: false means that the key is taken. The server counts a session's
// locks on a key, so each success needs one unlock with the same mode.
bool PostgresBackend::tryLock(const QString& key, bool exclusive) {
    Statement& st = cached(
        exclusive ? QStringLiteral("SELECT pg_try_advisory_lock(hashtextextended($1, 0))")
                  : QStringLiteral("SELECT pg_try_advisory_lock_shared(hashtextextended($1, 0))"));
    st.bindText(1, key);
    st.execute();
    const bool locked = st.next() && st.columnBool(0);
    st.reset();
    return locked;
}

void PostgresBackend::unlock(const QString& key, bool exclusive) {
    // The locks ended with the session, so there is nothing to release.
    if (m_lost || !m_conn)
        return;
    Statement& st = cached(
        exclusive ? QStringLiteral("SELECT pg_advisory_unlock(hashtextextended($1, 0))")
                  : QStringLiteral("SELECT pg_advisory_unlock_shared(hashtextextended($1, 0))"));
    st.bindText(1, key);
    st.execute();
    st.reset();
}

QString PostgresBackend::placeholder(int index) const {
    return QLatin1Char('$') + QString::number(index);
}

// The schema name is lowered as in createAlias, while the table name keeps its case and must match
// exactly.
QString PostgresBackend::tableRef(const QString& alias, const QString& table) {
    return quoteIdent(alias.toLower()) + QLatin1Char('.') + quoteIdent(table);
}

QString PostgresBackend::rowidColumn() const {
    return QStringLiteral("\"_rowid\" bigserial PRIMARY KEY");
}

// Index names are unique within a schema, so IF NOT EXISTS passes in silence over a name that is
// in use, whatever its table or columns.
QString PostgresBackend::createIndexSql(const QString& alias, const QString& table,
                                        const QString& indexName, const QString& columns) {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(quoteIdent(indexName), tableRef(alias, table), columns);
}

// A String of size 20 becomes varchar(20), one without a size becomes text. Both are NOT NULL with
// an empty default and carry the collation, which must therefore exist before the table is
// created.
QString PostgresBackend::columnType(const FieldDef& f) const {
    switch (f.type) {
    case FieldType::String:
        return (f.size > 0 ? QStringLiteral("varchar(%1)").arg(f.size) : QStringLiteral("text")) +
               QStringLiteral(" NOT NULL DEFAULT '' COLLATE ") + collation();
    case FieldType::Memo:
        return QStringLiteral("text");
    case FieldType::Smallint:
        return QStringLiteral("smallint");
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QStringLiteral("integer");
    case FieldType::Boolean:
        return QStringLiteral("boolean");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("double precision");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::Time:
        return QStringLiteral("time");
    case FieldType::DateTime:
        return QStringLiteral("timestamp");
    case FieldType::Graphic:
    case FieldType::Blob:
        return QStringLiteral("bytea");
    }
    // Reached only by a value outside the cases; the switch has no default, so a compiler can warn
    // when a new field type is left out.
    return QStringLiteral("bytea");
}

// Puts NULLs first, as orderAsc does, and ends with _rowid so that equal keys have a fixed order.
// Two fields a and b give a NULLS FIRST, b NULLS FIRST, "_rowid". At least one field is needed, or
// the list would begin with a comma.
QString PostgresBackend::indexColumns(const QStringList& quotedFields) const {
    QStringList cols;
    for (const QString& f : quotedFields)
        cols << f + QStringLiteral(" NULLS FIRST");
    return cols.join(QStringLiteral(", ")) + QStringLiteral(", \"_rowid\"");
}

// Call it inside a transaction, as NumberReservation::reserve does; outside one the lock would end
// with this very statement. The wait counts against the statement time-out, so a long queue ends
// in an error.
void PostgresBackend::lockUntilCommit(const QString& key) {
    // Read committed would let two writers read the same state; the lock makes them go
    // one at a time until commit.
    Statement& st = cached(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))"));
    st.bindText(1, key);
    try {
        st.execute();
        // The function returns one row without a useful value; reading to the end is all there is
        // to do.
        while (st.next()) {
        }
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
}

QString PostgresBackend::orderAsc(const QString& expr) const {
    return expr + QStringLiteral(" NULLS FIRST");
}

// The exact reverse of orderAsc, so one index from indexColumns can serve both directions. NULLS
// LAST must be written out, since the server's default for DESC is NULLS FIRST.
QString PostgresBackend::orderDesc(const QString& expr) const {
    return expr + QStringLiteral(" DESC NULLS LAST");
}

// The whole list is one array parameter, so the SQL text, and with it the prepared statement, is
// the same for any number of values.
QString PostgresBackend::numberInList(const QString& column, int firstIndex, int) const {
    return column + QStringLiteral(" = ANY(CAST(%1 AS bigint[]))").arg(placeholder(firstIndex));
}

// Writes the array as text: the ids 7 and 12 become {7,12}. No ids give {}, which matches no row.
void PostgresBackend::bindRowidList(Statement& st, int firstIndex, int, const qint64* ids,
                                    int n) const {
    QString arr = QStringLiteral("{");
    for (int i = 0; i < n; ++i) {
        if (i)
            arr += QLatin1Char(',');
        arr += QString::number(ids[i]);
    }
    arr += QLatin1Char('}');
    st.bindText(firstIndex, arr);
}

bool PostgresBackend::aliasExists(const QString& alias) {
    Statement& st =
        cached(QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1"));
    st.bindText(1, alias.toLower());
    st.execute();
    const bool found = st.next();
    st.reset();
    return found;
}

QStringList PostgresBackend::aliasNames() {
    // The escaped underscore is taken literally, so only names that begin with "pg_" are left out;
    // a schema called pgdata is listed.
    auto st = prepare(
        QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' "
                       "AND nspname NOT IN ('information_schema', 'public') ORDER BY nspname"));
    st->execute();
    QStringList names;
    while (st->next())
        names << st->columnText(0);
    return names;
}

void PostgresBackend::createAlias(const QString& alias, const QString&) {
    // One character and up to 62 more make 63, the longest identifier the server keeps by default.
    // A longer name would be cut, and two aliases could then end up as the same schema.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!valid.match(alias).hasMatch())
        throw Error(code::General, QStringLiteral("Ugyldig navn på database"), alias);
    // The String columns need the collation; a role that may make schemas but not the
    // collation learns here that the server has not been set up.
    if (!collationExists())
        createCollation();
    exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + quoteIdent(alias.toLower()));
}

// Only ordinary and partitioned tables count; a view with the same name gives false.
bool PostgresBackend::tableExists(const QString& alias, const QString& table) {
    // The catalogues themselves: the pg_tables view costs milliseconds to plan on a new session.
    Statement& st = cached(
        QStringLiteral("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON "
                       "n.oid = c.relnamespace "
                       "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p')"));
    st.bindText(1, alias.toLower());
    st.bindText(2, table);
    st.execute();
    const bool found = st.next();
    st.reset();
    return found;
}

bool PostgresBackend::indexExists(const QString& alias, const QString& table,
                                  const QString& index) {
    Statement& st = cached(QStringLiteral(
        "SELECT 1 FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
        "JOIN pg_catalog.pg_class t ON t.oid = x.indrelid JOIN pg_catalog.pg_namespace n ON n.oid "
        "= t.relnamespace "
        "WHERE n.nspname = $1 AND t.relname = $2 AND i.relname = $3"));
    st.bindText(1, alias.toLower());
    st.bindText(2, table);
    st.bindText(3, index);
    st.execute();
    const bool found = st.next();
    st.reset();
    return found;
}

// Opens a table in one round trip and returns its lock. `firstRead`, when given, must be a
// statement of this backend with its values already bound, because the cast is not checked and the
// answer is used only for those same values.
std::unique_ptr<TableLock> PostgresBackend::openTable(const QString& alias, const QString& table,
                                                      bool exclusive, Statement* firstRead) {
    if (alias.isEmpty())
        throw Error(code::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), alias);
    // Must be built exactly as in lockTable, or the two would not exclude each other. Alias
    // "Arkiv" and table "Kunder" give "orvika:arkiv.kunder".
    const QString key =
        QStringLiteral("orvika:") + alias.toLower() + QLatin1Char('.') + table.toLower();
    // Schema, table and lock in one statement: the lock is tried only for a table that is there.
    Statement& st = cached(QStringLiteral(
        "SELECT n.oid IS NOT NULL, c.oid IS NOT NULL, CASE WHEN c.oid IS NULL THEN NULL WHEN $4 "
        "THEN pg_try_advisory_lock(hashtextextended($3, 0)) ELSE "
        "pg_try_advisory_lock_shared(hashtextextended($3, 0)) END "
        "FROM (SELECT 1) AS one LEFT JOIN pg_catalog.pg_namespace n ON n.nspname = $1 "
        "LEFT JOIN pg_catalog.pg_class c ON c.relnamespace = n.oid AND c.relname = $2 AND "
        "c.relkind IN ('r', 'p')"));
    st.bindText(1, alias.toLower());
    st.bindText(2, table);
    st.bindText(3, key);
    st.bindBool(4, exclusive);
    // The open's first read goes along; it is answered from what came back.
    if (firstRead)
        runTogether(static_cast<PgStatement&>(st), static_cast<PgStatement&>(*firstRead));
    else
        st.execute();
    // When the table is missing, the first read has failed too, but its error waits inside that
    // statement, so the caller gets the more precise one below.
    const bool ok = st.next();
    const bool schema = ok && st.columnBool(0);
    const bool found = ok && st.columnBool(1);
    // The lock column is NULL when there is no table, so it is tested for that before it is read.
    const bool locked = found && !st.isNull(2) && st.columnBool(2);
    st.reset();
    // The tests go from the outermost cause inwards: a missing schema also means no table, and a
    // missing table means that no lock was tried.
    if (!schema)
        throw Error(code::DatabaseMissing, QStringLiteral("Databasen finnes ikke"), alias);
    if (!found)
        throw Error(code::TableCannotOpen, QStringLiteral("Kan ikke åpne tabell"),
                    table + QStringLiteral(" (Alias:") + alias + QLatin1Char(')'));
    if (!locked)
        throw Error(code::TableCannotOpen,
                    exclusive ? QStringLiteral("Tabellen er i bruk og kan ikke åpnes eksklusivt")
                              : QStringLiteral("Tabellen er åpnet eksklusivt av en annen bruker"),
                    alias + QLatin1Char(':') + table);
    return std::make_unique<AdvisoryLock>(*this, key, exclusive);
}

// Takes the lock without checking that the table exists, so it also works for a table that is yet
// to be created. It fails at once if another session holds the key in a conflicting mode.
std::unique_ptr<TableLock> PostgresBackend::lockTable(const QString& alias, const QString& table,
                                                      bool exclusive) {
    const QString key =
        QStringLiteral("orvika:") + alias.toLower() + QLatin1Char('.') + table.toLower();
    if (!tryLock(key, exclusive))
        throw Error(code::TableCannotOpen,
                    exclusive ? QStringLiteral("Tabellen er i bruk og kan ikke åpnes eksklusivt")
                              : QStringLiteral("Tabellen er åpnet eksklusivt av en annen bruker"),
                    alias + QLatin1Char(':') + table);
    return std::make_unique<AdvisoryLock>(*this, key, exclusive);
}

} // namespace orvika::core::storage
