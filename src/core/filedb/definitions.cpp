/*
 * Builds a definitions block field by field at the end of the file, and reads one back by name
 * with the fields it inherits placed before its own. Building runs create(), addField() per field,
 * then finish(), which writes the header that has grown in m_build. Loading walks the chain of
 * bases twice, once to count the fields and once to place them, and leaves the result in m_loaded.
 * The value calls use that result to move one slot at a time between the file's current position
 * and m_value.
 */
#include "definitions.h"

#include "records.h"
#include "tdataark.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvika::core::filedb {

// A block under construction survives unless asked for, so dropping the loaded definitions in the
// middle of a build does not end it.
void Definitions::forget(bool building) {
    m_loaded = {};
    if (building)
        m_build = {};
}

// Returns 0 when the whole header was written, otherwise a negative number: 10 of 16 bytes give
// -6. Only a complete header makes the build active, so after a failure addField() refuses and
// finish() does nothing.
int Definitions::create(const QString& name) {
    if (!m_tree.isOpen())
        m_tree.endOfFile(); // ends the operation with the input/output error
    m_build = {};
    // Without a "Definitions" node there is nothing to insert under; putting the node
    // anywhere else would hang it into the data.
    if (m_tree.ScanForString(QStringLiteral("Definitions"), true) < 0)
        return -1;
    const bool hasChild = m_tree.GoRight() == 0;
    m_loaded = {};
    // Right leads to the first child and down to the next sibling. With children present the new
    // node goes in after the first one; otherwise it becomes the first child.
    m_tree.setDirection(hasChild ? DirDown : DirRight);
    if (!m_tree.NewInDirection(m_tree.direction()))
        return -1;
    m_tree.SetName(name);
    // Taken after the node and its name are made, so that whatever these append lies before the
    // block and the descriptors can follow the header directly.
    const qint32 position = m_tree.endOfFile();
    NodeRecord& r = m_tree.pointer().record;
    r.setI32(NodeRecord::kData, position);
    r.setI32(NodeRecord::kKind, KindDefinitions);
    DefinitionsHeader header;
    header.blockLength = DefinitionsHeader::kSize;
    const auto bytes = header.toBytes();
    const qint64 written = m_file.writeAt(position, bytes.data(), DefinitionsHeader::kSize);
    if (written == DefinitionsHeader::kSize)
        m_build = {true, r.own(), position, qint64(position) + DefinitionsHeader::kSize, header};
    return written < 0 ? -1 : int(written - DefinitionsHeader::kSize);
}

int Definitions::addField(const FieldDescriptor& descriptor) {
    // The descriptors must follow each other at the end of the file; anything written in
    // between would be overwritten by the block.
    if (!m_build.active || m_build.header.count == 0xFFFF || m_file.size() != m_build.next)
        return -1;
    const auto bytes = descriptor.toBytes();
    if (m_file.writeAt(m_build.next, bytes.data(), FieldDescriptor::kSize) !=
        FieldDescriptor::kSize)
        return -1;
    // Counted only once the descriptor is completely written. Two fields with slots of 256 and 4
    // bytes give count 2, blockLength 16 + 2 x 64 = 144 and payloadSize 260.
    m_build.next += FieldDescriptor::kSize;
    DefinitionsHeader& h = m_build.header;
    ++h.count;
    h.blockLength += FieldDescriptor::kSize;
    h.payloadSize += descriptor.size;
    if (descriptor.type == TypeReference)
        h.referenceFlag = 1;
    return 0;
}

void Definitions::finish() {
    if (!m_build.active)
        return;
    const Building b = m_build;
    // Cleared before anything can fail, so the build is over whichever way this returns and a
    // second call has no effect.
    m_build = {};
    if (m_tree.currentPosition() != b.node && m_tree.GoTo(b.node) != 0)
        return;
    m_tree.pointer().record.setI32(NodeRecord::kData, b.data);
    m_tree.pointer().record.setI32(NodeRecord::kKind, KindDefinitions);
    m_tree.Save();
    if (m_tree.SeekData() < 0)
        return;
    // Until this write the header in the file is the one from create(), with length 16 and no
    // fields.
    const auto bytes = b.header.toBytes();
    m_file.write(bytes.data(), DefinitionsHeader::kSize);
}

