#include "serversettings.h"

#include "settings/settings.h"

namespace orvika::core::filedb {

namespace set = orvika::core::settings;

OpenOptions ServerSettings() {
    OpenOptions o;
    set::SetSection(QStringLiteral("RAVNHOLT-SERVER"));
    o.createBackup = set::ReadBool(QStringLiteral("CreateBackup"));
    o.autoCreate = set::ReadBool(QStringLiteral("AutoCreateDatabase"));
    o.readOnly = set::ReadBool(QStringLiteral("ReadOnlyDatabase"));
    o.createMode = set::ReadInteger(QStringLiteral("AutoCreateRecords"));
    set::ResetSection();
    // The initial tree's texts come from the standard section, current again now.
    o.author = set::ReadString(QStringLiteral("FulltNavn"));
    o.company = set::ReadString(QStringLiteral("Firma_Navn"));
    return o;
}

} // namespace orvika::core::filedb
