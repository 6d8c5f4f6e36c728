#pragma once
// Where the files the program brings with it are. An installed program finds them beside its
// own folder (PREFIX/bin next to PREFIX/share/orvika, PREFIX/lib/orvika and
// PREFIX/share/doc/orvika); a program run from its build folder finds them where the build
// put them. One lookup for both, so the two cannot drift apart.

#include <QString>

namespace orvika::core::environment {

struct ShippedFolders {
    bool installed = false; // false: the program runs from its build folder
    QString data;           // translations, table definitions ("/" at the end)
    QString libraries;      // the SQLite extension "norsk"
    QString doc;            // the package's documentation folder; empty in a build folder
};

// For a program at `programPath`.
ShippedFolders LocateShippedFolders(const QString& programPath);
// For the running program (the environment's program path, else the executable).
ShippedFolders Shipped();
// The data file `relative` ("translations/qtbase_nb.qm"); empty when it is not there.
QString ShippedFile(const QString& relative);

} // namespace orvika::core::environment
