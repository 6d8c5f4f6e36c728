/*
 * Keeps a tree of nodes in one file and moves a single current node, the Datapointer in m_ptr,
 * through it. A right link leads to a node's list of children and a down link to the next node of
 * the same list. Inserting, naming and adding data append records at the end of the file and then
 * rewrite the current node through Save, which writes whatever m_ptr.record holds. Opening must
 * come first: it resets the shared state, builds the initial tree in a new file and places the
 * Datapointer. Code that wanders off and must come back uses Push and PopGo in pairs.
 */
#include "tdataark.h"

#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/systemerrors.h"
#include "foundation/textfile.h"
#include "records.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string>
#include <time.h>
#include <unistd.h>
#include <unordered_set>

namespace orvika::core::filedb {

namespace fnd = orvika::core::foundation;
namespace ce = orvika::core::environment;

namespace {

const QString kPrefix = QStringLiteral("RAVNAPI: ");

constexpr int kCopyBlock = 8193;

QString Num(qint64 v) {
    return QString::number(v);
}

struct UserField {
    // kUserFields fills these members by position, so their order and the order of the values in
    // each row must change together.
    const char* label;
    quint16 type, size, width, columnWidth;
    quint8 flag;
};

// The layout of the suite's user records.
constexpr UserField kUserFields[] = {
    {"Brukernavn", 16, 32, 31, 15, 1},
    {"Gruppe", 16, 32, 31, 15, 0},
    {"Full Navn", 16, 64, 63, 30, 0},
    {"Passord", 16, 32, 31, 10, 0},
    {"e-post", 16, 63, 64, 25, 0},
    {"Domene", 16, 63, 64, 20, 0},
    {"Bruker ID", 5, 4, 8, 8, 0},
    {"Sist replikert", 43, 8, 14, 14, 0},
    {"Start replikering", 43, 8, 14, 14, 0},
    {"Repliker Mappe", 16, 128, 127, 30, 0},
};

} // namespace

InOutError::InOutError(int code, int openError, const QString& fileName)
    : std::runtime_error("I/O error " + std::to_string(code)), m_code(code), m_openError(openError),
      m_fileName(fileName) {}

QString CreatedText(const QDateTime& when) {
    return when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

void tDataArk::verbose(const QString& message) const {
    if (verbosing())
        fnd::WriteLog(message);
}

// Asked before a message is put together, so that the frequent moves and inserts build no text
// when verbose logging is off.
bool tDataArk::verbosing() const {
    return ce::env().verbose;
}

double tDataArk::now() const {
    if (m_options.clock)
        return m_options.clock();
    // Every record written is stamped, so the time comes from the system's coarse clock
    // (it moves once a tick, a few milliseconds; the precise one costs more than the
    // rest of a record), and the local time zone is looked up once a second only.
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    // Milliseconds since 1970. At noon UTC on 1 January 1970 this is 43200000; with an offset of
    // one hour the result is 46800000 / 86400000 + 25569, about 25569.5417.
    const qint64 utc = qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    // The first test catches a clock that was set back; without it the old offset would stay in
    // use until the time had passed m_zoneFrom again.
    if (utc < m_zoneFrom || utc >= m_zoneFrom + 1000) {
        m_zoneOffsetMs = qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
        m_zoneFrom = utc;
    }
    constexpr double kMsPerDay = 86400000.0;
    constexpr double kDaysTo1970 = 25569.0; // from 30 December 1899
    return double(utc + m_zoneOffsetMs) / kMsPerDay + kDaysTo1970;
}

// Gives the position where the next record is appended. Callers ask for it before they change
// anything, so a closed or full file ends the operation by exception with the tree untouched. The
// exception for a closed file carries the code kept from the failed opening.
qint32 tDataArk::endOfFile() {
    if (!m_file.isOpen())
        throw InOutError(kCodeNotOpen, m_openError, m_fileName);
    const qint64 size = m_file.size();
    // Positions are 32-bit; a file that has reached that limit cannot take more.
    if (size > std::numeric_limits<qint32>::max() - 0x10000)
        throw InOutError(kCodeWriteFault);
    return qint32(size);
}

QString tDataArk::textOfRecord(qint32 position, NameBuffer& buffer) {
    NameRecord r;
    if (!ReadNameRecord(m_file, position, r))
        return {};
    // The buffer is filled only after a good read; a refused record leaves the earlier content in
    // it and the caller gets an empty text.
    buffer.record = r;
    buffer.node = currentPosition();
    buffer.position = position;
    return r.text();
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void tDataArk::Open(const QString& fileName, const OpenOptions& options) {
    openFile(fileName, options);
}

// A failed opening is not thrown here: the code is kept in m_openError, and endOfFile raises it
// when something is to be appended. The steps depend on their order, as the state of the previous
// file has to be gone before the root is read and the first node is added.
void tDataArk::openFile(const QString& fileName, const OpenOptions& options) {
    if (isOpen())
        Close();
    m_options = options;
    verbose(kPrefix + QStringLiteral("Verbose logging enabled."));
    m_fileName = fileName;
    m_file.setName(fileName);
    // Looked up once, before anything is created: it decides on the backup and on the choice
    // between opening and creating.
    const bool exists = QFileInfo::exists(fileName);
    // A name that already contains ".backup" is not copied again. A copy that fails is logged and
    // the opening goes on.
    if (options.createBackup && exists && !fileName.contains(QLatin1String(".backup")))
        MakeBackup();
    fnd::WriteLog(kPrefix + QStringLiteral("Database filename is set to ") + fileName);
    if (options.autoCreate)
        verbose(kPrefix + QStringLiteral("AutoCreate Database enabled."));
    if (options.readOnly)
        verbose(kPrefix + QStringLiteral("Database is READONLY."));

    m_file.resetState();
    m_file.setReadOnly(options.readOnly);
    m_file.setCacheBytes(std::max<qint64>(0, options.cacheBytes));
    m_name = {};
    m_comment = {};
    m_stack.clear();
    m_defs.forget(true);
    m_openError = 0;
    // The cleared record has length 0, which Save, insert, SetName and AddData take to mean that
    // there is no current node. If the root turns out unreadable, this is what keeps them from
    // writing.
    m_ptr.record.clear();
    m_ptr.lastAccepted = 0;

    if (!(exists ? openExisting(fileName) : createNew(fileName)))
        return;

    // A root that cannot be read is not ours to build on: leave the file as it is.
    NodeRecord root;
    if (!ReadNodeRecord(m_file, 0, root))
        return;
    m_ptr.record = root;
    m_ptr.direction = DirDown;
    m_ptr.followLinks = false;
    if (root.down() == 0) {
        // Only a file that holds nothing but its root is new. Anything more behind a root
        // without a tree means the link was lost: building a tree would hide what is there.
        if (m_file.size() > NodeRecord::kSize) {
            m_file.refuseRead(kCodeBadData);
            m_openError = kCodeBadData;
            m_ptr.record.clear();
            m_file.close();
            return;
        }
        // Asks the file and not the options, because openExisting may have fallen back to
        // read-only. A file with only its root then stays without a tree and the Datapointer stays
        // on the root.
        if (!m_file.readOnly()) {
            buildInitialTree();
            // A new file is whole on disk before the first record goes in: a crash later
            // never leaves a root without its tree.
            m_file.flush();
        }
    }
    // Starts the user at the first entry under "Data". In a new file that is the placeholder line
    // added by buildInitialTree. If nothing is found, the Datapointer keeps the root.
    if (ScanForString(QStringLiteral("Data"), true) >= 0)
        GoRight();
    m_ptr.direction = DirDown;
}

bool tDataArk::openExisting(const QString& fileName) {
    verbose(kPrefix + QStringLiteral("trying to open database"));
    const int code = m_file.open(fileName, m_options.readOnly);
    if (code != 0) {
        m_file.setLastError(code);
        fnd::AddLogError();
        fnd::WriteLog(kPrefix + QStringLiteral("ERROR opening file. System reported error: ") +
                      Num(code) + QLatin1Char(' ') + fnd::SystemErrorText(code));
        // Code 5 alone leads to a second try, this time for reading only. Any other code ends the
        // opening here.
        if (code != 5) {
            m_file.taskLine(6, QStringLiteral("open database"));
            m_openError = code;
            return false;
        }
        fnd::WriteLog(kPrefix + QStringLiteral("trying to open database in Read Only Mode"));
        const int retry = m_file.open(fileName, true);
        if (retry != 0) {
            m_file.setLastError(retry);
            fnd::AddLogError();
            fnd::WriteLog(kPrefix + QStringLiteral("retry opening file ERROR:") + Num(retry) +
                          QLatin1Char(' ') + fnd::SystemErrorText(retry));
            m_file.taskLine(6, QStringLiteral("open database"));
            m_openError = retry;
            return false;
        }
        fnd::WriteLog(kPrefix + QStringLiteral("Success opening file."));
        // The caller asked for a writable file, so the file object has to be told that writes are
        // now refused. The error of the first try is cleared because the opening did succeed.
        m_file.setReadOnly(true);
        m_file.setLastError(0);
    } else {
        verbose(kPrefix + QStringLiteral("database opened with no errors"));
    }
    m_file.taskLine(6, QStringLiteral("open database"));
    return true;
}

bool tDataArk::createNew(const QString& fileName) {
    if (!m_options.autoCreate) {
        fnd::WriteLog(kPrefix + QStringLiteral("Did NOT creating database ") + fileName);
        m_file.setLastError(2);
        m_openError = 2;
        return false;
    }
    fnd::WriteLog(kPrefix + QStringLiteral("creating file ") + fileName);
    const int code = m_file.create(fileName);
    m_file.setLastError(code);
    m_file.taskLine(7, QStringLiteral("create database"));
    if (code != 0) {
        fnd::AddLogError();
        m_openError = code;
        return false;
    }
    // The root's own position stays 0, which is where it is written, so it passes the check in
    // ReadNodeRecord. Its down link of 0 is what tells openFile that the tree is still to be
    // built.
    NodeRecord root;
    root.setI32(NodeRecord::kLength, NodeRecord::kSize);
    root.setMagic();
    const bool refused = m_file.readOnly();
    m_file.setReadOnly(false); // the new file is ours; only its later writes follow the setting
    const qint64 written = m_file.writeAt(0, root.bytes.data(), NodeRecord::kSize);
    m_file.setReadOnly(refused);
    // The root is on disk before anything can link from it.
    if (written == NodeRecord::kSize)
        m_file.flush();
    m_file.taskLine(8, QStringLiteral("write in database"));
    if (written != NodeRecord::kSize) {
        m_openError = m_file.lastError();
        m_file.close();
        return false;
    }
    return true;
}

void tDataArk::buildInitialTree() {
    // Each PopGo below returns to the node of the Push before it, and the next AddNode continues
    // the list from there. In the full tree "System" is pushed first and stays at the bottom of
    // the stack until all its lists are in, so that "Data" becomes its neighbour below and not one
    // of its children.
    const bool full = m_options.createMode == 0;
    AddNode(DirDown, QStringLiteral("System"));
    if (full)
        Push();
    AddNode(DirRight, QStringLiteral("Version"));
    Push();
    AddNode(DirRight, QStringLiteral("Brattoli Ravnholt") + QLatin1Char(' ') +
                          QStringLiteral("1.7.1") + QLatin1Char(' ') +
                          QStringLiteral("10.01.2011"));
    AddNode(DirDown, QStringLiteral("Build: 30.01.2011 #364"));
    AddNode(DirDown, QStringLiteral("Create Mode: ") + QStringLiteral("Enbruker"));
    AddNode(DirDown, QStringLiteral("Program file: ") + ce::env().programPath);
    AddNode(DirDown, QStringLiteral("Username: ") + ce::CurrentUserName());
    AddNode(DirDown, QStringLiteral("Author: ") + m_options.author);
    AddNode(DirDown, QStringLiteral("Company: ") + m_options.company);
    AddNode(DirDown, QStringLiteral("Created: ") + CreatedText(m_options.clock
                                                                   ? DaysToDateTime(now())
                                                                   : QDateTime::currentDateTime()));
    AddNode(DirDown, QStringLiteral("Original File Name: ") + m_fileName);
    AddNode(DirDown, QStringLiteral("OS: ") + ce::WindowsVersionText());
    PopGo();
    if (full) {
        static const char* const kSystemLists[] = {"Definitions", "Programs",       "Index",
                                                   "Deleted",     "SystemRegister", "Services",
                                                   "Filelinks",   "Documents"};
        for (const char* name : kSystemLists) {
            AddNode(DirDown, QString::fromLatin1(name));
            Push();
            AddNode(DirRight, QStringLiteral("User"));
            PopGo();
            // AddIndex looks the node up by name from the top, so "Index" has to be in the tree
            // already. It already has the child "User", so "Standard" goes below that one.
            // AddIndex then returns to "Index", where the loop goes on.
            if (qstrcmp(name, "Index") == 0)
                AddIndex(QStringLiteral("Standard"));
        }
        AddNode(DirDown, QStringLiteral("Users"));
        Push();
        AddNode(DirRight, QStringLiteral("Administrators"));
        PopGo();
        AddNode(DirDown, QStringLiteral("Replicate"));
        Push();
        AddNode(DirRight, QStringLiteral("User"));
        PopGo();
        PopGo(); // back to "System"
    }
    AddNode(DirDown, QStringLiteral("Data"));
    Push();
    AddNode(DirRight, QStringLiteral("** Ingen data (denne linjen kan endres elles slettes) **"));
    PopGo();
    if (full) {
        // Brackets the definitions so that the Datapointer is back on "Data" when the tree is
        // done.
        Push();
        createUserDefinitions();
        PopGo();
    }
}

void tDataArk::createUserDefinitions() {
    // The fields go in between CreateDefinitions and FinishDefinitions, in the order of the table.
    CreateDefinitions(QStringLiteral("Database Bruker"));
    for (const UserField& f : kUserFields) {
        FieldDescriptor d;
        d.label = QString::fromLatin1(f.label);
        d.type = f.type;
        d.size = f.size;
        d.width = f.width;
        d.columnWidth = f.columnWidth;
        d.flag = f.flag;
        AddField(d);
    }
    FinishDefinitions();
}

void tDataArk::Close() {
    m_name = {};
    m_defs.forget(true);
    fnd::WriteLog(kPrefix + QStringLiteral("closing file ") + m_fileName);
    // Closing when nothing is open counts as an error and is logged. openFile therefore asks
    // isOpen before it calls this.
    if (!m_file.isOpen()) {
        m_file.setLastError(kCodeNotOpen);
        fnd::AddLogError();
    } else {
        m_file.setLastError(m_file.close());
        if (m_file.lastError() != 0)
            fnd::AddLogError();
    }
    m_file.taskLine(11, QStringLiteral("closing database"));
}
void tDataArk::MakeBackup() {
    // The copy is made from the disk: what the cache holds must be there first.
    m_file.flush();
    const QByteArray source = QFile::encodeName(m_fileName);
    const QByteArray target = QFile::encodeName(m_fileName + QStringLiteral(".backup"));
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    m_file.setLastError(in < 0 ? fnd::IoCodeFromErrno(errno) : 0);
    m_file.taskLine(1, QStringLiteral("creating backupfile (reset)"));
    if (in < 0) {
        fnd::AddLogError();
        return;
    }
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    m_file.setLastError(out < 0 ? fnd::IoCodeFromErrno(errno) : 0);
    m_file.taskLine(2, QStringLiteral("creating backupfile (rewrite)"));
    if (out < 0) {
        fnd::AddLogError();
        ::close(in);
        return;
    }
    char block[kCopyBlock];
    bool failed = false;
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_file.setLastError(fnd::IoCodeFromErrno(errno));
            fnd::AddLogError();
            failed = true;
            break;
        }
        if (got == 0)
            break;
        // A write may take less than it was given: of 8193 bytes the first call may write 4096,
        // and the next one then starts at block + 4096 with the remaining 4097. The read pointer
        // of the source moves on only when the whole block is out.
        ssize_t done = 0;
        while (done < got) {
            const ssize_t w = ::write(out, block + done, size_t(got - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes sets no errno and would repeat forever, so it is treated as a
            // write fault.
            if (w <= 0) {
                m_file.setLastError(w < 0 ? fnd::IoCodeFromErrno(errno) : kCodeWriteFault);
                break;
            }
            done += w;
        }
        if (done < got) {
            m_file.taskLine(3, QStringLiteral("write error"));
            fnd::AddLogError();
            failed = true;
            break;
        }
    }
    // Both are closed whatever the first one says.
    const bool outFailed = ::close(out) != 0;
    const bool inFailed = ::close(in) != 0;
    if (outFailed || inFailed)
        fnd::AddLogError();
    // After a failure the last error keeps the code set in the loop; clearing it here regardless
    // would hide why the copy stopped.
    if (!failed) {
        m_file.setLastError(0);
        m_file.taskLine(4, QStringLiteral("closing file"));
    }
}

// ---------------------------------------------------------------------------------------
// Moving

int tDataArk::GoTo(qint32 position) {
    // The Datapointer keeps its node when the record is refused.
    if (!ReadNodeRecord(m_file, position, m_ptr.record))
        return m_file.lastCount() < NodeRecord::kSize ? int(m_file.lastCount() - NodeRecord::kSize)
                                                      : -1;
    // While m_following is set, a link node is loaded like any other, so a GoTo made during the
    // following does not start another one.
    if (m_ptr.record.kind() == KindLink && m_ptr.followLinks && !m_following)
        FollowLink(true);
    // The failures above return a negative number. A short read gives the bytes that are missing,
    // so a count of 100 returns 100 - 256 = -156; a record that was read in full but refused gives
    // -1.
    return 0;
}

// Writes the current record back to its own position and stamps it as modified. To write another
// node, put its record into m_ptr.record first, as insert does.
bool tDataArk::Save() {
    NodeRecord& r = m_ptr.record;
    // A Datapointer that never held a node (the root could not be read) must not be
    // written over whatever lies at its position.
    if (r.length() != NodeRecord::kSize)
        return false;
    r.setMagic();
    r.setModified(now());
    return m_file.writeAt(r.own(), r.bytes.data(), NodeRecord::kSize) == NodeRecord::kSize;
}

// Follows one link of the current node. Sideways moves take the target as it is; up and down moves
// pass over nodes that the filter rejects. The root lies at position 0, which also means "no
// link", so its first child cannot move up to it.
int tDataArk::move(int link, int direction, const char* word) {
    m_ptr.direction = direction;
    qint32 target = m_ptr.record.i32(link);
    if (target == 0) {
        if (verbosing())
            verbose(kPrefix + QStringLiteral("There is no pointer ") + QLatin1String(word) +
                    QStringLiteral(" from pos ") + Num(m_ptr.record.own()));
        return -1;
    }
    const bool vertical = direction == DirUp || direction == DirDown;
    if (!vertical)
        return GoTo(target);
    // The targets rejected so far. Meeting one of them again proves a circle, which would
    // otherwise keep the loop running for good.
    std::vector<qint32> passed;
    for (;;) {
        const int r = GoTo(target);
        if (r != 0)
            return r;
        if (!m_ptr.filter || m_ptr.filter(m_ptr.record)) {
            m_ptr.lastAccepted = target;
            return r;
        }
        // The list is walked on for an accepted node; a list that runs in a circle ends it.
        if (std::find(passed.begin(), passed.end(), target) != passed.end()) {
            m_file.refuseRead(kCodeBadData);
            GoTo(m_ptr.lastAccepted);
            return -1;
        }
        passed.push_back(target);
        target = m_ptr.record.i32(link);
        if (target == 0) {
            // The list ended without an accepted node. GoTo has already loaded the rejected ones
            // into m_ptr.record, so the Datapointer has to be taken back to the last accepted
            // position.
            GoTo(m_ptr.lastAccepted);
            return -1;
        }
    }
}

int tDataArk::GoUp() {
    return move(NodeRecord::kUp, DirUp, "up");
}
int tDataArk::GoDown() {
    return move(NodeRecord::kDown, DirDown, "down");
}
int tDataArk::GoLeft() {
    return move(NodeRecord::kLeft, DirLeft, "left");
}
int tDataArk::GoRight() {
    return move(NodeRecord::kRight, DirRight, "right");
}

// ---------------------------------------------------------------------------------------
// Inserting and naming

int tDataArk::insert(int outLink, int backLink, int direction, const char* what) {
    const qint32 q = endOfFile();
    // Kept to undo the change in memory when the first Save fails.
    const NodeRecord current = m_ptr.record;
    if (current.length() != NodeRecord::kSize)
        return -1;
    const qint32 p = current.own();
    const qint32 old = current.i32(outLink);
    // Puts the new node between the current one and its old neighbour. With the current node at
    // 256, its down link at 768 and the file ending at 1024, NewDown sets the down link of 256 to
    // 1024, gives the new node up 256 and down 768, and last sets the up link of 768 to 1024.
    m_ptr.record.setI32(outLink, q);
    if (!Save()) {
        m_ptr.record = current;
        return -1;
    }
    NodeRecord n;
    n.setI32(NodeRecord::kLength, NodeRecord::kSize);
    n.setI32(NodeRecord::kOwn, q);
    n.setI32(backLink, p);
    n.setI32(outLink, old);
    n.setCreated(now());
    // Save works on m_ptr.record only, so the new node takes its place there, and the changed
    // current node is set aside in case it has to be written again.
    const NodeRecord linked = m_ptr.record;
    m_ptr.record = n;
    if (!Save()) {
        // Put the old link back so that the file does not point past its end.
        m_ptr.record = linked;
        m_ptr.record.setI32(outLink, old);
        Save();
        return -1;
    }
    // The old neighbour still points back to the former current node. Correcting it moves the
    // Datapointer, so the new node is put back afterwards; after a successful insert the
    // Datapointer stands on the new node.
    if (old > 0) {
        const NodeRecord inserted = m_ptr.record;
        if (GoTo(old) == 0) {
            m_ptr.record.setI32(backLink, q);
            Save();
        }
        m_ptr.record = inserted;
    }
    if (verbosing())
        verbose(kPrefix + QStringLiteral("Datapointer.") + QLatin1String(what) +
                QStringLiteral(" pos: ") + Num(q));
    m_ptr.direction = direction;
    return 0;
}

int tDataArk::NewDown() {
    return insert(NodeRecord::kDown, NodeRecord::kUp, DirDown, "NewDown");
}
int tDataArk::NewRight() {
    return insert(NodeRecord::kRight, NodeRecord::kLeft, DirRight, "NewRight");
}
int tDataArk::NewLeft() {
    return insert(NodeRecord::kLeft, NodeRecord::kRight, DirLeft, "NewLeft");
}

bool tDataArk::NewInDirection(int direction) {
    switch (direction) {
    case DirDown:
        return NewDown() == 0;
    case DirLeft:
        return NewLeft() == 0;
    case DirRight:
        return NewRight() == 0;
    default:
        return true; // up inserts nothing
    }
}

// With DirUp nothing is inserted, yet NewInDirection reports success, so the name goes to the
// current node.
void tDataArk::AddNode(int direction, const QString& name) {
    m_ptr.direction = direction;
    if (NewInDirection(direction))
        SetName(name);
}

void tDataArk::SetName(const QString& name) {
    // The cut is made after the conversion, as the capacity counts bytes of the file's encoding
    // and not characters.
    const QByteArray text = FileText(name).left(NameRecord::kCapacity);
    NodeRecord& r = m_ptr.record;
    // A node that has a name record keeps it: the text is replaced at the same position, and the
    // kind is left alone because KindNamed was added with the first name. An empty text is
    // accepted here, while for a node without a name it creates nothing.
    if (r.name() != 0) {
        NameRecord record;
        if (!ReadNameRecord(m_file, r.name(), record))
            return;
        record.setText(text);
        if (m_file.writeAt(r.name(), record.bytes.data(), record.length()) != record.length())
            return;
        m_name = {record, r.own(), r.name()};
        Save();
        return;
    }
    if (text.isEmpty())
        return;
    const qint32 position = endOfFile();
    if (r.length() != NodeRecord::kSize)
        return;
    // The name record is written before the node that refers to it. If that write fails, only the
    // copy in memory has changed, and it is put back from `before`.
    const NodeRecord before = r;
    r.setI32(NodeRecord::kName, position);
    r.setI32(NodeRecord::kKind, qint32(quint32(r.kind()) + KindNamed));
    NameRecord record;
    record.fill(r.own(), text);
    if (verbosing())
        verbose(kPrefix + QStringLiteral("creating header \"") + FromFileText(text) +
                QStringLiteral("\" at offset ") + Num(position));
    if (m_file.writeAt(position, record.bytes.data(), NameRecord::kSize) != NameRecord::kSize) {
        r = before;
        return;
    }
    m_name = {record, r.own(), position};
    Save();
}

QString tDataArk::GetName() {
    if (m_ptr.record.name() == 0)
        return {};
    return textOfRecord(m_ptr.record.name(), m_name);
}

QString tDataArk::GetComment() {
    if (m_ptr.record.comment() == 0)
        return {};
    return textOfRecord(m_ptr.record.comment(), m_comment);
}

// Visits a node, then everything to its right, then the nodes below it, and stops at the first
// name whose bytes equal the key. Without fromTop it begins with the current node itself and never
// climbs to a parent. An empty key matches a node that has no name. The Datapointer moves only
// when a node is found, but its direction changes either way.
qint32 tDataArk::ScanForString(const QString& name, bool fromTop) {
    const QByteArray key = FileText(name);
    int direction = m_ptr.direction;
    // The walk keeps its own stack: a deep tree must not run the position stack full, and
    // a node met twice means the links go round in a circle.
    std::vector<qint32> pending;
    std::unordered_set<qint32> seen;
    qint32 node = 0;
    bool haveNode = false;
    if (fromTop) {
        NodeRecord root;
        direction = DirDown;
        if (ReadNodeRecord(m_file, 0, root) && root.down() != 0) {
            node = root.down();
            haveNode = true;
        }
    } else if (m_ptr.record.length() == NodeRecord::kSize) {
        node = m_ptr.record.own();
        haveNode = true;
    }

    qint32 found = -1;
    while (haveNode) {
        haveNode = false;
        NodeRecord r;
        if (node < 0 || !ReadNodeRecord(m_file, node, r))
            break;
        if (!seen.insert(node).second) {
            m_file.refuseRead(kCodeBadData);
            break;
        }
        // The root takes part in the walk but is never a match.
        if (node != 0) {
            QByteArray text;
            bool readable = true;
            if (r.name() != 0) {
                NameRecord record;
                // An unreadable name only rules out this node; the walk goes on through its links.
                // An unreadable node record ends it, since its links are unknown.
                readable = ReadNameRecord(m_file, r.name(), record);
                text = record.textBytes();
            }
            if (readable && text == key) {
                found = node;
                break;
            }
        }
        if (r.right() > 0) {
            // The way down is kept for later, even when it is 0. If A has B below and C to the
            // right, B is stored, C is visited, and when C leads nowhere B is taken from the
            // stack. The loop further down throws the stored zeros away.
            pending.push_back(r.down());
            node = r.right();
            direction = DirRight;
            haveNode = true;
            continue;
        }
        qint32 next = r.down();
        while (next == 0 && !pending.empty()) {
            next = pending.back();
            pending.pop_back();
        }
        if (next != 0) {
            node = next;
            direction = DirDown;
            haveNode = true;
        }
    }
    m_ptr.direction = direction;
    if (found >= 0 && GoTo(found) == 0)
        return found;
    if (verbosing())
        verbose(kPrefix + QStringLiteral("ScanForString Failed. Search: ") + name);
    return -1;
}

// ---------------------------------------------------------------------------------------
// The position stack

qint32 tDataArk::Push() {
    // A full stack stores nothing and returns -1. A PopGo after that would take the position of an
    // earlier Push.
    if (int(m_stack.size()) >= kStackCapacity)
        return -1;
    m_stack.push_back(currentPosition());
    return m_stack.back();
}

qint32 tDataArk::PopGo() {
    if (m_stack.empty())
        return -1;
    const qint32 pos = m_stack.back();
    m_stack.pop_back();
    // The entry is gone and its position is returned even if the node there can no longer be
    // loaded.
    GoTo(pos);
    return pos;
}

// Removes the entry of a Push without going back, for a caller that wants to stay where it is.
qint32 tDataArk::PopDrop() {
    if (m_stack.empty())
        return -1;
    const qint32 pos = m_stack.back();
    m_stack.pop_back();
    return pos;
}

// ---------------------------------------------------------------------------------------
// Data blocks

int tDataArk::AddData(const QByteArray& payload) {
    // Appends a block to the file and links it from the current node. The node is rewritten in
    // place, so the file does not grow in between and `position` is still its end when the header
    // is written.
    const qint32 size = qint32(payload.size());
    const qint32 position = endOfFile();
    NodeRecord& r = m_ptr.record;
    if (r.length() != NodeRecord::kSize)
        return -1;
    const NodeRecord before = r;
    r.setI32(NodeRecord::kData, position);
    r.setI32(NodeRecord::kKind, qint32(quint32(r.kind()) + KindData));
    if (!Save()) {
        r = before;
        return -1;
    }
    std::array<quint8, 16> header{};
    // The stored length includes the header: a payload of 1036 bytes gives 1052.
    PutI32(header.data(), size + 16);
    if (m_file.writeAt(position, header.data(), 16) != 16)
        return -1;
    const qint64 written = m_file.write(payload.constData(), size);
    // Returns 0 when all was written, otherwise the shortage: 60 of 100 bytes give -40.
    return written < 0 ? -1 : int(written - size);
}

// Uses the direction left by the last move or insert, so the caller has to set it beforehand if it
// matters.
int tDataArk::AddDataNode(const QByteArray& payload) {
    if (!NewInDirection(m_ptr.direction))
        return -1;
    return AddData(payload);
}

qint64 tDataArk::SeekData() {
    const NodeRecord r = m_ptr.record;
    if (r.data() == 0)
        return -1;
    // In copy mode the node's block is first refreshed from the node it was copied from. If any of
    // these reads fails, the block keeps its present content and the seek still takes place.
    if (m_copyMode && r.copySource() > 0) {
        NodeRecord source;
        QByteArray payload;
        quint8 header[16];
        if (ReadNodeRecord(m_file, r.copySource(), source) && source.data() != 0 &&
            ReadDataBlock(m_file, source.data(), payload) &&
            m_file.readAt(r.data(), header, sizeof header) == qint64(sizeof header)) {
            // Never more than this node's own block holds: the rest would land on the
            // records that follow it.
            const qint64 room = qint64(GetI32(header)) - 16;
            // With an own block of 116 bytes at 900, a file of 1000 and a source of 150 bytes, the
            // room is 100 but only 1000 - 900 - 16 = 84 bytes lie inside the file, so 84 are
            // copied.
            const qint64 count =
                std::min<qint64>(payload.size(), std::min(room, m_file.size() - r.data() - 16));
            if (count > 0)
                m_file.writeAt(qint64(r.data()) + 16, payload.constData(), count);
        }
    }
    // Comes last because the copying above moves the file position. It ends on the block's header,
    // not on its payload.
    if (!m_file.seek(r.data()))
        return -1;
    return r.data();
}

int tDataArk::ReadData(QByteArray& payload) {
    const NodeRecord& r = m_ptr.record;
    bool read = r.data() != 0;
    // A node with a prefix has its content in two blocks, and the prefix comes first in the
    // result. Both must be readable, or the caller gets -1 and an empty array. An empty block
    // returns 0, which keeps it apart from a failure.
    if (read && r.prefix() > 0) {
        QByteArray own;
        read = ReadDataBlock(m_file, r.data(), own) && ReadDataBlock(m_file, r.prefix(), payload);
        payload += own;
    } else if (read) {
        // Straight into the caller's array, which keeps its room from the last record.
        read = ReadDataBlock(m_file, r.data(), payload);
    }
    if (!read) {
        payload.clear();
        return -1;
    }
    return int(payload.size());
}

void tDataArk::ClearValue() {
    // The setters below clear the whole buffer first, so a short value is never followed by
    // remains of a longer one.
    std::fill_n(valueBuffer(), kValueBufferSize, quint8(0));
}

void tDataArk::SetValueText(const QString& text) {
    ClearValue();
    PutShortText(valueBuffer(), 255, text);
}

void tDataArk::SetValueInteger(qint64 value, int bytes) {
    ClearValue();
    const quint64 u = quint64(value);
    // Lowest byte first: 300 in two bytes becomes 44, 1, and -2 in four bytes becomes 254, 255,
    // 255, 255. Higher bytes that do not fit are dropped. The clamp keeps the shift below 64,
    // beyond which it is undefined.
    for (int i = 0; i < std::clamp(bytes, 0, 8); ++i)
        valueBuffer()[i] = quint8(u >> (8 * i));
}

void tDataArk::SetValueDouble(double value) {
    ClearValue();
    PutF64(valueBuffer(), value);
}

void tDataArk::SetValueBool(bool value) {
    ClearValue();
    valueBuffer()[0] = value ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Index

void tDataArk::AddIndex(const QString& name) {
    endOfFile(); // ends the operation with the input/output error when not open
    const bool startValid = m_ptr.record.length() == NodeRecord::kSize;
    const qint32 start = currentPosition();
    if (ScanForString(QStringLiteral("Index"), true) < 0)
        return;
    const bool hasChild = GoRight() == 0;
    // The first index becomes the child of "Index"; a later one goes in directly below the first
    // child, ahead of the others.
    m_ptr.direction = hasChild ? DirDown : DirRight;
    if (NewInDirection(m_ptr.direction)) {
        SetName(name);
        // The payload begins with its own length of 1036, apart from the header that AddData puts
        // before it.
        QByteArray payload(1036, '\0');
        PutI32(reinterpret_cast<quint8*>(payload.data()), 1036);
        AddData(payload);
        // Replaces the sum 1 + 2 = 3 left by SetName and AddData, so it has to follow both of
        // them.
        m_ptr.record.setI32(NodeRecord::kKind, KindIndex);
        Save();
    }
    if (startValid)
        GoTo(start);
}

} // namespace orvika::core::filedb
