#pragma once
// Writes a whole file so that it is never half-written: a temporary file beside it, every
// byte checked, fsync, then rename over the old one. Qt's QSaveFile reports a short write
// (a full disk, a file-size limit) as success and commits the truncated file, so files the
// user relies on go through here instead.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvika::core::foundation {

// A path that is a symbolic link is written through it: the file the link chain ends at is
// replaced and the link stays.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The file a write to `path` replaces: `path`, or where its chain of links ends.
QString AtomicWriteTarget(const QString& path);

// Removes the temporaries that writes to `path` left behind when they were killed. A write
// keeps its temporary locked while it runs, so one is taken only when nobody holds it and it
// has not been touched for `minAgeSeconds` (which also covers the moment between creating
// and locking it). Returns the removed paths.
QStringList RemoveStaleTemporaries(const QString& path, int minAgeSeconds = 60);

} // namespace orvika::core::foundation
