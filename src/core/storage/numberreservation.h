#pragma once
// Keeps two programs on one shared database from handing out the same number. A number
// being given to a new record is held in a small table of the alias from the moment it is
// chosen until the record is saved or abandoned; the choice (read the highest number,
// step past numbers others hold, hold the result) is one write transaction, serialised per
// number series. A saved record replaces its hold, so at every moment either the hold or
// the row is visible to the next program that numbers. Inside a bulk loop's transaction on
// the embedded database the reservation is part of that transaction (which holds the write
// lock already); the statements are kept by the connection.

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

namespace orvika::core::storage {

class Database;

class NumberReservation {
public:
    explicit NumberReservation(Database& db);
    ~NumberReservation(); // gives back what this program still holds

    // `candidate` computes the number by the table's own rule; it runs inside the
    // transaction, so it sees every row and hold committed before. Returns the candidate, or
    // the first number above it that no other program holds. Throws Error when the
    // database keeps refusing.
    qint64 reserve(const QString& alias, const QString& series,
                   const std::function<qint64()>& candidate);
    void release(const QString& alias, const QString& series, qint64 number);
    void releaseAll();

    // The numbers held in a series by any program (tests and diagnostics).
    QSet<qint64> held(const QString& alias, const QString& series);

    // A hold older than this is from a program that ended without giving it back.
    static constexpr qint64 kStaleSeconds = 12 * 3600;
    static const QString kTableName;

private:
    // The statements of one alias. They are kept by the connection: a bulk loop reserves and
    // gives back a number for every record.
    struct Sql {
        QString stale, read, hold, drop;
    };
    void ensureTable(const QString& alias);
    const Sql& sql(const QString& alias);

    Database& m_db;
    QString m_owner;
    QSet<QString> m_ready;     // aliases whose hold table exists
    QHash<QString, Sql> m_sql; // by lower-case alias
    struct Held {
        QString alias, series;
        qint64 number;
    };
    std::vector<Held> m_held;
};

} // namespace orvika::core::storage
