#pragma once
// The 264-byte name record (also the layout of a comment record): length, owner and a
// short text of capacity 255.

#include "filedbbytes.h"

#include <algorithm>
#include <array>

namespace orvika::core::filedb {

struct NameRecord {
    static constexpr int kSize = 264;
    static constexpr int kLength = 0, kOwner = 4, kText = 8, kCapacity = 255;
    // The smallest record that can hold a text at all: header and length byte.
    static constexpr int kMinSize = kText + 1;

    std::array<quint8, kSize> bytes{};

    quint16 length() const { return GetU16(bytes.data() + kLength); }
    qint32 owner() const { return GetI32(bytes.data() + kOwner); }
    quint8 textLength() const { return bytes[kText]; }
    QByteArray textBytes() const { return GetShortBytes(bytes.data() + kText, kCapacity); }
    QString text() const { return FromFileText(textBytes()); }

    // Capacity left for the text in a record of this length (a foreign writer may have
    // made it shorter than 264).
    int capacity() const { return std::min<int>(kCapacity, int(length()) - kMinSize); }

    void fill(qint32 owner, const QByteArray& text) {
        bytes.fill(0);
        PutU16(bytes.data() + kLength, kSize);
        PutI32(bytes.data() + kOwner, owner);
        PutShortBytes(bytes.data() + kText, kCapacity, text);
    }
    void setText(const QByteArray& text) { PutShortBytes(bytes.data() + kText, capacity(), text); }
};

} // namespace orvika::core::filedb
