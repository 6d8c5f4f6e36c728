/*
 * Stamps each message with the time, appends it to the log file and counts it by its prefix. Until
 * SetLogTarget supplies a path, lines wait in memory; that call then writes them out in order.
 * Failures to append are shown in a message box and stored as the last I/O result, not logged,
 * which would lead back here.
 */
#include "log.h"

#include "codec.h"
#include "textfile.h"
#include "ui.h"

#include <QDateTime>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace orvika::core::foundation {

namespace {
bool g_toFile = false;
QString g_path;
int g_errors = 0;
int g_warnings = 0;
// Lines logged before the log file's place is known (the first steps of start-up).
QStringList g_early;

// The prefix must open the message, in capitals and with its colon; other messages count as
// neither.
void count(const QString& message) {
    if (message.startsWith(QLatin1String("ERROR:")) || message.startsWith(QLatin1String("FEIL:")))
        ++g_errors;
    else if (message.startsWith(QLatin1String("WARNING:")) ||
             message.startsWith(QLatin1String("ADVARSEL:")))
        ++g_warnings;
}

// One whole line per write() with O_APPEND: lines of several processes never interleave,
// and the file is complete up to the last line even after a crash.
int appendRaw(const QString& path, const QString& line) {
    // Asked before the open, which may create the file; it only selects the wording of the
    // message.
    const bool existed = QFileInfo::exists(path);
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int code = IoCodeFromErrno(errno);
        SetLastIoResult(code);
        if (existed)
            ui().messageBox(QStringLiteral("FEIL"),
                            QStringLiteral("Feil under åpning av %1  (%2)").arg(path).arg(code));
        else
            ui().messageBox(
                QStringLiteral("FEIL"),
                QStringLiteral("Feil under oppretting av ny fil: %1  (%2)").arg(path).arg(code));
        return code;
    }
    QByteArray bytes = encode(line, CodePage::Windows1252);
    bytes.append("\r\n");
    int code = 0;
    const ssize_t n = ::write(fd, bytes.constData(), size_t(bytes.size()));
    // A short write is reported as a full disk and the rest is not retried, since a second write
    // could land among another process's lines.
    if (n != bytes.size())
        code = IoCodeFromErrno(n < 0 ? errno : ENOSPC);
    if (::close(fd) != 0 && code == 0)
        code = IoCodeFromErrno(errno);
    // Success is stored as well, so each append replaces the previous I/O result.
    SetLastIoResult(code);
    return code;
}
} // namespace

QString LogTimestamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

void SetLogTarget(bool toFile, const QString& path) {
    g_toFile = toFile;
    g_path = path;
    if (g_path.isEmpty())
        return;
    // The list is emptied as it is taken, so a later call cannot write the lines again. They keep
    // the times at which they were logged.
    for (const QString& l : std::exchange(g_early, {}))
        appendRaw(g_path, l);
}

bool LogToFile() {
    return g_toFile;
}
QString LogFilePath() {
    return g_path;
}

int WriteLog(const QString& message) {
    // With logging off the message is neither held nor counted.
    if (!g_toFile)
        return -1;
    const QString line = LogTimestamp() + QLatin1Char(' ') + message;
    int result = 0;
    if (g_path.isEmpty())
        g_early << line;
    else
        result = appendRaw(g_path, line);
    // Counted even when the append failed.
    count(message);
    return result;
}

void ClearLog() {
    g_early.clear();
    TextFileHandle h;
    if (CreateNew(h, g_path) == 0) {
        // Written straight to the new file, not through WriteLog, so the notice appears even with
        // logging off.
        WriteLine(h, LogTimestamp() + QStringLiteral(" LOGGFIL TØMT (TextFile.ClearLog)."));
        CloseFile(h);
    }
    g_errors = 0;
}

int LogErrorCount() {
    return g_errors;
}
int LogWarningCount() {
    return g_warnings;
}
// Counts whether or not logging to file is on, unlike WriteLog.
void AddLogError() {
    ++g_errors;
}

void ResetLogCounters() {
    g_errors = 0;
    g_warnings = 0;
}

void ResetLog() {
    ResetLogCounters();
    g_toFile = false;
    g_path.clear();
    g_early.clear();
}

} // namespace orvika::core::foundation
