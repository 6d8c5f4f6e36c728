#pragma once
// The program's one log file: a timestamp on every line, counters of error and warning
// lines, appended one whole line per write() so that several processes can share it.

#include <QString>

namespace orvika::core::foundation {

// −1 when logging to file is off; otherwise the result code of appending the line.
int WriteLog(const QString& message);
void ClearLog();
void LogLoginLine();

int LogErrorCount();
int LogWarningCount();
// The file database counts its own failures as errors without a log line of their own.
void AddLogError();
// Writes the lines held back until the log file path was known.
void FlushEarlyLogLines();
// For tests and start-up: set both counters back.
void ResetLogCounters();

// "dd.mm.yyyy hh:mm:ss" of now, the log's timestamp.
QString LogTimestamp();

} // namespace orvika::core::foundation
