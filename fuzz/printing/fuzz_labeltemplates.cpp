// Any bytes as a sheet template file: the reader returns sheets within the window's ranges
// or none, and never crashes.
#include "printing/labeltemplates.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const auto& s : orvika::core::printing::ReadSheetTemplates(bytes)) {
        const auto& l = s.sheet;
        if (l.across < 1 || l.across > 5 || l.down < 1 || l.down > 15 || l.leftMargin < 0 ||
            l.leftMargin > 15 || l.topMargin < 0 || l.topMargin > 15 || l.bottomPosition < 0 ||
            l.bottomPosition > 15)
            std::abort();
    }
    return 0;
}