// Prefers the current node when it is a definitions node of that name, so among nodes with equal
// names the one already reached wins over a scan. The tree may stand elsewhere afterwards. A
// blockLength of 0 in the result means no usable block, even if node and data are set.
Definitions::Found Definitions::find(const QString& name) {
    Found f;
    const QByteArray key = FileText(name);
    const NodeRecord& r = m_tree.pointer().record;
    bool current = false;
    if (r.length() == NodeRecord::kSize && r.data() != 0 && (r.kind() & KindDefinitions) != 0) {
        NameRecord record;
        current = r.name() != 0
                      ? (ReadNameRecord(m_file, r.name(), record) && record.textBytes() == key)
                      : key.isEmpty();
    }
    if (!current && m_tree.ScanForString(name, true) < 0)
        return f;
    f.node = m_tree.currentPosition();
    f.data = m_tree.pointer().record.data();
    if (f.data == 0)
        return f;
    quint8 bytes[DefinitionsHeader::kSize];
    if (m_file.readAt(f.data, bytes, sizeof bytes) < qint64(sizeof bytes))
        return f;
    const DefinitionsHeader h = DefinitionsHeader::fromBytes(bytes);
    if (h.blockLength == 0)
        return f;
    // Three fields need a length of exactly 208, and the block must end within the file. The sum
    // is made in 64 bits because position plus length can exceed 32.
    if (!h.consistent() || qint64(f.data) + h.blockLength > m_file.size()) {
        m_file.refuseRead(kCodeBadData);
        return f;
    }
    f.header = h;
    return f;
}

bool Definitions::readDescriptors(const Found& found, std::vector<FieldDescriptor>& out) {
    const qint64 bytes = qint64(found.header.count) * FieldDescriptor::kSize;
    QByteArray buffer(bytes, Qt::Uninitialized);
    if (m_file.readAt(qint64(found.data) + DefinitionsHeader::kSize, buffer.data(), bytes) < bytes)
        return false;
    out.clear();
    out.reserve(found.header.count);
    for (int i = 0; i < found.header.count; ++i)
        out.push_back(FieldDescriptor::fromBytes(
            reinterpret_cast<const quint8*>(buffer.constData()) + i * FieldDescriptor::kSize));
    return true;
}

int Definitions::countFields(const Found& found, std::vector<qint32>& chain) {
    // Follows the chain of first descriptors that refer to other definitions; a chain that
    // comes back to itself is refused, and so is one longer than the file could hold.
    qint64 total = 0;
    Found level = found;
    const qint64 limit = m_file.size() / FieldDescriptor::kSize;
    for (;;) {
        if (std::find(chain.begin(), chain.end(), level.node) != chain.end()) {
            m_file.refuseRead(kCodeBadData);
            return -1;
        }
        chain.push_back(level.node);
        total += level.header.count;
        if (total > limit) {
            m_file.refuseRead(kCodeBadData);
            return -1;
        }
        if (level.header.referenceFlag != 1 || level.header.count == 0)
            break;
        quint8 bytes[FieldDescriptor::kSize];
        if (m_file.readAt(qint64(level.data) + DefinitionsHeader::kSize, bytes, sizeof bytes) <
            qint64(sizeof bytes))
            return -1;
        const FieldDescriptor first = FieldDescriptor::fromBytes(bytes);
        if (first.type != TypeReference)
            break;
        level = find(first.label);
        // A base that cannot be found or used ends the chain without an error; the definitions
        // then load with the fields counted so far.
        if (level.header.blockLength == 0)
            break;
    }
    return int(total);
}

