#include "serversettings.h"

#include "settings/settings.h"

namespace orvika::core::filedb {

namespace set = orvika::core::settings;

OpenOptions ServerSettings() {
    OpenOptions o;
    {
        const set::SettingsSection section(QStringLiteral("RAVNHOLT-SERVER"));
        o.createBackup = set::ReadBool(QStringLiteral("CreateBackup"));
        o.autoCreate = set::ReadBool(QStringLiteral("AutoCreateDatabase"));
        o.readOnly = set::ReadBool(QStringLiteral("ReadOnlyDatabase"));
        o.createMode = set::ReadInteger(QStringLiteral("AutoCreateRecords"));
    }
    // The initial tree's texts come from the standard section, current from here on
    // whichever section the caller was in.
    set::ResetSection();
    o.author = set::ReadString(QStringLiteral("FulltNavn"));
    o.company = set::ReadString(QStringLiteral("Firma_Navn"));
    return o;
}

} // namespace orvika::core::filedb
