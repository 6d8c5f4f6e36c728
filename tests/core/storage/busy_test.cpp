// A write that meets the embedded database held by another process: it waits a bounded
// time, tells the wait observer after a moment (whose "Avbryt" ends the wait), and fails
// with a message that names the process holding the database.

#include "storagefixture.h"

#include "storage/wait.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace orvika::core::storage;
using orvika::test::StorageTest;

namespace {

// Another process holding the write lock until told to let go.
class Holder {
public:
    explicit Holder(const std::function<std::unique_ptr<Database>()>& connect,
                    const QString& alias) {
        if (pipe(m_toParent) != 0 || pipe(m_toChild) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            int rc = 1;
            try {
                auto db = connect();
                Backend& b = raw::backend(*db);
                b.tableRef(alias, QStringLiteral("Lever")); // attaches the alias' file
                b.begin();
                char c = 'r';
                if (write(m_toParent[1], &c, 1) == 1 && read(m_toChild[0], &c, 1) == 1) {
                    b.commit();
                    rc = 0;
                }
            } catch (...) {
            }
            _exit(rc);
        }
        char c = 0;
        m_ready = read(m_toParent[0], &c, 1) == 1;
    }
    ~Holder() {
        release();
        for (int fd : {m_toParent[0], m_toParent[1], m_toChild[0], m_toChild[1]})
            close(fd);
    }
    bool ready() const { return m_ready; }
    pid_t pid() const { return m_pid; }
    // Lets go and waits for the process to end; true when it ended well.
    bool release() {
        if (m_pid <= 0)
            return false;
        char c = 'q';
        const bool sent = write(m_toChild[1], &c, 1) == 1;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
        return sent && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    int m_toParent[2] = {-1, -1};
    int m_toChild[2] = {-1, -1};
    pid_t m_pid = 0;
    bool m_ready = false;
};

struct Observer : WaitObserver {
    QStringList started;
    int polls = 0;
    int ended = 0;
    int cancelAfterPolls = -1; // -1: never
    std::function<void()> onStarted;
    void waitStarted(const QString& text) override {
        started << text;
        if (onStarted)
            onStarted();
    }
    bool waitCancelled() override { return cancelAfterPolls >= 0 && ++polls > cancelAfterPolls; }
    void waitEnded() override { ++ended; }
};

struct Restore {
    WaitLimits limits = waitLimits();
    ~Restore() {
        setWaitObserver(nullptr);
        setWaitLimits(limits);
    }
};

QString postError(Table& t, const QString& name) {
    try {
        t.append();
        t.field(QStringLiteral("Navn")).setAsString(name);
        t.post();
    } catch (const Error& e) {
        t.cancel();
        return e.message();
    }
    return QString();
}

} // namespace

TEST_P(StorageTest, WriteBlockedByAnotherProcessWaitsThenNamesIt) {
    Restore restore;
    setWaitLimits({200, 1500});
    auto t = makeTable(leverDef());
    t->open();
    const QString pidText = QStringLiteral("pid ");
    struct Case {
        const char* what;
        int cancelAfterPolls; // -1: the user never cancels
        bool observer;
        const char* expected; // start of the message
    } cases[] = {
        {"the user cancels the wait", 3, true, "Ventingen er avbrutt. Databasen er i bruk av "},
        {"the bounded wait runs out", -1, true, "Databasen er i bruk av "},
        {"no window (the command line): the bounded wait only", -1, false,
         "Databasen er i bruk av "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Holder holder([this] { return connect(); }, m_alias);
        ASSERT_TRUE(holder.ready());
        Observer o;
        o.cancelAfterPolls = c.cancelAfterPolls;
        setWaitObserver(c.observer ? &o : nullptr);
        const QString msg = postError(*t, QString::fromUtf8(c.what));
        EXPECT_TRUE(msg.startsWith(QString::fromUtf8(c.expected))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(pidText + QString::number(holder.pid()))) << msg.toStdString();
        if (c.observer) {
            ASSERT_EQ(o.started.size(), 1);
            EXPECT_TRUE(o.started[0].contains(pidText + QString::number(holder.pid())))
                << o.started[0].toStdString();
            EXPECT_EQ(o.ended, 1);
        }
        EXPECT_TRUE(holder.release());
        setWaitObserver(nullptr);
    }
    // Nothing of the refused writes reached the table.
    EXPECT_EQ(t->recordCount(), 0);

    // The other process lets go while the window shows: the write goes through.
    Holder holder([this] { return connect(); }, m_alias);
    ASSERT_TRUE(holder.ready());
    Observer o;
    o.onStarted = [&] { EXPECT_TRUE(holder.release()); };
    setWaitObserver(&o);
    EXPECT_EQ(postError(*t, QStringLiteral("Etterpå")), QString());
    EXPECT_EQ(o.started.size(), 1);
    EXPECT_EQ(o.ended, 1);
    EXPECT_EQ(t->recordCount(), 1);
}