int Definitions::load(const QString& name) {
    const bool startValid = m_tree.pointer().record.length() == NodeRecord::kSize;
    const qint32 start = m_tree.currentPosition();
    // The searches move the tree, so each exit after them returns to the starting node, provided
    // its record was whole.
    auto back = [&] {
        if (startValid)
            m_tree.GoTo(start);
    };
    m_loaded = {};
    const Found found = find(name);
    if (found.header.blockLength == 0) {
        back();
        return -1;
    }
    std::vector<qint32> chain;
    const int count = countFields(found, chain);
    if (count < 0) {
        back();
        return -1;
    }
    const int own = found.header.count;
    const int inherited = count - own;
    const qint64 requested = qint64(own) * FieldDescriptor::kSize;
    std::vector<FieldDescriptor> fields(static_cast<size_t>(count));
    std::vector<FieldDescriptor> part;
    if (!readDescriptors(found, part)) {
        // Saved before going back, since that may read from the file and replace the count. With
        // 192 bytes requested and 128 read the result is -64.
        const qint64 got = m_file.lastCount();
        back();
        return int(got - requested);
    }
    std::copy(part.begin(), part.end(), fields.begin() + inherited);

    // Filled from the back: with 3 own fields, a base of 2 and its base of 4, the own ones take 6
    // to 8, then 4 to 5 and 0 to 3 follow. The descriptor at front is the first of the block just
    // placed, so its label names the next base.
    int front = inherited;
    qint64 inheritedSize = 0;
    std::vector<qint32> used{found.node};
    while (front > 0 && fields[size_t(front)].type == TypeReference) {
        inheritedSize += fields[size_t(front)].size;
        const Found base = find(fields[size_t(front)].label);
        // The count check keeps the copy inside the vector, and the node check stops a circle.
        const bool fits = base.header.blockLength != 0 && base.header.count <= front &&
                          std::find(used.begin(), used.end(), base.node) == used.end();
        if (!fits || !readDescriptors(base, part)) {
            if (!fits)
                m_file.refuseRead(kCodeBadData);
            back();
            return -1;
        }
        used.push_back(base.node);
        front -= base.header.count;
        std::copy(part.begin(), part.end(), fields.begin() + front);
    }
    // Places left over mean that this walk met fewer fields than the count promised; they would
    // otherwise pass as empty descriptors.
    if (front != 0) {
        m_file.refuseRead(kCodeBadData);
        back();
        return -1;
    }
    m_loaded.valid = true;
    m_loaded.name = name;
    m_loaded.position = found.node;
    m_loaded.header = found.header;
    m_loaded.fields = std::move(fields);
    m_loaded.inherited = inherited;
    m_loaded.inheritedSize =
        qint32(std::min<qint64>(inheritedSize, std::numeric_limits<qint32>::max()));
    back();
    return 0;
}

bool Definitions::field(int index, FieldDescriptor& descriptor) const {
    if (!m_loaded.valid || index < 0 || index >= int(m_loaded.fields.size()))
        return false;
    descriptor = m_loaded.fields[size_t(index)];
    return true;
}

// Does not seek to the slot: the caller positions the file, and a read moves it on by the slot's
// size, so fields are taken in file order.
int Definitions::readValue(int index) {
    if (!m_loaded.valid || index < 0 || index >= int(m_loaded.fields.size()))
        return -1;
    const FieldDescriptor& d = m_loaded.fields[size_t(index)];
    // Clears what a longer earlier value left behind a short one.
    m_value.fill(0);
    if (d.size > kValueBufferSize) {
        m_file.refuseRead(kCodeBadLength);
        return -1;
    }
    return m_file.read(m_value.data(), d.size) == d.size ? 0 : -1;
}

int Definitions::writeValue(int index) {
    if (!m_loaded.valid || index < 0 || index >= int(m_loaded.fields.size()))
        return -1;
    const FieldDescriptor& d = m_loaded.fields[size_t(index)];
    if (d.size > kValueBufferSize)
        return -1;
    // Must come before the text case, where a size of 0 would give a length of -1 and a huge copy.
    if (d.size == 0)
        return 0;
    std::array<quint8, kValueBufferSize> slot{};
    if (d.isText()) {
        // The length byte takes one place of the slot: a text of 20 characters in a slot of 11 is
        // cut to 10. The rest of the slot stays zero.
        const int length = std::min({int(m_value[0]), d.size - 1, 255});
        slot[0] = quint8(length);
        std::memcpy(slot.data() + 1, m_value.data() + 1, size_t(length));
    } else {
        std::memcpy(slot.data(), m_value.data(), d.size);
    }
    return m_file.write(slot.data(), d.size) == d.size ? 0 : -1;
}

} // namespace orvika::core::filedb
