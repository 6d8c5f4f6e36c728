/*
 * Prepares a PostgreSQL database for shared use: tables go through Database, while roles and
 * grants are sent as SQL over the same connection. Rights belong to two group roles per alias, one
 * read-write and one read-only, and a login gets them by membership. initAlias must have run
 * before addUser, which refuses when the group is absent.
 */
#include "serveradmin.h"

#include "database.h"
#include "error.h"
#include "postgresbackend.h"

#include <libpq-fe.h>

namespace orvika::core::storage {

namespace {

const QString kCannotSetUp = QStringLiteral("Kan ikke sette opp databasen på serveren");

// A role name as the server stores it: what the program connects with, never empty, never
// one of the server's own.
QString checkedRole(const QString& name) {
    // The limit counts bytes, not characters: " Bjørn " becomes "bjørn", five characters but six
    // bytes. PostgreSQL reserves the "pg_" prefix for itself.
    const QString role = ServerAdmin::roleName(name.trimmed());
    if (role.isEmpty() || role.toUtf8().size() > 63 || role.startsWith(QLatin1String("pg_")))
        throw Error(code::General, QStringLiteral("Ugyldig brukernavn"), name);
    return role;
}

} // namespace

ServerAdmin::ServerAdmin(const QString& conninfo) {
    auto backend = std::make_unique<PostgresBackend>(conninfo);
    // The plain pointer is taken before ownership moves into m_db, and is valid for as long as
    // m_db lives.
    m_backend = backend.get();
    m_db = std::make_unique<Database>(std::move(backend));
}

ServerAdmin::~ServerAdmin() = default;

// Keeps four bytes free for the "_les" that readOnlyRole adds: a name of 59 bytes passes and one
// of 60 is refused, so both group names fit in 63.
QString ServerAdmin::groupRole(const QString& alias) const {
    const QString name = QStringLiteral("orvika_") + m_backend->databaseName().toLower() +
                         QLatin1Char('_') + alias.toLower();
    // The server would cut a longer name without a word, and two databases could meet in it.
    if (name.toUtf8().size() + 4 > 63)
        throw Error(code::General,
                    QStringLiteral("Navnet på databasen er for langt for rollene på serveren"),
                    name);
    return name;
}

QString ServerAdmin::readOnlyRole(const QString& alias) const {
    return groupRole(alias) + QStringLiteral("_les");
}

// Compares the exact spelling, so the name must already be in the lower case the roles are created
// with. Roles that cannot log in are found too.
bool ServerAdmin::roleExists(const QString& role) {
    auto st =
        m_backend->prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1"));
    st->bindText(1, role);
    st->execute();
    return st->next();
}

// PostgreSQL has no IF NOT EXISTS for CREATE ROLE, so existence is checked first and again if the
// creation fails.
void ServerAdmin::ensureGroup(const QString& role) {
    if (roleExists(role))
        return;
    try {
        m_backend->exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoteIdent(role)));
    } catch (const Error&) {
        // Another administrator's set-up made it at the same moment.
        if (!roleExists(role))
            throw;
    }
}

// The tables come before the grants because ON ALL TABLES covers only those that exist when it
// runs.
void ServerAdmin::initAlias(const QString& alias, const std::vector<TableDef>& tables,
                            const std::vector<ExtraIndex>& extraIndexes) {
    m_db->addAlias(alias);
    for (const TableDef& def : tables)
        m_db->createTable(alias, def);
    // Table "Timer" with fields "Nr" and "Dato" gives the index name "Timer_Nr_Dato". The columns
    // are quoted here, while the table and index names are passed on unquoted.
    for (const ExtraIndex& ix : extraIndexes) {
        QStringList columns;
        for (const QString& f : ix.fields)
            columns << quoteIdent(f);
        m_backend->exec(m_backend->createIndexSql(
            alias, ix.table, ix.table + QLatin1Char('_') + ix.fields.join(QLatin1Char('_')),
            columns.join(QStringLiteral(", "))));
    }

    const QString schema = quoteIdent(alias.toLower());
    const QString rw = quoteIdent(groupRole(alias));
    const QString ro = quoteIdent(readOnlyRole(alias));
    ensureGroup(groupRole(alias));
    ensureGroup(readOnlyRole(alias));
    const QString database = quoteIdent(QString::fromUtf8(PQdb(m_backend->handle())));
    // Without USAGE on the schema the table rights have no effect, and inserts that draw numbers
    // from a sequence need rights on it too. The default privileges apply only to objects made by
    // the role that runs this.
    const QStringList grants = {
        QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2, %3").arg(database, rw, ro),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2, %3").arg(schema, rw, ro),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2")
            .arg(schema, rw),
        QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2")
            .arg(schema, rw),
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, ro),
        // Tables this administrator adds later are covered too.
        QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT, INSERT, UPDATE, DELETE "
                       "ON TABLES TO %2")
            .arg(schema, rw),
        QStringLiteral(
            "ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %2")
            .arg(schema, rw),
        QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT ON TABLES TO %2")
            .arg(schema, ro),
    };
    for (const QString& g : grants)
        m_backend->exec(g);
}

