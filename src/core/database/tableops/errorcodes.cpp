/*
 * Turns an error code into the texts of the common error window. ErrorFamilyOf sorts the code into
 * a range, and the text functions use that answer both to refuse foreign codes and to keep their
 * table lookups within bounds. MakeErrorContent puts the caller's message, the source and the
 * explanation together, with its own layout for client codes. Nothing here keeps state, so the
 * functions can be called in any order.
 */
#include "errorcodes.h"

#include "foundation/systemerrors.h"

#include <array>

namespace orvika::core::database {

namespace {

// Indexed by code minus kFirstClientCode, so the order is fixed: 4098 gives index 1, "Finner ikke
// server". A change of the range constants must be matched here.
constexpr std::array<const char16_t*, 5> kClientTexts{
    u"Server kan ikke lukkes",                                          // 4097
    u"Finner ikke server",                                              // 4098
    u"Sesjon kan ikke startes, sjekk innstillinger til databaseserver", // 4099
    u"Kan ikke åpne tabell",                                            // 4100
    u"Databasen finnes ikke",                                           // 4101
};

// Same scheme from kFirstEngineCode: 9733 gives index 4, "Master record missing". A text taken out
// of the middle would still compile, but would shift all those after it.
constexpr std::array<const char16_t*, 12> kEngineTexts{
    u"Key violation",                              // 9729
    u"Min val check failed",                       // 9730
    u"Max val check failed",                       // 9731
    u"Field value required",                       // 9732
    u"Master record missing",                      // 9733
    u"Cannot MODIFY or DELETE this Master record", // 9734
    u"Master Table Level is incorrect",            // 9735
    u"Field value out of lookup tbl range",        // 9736
    u"Lookup Table Open failed",                   // 9737
    u"Detail Table Open failed",                   // 9738
    u"Master Table Open failed",                   // 9739
    u"Field is blank",                             // 9740
};

} // namespace

// Both ends of each range are included and the ranges do not overlap, so the order of the tests
// does not matter. Zero and negative codes fall through to Other.
ErrorFamily ErrorFamilyOf(int code) {
    if (code >= kFirstSystemCode && code <= kLastSystemCode)
        return ErrorFamily::System;
    if (code >= kFirstClientCode && code <= kLastClientCode)
        return ErrorFamily::Client;
    if (code >= kFirstEngineCode && code <= kLastEngineCode)
        return ErrorFamily::Engine;
    return ErrorFamily::Other;
}

QString ErrorSource(int code) {
    switch (ErrorFamilyOf(code)) {
    case ErrorFamily::System:
        return QStringLiteral("WIN/DOS");
    case ErrorFamily::Client:
        return QStringLiteral("FlashFiler");
    case ErrorFamily::Engine:
        return QStringLiteral("BDE");
    case ErrorFamily::Other:
        break;
    }
    return QString();
}

QString SystemErrorText(int code) {
    if (ErrorFamilyOf(code) != ErrorFamily::System)
        return QString();
    // The qualifier is essential: without it this function would call itself.
    return foundation::SystemErrorText(code);
}

QString ClientErrorText(int code) {
    if (ErrorFamilyOf(code) != ErrorFamily::Client)
        return QString();
    // The family test above keeps the index between 0 and 4.
    return QString::fromUtf16(kClientTexts[size_t(code - kFirstClientCode)]);
}

QString EngineErrorText(int code) {
    if (ErrorFamilyOf(code) != ErrorFamily::Engine)
        return QString();
    return QString::fromUtf16(kEngineTexts[size_t(code - kFirstEngineCode)]);
}

// For code 4100 with message "TIMER" and detail "Alias:Vindral", the main text becomes "Kan ikke
// åpne tabell", the detail text "TIMER" and the explanation "Alias:Vindral". The other families
// keep message and detail where the caller put them.
ErrorContent MakeErrorContent(int code, const QString& message, const QString& detail) {
    ErrorContent c;
    c.code = code;
    c.mainText = message;
    c.detailText = detail;
    c.source = ErrorSource(code);
    switch (ErrorFamilyOf(code)) {
    case ErrorFamily::System:
        c.explanation = SystemErrorText(code);
        break;
    case ErrorFamily::Client:
        // The client's own text leads; what the caller said moves down a line and the
        // detail goes to the status bar.
        c.explanation = detail;
        c.detailText = message;
        c.mainText = ClientErrorText(code);
        break;
    case ErrorFamily::Engine:
        c.explanation = EngineErrorText(code);
        break;
    case ErrorFamily::Other:
        break;
    }
    return c;
}

} // namespace orvika::core::database
