/*
 * Builds the what() text as UTF-8, adding the detail after a colon when there is one, and keeps
 * message and detail apart for callers.
 */
#include "error.h"

namespace orvika::core::storage {

Error::Error(int code, const QString& message, const QString& detail)
    : std::runtime_error((detail.isEmpty() ? message : message + QStringLiteral(": ") + detail)
                             .toUtf8()
                             .constData()),
      m_code(code), m_message(message), m_detail(detail) {}

Error::Error(int code, Reason reason, const QString& message, const QString& detail)
    : Error(code, message, detail) {
    m_reason = reason;
}

} // namespace orvika::core::storage
