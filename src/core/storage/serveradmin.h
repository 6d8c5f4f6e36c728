#pragma once
// What an administrator does once on a PostgreSQL server so that employees can work without
// creating anything: the collation, the alias' schema with every table, index and the number
// holds, a group role per alias that may read and write (and one that may only read), and
// login roles in those groups. Employees' connections only check what is there.

#include "schema.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvika::core::storage {

class Database;
class PostgresBackend;

struct ServerUser {
    QString name;
    bool readOnly = false;
};

// An index over several fields, made with the alias (the rules' numbering query uses them).
struct ExtraIndex {
    QString table;
    QStringList fields;
};

class ServerAdmin {
public:
    // An administrator's connection (a role that may create roles and schemas). Throws Error.
    explicit ServerAdmin(const QString& conninfo);
    ~ServerAdmin();

    // Makes whatever of the alias is missing and grants the groups their rights, also on
    // tables made later by this administrator. Safe to run again.
    void initAlias(const QString& alias, const std::vector<TableDef>& tables,
                   const std::vector<ExtraIndex>& extraIndexes = {});
    // A login role with the password stored as a SCRAM verifier (the clear password never
    // reaches the server), member of the alias' group or of its read-only group only.
    void addUser(const QString& alias, const QString& loginName, const QString& password,
                 bool readOnly);
    // The login roles of the alias' two groups, by name.
    std::vector<ServerUser> users(const QString& alias);

    // The role an employee connects as: the program's login name in lower case.
    static QString roleName(const QString& loginName) { return loginName.toLower(); }
    // The groups of an alias in this server database: "orvika_<database>_<alias>" and the
    // same with "_les". Roles are shared by every database of a server, so the database is
    // part of the name: a group never gives rights in another company's database.
    QString groupRole(const QString& alias) const;
    QString readOnlyRole(const QString& alias) const;

    Database& database() { return *m_db; }

private:
    bool roleExists(const QString& role);
    void ensureGroup(const QString& role);

    PostgresBackend* m_backend = nullptr; // owned by m_db
    std::unique_ptr<Database> m_db;
};

} // namespace orvika::core::storage
