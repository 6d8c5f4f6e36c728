// One reader of outside address files on arbitrary bytes: it must end with entries or a
// message, never crash, hang or read out of bounds. The reader is chosen at build time.

#include "exchange/importparsers.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace ex = orvika::core::exchange;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
#if defined(ORVIKA_FUZZ_READER_csv)
    const ex::ParseResult r = ex::ParseOutlookCsvBytes(bytes);
#elif defined(ORVIKA_FUZZ_READER_vcard)
    const ex::ParseResult r = ex::ParseVCardBytes(bytes);
#elif defined(ORVIKA_FUZZ_READER_lotus)
    const ex::ParseResult r = ex::ParseLotusBytes(bytes, size % 2 == 1);
#else
    const ex::ParseResult r = ex::ParseLdifBytes(bytes);
#endif
    // A refused file holds no entries: nothing half-read reaches the register.
    if (!r.ok() && !r.entries.empty())
        __builtin_trap();
    return 0;
}
