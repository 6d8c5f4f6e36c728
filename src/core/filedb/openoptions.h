#pragma once
// What an Open is told by its caller: the "RAVNHOLT-SERVER" settings and the two texts of
// the initial tree that come from the settings file. The library reads no settings itself.

#include "datafile.h"

#include <QString>
#include <functional>

namespace orvika::core::filedb {

struct OpenOptions {
    bool createBackup = false; // copy the file to name + ".backup" before opening it
    bool autoCreate = false;   // create the file when it does not exist
    bool readOnly = false;     // open for reading only and refuse every write
    int createMode = 0;        // 0: a new file gets the full initial tree
    QString author;            // "Author: " line of a new file
    QString company;           // "Company: " line of a new file
    // The time stamped into records, in days since 30 December 1899; the current time
    // when empty.
    std::function<double()> clock;
    // The most the file's cache holds of changed pages before they go to disk; 0 writes
    // every change straight to the file.
    qint64 cacheBytes = DataFile::kDefaultCacheBytes;
};

// Options for reading a file that must stay exactly as it is: read-only, nothing
// created, no backup.
inline OpenOptions ReaderOptions() {
    OpenOptions o;
    o.readOnly = true;
    return o;
}

} // namespace orvika::core::filedb
