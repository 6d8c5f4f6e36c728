#include "tdataark.h"

#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/textfile.h"
#include "settings/settings.h"
#include "foundation/systemerrors.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace orvika::core::filedb {

namespace fnd = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace set = orvika::core::settings;

namespace {

const QString kPrefix = QStringLiteral("RAVNAPI: ");

// Result codes of the platform this file format comes from.
constexpr int kReadFault = 100;  // fewer bytes than asked for
constexpr int kWriteFault = 101;
constexpr int kNotOpen = 103;
constexpr int kBadLength = 24;   // a record or block whose length cannot be right
constexpr int kBadData = 13;     // links or definitions that contradict themselves
constexpr int kSharing = 32;

constexpr int kCopyBlock = 8193;

double Now() { return DateTimeToDays(QDateTime::currentDateTime()); }

QString Num(qint64 v) { return QString::number(v); }

// Opens for positioned access, exclusively for writing and shared for reading.
int OpenFd(const QString& name, bool readOnly, int& fd) {
    const QByteArray path = QFile::encodeName(name);
    fd = ::open(path.constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        return fnd::IoCodeFromErrno(errno);
    if (::flock(fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
        return kSharing;
    }
    return 0;
}

int CreateFd(const QString& name, int& fd) {
    const QByteArray path = QFile::encodeName(name);
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return fnd::IoCodeFromErrno(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
        return kSharing;
    }
    return 0;
}

struct UserField {
    const char* label;
    quint16 type, size, width, columnWidth;
    quint8 flag;
};

// The layout of the suite's user records.
constexpr UserField kUserFields[] = {
    {"Brukernavn", 16, 32, 31, 15, 1},       {"Gruppe", 16, 32, 31, 15, 0},
    {"Full Navn", 16, 64, 63, 30, 0},        {"Passord", 16, 32, 31, 10, 0},
    {"e-post", 16, 63, 64, 25, 0},           {"Domene", 16, 63, 64, 20, 0},
    {"Bruker ID", 5, 4, 8, 8, 0},            {"Sist replikert", 43, 8, 14, 14, 0},
    {"Start replikering", 43, 8, 14, 14, 0}, {"Repliker Mappe", 16, 128, 127, 30, 0},
};

} // namespace

InOutError::InOutError(int code)
    : std::runtime_error("I/O error " + std::to_string(code)), m_code(code) {}

QString CreatedText(const QDateTime& when) { return when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

tDataArk::~tDataArk() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// ---------------------------------------------------------------------------------------
// File access

void tDataArk::verbose(const QString& message) {
    if (ce::env().verbose)
        fnd::WriteLog(message);
}

void tDataArk::taskLine(int number, const QString& task) {
    if (!fnd::LogToFile())
        return;
    if (m_lastError == 0) {
        fnd::WriteLog(kPrefix + QStringLiteral("FILENAME:") + m_fileName + QStringLiteral(" TASK:") + task);
        return;
    }
    fnd::WriteLog(kPrefix + QStringLiteral("ERROR ") + Num(m_lastError) + QLatin1Char(' ') +
                  fnd::SystemErrorText(m_lastError) + QStringLiteral(" FILENAME:") + m_fileName +
                  QStringLiteral(" TASK:") + task + QStringLiteral(" CODE POSITION:") + Num(number));
}

void tDataArk::refuseRead(int code) {
    m_lastError = code;
    fnd::AddLogError();
    taskLine(10, QStringLiteral("read file"));
}

bool tDataArk::seekTo(qint64 position) {
    if (m_fd < 0 || position < 0) {
        m_lastError = -1;
        fnd::AddLogError();
        return false;
    }
    m_pos = position;
    return true;
}

bool tDataArk::Seek(qint64 position) { return seekTo(position); }

qint64 tDataArk::fileSize() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return st.st_size;
}

qint32 tDataArk::endOfFile() {
    if (m_fd < 0)
        throw InOutError(kNotOpen);
    const qint64 size = fileSize();
    // Positions are 32-bit; a file that has reached that limit cannot take more.
    if (size > std::numeric_limits<qint32>::max() - 0x10000)
        throw InOutError(kWriteFault);
    return qint32(size);
}

qint64 tDataArk::readBytes(void* buffer, qint64 count) {
    ++m_counters.reads;
    if (m_fd < 0) {
        m_lastCount = 0;
        m_lastError = kNotOpen;
        fnd::AddLogError();
        taskLine(10, QStringLiteral("read file"));
        return 0;
    }
    qint64 got = 0;
    int err = 0;
    while (got < count) {
        const ssize_t r = ::pread(m_fd, static_cast<char*>(buffer) + got, size_t(count - got), m_pos + got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (r == 0)
            break;
        got += r;
    }
    m_pos += got;
    m_counters.bytesRead += quint64(got);
    m_lastCount = got;
    if (got < count) {
        m_lastError = err ? fnd::IoCodeFromErrno(err) : kReadFault;
        fnd::AddLogError();
        taskLine(10, QStringLiteral("read file"));
    } else {
        m_lastError = 0;
    }
    return got;
}

qint64 tDataArk::writeBytes(const void* buffer, qint64 count) {
    if (m_readOnly) {
        m_lastCount = 0;
        verbose(kPrefix + QStringLiteral("write request on a readonly database."));
        return -1;
    }
    ++m_counters.writes;
    if (m_fd < 0) {
        m_lastCount = 0;
        m_lastError = kNotOpen;
        fnd::AddLogError();
        taskLine(9, QStringLiteral("write file"));
        return 0;
    }
    qint64 done = 0;
    int err = 0;
    while (done < count) {
        const ssize_t r =
            ::pwrite(m_fd, static_cast<const char*>(buffer) + done, size_t(count - done), m_pos + done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (r == 0)
            break;
        done += r;
    }
    m_pos += done;
    m_counters.bytesWritten += quint64(done);
    m_lastCount = done;
    if (done < count) {
        m_lastError = err ? fnd::IoCodeFromErrno(err) : kWriteFault;
        fnd::AddLogError();
        taskLine(9, QStringLiteral("write file"));
    } else {
        m_lastError = 0;
    }
    return done;
}

qint64 tDataArk::readAt(qint64 position, void* buffer, qint64 count) {
    if (m_fd >= 0 && !seekTo(position)) {
        m_lastCount = 0;
        taskLine(10, QStringLiteral("read file"));
        return 0;
    }
    return readBytes(buffer, count);
}

qint64 tDataArk::writeAt(qint64 position, const void* buffer, qint64 count) {
    if (!m_readOnly && m_fd >= 0 && !seekTo(position)) {
        m_lastCount = 0;
        taskLine(9, QStringLiteral("write file"));
        return 0;
    }
    return writeBytes(buffer, count);
}

bool tDataArk::readNode(qint32 position, NodeRecord& record) {
    NodeRecord r;
    if (readAt(position, r.bytes.data(), NodeRecord::kSize) < NodeRecord::kSize)
        return false;
    if (r.length() != NodeRecord::kSize || r.own() != position) {
        refuseRead(kBadLength);
        return false;
    }
    record = r;
    return true;
}

bool tDataArk::readNameRecord(qint32 position, NameRecord& record) {
    record.bytes.fill(0);
    if (readAt(position, record.bytes.data(), 4) < 4)
        return false;
    const int length = record.length();
    if (length < NameRecord::kMinSize || length > NameRecord::kSize) {
        refuseRead(kBadLength);
        return false;
    }
    if (readAt(position, record.bytes.data(), length) < length)
        return false;
    if (record.textLength() > length - NameRecord::kMinSize) {
        refuseRead(kBadLength);
        return false;
    }
    return true;
}

bool tDataArk::readBlock(qint32 position, QByteArray& payload) {
    quint8 header[16];
    if (readAt(position, header, sizeof header) < qint64(sizeof header))
        return false;
    const qint32 length = GetI32(header);
    if (length < 16 || qint64(position) + length > fileSize()) {
        refuseRead(kBadLength);
        return false;
    }
    payload.resize(length - 16);
    return readBytes(payload.data(), payload.size()) == payload.size();
}

QString tDataArk::textOfRecord(qint32 position, NameBuffer& buffer) {
    NameRecord r;
    if (!readNameRecord(position, r))
        return {};
    buffer.record = r;
    buffer.node = currentPosition();
    buffer.position = position;
    return r.text();
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void tDataArk::Open(const QString& fileName) { openFile(fileName, true); }

void tDataArk::openFile(const QString& fileName, bool allowCreate) {
    if (m_fd >= 0)
        Close();
    set::SetSection(QStringLiteral("RAVNHOLT-SERVER"));
    verbose(kPrefix + QStringLiteral("Verbose logging enabled."));
    m_fileName = fileName;
    const bool exists = QFileInfo::exists(fileName);
    if (set::ReadBool(QStringLiteral("CreateBackup")) && exists &&
        !fileName.contains(QLatin1String(".backup")))
        MakeBackup();
    fnd::WriteLog(kPrefix + QStringLiteral("Database filename is set to ") + fileName);
    bool autoCreate = set::ReadBool(QStringLiteral("AutoCreateDatabase"));
    if (autoCreate)
        verbose(kPrefix + QStringLiteral("AutoCreate Database enabled."));
    const bool readOnly = set::ReadBool(QStringLiteral("ReadOnlyDatabase"));
    if (readOnly)
        verbose(kPrefix + QStringLiteral("Database is READONLY."));
    const int createMode = set::ReadInteger(QStringLiteral("AutoCreateRecords"));
    set::ResetSection();
    if (!allowCreate)
        autoCreate = false;

    m_counters = {};
    m_name = {};
    m_comment = {};
    m_stack.clear();
    m_defs = {};
    m_build = {};
    m_lastError = 0;
    m_lastCount = 0;
    m_pos = 0;
    m_readOnly = readOnly;
    m_ptr.record.clear();
    m_ptr.lastAccepted = 0;

    if (exists) {
        verbose(kPrefix + QStringLiteral("trying to open database"));
        const int code = OpenFd(fileName, readOnly, m_fd);
        if (code != 0) {
            m_lastError = code;
            fnd::AddLogError();
            fnd::WriteLog(kPrefix + QStringLiteral("ERROR opening file. System reported error: ") + Num(code) +
                          QLatin1Char(' ') + fnd::SystemErrorText(code));
            if (code != 5) {
                taskLine(6, QStringLiteral("open database"));
                return;
            }
            fnd::WriteLog(kPrefix + QStringLiteral("trying to open database in Read Only Mode"));
            const int retry = OpenFd(fileName, true, m_fd);
            if (retry != 0) {
                m_lastError = retry;
                fnd::AddLogError();
                fnd::WriteLog(kPrefix + QStringLiteral("retry opening file ERROR:") + Num(retry) +
                              QLatin1Char(' ') + fnd::SystemErrorText(retry));
                taskLine(6, QStringLiteral("open database"));
                return;
            }
            fnd::WriteLog(kPrefix + QStringLiteral("Success opening file."));
            m_readOnly = true;
            m_lastError = 0;
        } else {
            verbose(kPrefix + QStringLiteral("database opened with no errors"));
        }
        taskLine(6, QStringLiteral("open database"));
    } else {
        if (!autoCreate) {
            fnd::WriteLog(kPrefix + QStringLiteral("Did NOT creating database ") + fileName);
            m_lastError = 2;
            return;
        }
        fnd::WriteLog(kPrefix + QStringLiteral("creating file ") + fileName);
        m_lastError = CreateFd(fileName, m_fd);
        taskLine(7, QStringLiteral("create database"));
        if (m_lastError != 0) {
            fnd::AddLogError();
            return;
        }
        NodeRecord root;
        root.setI32(NodeRecord::kLength, NodeRecord::kSize);
        root.setMagic();
        const bool refused = m_readOnly;
        m_readOnly = false; // the new file is ours; only its later writes follow the setting
        const qint64 written = writeAt(0, root.bytes.data(), NodeRecord::kSize);
        m_readOnly = refused;
        taskLine(8, QStringLiteral("write in database"));
        if (written != NodeRecord::kSize) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }

    // A root that cannot be read is not ours to build on: leave the file as it is.
    NodeRecord root;
    if (!readNode(0, root))
        return;
    m_ptr.record = root;
    m_ptr.direction = DirDown;
    m_ptr.followLinks = false;
    if (root.down() == 0)
        buildInitialTree(createMode);
    if (ScanForString(QStringLiteral("Data"), true) >= 0)
        GoRight();
    m_ptr.direction = DirDown;
}

void tDataArk::buildInitialTree(int mode) {
    const bool full = mode == 0;
    AddNode(DirDown, QStringLiteral("System"));
    if (full)
        Push();
    AddNode(DirRight, QStringLiteral("Version"));
    Push();
    AddNode(DirRight, QStringLiteral("Brattoli Ravnholt") + QLatin1Char(' ') + QStringLiteral("1.7.1") +
                          QLatin1Char(' ') + QStringLiteral("10.01.2011"));
    AddNode(DirDown, QStringLiteral("Build: 30.01.2011 #364"));
    AddNode(DirDown, QStringLiteral("Create Mode: ") + QStringLiteral("Enbruker"));
    AddNode(DirDown, QStringLiteral("Program file: ") + ce::env().programPath);
    AddNode(DirDown, QStringLiteral("Username: ") + ce::CurrentUserName());
    AddNode(DirDown, QStringLiteral("Author: ") + set::ReadString(QStringLiteral("FulltNavn")));
    AddNode(DirDown, QStringLiteral("Company: ") + set::ReadString(QStringLiteral("Firma_Navn")));
    AddNode(DirDown, QStringLiteral("Created: ") + CreatedText(QDateTime::currentDateTime()));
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
        Push();
        createUserDefinitions();
        PopGo();
    }
}

void tDataArk::createUserDefinitions() {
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
    m_defs = {};
    m_build = {};
    fnd::WriteLog(kPrefix + QStringLiteral("closing file ") + m_fileName);
    if (m_fd < 0) {
        m_lastError = kNotOpen;
        fnd::AddLogError();
    } else {
        m_lastError = ::close(m_fd) == 0 ? 0 : fnd::IoCodeFromErrno(errno);
        if (m_lastError != 0)
            fnd::AddLogError();
        m_fd = -1;
    }
    taskLine(11, QStringLiteral("closing database"));
}

void tDataArk::MakeBackup() {
    const QByteArray source = QFile::encodeName(m_fileName);
    const QByteArray target = QFile::encodeName(m_fileName + QStringLiteral(".backup"));
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    m_lastError = in < 0 ? fnd::IoCodeFromErrno(errno) : 0;
    taskLine(1, QStringLiteral("creating backupfile (reset)"));
    if (in < 0) {
        fnd::AddLogError();
        return;
    }
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    m_lastError = out < 0 ? fnd::IoCodeFromErrno(errno) : 0;
    taskLine(2, QStringLiteral("creating backupfile (rewrite)"));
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
            m_lastError = fnd::IoCodeFromErrno(errno);
            fnd::AddLogError();
            failed = true;
            break;
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t w = ::write(out, block + done, size_t(got - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                m_lastError = w < 0 ? fnd::IoCodeFromErrno(errno) : kWriteFault;
                break;
            }
            done += w;
        }
        if (done < got) {
            taskLine(3, QStringLiteral("write error"));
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
    if (!failed) {
        m_lastError = 0;
        taskLine(4, QStringLiteral("closing file"));
    }
}

// ---------------------------------------------------------------------------------------
// Moving

int tDataArk::GoTo(qint32 position) {
    NodeRecord r;
    if (!readNode(position, r))
        return m_lastCount < NodeRecord::kSize ? int(m_lastCount - NodeRecord::kSize) : -1;
    m_ptr.record = r;
    if (r.kind() == KindLink && m_ptr.followLinks && !m_following)
        FollowLink(true);
    return 0;
}

bool tDataArk::Save() {
    NodeRecord& r = m_ptr.record;
    // A Datapointer that never held a node (the root could not be read) must not be
    // written over whatever lies at its position.
    if (r.length() != NodeRecord::kSize)
        return false;
    r.setMagic();
    r.setModified(Now());
    return writeAt(r.own(), r.bytes.data(), NodeRecord::kSize) == NodeRecord::kSize;
}

int tDataArk::move(int link, int direction, const char* word) {
    m_ptr.direction = direction;
    qint32 target = m_ptr.record.i32(link);
    if (target == 0) {
        verbose(kPrefix + QStringLiteral("There is no pointer ") + QLatin1String(word) +
                QStringLiteral(" from pos ") + Num(m_ptr.record.own()));
        return -1;
    }
    const bool vertical = direction == DirUp || direction == DirDown;
    if (!vertical)
        return GoTo(target);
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
            refuseRead(kBadData);
            GoTo(m_ptr.lastAccepted);
            return -1;
        }
        passed.push_back(target);
        target = m_ptr.record.i32(link);
        if (target == 0) {
            GoTo(m_ptr.lastAccepted);
            return -1;
        }
    }
}

int tDataArk::GoUp() { return move(NodeRecord::kUp, DirUp, "up"); }
int tDataArk::GoDown() { return move(NodeRecord::kDown, DirDown, "down"); }
int tDataArk::GoLeft() { return move(NodeRecord::kLeft, DirLeft, "left"); }
int tDataArk::GoRight() { return move(NodeRecord::kRight, DirRight, "right"); }

// ---------------------------------------------------------------------------------------
// Inserting and naming

int tDataArk::insert(int outLink, int backLink, int direction, const char* what) {
    const qint32 q = endOfFile();
    const NodeRecord current = m_ptr.record;
    if (current.length() != NodeRecord::kSize)
        return -1;
    const qint32 p = current.own();
    const qint32 old = current.i32(outLink);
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
    n.setCreated(Now());
    const NodeRecord linked = m_ptr.record;
    m_ptr.record = n;
    if (!Save()) {
        // Put the old link back so that the file does not point past its end.
        m_ptr.record = linked;
        m_ptr.record.setI32(outLink, old);
        Save();
        return -1;
    }
    if (old > 0) {
        const NodeRecord inserted = m_ptr.record;
        if (GoTo(old) == 0) {
            m_ptr.record.setI32(backLink, q);
            Save();
        }
        m_ptr.record = inserted;
    }
    verbose(kPrefix + QStringLiteral("Datapointer.") + QLatin1String(what) + QStringLiteral(" pos: ") + Num(q));
    m_ptr.direction = direction;
    return 0;
}

int tDataArk::NewDown() { return insert(NodeRecord::kDown, NodeRecord::kUp, DirDown, "NewDown"); }
int tDataArk::NewRight() { return insert(NodeRecord::kRight, NodeRecord::kLeft, DirRight, "NewRight"); }
int tDataArk::NewLeft() { return insert(NodeRecord::kLeft, NodeRecord::kRight, DirLeft, "NewLeft"); }

bool tDataArk::insertInDirection(int direction) {
    switch (direction) {
    case DirDown: return NewDown() == 0;
    case DirLeft: return NewLeft() == 0;
    case DirRight: return NewRight() == 0;
    default: return true; // up inserts nothing
    }
}

void tDataArk::AddNode(int direction, const QString& name) {
    m_ptr.direction = direction;
    if (insertInDirection(direction))
        SetName(name);
}

void tDataArk::SetName(const QString& name) {
    const QByteArray text = FileText(name).left(NameRecord::kCapacity);
    NodeRecord& r = m_ptr.record;
    if (r.name() != 0) {
        NameRecord record;
        if (!readNameRecord(r.name(), record))
            return;
        record.setText(text);
        if (writeAt(r.name(), record.bytes.data(), record.length()) != record.length())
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
    const NodeRecord before = r;
    r.setI32(NodeRecord::kName, position);
    r.setI32(NodeRecord::kKind, qint32(quint32(r.kind()) + KindNamed));
    NameRecord record;
    record.fill(r.own(), text);
    verbose(kPrefix + QStringLiteral("creating header \"") + FromFileText(text) + QStringLiteral("\" at offset ") +
            Num(position));
    if (writeAt(position, record.bytes.data(), NameRecord::kSize) != NameRecord::kSize) {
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
        if (readNode(0, root) && root.down() != 0) {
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
        if (node < 0 || !readNode(node, r))
            break;
        if (!seen.insert(node).second) {
            refuseRead(kBadData);
            break;
        }
        if (node != 0) {
            QByteArray text;
            bool readable = true;
            if (r.name() != 0) {
                NameRecord record;
                readable = readNameRecord(r.name(), record);
                text = record.textBytes();
            }
            if (readable && text == key) {
                found = node;
                break;
            }
        }
        if (r.right() > 0) {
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
    verbose(kPrefix + QStringLiteral("ScanForString Failed. Search: ") + name);
    return -1;
}

// ---------------------------------------------------------------------------------------
// The position stack

qint32 tDataArk::Push() {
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
    GoTo(pos);
    return pos;
}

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
    PutI32(header.data(), size + 16);
    if (writeAt(position, header.data(), 16) != 16)
        return -1;
    const qint64 written = writeBytes(payload.constData(), size);
    return written < 0 ? -1 : int(written - size);
}

int tDataArk::AddDataNode(const QByteArray& payload) {
    if (!insertInDirection(m_ptr.direction))
        return -1;
    return AddData(payload);
}

qint64 tDataArk::SeekData() {
    const NodeRecord r = m_ptr.record;
    if (r.data() == 0)
        return -1;
    if (m_copyMode && r.copySource() > 0) {
        NodeRecord source;
        QByteArray payload;
        quint8 header[16];
        if (readNode(r.copySource(), source) && source.data() != 0 && readBlock(source.data(), payload) &&
            readAt(r.data(), header, sizeof header) == qint64(sizeof header)) {
            // Never more than this node's own block holds: the rest would land on the
            // records that follow it.
            const qint64 room = qint64(GetI32(header)) - 16;
            const qint64 count = std::min<qint64>(payload.size(), std::min(room, fileSize() - r.data() - 16));
            if (count > 0)
                writeAt(qint64(r.data()) + 16, payload.constData(), count);
        }
    }
    if (!seekTo(r.data()))
        return -1;
    return r.data();
}

int tDataArk::ReadData(QByteArray& payload) {
    payload.clear();
    const NodeRecord r = m_ptr.record;
    if (r.data() == 0)
        return -1;
    QByteArray own;
    if (!readBlock(r.data(), own))
        return -1;
    if (r.prefix() > 0) {
        QByteArray front;
        if (!readBlock(r.prefix(), front))
            return -1;
        payload = front + own;
    } else {
        payload = own;
    }
    return int(payload.size());
}

// ---------------------------------------------------------------------------------------
// Definitions

int tDataArk::CreateDefinitions(const QString& name) {
    if (m_fd < 0)
        throw InOutError(kNotOpen);
    m_build = {};
    // Without a "Definitions" node there is nothing to insert under; putting the node
    // anywhere else would hang it into the data.
    if (ScanForString(QStringLiteral("Definitions"), true) < 0)
        return -1;
    const bool hasChild = GoRight() == 0;
    m_defs = {};
    m_ptr.direction = hasChild ? DirDown : DirRight;
    if (!insertInDirection(m_ptr.direction))
        return -1;
    SetName(name);
    const qint32 position = endOfFile();
    NodeRecord& r = m_ptr.record;
    r.setI32(NodeRecord::kData, position);
    r.setI32(NodeRecord::kKind, KindDefinitions);
    DefinitionsHeader header;
    header.blockLength = DefinitionsHeader::kSize;
    const auto bytes = header.toBytes();
    const qint64 written = writeAt(position, bytes.data(), DefinitionsHeader::kSize);
    if (written == DefinitionsHeader::kSize)
        m_build = {true, r.own(), position, qint64(position) + DefinitionsHeader::kSize, header};
    return written < 0 ? -1 : int(written - DefinitionsHeader::kSize);
}

int tDataArk::AddField(const FieldDescriptor& descriptor) {
    // The descriptors must follow each other at the end of the file; anything written in
    // between would be overwritten by the block.
    if (!m_build.active || m_build.header.count == 0xFFFF || fileSize() != m_build.next)
        return -1;
    const auto bytes = descriptor.toBytes();
    if (writeAt(m_build.next, bytes.data(), FieldDescriptor::kSize) != FieldDescriptor::kSize)
        return -1;
    m_build.next += FieldDescriptor::kSize;
    DefinitionsHeader& h = m_build.header;
    ++h.count;
    h.blockLength += FieldDescriptor::kSize;
    h.payloadSize += descriptor.size;
    if (descriptor.type == TypeReference)
        h.referenceFlag = 1;
    return 0;
}

void tDataArk::FinishDefinitions() {
    if (!m_build.active)
        return;
    const Building b = m_build;
    m_build = {};
    if (currentPosition() != b.node && GoTo(b.node) != 0)
        return;
    m_ptr.record.setI32(NodeRecord::kData, b.data);
    m_ptr.record.setI32(NodeRecord::kKind, KindDefinitions);
    Save();
    if (SeekData() < 0)
        return;
    const auto bytes = b.header.toBytes();
    writeBytes(bytes.data(), DefinitionsHeader::kSize);
}

tDataArk::Found tDataArk::findDefinitions(const QString& name) {
    Found f;
    const QByteArray key = FileText(name);
    const NodeRecord& r = m_ptr.record;
    bool current = false;
    if (r.length() == NodeRecord::kSize && r.data() != 0 && (r.kind() & KindDefinitions) != 0) {
        NameRecord record;
        current = r.name() != 0 ? (readNameRecord(r.name(), record) && record.textBytes() == key) : key.isEmpty();
    }
    if (!current && ScanForString(name, true) < 0)
        return f;
    f.node = currentPosition();
    f.data = m_ptr.record.data();
    if (f.data == 0)
        return f;
    quint8 bytes[DefinitionsHeader::kSize];
    if (readAt(f.data, bytes, sizeof bytes) < qint64(sizeof bytes))
        return f;
    const DefinitionsHeader h = DefinitionsHeader::fromBytes(bytes);
    if (h.blockLength == 0)
        return f;
    if (!h.consistent() || qint64(f.data) + h.blockLength > fileSize()) {
        refuseRead(kBadData);
        return f;
    }
    f.header = h;
    return f;
}

bool tDataArk::readDescriptors(const Found& found, std::vector<FieldDescriptor>& out) {
    const qint64 bytes = qint64(found.header.count) * FieldDescriptor::kSize;
    QByteArray buffer(bytes, Qt::Uninitialized);
    if (readAt(qint64(found.data) + DefinitionsHeader::kSize, buffer.data(), bytes) < bytes)
        return false;
    out.clear();
    out.reserve(found.header.count);
    for (int i = 0; i < found.header.count; ++i)
        out.push_back(FieldDescriptor::fromBytes(reinterpret_cast<const quint8*>(buffer.constData()) +
                                                 i * FieldDescriptor::kSize));
    return true;
}

int tDataArk::countFields(const Found& found, std::vector<qint32>& chain) {
    // Follows the chain of first descriptors that refer to other definitions; a chain that
    // comes back to itself is refused, and so is one longer than the file could hold.
    qint64 total = 0;
    Found level = found;
    const qint64 limit = fileSize() / FieldDescriptor::kSize;
    for (;;) {
        if (std::find(chain.begin(), chain.end(), level.node) != chain.end()) {
            refuseRead(kBadData);
            return -1;
        }
        chain.push_back(level.node);
        total += level.header.count;
        if (total > limit) {
            refuseRead(kBadData);
            return -1;
        }
        if (level.header.referenceFlag != 1 || level.header.count == 0)
            break;
        quint8 bytes[FieldDescriptor::kSize];
        if (readAt(qint64(level.data) + DefinitionsHeader::kSize, bytes, sizeof bytes) < qint64(sizeof bytes))
            return -1;
        const FieldDescriptor first = FieldDescriptor::fromBytes(bytes);
        if (first.type != TypeReference)
            break;
        level = findDefinitions(first.label);
        if (level.header.blockLength == 0)
            break;
    }
    return int(total);
}

int tDataArk::LoadDefinitions(const QString& name) {
    const bool startValid = m_ptr.record.length() == NodeRecord::kSize;
    const qint32 start = currentPosition();
    auto back = [&] {
        if (startValid)
            GoTo(start);
    };
    m_defs = {};
    const Found found = findDefinitions(name);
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
        const qint64 got = m_lastCount;
        back();
        return int(got - requested);
    }
    std::copy(part.begin(), part.end(), fields.begin() + inherited);

    int front = inherited;
    qint64 inheritedSize = 0;
    std::vector<qint32> used{found.node};
    while (front > 0 && fields[size_t(front)].type == TypeReference) {
        inheritedSize += fields[size_t(front)].size;
        const Found base = findDefinitions(fields[size_t(front)].label);
        const bool fits = base.header.blockLength != 0 && base.header.count <= front &&
                          std::find(used.begin(), used.end(), base.node) == used.end();
        if (!fits || !readDescriptors(base, part)) {
            if (!fits)
                refuseRead(kBadData);
            back();
            return -1;
        }
        used.push_back(base.node);
        front -= base.header.count;
        std::copy(part.begin(), part.end(), fields.begin() + front);
    }
    if (front != 0) {
        refuseRead(kBadData);
        back();
        return -1;
    }
    m_defs.loaded = true;
    m_defs.name = name;
    m_defs.position = found.node;
    m_defs.header = found.header;
    m_defs.fields = std::move(fields);
    m_defs.inherited = inherited;
    m_defs.inheritedSize = qint32(std::min<qint64>(inheritedSize, std::numeric_limits<qint32>::max()));
    back();
    return 0;
}

bool tDataArk::GetField(int index, FieldDescriptor& descriptor) const {
    if (!m_defs.loaded || index < 0 || index >= int(m_defs.fields.size()))
        return false;
    descriptor = m_defs.fields[size_t(index)];
    return true;
}

int tDataArk::ReadValue(int index) {
    if (!m_defs.loaded || index < 0 || index >= int(m_defs.fields.size()))
        return -1;
    const FieldDescriptor& d = m_defs.fields[size_t(index)];
    m_value.fill(0);
    if (d.size > kValueBufferSize) {
        refuseRead(kBadLength);
        return -1;
    }
    return readBytes(m_value.data(), d.size) == d.size ? 0 : -1;
}

int tDataArk::WriteValue(int index) {
    if (!m_defs.loaded || index < 0 || index >= int(m_defs.fields.size()))
        return -1;
    const FieldDescriptor& d = m_defs.fields[size_t(index)];
    if (d.size > kValueBufferSize)
        return -1;
    if (d.size == 0)
        return 0;
    std::array<quint8, kValueBufferSize> slot{};
    if (d.isText()) {
        const int length = std::min({int(m_value[0]), d.size - 1, 255});
        slot[0] = quint8(length);
        std::memcpy(slot.data() + 1, m_value.data() + 1, size_t(length));
    } else {
        std::memcpy(slot.data(), m_value.data(), d.size);
    }
    return writeBytes(slot.data(), d.size) == d.size ? 0 : -1;
}

void tDataArk::SetValueText(const QString& text) {
    m_value.fill(0);
    PutShortText(m_value.data(), 255, text);
}

void tDataArk::SetValueInteger(qint64 value, int bytes) {
    m_value.fill(0);
    const quint64 u = quint64(value);
    for (int i = 0; i < std::clamp(bytes, 0, 8); ++i)
        m_value[size_t(i)] = quint8(u >> (8 * i));
}

void tDataArk::SetValueDouble(double value) {
    m_value.fill(0);
    PutF64(m_value.data(), value);
}

void tDataArk::SetValueBool(bool value) {
    m_value.fill(0);
    m_value[0] = value ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Index

void tDataArk::AddIndex(const QString& name) {
    if (m_fd < 0)
        throw InOutError(kNotOpen);
    const bool startValid = m_ptr.record.length() == NodeRecord::kSize;
    const qint32 start = currentPosition();
    if (ScanForString(QStringLiteral("Index"), true) < 0)
        return;
    const bool hasChild = GoRight() == 0;
    m_ptr.direction = hasChild ? DirDown : DirRight;
    if (insertInDirection(m_ptr.direction)) {
        SetName(name);
        QByteArray payload(1036, '\0');
        PutI32(reinterpret_cast<quint8*>(payload.data()), 1036);
        AddData(payload);
        m_ptr.record.setI32(NodeRecord::kKind, KindIndex);
        Save();
    }
    if (startValid)
        GoTo(start);
}

} // namespace orvika::core::filedb
