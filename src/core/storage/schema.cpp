/*
 * Gives each field type its enumerator's spelling as a string literal, which the caller must not
 * free.
 */
#include "schema.h"

namespace orvika::core::storage {

const char* fieldTypeName(FieldType t) {
    switch (t) {
    case FieldType::String:
        return "String";
    case FieldType::Integer:
        return "Integer";
    case FieldType::Smallint:
        return "Smallint";
    case FieldType::Word:
        return "Word";
    case FieldType::Float:
        return "Float";
    case FieldType::Currency:
        return "Currency";
    case FieldType::Boolean:
        return "Boolean";
    case FieldType::Date:
        return "Date";
    case FieldType::Time:
        return "Time";
    case FieldType::DateTime:
        return "DateTime";
    case FieldType::Memo:
        return "Memo";
    case FieldType::Graphic:
        return "Graphic";
    case FieldType::Blob:
        return "Blob";
    case FieldType::AutoInc:
        return "AutoInc";
    }
    // Reached only by a value outside the enumeration, such as a cast integer. Without a default
    // label, compilers can warn when a new type lacks its case.
    return "?";
}

} // namespace orvika::core::storage
