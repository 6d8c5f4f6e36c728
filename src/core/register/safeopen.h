#pragma once
// Addresses and folders handed to the desktop: only web and file addresses, and folder
// names made from company names that stay inside their working folder.

#include <QString>
#include <QUrl>

namespace orvika::core::register_ {

// The address as the desktop gets it: "www.x.no" is taken as http; a local path as a file
// address. Invalid (empty) when it is not an http, https or file address.
QUrl OpenableUrl(const QString& text);

// Opens the address through the desktop's handler; anything else is refused with a message
// naming it. Empty text does nothing. True when handed over.
bool ShellOpen(const QString& text);
// A local folder or file, whatever its name looks like.
bool ShellOpenLocal(const QString& path);

// One folder name from a company name: separators, "..", control characters and leading or
// trailing spaces cannot take the path out of its folder.
QString SafeFolderName(const QString& name);

} // namespace orvika::core::register_
