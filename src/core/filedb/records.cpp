#include "records.h"

namespace orvika::core::filedb {

bool ReadNodeRecord(DataFile& file, qint32 position, NodeRecord& record) {
    NodeRecord r;
    if (file.readAt(position, r.bytes.data(), NodeRecord::kSize) < NodeRecord::kSize)
        return false;
    if (r.length() != NodeRecord::kSize || r.own() != position) {
        file.refuseRead(kCodeBadLength);
        return false;
    }
    record = r;
    return true;
}

bool ReadNameRecord(DataFile& file, qint32 position, NameRecord& record) {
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
    if (length < 16 || qint64(position) + length > file.size()) {
        file.refuseRead(kCodeBadLength);
        return false;
    }
    payload.resize(length - 16);
    return file.read(payload.data(), payload.size()) == payload.size();
}

} // namespace orvika::core::filedb
