/*
 * Packs a descriptor into its fixed 64-byte image and reads it back; both directions use the same
 * hand-written offsets, so a change in one must be made in the other. A separate lookup gives the
 * slot size a type code implies.
 */
#include "fielddescriptor.h"

#include "filedbbytes.h"

namespace orvika::core::filedb {

std::array<quint8, FieldDescriptor::kSize> FieldDescriptor::toBytes() const {
    std::array<quint8, kSize> b{};
    PutU16(b.data() + 0, size);
    PutU16(b.data() + 2, type);
    PutU16(b.data() + 4, width);
    PutU16(b.data() + 6, decimals);
    PutU16(b.data() + 8, columnWidth);
    b[10] = hidden;
    b[11] = flag;
    // Length byte at 12 plus 51 text bytes ends exactly at 64; a longer label is cut and does not
    // come back whole.
    PutShortText(b.data() + 12, kLabelCapacity, label);
    return b;
}

FieldDescriptor FieldDescriptor::fromBytes(const quint8* p) {
    FieldDescriptor d;
    d.size = GetU16(p + 0);
    d.type = GetU16(p + 2);
    d.width = GetU16(p + 4);
    d.decimals = GetU16(p + 6);
    d.columnWidth = GetU16(p + 8);
    d.hidden = p[10];
    d.flag = p[11];
    d.label = GetShortText(p + 12, kLabelCapacity);
    return d;
}

int SlotSizeOfType(int type) {
    switch (type) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    case 5:
    case 6:
        return 4;
    case 7:
        return 6;
    case 8:
        return 8;
    case 9:
        return 10;
    case 10:
    case 11:
        return 8;
    case 12:
        return 4;
    case 16:
    case 24:
    case 25:
    case 26:
    case 27:
    case 31:
        return 256;
    case 32:
        return 1;
    case 33:
        return 2;
    case 34:
        return 4;
    case 35:
        return 1;
    case 36:
        return 255;
    case 40:
        return 4;
    case 41:
        return 8;
    case 42:
        return 2;
    case 43:
        return 8;
    // Types 0 and 28 land here, as do codes such as 17 that isText() accepts.
    default:
        return 0;
    }
}

} // namespace orvika::core::filedb
