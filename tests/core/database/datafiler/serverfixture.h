#pragma once
// A server database of the test's own, set up by the administrator as `orvika-cli server
// init` does it, and login roles made for the test; all of it is dropped again with the
// object. Needs ORVIKA_TEST_PG_ADMIN (an administrator's connection to the test server).

#include "database/datafiler/serversetup.h"
#include "storage/database.h"
#include "storage/serveradmin.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvika::test {

class ServerPlace {
public:
    ServerPlace() : m_adminInfo(qEnvironmentVariable("ORVIKA_TEST_PG_ADMIN")) {
        m_tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
        database = QStringLiteral("orvika_su_") + m_tag;
        char* err = nullptr;
        if (PQconninfoOption* opts = PQconninfoParse(m_adminInfo.toUtf8().constData(), &err)) {
            for (PQconninfoOption* o = opts; o->keyword; ++o) {
                const QString v = o->val ? QString::fromUtf8(o->val) : QString();
                if (qstrcmp(o->keyword, "host") == 0)
                    host = v;
                else if (qstrcmp(o->keyword, "port") == 0)
                    port = v;
            }
            PQconninfoFree(opts);
        }
        PQfreemem(err);
    }
    ~ServerPlace() {
        if (!m_created)
            return;
        m_admin.reset();
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database),
                      QStringLiteral("postgres"));
            for (const QString& r : m_roles + m_groups)
                adminExec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(r),
                          QStringLiteral("postgres"));
        } catch (const std::exception&) {
        }
    }
    ServerPlace(const ServerPlace&) = delete;
    ServerPlace& operator=(const ServerPlace&) = delete;

    bool available() const { return !m_adminInfo.isEmpty(); }

    // The database with the alias set up, as the administrator's first step does it.
    void create(const QString& alias = QStringLiteral("Vindral")) {
        adminExec(QStringLiteral("CREATE DATABASE ") + database, QStringLiteral("postgres"));
        m_created = true;
        m_admin = std::make_unique<core::storage::ServerAdmin>(
            m_adminInfo + QStringLiteral(" dbname=") + database);
        m_groups << m_admin->groupRole(alias) << m_admin->readOnlyRole(alias);
        core::database::InitServerAlias(*m_admin, alias);
        m_alias = alias;
    }
    core::storage::ServerAdmin& admin() { return *m_admin; }

    // A login role in the alias' group (or its read-only group); returns its name.
    QString addUser(const QString& base, bool readOnly = false) {
        const QString name = base + QLatin1Char('_') + m_tag;
        const QString password = QUuid::createUuid().toString(QUuid::Id128);
        m_admin->addUser(m_alias, name, password, readOnly);
        m_roles << name.toLower();
        m_passwords.emplace_back(name.toLower(), password);
        return name.toLower();
    }
    // A login role in no group of the alias.
    QString addOutsider(const QString& base) {
        const QString name = (base + QLatin1Char('_') + m_tag).toLower();
        const QString password = QUuid::createUuid().toString(QUuid::Id128);
        adminExec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(name, password),
                  database);
        m_roles << name;
        m_passwords.emplace_back(name, password);
        return name;
    }
    QString password(const QString& role) const {
        for (const auto& [r, p] : m_passwords)
            if (r == role)
                return p;
        return {};
    }
    QString conninfo(const QString& role) const {
        return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
            .arg(host, port, database, role, password(role));
    }
    // Whether `role` logs in to this database with `password` alone (no password file).
    bool logsIn(const QString& role, const QString& password) const {
        auto quoted = [](QString v) {
            v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
            return QLatin1Char('\'') + v + QLatin1Char('\'');
        };
        const QString info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5 "
                                            "passfile=/nonexistent connect_timeout=10")
                                 .arg(host, port, database, quoted(role), quoted(password));
        PGconn* c = PQconnectdb(info.toUtf8().constData());
        const bool ok = PQstatus(c) == CONNECTION_OK;
        PQfinish(c);
        return ok;
    }
    // The number of roles of that name on the server (0 or 1).
    QString roleCount(const QString& role) const {
        return adminValue(
            QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(role));
    }
    std::unique_ptr<core::storage::Database> connect(const QString& role) const {
        return core::storage::Database::openServer(conninfo(role));
    }
    QString serverName() const {
        return database + QLatin1Char('@') + host + QLatin1Char(':') + port;
    }

    // A libpq password file with the lines of the one in use and the roles made here, put in
    // use for this process (the program's own way for scripts when it stores no password).
    void usePasswordFile() {
        QByteArray lines;
        const QString before = qEnvironmentVariable("PGPASSFILE");
        if (!before.isEmpty()) {
            QFile f(before);
            if (f.open(QIODevice::ReadOnly))
                lines = f.readAll();
        }
        for (const auto& [r, p] : m_passwords)
            lines += QStringLiteral("%1:%2:*:%3:%4\n").arg(host, port, r, p).toUtf8();
        QFile out(m_dir.filePath(QStringLiteral("pgpass")));
        if (!out.open(QIODevice::WriteOnly) || out.write(lines) != lines.size())
            throw std::runtime_error("password file");
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.close();
        qputenv("PGPASSFILE", out.fileName().toUtf8());
    }

    // SQL as the administrator: set-up and checks of the tests only.
    void adminExec(const QString& sql, const QString& db) const {
        PGconn* c =
            PQconnectdb((m_adminInfo + QStringLiteral(" dbname=") + db).toUtf8().constData());
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const bool ok =
            PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string msg = PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (!ok)
            throw std::runtime_error(msg);
    }
    // One value of a query as the administrator.
    QString adminValue(const QString& sql) const {
        PGconn* c =
            PQconnectdb((m_adminInfo + QStringLiteral(" dbname=") + database).toUtf8().constData());
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const QString v = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        PQfinish(c);
        return v;
    }

    QString database, host, port;

private:
    QString m_adminInfo;
    QString m_tag;
    QString m_alias;
    bool m_created = false;
    std::unique_ptr<core::storage::ServerAdmin> m_admin;
    QStringList m_roles, m_groups;
    std::vector<std::pair<QString, QString>> m_passwords;
    QTemporaryDir m_dir;
};

} // namespace orvika::test
