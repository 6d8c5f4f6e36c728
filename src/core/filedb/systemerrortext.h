#pragma once
// The texts of the system and run-time result codes 1 to 216 that the file's log lines
// name; other codes have no text.

#include <QString>

namespace orvika::core::filedb {

QString SystemErrorText(int code);

} // namespace orvika::core::filedb
