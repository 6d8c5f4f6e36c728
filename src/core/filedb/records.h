#pragma once
// Reading the records of the file with their lengths checked: a record that cannot be
// right is refused as a failed read (logged and counted), never used.

#include "datafile.h"
#include "namerecord.h"
#include "noderecord.h"

#include <QByteArray>

namespace orvika::core::filedb {

// The node record at `position`; its length must be 256 and its own position `position`.
bool ReadNodeRecord(DataFile& file, qint32 position, NodeRecord& record);
// A name or comment record: its length between the smallest that holds a text and 264,
// its text within it.
bool ReadNameRecord(DataFile& file, qint32 position, NameRecord& record);
// The payload of the data block at `position`, which must lie inside the file.
bool ReadDataBlock(DataFile& file, qint32 position, QByteArray& payload);

} // namespace orvika::core::filedb
