#pragma once
// The texts of the system and run-time result codes 1 to 216, shared by the error window's
// code table and the file database's log lines; other codes have no text.

#include <QString>

namespace orvika::core::foundation {

QString SystemErrorText(int code);

} // namespace orvika::core::foundation
