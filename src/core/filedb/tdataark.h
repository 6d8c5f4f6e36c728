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

#include "datafile.h"
#include "definitions.h"
#include "definitionsheader.h"
#include "fielddescriptor.h"
#include "namerecord.h"
#include "noderecord.h"
#include "openoptions.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace orvika::core::filedb {

// The input/output error of an operation that needs the end of the file (inserting a
// node, creating a name or a data block) on a database that is not open. It ends the
// calling operation; everything else reports through LastError() and the log.
// `openError` is why the latest Open left the database closed (0 when it was closed
// otherwise), so that a message can name the cause.
class InOutError : public std::runtime_error {
public:
    explicit InOutError(int code, int openError = 0, const QString& fileName = QString());
    int code() const { return m_code; }
    int openError() const { return m_openError; }
    const QString& fileName() const { return m_fileName; }

private:
    int m_code;
    int m_openError;
    QString m_fileName;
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

// The tree: opening with the initial tree of a new file, the Datapointer's moves,
// insertions, names, the position stack and data blocks. The bytes go through the file
// room (DataFile), the record layouts through the definitions room (Definitions).
class tDataArk {
public:
    static constexpr int kValueBufferSize = Definitions::kValueBufferSize;
    static constexpr int kStackCapacity = 254;
    static constexpr int kDescribeLength = 255;

    tDataArk() = default;
    ~tDataArk() = default;
    tDataArk(const tDataArk&) = delete;
    tDataArk& operator=(const tDataArk&) = delete;

    // Opening and closing.
    void Open(const QString& fileName, const OpenOptions& options);
    void Close();
    void MakeBackup();
    bool isOpen() const { return m_file.isOpen(); }
    // Why the latest Open left the database closed; 0 when it opened.
    int openError() const { return m_openError; }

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
    // Inserts in a direction (up inserts nothing); false when nothing could be inserted.
    bool NewInDirection(int direction);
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
    int CreateDefinitions(const QString& name) { return m_defs.create(name); }
    int AddField(const FieldDescriptor& descriptor) { return m_defs.addField(descriptor); }
    void FinishDefinitions() { m_defs.finish(); }
    int LoadDefinitions(const QString& name) { return m_defs.load(name); }
    bool GetField(int index, FieldDescriptor& descriptor) const {
        return m_defs.field(index, descriptor);
    }
    int ReadValue(int index) { return m_defs.readValue(index); }
    int WriteValue(int index) { return m_defs.writeValue(index); }

    void AddIndex(const QString& name);

    // Descriptions and links.
    QString Describe();
    QString DescribeRecord();
    QString DescribeLink();
    int FollowLink(bool onlyAutomatic);

    // Positions the file for ReadValue and WriteValue (a record's data block + 16).
    bool Seek(qint64 position) { return m_file.seek(position); }
    qint64 filePosition() const { return m_file.position(); }
    // The position where the next record goes; ends the operation with InOutError when
    // the database is not open or the file cannot grow.
    qint32 endOfFile();

    // The value buffer shared by ReadValue, WriteValue and their callers. A text is held
    // in its short form: a length byte, then the characters.
    quint8* valueBuffer() { return m_defs.value(); }
    const quint8* valueBuffer() const { return m_defs.value(); }
    void ClearValue();
    void SetValueText(const QString& text);
    void SetValueInteger(qint64 value, int bytes);
    void SetValueDouble(double value);
    void SetValueBool(bool value);

    // State.
    const QString& fileName() const { return m_fileName; }
    int lastError() const { return m_file.lastError(); }
    qint64 lastCount() const { return m_file.lastCount(); }
    const FileCounters& counters() const { return m_file.counters(); }
    // Failed and refused reads since Open: a walk that met any has not seen the whole file.
    int failures() const { return m_file.failures(); }
    Datapointer& pointer() { return m_ptr; }
    const Datapointer& pointer() const { return m_ptr; }
    qint32 currentPosition() const { return m_ptr.record.own(); }
    void setDirection(int direction) { m_ptr.direction = direction; }
    int direction() const { return m_ptr.direction; }
    bool readOnly() const { return m_file.readOnly(); }
    bool copyMode() const { return m_copyMode; }
    void setCopyMode(bool on) { m_copyMode = on; }

    // The loaded definitions.
    bool definitionsLoaded() const { return m_defs.loaded(); }
    const QString& definitionsName() const { return m_defs.name(); }
    qint32 definitionsPosition() const { return m_defs.position(); }
    const DefinitionsHeader& definitionsHeader() const { return m_defs.header(); }
    int fieldCount() const { return int(m_defs.fields().size()); }
    int ownFieldCount() const { return m_defs.header().count; }
    int inheritedFieldCount() const { return m_defs.inheritedCount(); }
    qint32 inheritedSize() const { return m_defs.inheritedSize(); }

private:
    struct NameBuffer {
        NameRecord record;
        qint32 node = 0;
        qint32 position = 0;
    };

    void verbose(const QString& message) const;
    // Whether verbose lines are written; asked before a line is put together where that
    // happens for every record.
    bool verbosing() const;
    double now() const;
    QString textOfRecord(qint32 position, NameBuffer& buffer);

    int insert(int outLink, int backLink, int direction, const char* what);
    int move(int link, int direction, const char* word);

    void openFile(const QString& fileName, const OpenOptions& options);
    bool openExisting(const QString& fileName);
    bool createNew(const QString& fileName);
    void buildInitialTree();
    void createUserDefinitions();

    DataFile m_file;
    Definitions m_defs{*this, m_file};
    OpenOptions m_options;
    QString m_fileName;
    int m_openError = 0;
    Datapointer m_ptr;
    NameBuffer m_name;
    NameBuffer m_comment;
    std::vector<qint32> m_stack;
    bool m_copyMode = false;
    bool m_following = false;
    mutable qint64 m_zoneFrom = -1000000;
    mutable qint64 m_zoneOffsetMs = 0;
};

// Text of the current time as the initial tree's "Created" line shows it.
QString CreatedText(const QDateTime& when);

} // namespace orvika::core::filedb
