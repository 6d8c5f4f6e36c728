#pragma once
// What the table layer throws. `Error` carries a code the common error window knows
// (4100/4101 database client, 9729-9740 table engine, 0 for the layer's own failures)
// and a Norwegian text; `Abort` is a record rule cancelling an operation without a word.

#include <QString>
#include <stdexcept>

namespace orvika::core::storage {

namespace code {
constexpr int General = 0;
constexpr int ServerNotFound = 4098;  // "Finner ikke server": not reached, or gone
constexpr int TableCannotOpen = 4100; // "Kan ikke åpne tabell"
constexpr int DatabaseMissing = 4101; // "Databasen finnes ikke"
constexpr int KeyViolation = 9729;
constexpr int MinValue = 9730;      // value below its type's range
constexpr int MaxValue = 9731;      // value above its type's range
constexpr int FieldRequired = 9732; // required field empty on post
constexpr int RecordChanged = 8708; // the row was changed by another user since it was read
} // namespace code

// Why a server refused or failed, where a caller acts on it (ask again, reconnect, check).
enum class Reason {
    Other,
    NoRights,       // the login may not do this
    ConnectionLost, // the server stopped answering or went away
    CommitUnknown,  // a commit was sent and its answer lost: it may or may not be stored
    PasswordNeeded, // the server asks for a password and none was given
};

class Error : public std::runtime_error {
public:
    Error(int code, const QString& message, const QString& detail = QString());
    Error(int code, Reason reason, const QString& message, const QString& detail = QString());
    int code() const { return m_code; }
    Reason reason() const { return m_reason; }
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }

private:
    int m_code;
    Reason m_reason = Reason::Other;
    QString m_message;
    QString m_detail;
};

// Thrown by a before-event to cancel the operation silently. The table undoes what it had
// started and lets the Abort travel on to the caller, which shows nothing.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "storage::Abort"; }
};

} // namespace orvika::core::storage
