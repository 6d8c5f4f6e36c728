/*
 * Handles the steps around a folder synchronisation that face the user: finding the two folders,
 * having them checked, asking for consent, and powering off the machine afterwards if the settings
 * ask for it. The check and the question both take the two paths, and the outcome of the run
 * decides whether power-off may go ahead.
 */
#include "synccommand.h"

#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "settings/settings.h"
#include "storage/table.h"

namespace orvika::core::sync {

namespace cd = orvika::core::database;
namespace ce = orvika::core::environment;
namespace cs = orvika::core::settings;
namespace f = orvika::core::foundation;

namespace {
const QString kRefused = QStringLiteral("Kan ikke synkronisere mappe");
}

QString SyncFolder() {
    return ce::brattolipath(QStringLiteral("sync"));
}

QString CompanySyncFolder(storage::Table& company) {
    QString folder;
    if (company.active() && !company.isEmpty())
        cd::GuardedCall(company, [&] {
            folder = company.field(QStringLiteral("FirmaBane")).asString().trimmed();
        });
    // No active row, an empty table and a blank field all leave the folder empty, so one message
    // covers them; a caller that gets an empty string need not tell the user again.
    if (folder.isEmpty())
        cd::ShowError(3, kRefused,
                      QStringLiteral("Mappen finnes ikke eller er ikke opprettet. Endre eller "
                                     "legg til sti til mappe og prøv igjen."));
    return folder;
}

// The run's own check answers with a reason for refusal, so an empty string means the folders are
// accepted.
bool CheckSyncFolders(const QString& companyFolder, const QString& syncFolder) {
    const QString refusal = SyncRun::CheckFolders(companyFolder, syncFolder);
    if (refusal.isEmpty())
        return true;
    cd::ShowError(3, kRefused, refusal);
    return false;
}

bool ConfirmSync(const QString& companyFolder, const QString& syncFolder) {
    return cd::AskYesNo(QStringLiteral("Synkronisere ") + companyFolder + QStringLiteral(" med ") +
                            syncFolder,
                        true);
}

bool PowerOffAfterSync() {
    const cs::SettingsSection section(QStringLiteral("KOPLA_OPTION"));
    return cs::ReadBool(QStringLiteral("SynkStoppPC"));
}

// True means power-off was attempted, even when it failed and was logged; false means the setting
// is off or the run was incomplete.
bool FinishSync(const SyncOutcome& outcome) {
    if (!PowerOffAfterSync())
        return false;
    if (!outcome.complete()) {
        f::WriteLog(QStringLiteral("ADVARSEL: Slår ikke av maskinen: synkroniseringen ble ikke "
                                   "fullført uten feil"));
        return false;
    }
    // Logged before the call, since a machine going down may leave no chance afterwards.
    f::WriteLog(QStringLiteral("Synkroniseringen er ferdig, slår av maskinen"));
    if (!ce::PowerOff())
        f::WriteLog(QStringLiteral("FEIL: Kan ikke slå av maskinen"));
    return true;
}

} // namespace orvika::core::sync
