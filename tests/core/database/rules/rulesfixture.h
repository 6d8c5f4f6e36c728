#pragma once
// The rules tests' data module (the shared catalogue data module with every table the rules
// touch) and where their databases live: embedded files or a fresh PostgreSQL schema.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "storage/database.h"
#include "storage/table.h"
#include "support/cataloguedatamodule.h"
#include "support/printto.h"

#include <QHash>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

namespace orvika::test {

namespace cs = orvika::core::storage;
namespace cd = orvika::core::database;

inline const QStringList& RuleComponents() {
    static const QStringList names{
        "FirmaTable",        "KontaktTable",  "PersonTable",      "TidTable",
        "KmTable",           "DokumentTable", "BildeTable",       "ReklamasjonTable",
        "ProsjektTable",     "SystemTable",   "Utstyrtable",      "JobbTable",
        "KabelTable",        "KontoTable",    "PosteringTable",   "VareRegister",
        "VareTable2",        "VareTable",     "ButikkTable",      "TilbudTable",
        "TilbudVareTable",   "OrdreTable",    "OrdreVareTable",   "Fakturatable",
        "FakturaVareTable",  "InnkjopTable",  "InnkjopVareTable", "KalkulerTable",
        "KalkulerVaretable", "ReiseTable",    "UtleggTable"};
    return names;
}

// The rules' data module: every table the rules touch, unless the test names fewer.
class TestDataModule : public CatalogueDataModule {
public:
    TestDataModule(std::unique_ptr<cs::Database> db, const QString& alias, bool create,
                   const QStringList& components = RuleComponents())
        : CatalogueDataModule(std::move(db), alias, create, components) {}
};

// Where the tests' databases live: a folder of embedded files, or a fresh schema on the
// server named by ORVIKA_TEST_PG.
struct TestPlace {
    bool server = false;
    QTemporaryDir dir;
    QString alias;
    QString conninfo;

    explicit TestPlace(bool onServer) : server(onServer) {
        if (server) {
            conninfo = qEnvironmentVariable("ORVIKA_TEST_PG");
            alias = QStringLiteral("rules_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        } else {
            alias = QStringLiteral("Firmadata");
        }
    }
    bool available() const { return !server || !conninfo.isEmpty(); }
    // A new connection; the first one also adds the alias.
    std::unique_ptr<cs::Database> connect(bool first) {
        if (server) {
            auto db = cs::Database::openServer(conninfo);
            if (first)
                db->addAlias(alias);
            return db;
        }
        auto db = cs::Database::openEmbedded(dir.path() + QStringLiteral("/etc"));
        if (first)
            db->addAlias(alias, dir.path() + QStringLiteral("/firmadata"));
        return db;
    }
};

} // namespace orvika::test
