#pragma once
// The one place where the program's notions of the machine meet Linux: user, host,
// domain, addresses and the standard folders.

#include <QString>

namespace orvika::core::foundation::platform {

QString appDataFolder();    // $APPDATA when set, else the XDG data home; no trailing "/"
QString logonUserName();    // $USER, else the passwd entry of the real user
QString machineName();      // gethostname
QString domainName();       // getdomainname, else "search"/"domain" of /etc/resolv.conf
QString firstIpv4Address(); // first non-loopback IPv4 interface address; empty when none
QString spoolFolder();      // /var/spool/cups
QString hostsFolder();      // /etc
QString windowsFolder();    // "/"
QString tempFolder();       // $TMPDIR or /tmp
QString desktopFolder();    // the XDG desktop folder
QString notesDataFolder();  // no such program here: empty
QString osVersionText();    // kernel name and release
// Asks logind to power off; false when it refuses or cannot be reached.
bool powerOff();

} // namespace orvika::core::foundation::platform
