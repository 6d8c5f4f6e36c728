// The embedded files as outside tools see them: the sqlite3 shell with the shipped collation
// extension, the integrity check and the online backup.

#include "storagefixture.h"

#include "storage/filemaintenance.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace orvika::test {

using core::storage::Error;

namespace {

// The exit code starts at -1, so a run that never got as far as the shell cannot pass for a
// successful one.
struct ShellRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// Blocks until the shell ends, for at most 60 seconds. A missing shell fails the test here and
// returns the untouched defaults, so the caller's own checks still run on them.
ShellRun sqliteShell(const QString& file, const QString& sql, bool loadExtension) {
    ShellRun r;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        ADD_FAILURE() << "the sqlite3 shell is not installed";
        return r;
    }
    // With -bail the shell stops at the first error instead of carrying on with later statements.
    QStringList args{QStringLiteral("-bail")};
    // The load has to go in through -cmd, which runs before the SQL argument; otherwise the
    // statement would meet a collation not yet registered.
    if (loadExtension)
        args << QStringLiteral("-cmd")
             << QStringLiteral(".load ") + QStringLiteral(ORVIKA_NORSK_EXTENSION);
    args << file << sql;
    QProcess p;
    p.start(shell, args);
    p.waitForFinished(60000);
    // An exit code means nothing after a crash, so that case is mapped to -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Output ends in a newline, which would leave an empty last entry: "ok\n" becomes just {"ok"}.
    r.lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

class SqliteToolsTest : public StorageTest {};

TEST_P(SqliteToolsTest, ShellWithExtensionChecksAndOrdersNamesAsTheProgram) {
    // Added out of order and in mixed case, so neither insertion order nor plain byte order
    // matches a Norwegian sort.
    addCompanies({QStringLiteral("ørn"), QStringLiteral("Ål"), QStringLiteral("Øst"),
                  QStringLiteral("zeta"), QStringLiteral("åse"), QStringLiteral("Æble"),
                  QStringLiteral("Ab"), QStringLiteral("bølge"), QStringLiteral("Bo"),
                  QStringLiteral("ærlig")});
    auto t = makeTable(leverDef());
    t->open();
    const QStringList programOrder = namesInOrder(*t);
    const QString file = m_db->databaseFile(m_alias);

    // Without the extension the file's own order is unknown to the tool.
    const ShellRun bare = sqliteShell(file, QStringLiteral("pragma integrity_check;"), false);
    EXPECT_NE(bare.exitCode, 0);
    // A non-zero exit could have other causes; the collation's name in the message ties it to the
    // missing extension.
    EXPECT_TRUE(bare.errors.contains(QStringLiteral("norsk"))) << bare.errors.toStdString();

    const ShellRun check = sqliteShell(file, QStringLiteral("pragma integrity_check;"), true);
    EXPECT_EQ(check.exitCode, 0) << check.errors.toStdString();
    EXPECT_EQ(check.lines, QStringList{QStringLiteral("ok")});

    // Sorting in the shell, not read along the program's index.
    const ShellRun sorted = sqliteShell(
        file,
        QStringLiteral("select \"Navn\" from \"Lever\" order by \"Navn\" || '' collate norsk;"),
        true);
    EXPECT_EQ(sorted.exitCode, 0) << sorted.errors.toStdString();
    // Appending '' leaves each name as it is but makes it an expression, which an index on the
    // plain column cannot serve.
    EXPECT_EQ(sorted.lines, programOrder);
}

TEST_P(SqliteToolsTest, BackupIsCompleteAndCheckFindsDamage) {
    QStringList names;
    for (int i = 0; i < 3000; ++i)
        names << QStringLiteral("Firma %1 Ærø").arg(i, 5, 10, QLatin1Char('0'));
    addCompanies(names);
    auto t = makeTable(leverDef());
    t->open(); // still open while the copy is made
    const QString source = m_db->databaseFile(m_alias);
    const QString copy = m_dir.filePath(QStringLiteral("kopi.sqlite3"));

    EXPECT_TRUE(core::storage::checkDatabaseFile(source).isEmpty());
    core::storage::backupDatabaseFile(source, copy);
    // No partial file may be left beside the finished copy.
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".part")));
    EXPECT_TRUE(core::storage::checkDatabaseFile(copy).isEmpty());
    const ShellRun rows =
        sqliteShell(copy, QStringLiteral("select count(*) from \"Lever\";"), true);
    EXPECT_EQ(rows.lines, QStringList{QString::number(names.size())}) << rows.errors.toStdString();

    // Pages in the middle overwritten: the check reports, it does not say "ok".
    const QString damaged = m_dir.filePath(QStringLiteral("skadet.sqlite3"));
    ASSERT_TRUE(QFile::copy(copy, damaged));
    {
        // The inner block closes the file, and so flushes the writes, before the check reads it.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Above 65536 bytes the middle lies past 32768, so the 12288 bytes written there stay
        // inside the file and leave its header alone.
        ASSERT_GT(f.size(), 16 * 4096);
        f.seek(f.size() / 2);
        f.write(QByteArray(3 * 4096, '\xa5'));
    }
    EXPECT_FALSE(core::storage::checkDatabaseFile(damaged).isEmpty());

    // What cannot be done is an error, never a silent success.
    EXPECT_THROW(core::storage::checkDatabaseFile(m_dir.filePath(QStringLiteral("finnes-ikke"))),
                 Error);
    EXPECT_THROW(core::storage::backupDatabaseFile(source, source), Error);
}

// SQLite only, because both tests need a database file to hand to the shell.
INSTANTIATE_TEST_SUITE_P(SQLite, SqliteToolsTest, ::testing::Values(BackendKind::SQLite),
                         backendName);

} // namespace orvika::test
