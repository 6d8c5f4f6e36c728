#pragma once
// Writes a whole file so that it is never half-written: a temporary file beside it, every
// byte checked, fsync, then rename over the old one. Qt's QSaveFile reports a short write
// (a full disk, a file-size limit) as success and commits the truncated file, so files the
// user relies on go through here instead.

#include <QByteArray>
#include <QString>

namespace orvika::core::foundation {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace orvika::core::foundation
