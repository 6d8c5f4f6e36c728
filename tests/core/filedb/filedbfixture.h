#pragma once
// A database file in a fresh profile, and a reader of its bytes that knows the layout
// without going through tDataArk, so tests check what is on disk.

#include "environment/environment.h"
#include "filedb/tdataark.h"
#include "foundation/codec.h"
#include "foundation/log.h"
#include "support/tempprofile.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvika::test::filedb {

namespace fdb = orvika::core::filedb;
namespace fnd = orvika::core::foundation;
namespace ce = orvika::core::environment;

// Read-only view of the file's bytes by offset.
struct FileView {
    QByteArray b;

    bool has(qint64 off, qint64 n) const { return off >= 0 && off + n <= b.size(); }
    qint32 i32(qint64 off) const {
        return has(off, 4) ? qFromLittleEndian<qint32>(b.constData() + off) : -999;
    }
    quint16 u16(qint64 off) const {
        return has(off, 2) ? qFromLittleEndian<quint16>(b.constData() + off) : 0xFFFF;
    }
    quint8 u8(qint64 off) const { return has(off, 1) ? quint8(b[off]) : 0xFF; }
    double f64(qint64 off) const {
        double d = -1;
        if (has(off, 8)) {
            const quint64 u = qFromLittleEndian<quint64>(b.constData() + off);
            std::memcpy(&d, &u, 8);
        }
        return d;
    }
    QByteArray shortBytes(qint64 off) const { return b.mid(off + 1, u8(off)); }
    QString shortText(qint64 off) const { return fnd::decode(shortBytes(off)); }
    QString nameOf(qint32 node) const {
        const qint32 np = i32(node + 68);
        return np == 0 ? QString() : shortText(np + 8);
    }
    bool allZero(qint64 off, qint64 n) const {
        for (qint64 i = off; i < off + n; ++i)
            if (b[i] != 0)
                return false;
        return true;
    }
    // Position of the first node with this name, depth first from the top; -1 if none.
    qint32 find(const QString& name, qint32 first = -1) const {
        if (first < 0)
            first = i32(12);
        for (qint32 n = first; n > 0; n = i32(n + 12)) {
            if (nameOf(n) == name)
                return n;
            if (i32(n + 20) > 0) {
                const qint32 f = find(name, i32(n + 20));
                if (f >= 0)
                    return f;
            }
        }
        return -1;
    }
    // The tree as indented names, checking the back links on the way.
    void outline(qint32 first, qint32 parent, int depth, QStringList& out) const {
        qint32 prev = 0;
        for (qint32 n = first; n > 0; n = i32(n + 12)) {
            EXPECT_EQ(i32(n + 8), prev) << "up link of " << n;
            EXPECT_EQ(i32(n + 16), prev == 0 ? parent : 0) << "left link of " << n;
            out << QString(depth * 2, QLatin1Char(' ')) + nameOf(n);
            if (i32(n + 20) > 0)
                outline(i32(n + 20), n, depth + 1, out);
            prev = n;
        }
    }
    QStringList outline() const {
        QStringList out;
        outline(i32(12), 0, 0, out);
        return out;
    }
};

// What a reader could change of a file: its bytes, its modification and change times and
// its mode. Reading may move the access time only.
struct FileState {
    QByteArray bytes;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    unsigned mode = 0;
    bool operator==(const FileState&) const = default;
};

inline FileState StateOf(const QString& path) {
    FileState s;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        s.bytes = f.readAll();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        s.mode = st.st_mode;
    }
    return s;
}

inline void PrintTo(const FileState& s, std::ostream* os) {
    *os << s.bytes.size() << " bytes, mtime " << s.mtimeNs << ", ctime " << s.ctimeNs << ", mode "
        << std::oct << s.mode << std::dec;
}

// Root may write anywhere; to see an access-denied open a test gives up that right for a
// while (it stays in the permitted set and comes back afterwards). With `reading` also
// the right to read what the mode does not allow.
class WithoutDacOverride {
public:
    explicit WithoutDacOverride(bool reading = false) {
        if (geteuid() != 0)
            return;
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        if (reading)
            reduced[0].effective &= ~(1u << CAP_DAC_READ_SEARCH);
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutDacOverride() {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutDacOverride(const WithoutDacOverride&) = delete;
    WithoutDacOverride& operator=(const WithoutDacOverride&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

class FileDbTest : public ::testing::Test {
public:
    void SetUp() override {
        fnd::SetLogTarget(true, fnd::LogFilePath());
        ce::env().verbose = true;
        m_path = m_profile.workDir() + QStringLiteral("/vindral.pdb256");
        m_options.autoCreate = true;
    }

    FileView view() const { return {m_profile.readFile(m_path)}; }
    QStringList ravnLines() const {
        QStringList out;
        for (const QString& l : m_profile.logLines())
            if (l.startsWith(QLatin1String("RAVNAPI: ")))
                out << l;
        return out;
    }
    void patch(qint64 off, const QByteArray& bytes) {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(off));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void patchI32(qint64 off, qint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian<qint32>(v, b.data());
        patch(off, b);
    }
    void patchU16(qint64 off, quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian<quint16>(v, b.data());
        patch(off, b);
    }
    // Makes a new file with the full initial tree and closes it.
    void makeFile() {
        fdb::tDataArk db;
        db.Open(m_path, m_options);
        ASSERT_TRUE(db.isOpen());
        db.Close();
    }

    TempProfile m_profile;
    QString m_path;
    fdb::OpenOptions m_options;
};

// A descriptor for tests, zero where not given.
inline fdb::FieldDescriptor Field(const char* label, quint16 type, quint16 size, quint16 width = 0,
                                  quint16 decimals = 0, quint8 hidden = 0) {
    fdb::FieldDescriptor d;
    d.label = QString::fromUtf8(label);
    d.type = type;
    d.size = size;
    d.width = width;
    d.decimals = decimals;
    d.hidden = hidden;
    return d;
}

} // namespace orvika::test::filedb