// For a role that exists this sets a new password and moves it to the requested group, so a second
// call with the other `readOnly` switches its rights. Roles belong to the whole server, so the new
// password applies in its other databases as well.
void ServerAdmin::addUser(const QString& alias, const QString& loginName, const QString& password,
                          bool readOnly) {
    const QString role = checkedRole(loginName);
    if (password.isEmpty())
        throw Error(code::General, QStringLiteral("Passordet kan ikke være tomt"), role);
    const QString group = readOnly ? readOnlyRole(alias) : groupRole(alias);
    const QString other = readOnly ? groupRole(alias) : readOnlyRole(alias);
    if (!roleExists(group))
        throw Error(
            code::General, kCannotSetUp,
            QStringLiteral("rollen %1 finnes ikke: kjør orvika-cli server init først").arg(group));

    const QByteArray roleBytes = role.toUtf8();
    char* verifier = PQencryptPasswordConn(m_backend->handle(), password.toUtf8().constData(),
                                           roleBytes.constData(), "scram-sha-256");
    if (!verifier)
        throw Error(code::General, kCannotSetUp,
                    QString::fromUtf8(PQerrorMessage(m_backend->handle())).trimmed());
    // Copied so that libpq's buffer can be freed before anything below throws.
    const QByteArray v(verifier);
    PQfreemem(verifier);
    // CREATE and ALTER ROLE take no bound parameters, so the verifier must stand in the text.
    // PQescapeLiteral adds the surrounding quotes itself, which is why %3 has none.
    char* literal = PQescapeLiteral(m_backend->handle(), v.constData(), size_t(v.size()));
    if (!literal)
        throw Error(code::General, kCannotSetUp,
                    QString::fromUtf8(PQerrorMessage(m_backend->handle())).trimmed());
    const QString passwordLiteral = QString::fromUtf8(literal);
    PQfreemem(literal);

    const QString quoted = quoteIdent(role);
    // The three-argument arg() replaces all places in one pass, so a "%1" inside a role name is
    // not taken for a placeholder.
    m_backend->exec(QStringLiteral("%1 ROLE %2 LOGIN PASSWORD %3")
                        .arg(roleExists(role) ? QStringLiteral("ALTER") : QStringLiteral("CREATE"),
                             quoted, passwordLiteral));
    // Membership adds up in PostgreSQL: without the revoke, a user moved to read-only would keep
    // the write rights.
    if (roleExists(other))
        m_backend->exec(QStringLiteral("REVOKE %1 FROM %2").arg(quoteIdent(other), quoted));
    m_backend->exec(QStringLiteral("GRANT %1 TO %2").arg(quoteIdent(group), quoted));
}

// Lists direct members that can log in. The second column is true for membership of the read-only
// group, and a login in both groups appears twice.
std::vector<ServerUser> ServerAdmin::users(const QString& alias) {
    auto st = m_backend->prepare(
        QStringLiteral("SELECT r.rolname, g.rolname = $2 FROM pg_catalog.pg_auth_members m "
                       "JOIN pg_catalog.pg_roles r ON r.oid = m.member JOIN pg_catalog.pg_roles g "
                       "ON g.oid = m.roleid "
                       "WHERE g.rolname IN ($1, $2) AND r.rolcanlogin ORDER BY r.rolname"));
    st->bindText(1, groupRole(alias));
    st->bindText(2, readOnlyRole(alias));
    st->execute();
    std::vector<ServerUser> out;
    while (st->next())
        out.push_back({st->columnText(0), st->columnBool(1)});
    return out;
}

} // namespace orvika::core::storage
