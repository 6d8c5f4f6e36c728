#pragma once
// The three code tables of the common error window and what the window shows for a code:
// system and run-time codes (1-216), database-client codes (4097-4101) and table-engine
// codes (9729-9740). Everything else, 0 above all, has neither a source nor an explanation.

#include <QString>

namespace orvika::core::database {

inline constexpr int kFirstSystemCode = 1;
inline constexpr int kLastSystemCode = 216;
inline constexpr int kFirstClientCode = 4097;
inline constexpr int kLastClientCode = 4101;
inline constexpr int kFirstEngineCode = 9729;
inline constexpr int kLastEngineCode = 9740;

enum class ErrorFamily { System, Client, Engine, Other };
ErrorFamily ErrorFamilyOf(int code);

// Status bar panel 0: "WIN/DOS", "FlashFiler", "BDE" or empty.
QString ErrorSource(int code);
// Empty outside each table's range (and for the system codes without a text).
QString SystemErrorText(int code);
QString ClientErrorText(int code);
QString EngineErrorText(int code);

// What the error window shows.
struct ErrorContent {
    int code = 0;
    QString mainText;                                          // Label1
    QString detailText;                                        // Label2
    QString source;                                            // status bar panel 0
    QString explanation;                                       // status bar panel 2
    QString codeText() const { return QString::number(code); } // panel 1
};

ErrorContent MakeErrorContent(int code, const QString& message, const QString& detail);

} // namespace orvika::core::database
