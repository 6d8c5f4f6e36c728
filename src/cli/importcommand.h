#pragma once
#include <QStringList>

namespace orvika::cli {
extern const char* const kImportUsage;
// orvika-cli import FORMAT FILE [--kind kunde|leverandor] [--company NR]
//                   [--duplicates add|skip|merge] [--dry-run]
int ImportCommand(const QStringList& args);
} // namespace orvika::cli
