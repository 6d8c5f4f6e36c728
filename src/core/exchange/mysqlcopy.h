#pragma once
// The copy of the register into the two tables "company" and "contact" of a MySQL or
// MariaDB database, through MariaDB Connector/C with prepared statements and utf8mb4. Each
// company is copied in a transaction of its own with its main contact and its contact
// persons, so a failure leaves no half-copied company behind.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::exchange {

// Where the database is. Kept in the settings (section "MYSQL"); the password is kept in
// the user's keyring, never in the file.
struct MysqlTarget {
    QString host = QStringLiteral("localhost");
    int port = 3306;
    QString database = QStringLiteral("Vindral5");
    QString user;
    QString socket; // a local socket instead of host and port when set
};
MysqlTarget ReadMysqlTarget();
void WriteMysqlTarget(const MysqlTarget& target);
QString MysqlPassword();                    // empty when the keyring holds none
bool StoreMysqlPassword(const QString& pw); // false when no keyring answers

// The table definitions the program offers to create, also shipped as vindral5-mysql.sql.
QString MysqlTableDefinitions();

struct MysqlRows {
    QStringList columns;
    std::vector<QStringList> rows;
};

class MysqlConnection {
public:
    MysqlConnection();
    ~MysqlConnection();
    MysqlConnection(const MysqlConnection&) = delete;
    MysqlConnection& operator=(const MysqlConnection&) = delete;

    bool connect(const MysqlTarget& target, const QString& password);
    void disconnect();
    bool isConnected() const;
    QString lastError() const { return m_error; }

    // Whether both target tables are there.
    bool tablesExist();
    bool createTables();
    // The newest rows of "company" or "contact" for the window's grids.
    MysqlRows newestRows(const QString& table, int limit);

    struct Handle;
    Handle* handle() const { return m_handle.get(); }

private:
    std::unique_ptr<Handle> m_handle;
    QString m_error;
};

struct MysqlCopyOutcome {
    bool ok = false;
    int companies = 0; // companies copied (committed)
    int contacts = 0;  // contact rows made, main contacts included
    QString error;     // the refused row and the server's message
};

// Copies every company of `companies` from its first record, with its contacts (`contacts`
// is a detail of it on Nr). Stops at the first refused row; what was committed stays.
MysqlCopyOutcome CopyToMysql(MysqlConnection& conn, storage::Table& companies,
                             storage::Table& contacts);

} // namespace orvika::core::exchange
