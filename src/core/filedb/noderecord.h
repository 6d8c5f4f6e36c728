/*
 * Maps a tree node's record onto a flat array of 256 bytes: the getters and setters read or write
 * that array at fixed offsets, so it can go to and from the file unchanged. The link, name, data
 * and comment fields hold file positions, and 0 in one of them stands for none. A new or cleared
 * record is all zeros, so its length of 0 sets it apart from a record that holds a node.
 */
#pragma once
// The 256-byte node record: one per node of the tree, links to its neighbours, its
// name, data and comment records, kind and times.

#include "filedbbytes.h"

#include <array>
#include <cstring>
#include <string>

namespace orvika::core::filedb {

inline constexpr const char* kPointerMagic = "RAVNHOLT-POINTER-RECORD-H050962";

// Node kinds as they stand at offset 64.
enum NodeKind : qint32 {
    KindPlain = 0,
    KindNamed = 1,
    // Added to KindNamed, not put in its place: a named node that gets a data block goes from 0 to
    // 1 to 1 + 2 = 3. That is why kind() returns a plain number and not a NodeKind.
    KindData = 2,
    KindDefinitions = 4,
    KindIndex = 32,
    KindKeyValue = 64,
    KindComment = 512,
    KindLink = 640,
    KindSuiteProduct = 2048,
    KindSupplierFirst = 4096,
    KindSupplierLast = 4608,
};

struct NodeRecord {
    static constexpr int kSize = 256;
    // Field offsets.
    static constexpr int kLength = 0, kOwn = 4, kUp = 8, kDown = 12, kLeft = 16, kRight = 20,
                         kPrefix = 32, kData = 40, kCopySource = 44, kDefinitions = 52, kKind = 64,
                         kName = 68, kCreated = 72, kModified = 80, kComment = 100, kMagic = 104,
                         kMagicCapacity = 31;

    std::array<quint8, kSize> bytes{};

    qint32 i32(int offset) const { return GetI32(bytes.data() + offset); }
    void setI32(int offset, qint32 v) { PutI32(bytes.data() + offset, v); }

    qint32 length() const { return i32(kLength); }
    qint32 own() const { return i32(kOwn); }
    qint32 up() const { return i32(kUp); }
    qint32 down() const { return i32(kDown); }
    qint32 left() const { return i32(kLeft); }
    qint32 right() const { return i32(kRight); }
    qint32 prefix() const { return i32(kPrefix); }
    qint32 data() const { return i32(kData); }
    qint32 copySource() const { return i32(kCopySource); }
    qint32 definitions() const { return i32(kDefinitions); }
    qint32 kind() const { return i32(kKind); }
    qint32 name() const { return i32(kName); }
    qint32 comment() const { return i32(kComment); }
    double created() const { return GetF64(bytes.data() + kCreated); }
    double modified() const { return GetF64(bytes.data() + kModified); }

    void setCreated(double d) { PutF64(bytes.data() + kCreated, d); }
    void setModified(double d) { PutF64(bytes.data() + kModified, d); }
    // Written at every save, so without building a text.
    void setMagic() {
        static_assert(std::char_traits<char>::length(kPointerMagic) == kMagicCapacity);
        // A length byte and then the characters without a terminator: offset 104 holds 31 and the
        // text fills 105 to 135.
        bytes[kMagic] = kMagicCapacity;
        std::memcpy(bytes.data() + kMagic + 1, kPointerMagic, kMagicCapacity);
    }
    void clear() { bytes.fill(0); }
};

} // namespace orvika::core::filedb
