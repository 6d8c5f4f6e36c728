// The built program started for real on the offscreen platform with a fresh profile: the
// data module connects, creates the database "Vindral" with its file, opens the groups the
// settings name, and the main window runs. The test reads the log, then ends the program.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_appData = m_dir.filePath(QStringLiteral("appdata"));
        m_maker = m_appData + QStringLiteral("/Brattoli/");
        QDir().mkpath(m_maker + QStringLiteral("etc"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("cwd")));
    }
    void TearDown() override {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void writeSettings(const QStringList& lines) {
        QFile f(m_maker + QStringLiteral("etc/BRATTOLI.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QStringList{QStringLiteral("[STANDARD]"), QStringLiteral("LogToFile=1")} + lines)
                    .join(QStringLiteral("\r\n"))
                    .toLatin1() +
                "\r\n");
    }

    void startProgram(const QStringList& args) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("APPDATA"), m_appData);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(e);
        m_process.setWorkingDirectory(m_dir.filePath(QStringLiteral("cwd")));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_clock.start();
        m_process.start(QStringLiteral(ORVIKA_PROGRAM), args);
        ASSERT_TRUE(m_process.waitForStarted(10000));
    }

    QStringList logLines() const {
        QFile f(m_maker + QStringLiteral("log/orvika.log"));
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QString& l :
             QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << l.mid(20);
        return out;
    }

    // Waits for a log line starting with `prefix` while the program runs.
    bool waitForLine(const QString& prefix, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            for (const QString& l : logLines())
                if (l.startsWith(prefix))
                    return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForFinished(100);
        }
        return false;
    }

    QTemporaryDir m_dir;
    QString m_appData, m_maker;
    QProcess m_process;
    QElapsedTimer m_clock;
};

TEST_F(ProgramStart, FreshProfileCreatesVindralOpensTheGroupsAndRuns) {
    writeSettings(
        {QStringLiteral("Database_Firma_Åpnes=1"), QStringLiteral("Database_Timer_Åpnes=1")});
    startProgram({QStringLiteral("-autologon")});
    ASSERT_TRUE(waitForLine(QStringLiteral("DB: Vindral:Kontakt åpnes av "), 60000))
        << logLines().join(u'\n').toStdString();
    std::printf("tables open %lld ms after the start\n", static_cast<long long>(m_clock.elapsed()));

    const QStringList log = logLines();
    EXPECT_TRUE(log.contains(QStringLiteral("FF: Opprettet Alias:Vindral")));
    EXPECT_TRUE(log.contains(QStringLiteral("FF: ServerSession.Active=True")));
    QStringList opened;
    for (const QString& l : log)
        if (l.startsWith(QStringLiteral("DB: Vindral:")))
            opened << l.section(QLatin1Char(' '), 1, 1);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Vindral:TIMER"), QStringLiteral("Vindral:Lever"),
                                   QStringLiteral("Vindral:Kontakt")}));
    EXPECT_TRUE(QFileInfo::exists(m_maker + QStringLiteral("data/ff2/orvika.sqlite3")));
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("FEIL")));
    // The main window's loop runs until it is closed.
    QThread::msleep(300);
    EXPECT_EQ(m_process.state(), QProcess::Running);
}

TEST_F(ProgramStart, StoppedServerReportsNotFoundQuickly) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString server = QStringLiteral("orvika_test@127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    writeSettings(
        {QStringLiteral("Net_Protokoll=TCP/IP"), QStringLiteral("Database_Firma_Åpnes=1")});
    startProgram({QStringLiteral("-autologon"), server});
    // The error window waits for its OK; the log has said why by then.
    ASSERT_TRUE(waitForLine(QStringLiteral("FEIL NR.4098: TCP/IP ") + server, 30000))
        << logLines().join(u'\n').toStdString();
    std::printf("4098 logged %lld ms after the start\n", static_cast<long long>(m_clock.elapsed()));
    const QStringList log = logLines();
    EXPECT_TRUE(log.contains(QStringLiteral("FEIL NR.4098: FlashFiler ") + server));
    EXPECT_FALSE(log.contains(QStringLiteral("FF: LysbakkEngine.Active=True")));
    EXPECT_FALSE(QFileInfo::exists(m_maker + QStringLiteral("data/ff2/orvika.sqlite3")));
}

} // namespace
