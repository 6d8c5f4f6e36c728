#pragma once
// A 64-byte field descriptor of a definitions block, and the fixed slot sizes by type.

#include <QString>
#include <array>

namespace orvika::core::filedb {

// Type codes with a name in this program; the others are only described by number.
enum FieldType : quint16 {
    TypeReference = 0,
    TypeInt8 = 1,
    TypeByte = 2,
    TypeInt16 = 3,
    TypeWord = 4,
    TypeInt32 = 5,
    TypeUInt32 = 6,
    TypeReal48 = 7,
    TypeDouble = 8,
    TypeExtended = 9,
    TypeText = 16,
    TypePassword = 28,
    TypeOemText = 31,
    TypeBoolean = 32,
    TypePackedDate = 40,
    TypeDateTime = 43,
};

struct FieldDescriptor {
    static constexpr int kSize = 64;
    static constexpr int kLabelCapacity = 51;

    quint16 size = 0;     // slot size in bytes
    quint16 type = 0;     // 0: a reference to the definitions the label names
    quint16 width = 0;    // characters of the value's text form
    quint16 decimals = 0; // of a real number's text form
    quint16 columnWidth = 0;
    quint8 hidden = 0; // 1: left out of descriptions
    quint8 flag = 0;   // kept as written; no operation here reads it
    QString label;     // at most 51 characters

    std::array<quint8, kSize> toBytes() const;
    static FieldDescriptor fromBytes(const quint8* p);

    bool isText() const { return type >= 16 && type <= 31; }

    friend bool operator==(const FieldDescriptor&, const FieldDescriptor&) = default;
};

// The slot size fixed by a type; for text types the default a writer uses when it has no
// size of its own (0 where the writer must choose).
int SlotSizeOfType(int type);

} // namespace orvika::core::filedb
