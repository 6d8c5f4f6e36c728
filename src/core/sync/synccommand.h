#pragma once
// The main window's "Synkroniser" without its window: the company's folder against the
// working folder "sync", the question before, and the power-off after a run.

#include "syncrun.h"

#include <QString>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::sync {

// The working folder "sync".
QString SyncFolder();

// The current company's folder; empty (and the error window shown) when it has none.
QString CompanySyncFolder(storage::Table& company);
// The error window for two folders that cannot be synchronised; true when they can.
bool CheckSyncFolders(const QString& companyFolder, const QString& syncFolder);
// "Synkronisere <folder> med <sync folder>", default yes.
bool ConfirmSync(const QString& companyFolder, const QString& syncFolder);

// "SynkStoppPC" of the section "KOPLA_OPTION".
bool PowerOffAfterSync();
// At the end of a run: the machine is switched off when the setting asks for it, but only
// after a run that went through without a failure and was not cancelled. True when it
// asked for the power-off.
bool FinishSync(const SyncOutcome& outcome);

} // namespace orvika::core::sync
