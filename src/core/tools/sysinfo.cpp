/*
 * Gathers the contents of the system information window into one SystemInfo and formats memory
 * figures for display. CollectSystemInfo combines fixed texts, paths from the environment and two
 * system files. readSmallFile fetches those files and hands the bytes to ReadMemInfo and
 * PrettyName, which open nothing themselves and so work on any text given to them. A file that
 * cannot be read costs only its own figures, not the rest of the collection.
 */
#include "sysinfo.h"

#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/platform.h"

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

namespace orvika::core::tools {

namespace ce = orvika::core::environment;

namespace {
// Reads at most 1 MiB. A failed open gives the same empty array as an empty file, which both
// parsers take as nothing found.
QByteArray readSmallFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
}
} // namespace

QString MemoryText(qint64 kilobytes) {
    QString digits = QString::number(kilobytes);
    // Works from the right, so an inserted space does not shift the positions still to come:
    // 1234567 is split at 4, then at 1, into "1 234 567". The test i > 0 keeps a space from
    // landing in front of 123456.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(' '));
    return digits + QStringLiteral(" KB");
}

QString MemoryLoadText(int percent) {
    return QString::number(percent) + QStringLiteral(" %");
}

bool ReadMemInfo(const QByteArray& meminfo, qint64* totalKb, int* loadPercent) {
    qint64 total = -1, available = -1;
    for (const QByteArray& line : meminfo.split('\n')) {
        // simplified() folds the padding between name and figure into one space, so the figure is
        // always parts[1].
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const qint64 v = parts[1].toLongLong(&ok);
        if (!ok)
            continue;
        if (parts[0] == "MemTotal:")
            total = v;
        else if (parts[0] == "MemAvailable:")
            available = v;
    }
    // The outputs are written only past this check, and total is the divisor below. A total of
    // 16000 with 4000 available gives 12000 * 100 / 16000 = 75. Without MemAvailable the load is
    // 0, and an available figure above the total is cut to it, which also gives 0.
    if (total <= 0)
        return false;
    *totalKb = total;
    *loadPercent = available < 0 ? 0 : int((total - qMin(available, total)) * 100 / total);
    return true;
}

QString PrettyName(const QByteArray& osRelease) {
    for (const QByteArray& raw : osRelease.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("PRETTY_NAME="))
            continue;
        // 12 is the length of "PRETTY_NAME=".
        QByteArray v = line.mid(12);
        // The size test comes first: front() needs a non-empty value, and a lone quote would count
        // as both opening and closing.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return QString::fromUtf8(v);
    }
    return QString();
}

SystemInfo CollectSystemInfo() {
    const ce::Environment& env = ce::env();
    SystemInfo s;
    s.programName = env.programPath;
    s.initVersion = QStringLiteral("5.13");
    s.buildNumber = QStringLiteral("364");
    s.buildDate = QStringLiteral("30.01.2011");
    s.buildId = QStringLiteral("OR");
    // The writer's declaration: its XML version and encoding.
    s.xmlVersion = QStringLiteral("1.0 UTF-8");
    s.arguments = env.arguments;

    s.settingsFile =
        env.mainSettingsFilePath.isEmpty() ? env.settingsFilePath : env.mainSettingsFilePath;
    // The parts are joined as they are, so etcFolder has to end with its own separator.
    s.userSettingsFile = env.etcFolder + ce::CurrentUserName() + QStringLiteral(".INI");
    s.logFile = foundation::LogFilePath();
    s.dataFolder = ce::brattolipath(QStringLiteral("data"));
    s.notesFolder = ce::NotesDataFolder();

    // The result is not needed: on failure both fields keep the 0 they start with.
    ReadMemInfo(readSmallFile(QStringLiteral("/proc/meminfo")), &s.memoryKb, &s.memoryLoad);
    s.platform = ce::WindowsVersionText();
    const QString distribution = PrettyName(readSmallFile(QStringLiteral("/etc/os-release")));
    if (!distribution.isEmpty())
        s.platform += QStringLiteral(" (") + distribution + QLatin1Char(')');
    s.systemFolder = foundation::platform::windowsFolder();
    QString hosts = ce::HostsFolder();
    if (!hosts.endsWith(QLatin1Char('/')))
        hosts += QLatin1Char('/');
    s.hostsFile = hosts + QStringLiteral("hosts");
    s.lmhostsFile = hosts + QStringLiteral("lmhosts");
    s.appDataFolder = ce::AppDataFolder();
    s.tempFolder = ce::TempFolder();

    s.fileDbProgram = ce::brattolipath(QStringLiteral("bin")) + QStringLiteral("ravnholt");
    s.fileDbLines = {QStringLiteral("Skrivebuffer AV"), QStringLiteral("Versjon 4.98"),
                     QStringLiteral("Oppdatert 30.01.2011"), QStringLiteral("Enbruker"),
                     QStringLiteral("Pekerstørrelse (datapointer) ") + QStringLiteral("256") +
                         QStringLiteral(" bytes")};
    // sqlite3_libversion() tells the version of the library in use at run time, not that of the
    // header compiled against.
    s.vindralLines = {QStringLiteral("Vindral CS 4.98"),
                      QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion())};
    return s;
}

} // namespace orvika::core::tools
