#include "hostsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace orvika::core::database {

QString HostsFilePath(const QString& hostsFolder) {
    const QDir dir(hostsFolder);
    for (const char* name : {"hosts", "HOSTS"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

std::optional<QString> ServerFromHostsText(const QString& text) {
    std::optional<QString> server;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.contains(QLatin1String("ff_server")))
            continue;
        // A Linux hosts file may indent its entries and comment lines out; a commented
        // entry is no address, and the indent is not part of one.
        const QString entry = line.trimmed();
        if (entry.startsWith(QLatin1Char('#')))
            continue;
        int end = entry.indexOf(QLatin1Char('\t'));
        if (end < 0)
            end = entry.indexOf(QLatin1Char(' '));
        server = QStringLiteral("ff_server@") + (end < 0 ? QString() : entry.left(end));
    }
    return server;
}

std::optional<QString> ServerFromHostsFile(const QString& hostsFolder) {
    const QString path = HostsFilePath(hostsFolder);
    if (path.isEmpty())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Addresses and names are plain ASCII; anything else in comments does not matter.
    return ServerFromHostsText(QString::fromLatin1(f.readAll()));
}

} // namespace orvika::core::database
