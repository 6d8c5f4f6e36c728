/*
 * Reads node, name and data records out of a DataFile and checks their lengths before a caller
 * sees the content. A short read just returns false, while content that contradicts itself is also
 * reported through refuseRead.
 */
#include "records.h"

#include <cstring>

namespace orvika::core::filedb {

bool ReadNodeRecord(DataFile& file, qint32 position, NodeRecord& record) {
    // Read aside first: a record that is refused leaves `record` as it was. Read for every
    // move, so the buffer is not cleared first.
    alignas(8) quint8 bytes[NodeRecord::kSize];
    if (file.readAt(position, bytes, NodeRecord::kSize) < NodeRecord::kSize)
        return false;
    if (GetI32(bytes + NodeRecord::kLength) != NodeRecord::kSize ||
        GetI32(bytes + NodeRecord::kOwn) != position) {
        file.refuseRead(kCodeBadLength);
        return false;
    }
    std::memcpy(record.bytes.data(), bytes, NodeRecord::kSize);
    return true;
}

bool ReadNameRecord(DataFile& file, qint32 position, NameRecord& record) {
    // Unlike ReadNodeRecord, this changes `record` even when it fails. Clearing first leaves zeros
    // behind a record shorter than the full size.
    record.bytes.fill(0);
    if (file.readAt(position, record.bytes.data(), 4) < 4)
        return false;
    const int length = record.length();
    if (length < NameRecord::kMinSize || length > NameRecord::kSize) {
        file.refuseRead(kCodeBadLength);
        return false;
    }
    if (file.readAt(position, record.bytes.data(), length) < length)
        return false;
    if (record.textLength() > length - NameRecord::kMinSize) {
        file.refuseRead(kCodeBadLength);
        return false;
    }
    return true;
}

bool ReadDataBlock(DataFile& file, qint32 position, QByteArray& payload) {
    quint8 header[16];
    if (file.readAt(position, header, sizeof header) < qint64(sizeof header))
        return false;
    const qint32 length = GetI32(header);
    // The stored length counts the 16-byte header, so 1036 means a payload of 1020 bytes. The sum
    // is made in 64 bits because two 32-bit values could overflow.
    if (length < 16 || qint64(position) + length > file.size()) {
        file.refuseRead(kCodeBadLength);
        return false;
    }
    payload.resize(length - 16);
    return file.read(payload.data(), payload.size()) == payload.size();
}

} // namespace orvika::core::filedb
