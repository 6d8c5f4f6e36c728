#pragma once
// Declarative description of a table: what the catalogue states and the storage layer
// builds the database schema from. Names, types and sizes are binding: other programs of
// the suite open the same tables.

#include <QString>
#include <QStringList>
#include <vector>

namespace orvika::core::storage {

enum class FieldType {
    String,   // String(n): at most n characters; longer text is cut
    Integer,  // signed 32-bit
    Smallint, // signed 16-bit
    Word,     // unsigned 16-bit
    Float,    // IEEE double ("money" marks currency display)
    Currency, // stored as a double
    Boolean,
    Date,
    Time,
    DateTime,
    Memo,    // text of unlimited length
    Graphic, // bytes of unlimited length
    Blob,
    AutoInc, // 32-bit integer the program assigns itself
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          // String(n); 0 otherwise
    QString label;         // display heading; empty = the field name
    int displayWidth = 0;  // characters; 0 = the default (text fields: their size)
    bool visible = true;   // shown in table views
    bool money = false;    // shown as a currency amount
    QString displayFormat; // "0.00", "Ja;Nei", ...
    bool required = false;
    bool calculated = false; // not stored; computed by the data module (KODE)
    bool unused = false;     // kept for the shared layout; this program neither reads nor writes it
    QString meaning;         // one line of what it is, for documentation and table output

    QString displayLabel() const { return label.isEmpty() ? name : label; }
    int effectiveDisplayWidth() const {
        if (displayWidth > 0)
            return displayWidth;
        return type == FieldType::String ? size : 10;
    }
};

struct MasterLink {
    QString masterComponent; // component name of the master table ("FirmaTable")
    QString masterField;     // field of the master ("Nr")
    QString detailField;     // field of this table ("Nr")
};

struct TableDef {
    QString componentName; // "FirmaTable"
    QString tableName;     // "Lever"
    QString dataSource;    // "FirmaSource"
    QString settingsGroup; // "Firma", "Timer", ... (Database_<group>_Mappe ...)
    QString activeIndex;   // field name the table is ordered by; empty = storage order
    std::vector<FieldDef> fields;
    QStringList indexes; // further indexes known to exist (each named after its field)
    MasterLink master;   // empty masterComponent = no master
    QString meaning;

    const FieldDef* field(const QString& name) const {
        for (const auto& f : fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    }
    bool hasMaster() const { return !master.masterComponent.isEmpty(); }
};

const char* fieldTypeName(FieldType t);

} // namespace orvika::core::storage
