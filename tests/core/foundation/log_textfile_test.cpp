/*
 * Checks the log and the text file functions it stands beside, each on a temporary profile. A line
 * goes through WriteLog, which counts it by its prefix and then writes it, holds it while no path
 * is known, or returns -1 when logging is off. The counters outlive a single test, so tests reset
 * them or compare differences. File errors come back as result codes and also as message boxes,
 * which a scripted user interface records.
 */
#include "foundation/log.h"
#include "foundation/textfile.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orvika::core::foundation;
using orvika::test::ScriptedUi;
using orvika::test::TempProfile;

namespace {
struct LoggingProfile : TempProfile {
    // Passing false leaves start() to this constructor, so the settings are in place before it
    // runs. The counters are reset last, so that lines logged during the start don't count.
    LoggingProfile() : TempProfile({}, false) {
        writeMainSettings(QStringLiteral("[STANDARD]\nLogToFile=1\n"));
        start();
        ResetLogCounters();
    }
};
} // namespace

TEST(Log, OffMeansMinusOneNothingWrittenNothingCounted) {
    TempProfile p;
    EXPECT_EQ(WriteLog(QStringLiteral("FEIL: noe")), -1);
    EXPECT_EQ(LogErrorCount(), 0);
    EXPECT_FALSE(QFile::exists(p.maker() + QStringLiteral("log/orvika.log")));
}

TEST(Log, LinesCarryTimestampAndLevelPrefixesAreCounted) {
    LoggingProfile p;
    struct Case {
        const char* message;
        int errors, warnings;
    } cases[] = {
        {"FEIL: disk full", 1, 0},  {"ERROR: x", 1, 0},        {"FEIL NR.4100 x", 0, 0},
        {"feil: lower case", 0, 0}, {" FEIL: space", 0, 0},    {"ADVARSEL: y", 0, 1},
        {"WARNING: z", 0, 1},       {"DB: Åpner Lever", 0, 0},
    };
    for (const Case& c : cases) {
        const int e = LogErrorCount(), w = LogWarningCount();
        EXPECT_EQ(WriteLog(QString::fromUtf8(c.message)), 0);
        EXPECT_EQ(LogErrorCount() - e, c.errors) << c.message;
        EXPECT_EQ(LogWarningCount() - w, c.warnings) << c.message;
    }
    QFile f(LogFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QStringList lines = decode(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QRegularExpression stamp(
        QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d "));
    ASSERT_GE(lines.size(), 8);
    for (const QString& l : lines)
        EXPECT_TRUE(stamp.match(l).hasMatch()) << l.toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("DB: Åpner Lever")));
    // In UTF-8 the letter would take the two bytes C3 85.
    EXPECT_TRUE(bytes.contains("\xC5pner")); // Windows-1252 on disk
}

TEST(Log, ClearLogResetsErrorsButNotWarnings) {
    LoggingProfile p;
    WriteLog(QStringLiteral("FEIL: a"));
    WriteLog(QStringLiteral("ADVARSEL: b"));
    ClearLog();
    EXPECT_EQ(LogErrorCount(), 0);
    EXPECT_EQ(LogWarningCount(), 1);
    const QStringList lines = p.logLines();
    // The file is emptied first and the notice written afterwards, so the notice is the one line
    // left.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("LOGGFIL TØMT (TextFile.ClearLog)."));
}

TEST(Log, LinesBeforeThePathIsKnownAreHeldAndWrittenWhenItComes) {
    TempProfile p;
    const QString path = p.maker() + QStringLiteral("log/held.log");
    SetLogTarget(true, QString());
    // A held line counts as accepted: the result is 0 and the error is counted at once, before
    // anything is on disk.
    EXPECT_EQ(WriteLog(QStringLiteral("FEIL: tidlig")), 0);
    EXPECT_EQ(LogErrorCount(), 1);
    EXPECT_FALSE(QFile::exists(path));
    // Logging is switched off by the time the path is known: the held line still goes out.
    SetLogTarget(false, path);
    EXPECT_EQ(WriteLog(QStringLiteral("sent")), -1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" FEIL: tidlig")));
}

TEST(Log, AnUnwritableLogShowsTheCreateBoxEachTime) {
    LoggingProfile p;
    ScriptedUi ui;
    SetLogTarget(true, p.maker() + QStringLiteral("nosuchfolder/orvika.log"));
    EXPECT_NE(WriteLog(QStringLiteral("a")), 0);
    EXPECT_NE(WriteLog(QStringLiteral("b")), 0);
    // The failure is not remembered between calls, so two lines give two boxes.
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_EQ(ui.shown[0], QStringLiteral("FEIL|Feil under oppretting av ny fil: ") +
                               LogFilePath() + QStringLiteral("  (2)"));
}

TEST(TextFile, FailuresShowTheirFixedBoxesAndSetTheLastResult) {
    TempProfile p;
    ScriptedUi ui;
    TextFileHandle h;
    const QString missing = p.maker() + QStringLiteral("nope.txt");
    EXPECT_EQ(OpenForRead(h, missing), 2);
    EXPECT_EQ(LastIoResult(), 2);
    EXPECT_EQ(ui.shown.last(),
              QStringLiteral("FEIL|Feil under åpning av ") + missing + QStringLiteral("  (2)"));
    EXPECT_NE(CreateNew(h, p.maker() + QStringLiteral("no/dir/x.txt")), 0);
    EXPECT_TRUE(
        ui.shown.last().startsWith(QStringLiteral("FEIL|Feil under oppretting av ny fil: ")));
    // No open has succeeded on this handle, so closing it and reading from it both fail.
    EXPECT_NE(CloseFile(h), 0);
    EXPECT_EQ(ui.shown.last(), QStringLiteral("FEIL|Feil under lukking av fil"));
    QString line;
    EXPECT_NE(ReadLine(h, line), 0);
    EXPECT_EQ(ui.shown.last(), QStringLiteral("FEIL|Lesefeil i fil "));
}

TEST(TextFile, ReadLineCutsTo255ThenTrims) {
    TempProfile p;
    const QString name = p.maker() + QStringLiteral("long.txt");
    // Three spaces and 297 letters make 300 characters. The cut to 255 comes first and leaves 3 +
    // 252, so trimming gives 252; trimming first would have given 255. The 45 characters cut off
    // are dropped and don't turn up in the next ReadLine.
    ASSERT_EQ(AppendLine(name, QStringLiteral("   ") + QString(297, QLatin1Char('x'))), 0);
    ASSERT_EQ(AppendLine(name, QStringLiteral("  Ærlig  ")), 0);
    TextFileHandle h;
    ASSERT_EQ(OpenForRead(h, name), 0);
    QString line;
    ASSERT_EQ(ReadLine(h, line), 0);
    EXPECT_EQ(line, QString(252, QLatin1Char('x')));
    ASSERT_EQ(ReadLine(h, line), 0);
    EXPECT_EQ(line, QStringLiteral("Ærlig"));
    EXPECT_TRUE(h.atEnd());
    EXPECT_EQ(CloseFile(h), 0);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Trimming happens on reading; the file keeps the spaces as they were given.
    EXPECT_TRUE(f.readAll().endsWith("  \xC6rlig  \r\n"));
}
