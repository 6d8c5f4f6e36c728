#include "serversetup.h"

#include "database/catalogue/catalogue.h"
#include "lysbakkengine.h"
#include "servername.h"
#include "settings/settings.h"
#include "storage/database.h"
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

namespace {

// The connection string with the TLS mode and root certificate of the settings. A session of
// the set-up or of a move may wait on a busy server longer than an employee's start.
QString settingsConnInfo(const QString& server, const QString& user, const QString& password) {
    const TlsSettings tls{settings::ReadString(QStringLiteral("Net_SSLModus")),
                          settings::ReadString(QStringLiteral("Net_SSLRotsertifikat"))};
    constexpr int kTimeoutSeconds = 10;
    return ServerConnInfo(ParseServerName(server), user, password, kTimeoutSeconds, tls);
}

} // namespace

std::unique_ptr<storage::ServerAdmin>
ConnectServerAdmin(const QString& server, const QString& admin, const QString& password) {
    return std::make_unique<storage::ServerAdmin>(settingsConnInfo(server, admin, password));
}

std::unique_ptr<storage::Database> ConnectServerUser(const QString& server, const QString& user,
                                                     const QString& password) {
    return storage::Database::openServer(settingsConnInfo(server, user, password));
}

} // namespace orvika::core::database
