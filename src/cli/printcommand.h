#pragma once
#include <QStringList>

namespace orvika::cli {
// orvika-cli print LIST [options] --pdf FILE: the program's printouts into a PDF file.
int PrintCommand(const QStringList& args);
extern const char* const kPrintUsage;
} // namespace orvika::cli
