// The file room's cache against a plain model of a file: whatever size the cache has, reads
// give the bytes a file would give, and the disk ends up with the bytes a file would hold.

#include "filedbfixture.h"

#include "filedb/datafile.h"

#include <QFile>
#include <random>
#include <vector>

namespace {

using orvika::test::filedb::FileDbTest;
namespace fdb = orvika::core::filedb;

constexpr qint64 kPage = 64 << 10;

// A file as the platform keeps it: writing past the end leaves zeros in between, and a
// read ends at the end.
struct ModelFile {
    QByteArray bytes;
    void write(qint64 at, const QByteArray& data) {
        if (bytes.size() < at + data.size())
            bytes.append(QByteArray(at + data.size() - bytes.size(), '\0'));
        std::memcpy(bytes.data() + at, data.constData(), size_t(data.size()));
    }
    QByteArray read(qint64 at, qint64 n) const { return bytes.mid(at, n); }
};

struct Step {
    bool write;
    qint64 at;
    qint64 count;
};

// Bytes no page holds by chance: every write differs from every other.
QByteArray Pattern(qint64 count, int seed) {
    QByteArray out(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        out[i] = char(1 + (i * 7 + seed * 13) % 251);
    return out;
}

struct CacheCase {
    const char* name;
    QByteArray before; // the file as it is on disk when it is opened; empty: a new file
    std::vector<Step> steps;
};

std::vector<CacheCase> Cases() {
    std::vector<CacheCase> out;
    out.push_back({"appends across pages, then rewrites in place",
                   {},
                   {{true, 0, 300},
                    {true, 300, kPage},
                    {true, 300 + kPage, 3 * kPage + 17},
                    {true, 100, 50},
                    {true, kPage - 10, 20},
                    {false, 0, 5 * kPage},
                    {false, kPage - 20, 60}}});
    out.push_back({"a write past the end leaves zeros before it",
                   {},
                   {{true, 0, 256},
                    {true, 1000, 10},
                    {false, 200, 900},
                    {true, 5 * kPage + 3, 40},
                    {false, 0, 6 * kPage},
                    {true, 6 * kPage + 100, 1}}});
    // An existing file read in its order (read ahead) and out of it, with writes between.
    QByteArray existing = Pattern(40 * kPage + 123, 99);
    std::vector<Step> walk;
    for (qint64 at = 0; at < existing.size(); at += 777)
        walk.push_back({false, at, 300});
    for (qint64 at = existing.size() - 300; at > 0; at -= 5 * kPage + 11)
        walk.push_back({false, at, 600});
    walk.push_back({true, 3 * kPage - 5, 10});
    walk.push_back({true, existing.size() - 2, 300});
    for (qint64 at = 0; at < existing.size() + 400; at += 2 * kPage + 1)
        walk.push_back({false, at, kPage + 2});
    out.push_back({"an existing file read in order and out of it", existing, walk});
    // A file of random writes and reads anywhere, past the end too.
    std::mt19937 random(7);
    std::vector<Step> mixed;
    for (int i = 0; i < 400; ++i) {
        const bool write = random() % 3 == 0;
        mixed.push_back({write, qint64(random() % (12 * kPage)), qint64(1 + random() % 3000)});
    }
    out.push_back({"random reads and writes", Pattern(7 * kPage + 5, 3), mixed});
    return out;
}

using DataFileTest = FileDbTest;

TEST_F(DataFileTest, ReadsAndTheDiskHoldWhatAFileWouldWhateverTheCache) {
    for (const CacheCase& c : Cases()) {
        for (const qint64 cache :
             {qint64(0), kPage, 4 * kPage, fdb::DataFile::kDefaultCacheBytes}) {
            SCOPED_TRACE(std::string(c.name) + ", cache " + std::to_string(cache));
            QFile::remove(m_path);
            ModelFile model;
            fdb::DataFile file;
            file.setCacheBytes(cache);
            if (c.before.isEmpty()) {
                ASSERT_EQ(file.create(m_path), 0);
            } else {
                QFile f(m_path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.before);
                f.close();
                model.bytes = c.before;
                ASSERT_EQ(file.open(m_path, false), 0);
            }
            int seed = 0;
            for (const Step& s : c.steps) {
                if (s.write) {
                    const QByteArray data = Pattern(s.count, ++seed);
                    ASSERT_EQ(file.writeAt(s.at, data.constData(), s.count), s.count);
                    model.write(s.at, data);
                } else {
                    QByteArray got(s.count, '\x55');
                    const qint64 n = file.readAt(s.at, got.data(), s.count);
                    const QByteArray wanted = model.read(s.at, s.count);
                    ASSERT_EQ(n, wanted.size()) << "read at " << s.at;
                    ASSERT_TRUE(got.left(n) == wanted) << "read at " << s.at;
                }
                ASSERT_EQ(file.size(), model.bytes.size());
            }
            EXPECT_EQ(file.close(), 0);
            EXPECT_TRUE(m_profile.readFile(m_path) == model.bytes) << "the file on disk differs";
        }
    }
}

} // namespace
