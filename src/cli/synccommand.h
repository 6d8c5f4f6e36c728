#pragma once
// orvika-cli sync: a company's folder against the working folder "sync", or any two folders,
// both ways, newest wins, nothing deleted.

#include <QStringList>

namespace orvika::cli {

int SyncCommand(const QStringList& args);
extern const char* const kSyncUsage;

} // namespace orvika::cli
