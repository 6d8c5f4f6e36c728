#pragma once
// The program's one log file: a timestamp on every line, counters of error and warning
// lines, appended one whole line per write() so that several processes can share it.

#include <QString>

namespace orvika::core::foundation {

// Where the lines go, given by the environment at start-up (the log never asks back).
// Lines logged while the path is still empty are held and written once a path is given,
// whatever `toFile` says from then on.
void SetLogTarget(bool toFile, const QString& path);
bool LogToFile();
QString LogFilePath();

// −1 when logging to file is off; otherwise the result code of appending the line.
int WriteLog(const QString& message);
void ClearLog();

int LogErrorCount();
int LogWarningCount();
// The file database counts its own failures as errors without a log line of their own.
void AddLogError();
// Both counters back to 0.
void ResetLogCounters();
// For tests and start-up: logging off, no path, nothing held, counters at 0.
void ResetLog();

// "dd.mm.yyyy hh:mm:ss" of now, the log's timestamp.
QString LogTimestamp();

} // namespace orvika::core::foundation
