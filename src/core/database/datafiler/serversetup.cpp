#include "serversetup.h"

#include "database/catalogue/catalogue.h"
#include "lysbakkengine.h"
#include "servername.h"
#include "settings/settings.h"
#include "storage/serveradmin.h"

namespace orvika::core::database {

void InitServerAlias(storage::ServerAdmin& admin, const QString& alias) {
    std::vector<storage::TableDef> tables;
    for (const storage::TableDef& def : Catalogue()) {
        storage::TableDef d = def;
        // The company rule finds the next free number on these.
        if (d.tableName == u"Lever" && !d.indexes.contains(QStringLiteral("Nr")))
            d.indexes << QStringLiteral("Nr");
        tables.push_back(std::move(d));
    }
    admin.initAlias(alias, tables,
                    {{QStringLiteral("Lever"), {QStringLiteral("Kunde"), QStringLiteral("Nr")}}});
}

QString ServerUserConnInfo(const QString& server, const QString& user, const QString& password) {
    return ServerConnInfo(ParseServerName(server), user, password,
                          LysbakkEngine::kConnectTimeoutSeconds);
}

QString ServerUserRights(bool readOnly) {
    return readOnly ? QStringLiteral("bare lesing") : QStringLiteral("les/skriv");
}

QString ServerUserAddedText(const QString& loginName, const QString& alias, bool readOnly) {
    return QStringLiteral("Brukeren %1 kan logge på %2 (%3)")
        .arg(storage::ServerAdmin::roleName(loginName), alias, ServerUserRights(readOnly));
}

std::unique_ptr<storage::ServerAdmin>
ConnectServerAdmin(const QString& server, const QString& admin, const QString& password) {
    const TlsSettings tls{settings::ReadString(QStringLiteral("Net_SSLModus")),
                          settings::ReadString(QStringLiteral("Net_SSLRotsertifikat"))};
    // An administrator's session may wait on a busy server longer than an employee's start.
    constexpr int kTimeoutSeconds = 10;
    return std::make_unique<storage::ServerAdmin>(
        ServerConnInfo(ParseServerName(server), admin, password, kTimeoutSeconds, tls));
}

} // namespace orvika::core::database
