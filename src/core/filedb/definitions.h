#pragma once
// The definitions of the open database: building a definitions node under "Definitions",
// loading one by name with the descriptors it inherits, and moving the values of a record
// between its slots and the value buffer.

#include "datafile.h"
#include "definitionsheader.h"
#include "fielddescriptor.h"

#include <QString>
#include <array>
#include <vector>

namespace orvika::core::filedb {

class tDataArk;

class Definitions {
public:
    static constexpr int kValueBufferSize = 4096;

    Definitions(tDataArk& tree, DataFile& file) : m_tree(tree), m_file(file) {}

    int create(const QString& name);
    int addField(const FieldDescriptor& descriptor);
    void finish();
    int load(const QString& name);
    bool field(int index, FieldDescriptor& descriptor) const;
    // Work at the file's current position (a record's data block + 16).
    int readValue(int index);
    int writeValue(int index);
    // Forgets the loaded definitions, and with `building` also the one being built.
    void forget(bool building = false);

    bool loaded() const { return m_loaded.valid; }
    const QString& name() const { return m_loaded.name; }
    qint32 position() const { return m_loaded.position; }
    const DefinitionsHeader& header() const { return m_loaded.header; }
    const std::vector<FieldDescriptor>& fields() const { return m_loaded.fields; }
    int inheritedCount() const { return m_loaded.inherited; }
    qint32 inheritedSize() const { return m_loaded.inheritedSize; }

    quint8* value() { return m_value.data(); }
    const quint8* value() const { return m_value.data(); }

private:
    struct Loaded {
        bool valid = false;
        QString name;
        qint32 position = 0;
        DefinitionsHeader header;
        std::vector<FieldDescriptor> fields; // inherited ones first
        int inherited = 0;
        qint32 inheritedSize = 0;
    };
    struct Building {
        bool active = false;
        qint32 node = 0;
        qint32 data = 0;
        qint64 next = 0; // where the next descriptor goes
        DefinitionsHeader header;
    };
    struct Found {
        qint32 node = -1;
        qint32 data = 0;
        DefinitionsHeader header;
    };

    Found find(const QString& name);
    bool readDescriptors(const Found& found, std::vector<FieldDescriptor>& out);
    int countFields(const Found& found, std::vector<qint32>& chain);

    tDataArk& m_tree;
    DataFile& m_file;
    Loaded m_loaded;
    Building m_build;
    std::array<quint8, kValueBufferSize> m_value{};
};

} // namespace orvika::core::filedb
