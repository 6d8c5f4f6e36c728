#pragma once
// The open database file: a tree of named nodes with data blocks, definitions that
// describe record layouts, and the Datapointer that moves from node to node. Records are
// only appended or rewritten in place; the file only grows.
//
// The file may have been written by another program, so everything read from it is
// checked before it is followed: a link outside the file, a loop in the links, a record of
// the wrong length, a text longer than its record, definitions whose counts do not fit
// their block, a reference chain that loops. Each is refused as a failed read (logged and
// counted), never followed.

#include "definitionsheader.h"
#include "fielddescriptor.h"
#include "namerecord.h"
#include "noderecord.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

namespace orvika::core::filedb {

// The input/output error of an operation that needs the end of the file (inserting a
// node, creating a name or a data block) on a database that is not open. It ends the
// calling operation; everything else reports through LastError() and the log.
class InOutError : public std::runtime_error {
public:
    explicit InOutError(int code);
    int code() const { return m_code; }

private:
    int m_code;
};

// Directions of moves and insertions.
enum Direction : int { DirDown = 1, DirUp = 2, DirLeft = 3, DirRight = 4 };

struct Datapointer {
    NodeRecord record;
    int direction = DirDown;
    // Consulted by GoUp and GoDown; empty accepts every node.
    std::function<bool(const NodeRecord&)> filter;
    qint32 lastAccepted = 0;
    bool followLinks = false;
};

struct FileCounters {
    quint64 reads = 0;
    quint64 writes = 0;
    quint64 bytesRead = 0;
    quint64 bytesWritten = 0;
};

class tDataArk {
public:
    static constexpr int kValueBufferSize = 4096;
    static constexpr int kStackCapacity = 254;
    static constexpr int kDescribeLength = 255;

    tDataArk() = default;
    ~tDataArk();
    tDataArk(const tDataArk&) = delete;
    tDataArk& operator=(const tDataArk&) = delete;

    // Opening and closing.
    void Open(const QString& fileName);
    void Close();
    void MakeBackup();
    bool isOpen() const { return m_fd >= 0; }

    // Moving.
    int GoTo(qint32 position);
    bool Save();
    int GoUp();
    int GoDown();
    int GoLeft();
    int GoRight();

    // Inserting and naming.
    int NewDown();
    int NewRight();
    int NewLeft();
    void AddNode(int direction, const QString& name);
    void SetName(const QString& name);
    QString GetName();
    QString GetComment();
    qint32 ScanForString(const QString& name, bool fromTop);

    // The position stack.
    qint32 Push();
    qint32 PopGo();
    qint32 PopDrop();
    int stackDepth() const { return int(m_stack.size()); }

    // Data blocks.
    int AddData(const QByteArray& payload);
    int AddDataNode(const QByteArray& payload);
    qint64 SeekData();
    int ReadData(QByteArray& payload);

    // Definitions and values.
    int CreateDefinitions(const QString& name);
    int AddField(const FieldDescriptor& descriptor);
    void FinishDefinitions();
    int LoadDefinitions(const QString& name);
    bool GetField(int index, FieldDescriptor& descriptor) const;
    int ReadValue(int index);
    int WriteValue(int index);

    void AddIndex(const QString& name);

    // Descriptions and links.
    QString Describe();
    QString DescribeRecord();
    QString DescribeLink();
    int FollowLink(bool onlyAutomatic);

    // Positions the file for ReadValue and WriteValue (a record's data block + 16).
    bool Seek(qint64 position);
    qint64 filePosition() const { return m_pos; }

    // The value buffer shared by ReadValue, WriteValue and their callers. A text is held
    // in its short form: a length byte, then the characters.
    quint8* valueBuffer() { return m_value.data(); }
    const quint8* valueBuffer() const { return m_value.data(); }
    void ClearValue() { m_value.fill(0); }
    void SetValueText(const QString& text);
    void SetValueInteger(qint64 value, int bytes);
    void SetValueDouble(double value);
    void SetValueBool(bool value);

    // State.
    const QString& fileName() const { return m_fileName; }
    int lastError() const { return m_lastError; }
    qint64 lastCount() const { return m_lastCount; }
    const FileCounters& counters() const { return m_counters; }
    Datapointer& pointer() { return m_ptr; }
    const Datapointer& pointer() const { return m_ptr; }
    qint32 currentPosition() const { return m_ptr.record.own(); }
    void setDirection(int direction) { m_ptr.direction = direction; }
    int direction() const { return m_ptr.direction; }
    bool readOnly() const { return m_readOnly; }
    bool copyMode() const { return m_copyMode; }
    void setCopyMode(bool on) { m_copyMode = on; }

    // The loaded definitions.
    bool definitionsLoaded() const { return m_defs.loaded; }
    const QString& definitionsName() const { return m_defs.name; }
    qint32 definitionsPosition() const { return m_defs.position; }
    const DefinitionsHeader& definitionsHeader() const { return m_defs.header; }
    int fieldCount() const { return int(m_defs.fields.size()); }
    int ownFieldCount() const { return m_defs.header.count; }
    int inheritedFieldCount() const { return m_defs.inherited; }
    qint32 inheritedSize() const { return m_defs.inheritedSize; }

private:
    struct Definitions {
        bool loaded = false;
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
    struct NameBuffer {
        NameRecord record;
        qint32 node = 0;
        qint32 position = 0;
    };

    // File access. Every read and write counts itself and stores its result code.
    bool seekTo(qint64 position);
    qint64 readBytes(void* buffer, qint64 count);
    qint64 writeBytes(const void* buffer, qint64 count);
    qint64 readAt(qint64 position, void* buffer, qint64 count);
    qint64 writeAt(qint64 position, const void* buffer, qint64 count);
    qint64 fileSize() const;
    qint32 endOfFile();
    void refuseRead(int code);
    void taskLine(int number, const QString& task);
    void verbose(const QString& message);

    bool readNode(qint32 position, NodeRecord& record);
    bool readNameRecord(qint32 position, NameRecord& record);
    bool readBlock(qint32 position, QByteArray& payload);
    QString textOfRecord(qint32 position, NameBuffer& buffer);

    int insert(int outLink, int backLink, int direction, const char* what);
    int move(int link, int direction, const char* word);
    bool insertInDirection(int direction);
    bool gotoFirstChildOf(const QString& name);

    Found findDefinitions(const QString& name);
    bool readDescriptors(const Found& found, std::vector<FieldDescriptor>& out);
    int countFields(const Found& found, std::vector<qint32>& chain);
    QString valueText(const FieldDescriptor& d) const;

    void openFile(const QString& fileName, bool allowCreate);
    void buildInitialTree(int mode);
    void createUserDefinitions();

    int m_fd = -1;
    QString m_fileName;
    qint64 m_pos = 0;
    int m_lastError = 0;
    qint64 m_lastCount = 0;
    FileCounters m_counters;
    Datapointer m_ptr;
    NameBuffer m_name;
    NameBuffer m_comment;
    std::vector<qint32> m_stack;
    Definitions m_defs;
    Building m_build;
    bool m_readOnly = false;
    bool m_copyMode = false;
    bool m_following = false;
    std::array<quint8, kValueBufferSize> m_value{};
};

// Text of the current time as the initial tree's "Created" line shows it.
QString CreatedText(const QDateTime& when);

} // namespace orvika::core::filedb
