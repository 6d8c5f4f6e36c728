/*
 * Writes a table as an XML document. TableToXmlFile and TableToXmlDevice create the writer's
 * document, let WriteTableRecords walk the records into it, and close it. Each value passes
 * through fieldText, which picks the text by field type, before the writer escapes it. The walk
 * needs a created writer, and it leaves the closing to its caller.
 */
#include "tablexml.h"

#include "database/catalogue/displaytext.h"
#include "database/tableops/controlsoff.h"
#include "database/tableops/tableops.h"
#include "storage/error.h"
#include "storage/field.h"
#include "storage/table.h"

namespace orvika::core::exchange {

using database::ControlsOff;

namespace st = orvika::core::storage;

namespace {

QString fieldText(st::Field field) {
    const st::FieldDef& def = field.def();
    if (def.type == st::FieldType::Graphic || def.type == st::FieldType::Blob)
        return {};
    const QVariant v = field.value();
    if (def.type == st::FieldType::Memo) {
        QString s =
            v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        // Line breaks go without a blank in their place: "ab\r\ncd" becomes "abcd".
        s.remove(QLatin1Char('\r'));
        s.remove(QLatin1Char('\n'));
        return s;
    }
    return database::DisplayText(def, v);
}
} // namespace

bool WriteTableRecords(XmlWriter& writer, st::Table& table) {
    ControlsOff off(table);
    if (!database::FirstRecord(table))
        return false;
    const QString element = table.tableName();
    const int count = table.fieldCount();
    for (; !table.eof(); table.next()) {
        writer.openElement(element);
        for (int i = 0; i < count; ++i) {
            QString text;
            try {
                // A field that throws st::Error becomes an empty element, so the record keeps all
                // its children and the walk goes on.
                text = fieldText(table.field(i));
            } catch (const st::Error&) {
                text.clear();
            }
            writer.valueElement(table.field(i).name(), text);
        }
        writer.closeElement(element);
    }
    return true;
}

bool TableToXmlFile(st::Table& table, const QString& fileName, XmlWriter& writer) {
    if (!writer.create(fileName, table.databaseName()))
        return false;
    // Closed even after a failed walk, so the document still gets its end tag and the writer is
    // free again.
    const bool walked = WriteTableRecords(writer, table);
    const bool closed = writer.close();
    return walked && closed;
}

bool TableToXmlDevice(st::Table& table, QIODevice& out) {
    XmlWriter writer;
    writer.create(&out, table.databaseName());
    const bool walked = WriteTableRecords(writer, table);
    const bool closed = writer.close();
    return walked && closed;
}

} // namespace orvika::core::exchange
