#pragma once
#include <QStringList>

namespace orvika::cli {
// orvika-cli export FORMAT [--filter EXPR] [-o FILE] [--table NAME]
int ExportCommand(const QStringList& args);
} // namespace orvika::cli
