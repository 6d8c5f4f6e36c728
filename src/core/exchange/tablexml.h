#pragma once
// A table as an XML document: the root named after the table's database, one element per
// record named after the table, one child per field with the text the lists show.

#include "xmlwriter.h"

#include <QString>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::exchange {

// Writes every record from the first, with the table's display updates off, into a writer
// that has been created. False when the table could not be moved to its start.
bool WriteTableRecords(XmlWriter& writer, storage::Table& table);

// The whole document into `fileName`, written in one piece. False when the file could not
// be made or finished (reported through the writer's hook) or the table not walked.
bool TableToXmlFile(storage::Table& table, const QString& fileName,
                    XmlWriter& writer = ProcessXmlWriter());
// The same document onto a device.
bool TableToXmlDevice(storage::Table& table, QIODevice& out);

} // namespace orvika::core::exchange
