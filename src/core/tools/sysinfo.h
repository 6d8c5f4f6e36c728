#pragma once
// What the system information window shows: where the program keeps its files and what it
// runs on, gathered without a window.

#include <QString>
#include <QStringList>

namespace orvika::core::tools {

struct SystemInfo {
    // "Program"
    QString programName;
    QString initVersion, buildNumber, buildDate, buildId, xmlVersion;
    QStringList arguments;
    // "Filer og mapper"
    QString settingsFile, userSettingsFile, logFile, dataFolder, notesFolder;
    // "Windows"
    qint64 memoryKb = 0; // MemTotal of /proc/meminfo
    int memoryLoad = 0;  // percent in use: (MemTotal - MemAvailable) / MemTotal
    QString platform;    // kernel and release, and the distribution's PRETTY_NAME
    QString systemFolder, hostsFile, lmhostsFile, appDataFolder, tempFolder;
    // "Ravnholt"
    QString fileDbProgram;
    QStringList fileDbLines;
    // "Vindral"
    QStringList vindralLines;
};

SystemInfo CollectSystemInfo();

// "#,### KB": 16 384 000 KB.
QString MemoryText(qint64 kilobytes);
// "%d %%".
QString MemoryLoadText(int percent);
// The figures of a meminfo text; false when MemTotal is missing.
bool ReadMemInfo(const QByteArray& meminfo, qint64* totalKb, int* loadPercent);
// PRETTY_NAME of an os-release text, unquoted; empty when there is none.
QString PrettyName(const QByteArray& osRelease);

} // namespace orvika::core::tools
