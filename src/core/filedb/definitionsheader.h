#pragma once
// The 16-byte header of a definitions block.

#include "filedbbytes.h"

#include <array>

namespace orvika::core::filedb {

struct DefinitionsHeader {
    static constexpr int kSize = 16;

    qint32 blockLength = 0; // 16 + 64 x count
    qint32 payloadSize = 0; // sum of the slot sizes
    quint16 count = 0;
    quint16 referenceFlag = 0; // 1: a reference descriptor is present

    // A block whose length does not match its count is damaged.
    bool consistent() const { return blockLength == kSize + 64 * qint32(count); }

    std::array<quint8, kSize> toBytes() const {
        std::array<quint8, kSize> b{};
        PutI32(b.data() + 0, blockLength);
        PutI32(b.data() + 4, payloadSize);
        PutU16(b.data() + 8, count);
        PutU16(b.data() + 10, referenceFlag);
        return b;
    }
    static DefinitionsHeader fromBytes(const quint8* p) {
        DefinitionsHeader h;
        h.blockLength = GetI32(p + 0);
        h.payloadSize = GetI32(p + 4);
        h.count = GetU16(p + 8);
        h.referenceFlag = GetU16(p + 10);
        return h;
    }
};

} // namespace orvika::core::filedb
