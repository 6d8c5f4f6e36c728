#pragma once
// The "IP" button of the login window: the database server's address from the hosts file.

#include <QString>
#include <optional>

namespace orvika::core::database {

// The hosts file in `hostsFolder` ("hosts", or "HOSTS" as a file copied from Windows is
// named); empty when neither exists.
QString HostsFilePath(const QString& hostsFolder);

// "ff_server@" + the address of the last line naming "ff_server"; nullopt when there is
// no hosts file or no such line.
std::optional<QString> ServerFromHostsFile(const QString& hostsFolder);

// The same rule on the file's text, one entry per line.
std::optional<QString> ServerFromHostsText(const QString& text);

} // namespace orvika::core::database
