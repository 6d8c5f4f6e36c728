#pragma once
// A data module of our own over real tables of the catalogue: every table the rules touch,
// in one alias of an embedded database (or a PostgreSQL schema), with the catalogue's
// master links, the working-time values given by the test.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "storage/database.h"
#include "storage/table.h"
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

class TestDataModule : public cd::DataModule {
public:
    // Connects to the database; `create` makes the tables (the first connection does).
    TestDataModule(std::unique_ptr<cs::Database> db, const QString& alias, bool create,
                   const QStringList& components = RuleComponents())
        : m_db(std::move(db)), m_alias(alias) {
        for (const QString& c : components) {
            const cs::TableDef* def = cd::CatalogueTable(c);
            if (create)
                m_db->createTable(alias, *def);
            cs::TableDef plain = *def;
            auto t = std::make_unique<cs::Table>(*m_db, plain);
            t->setDatabaseName(alias);
            m_tables.insert(c.toLower(), t.get());
            m_owned.push_back(std::move(t));
        }
        for (auto& t : m_owned) {
            const auto& m = t->definition().master;
            if (!m.masterComponent.isEmpty())
                if (cs::Table* master = table(m.masterComponent))
                    t->setMaster(master, m.masterField, m.detailField);
        }
    }
    ~TestDataModule() override {
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
            it->reset();
    }

    void openAll() {
        for (auto& t : m_owned)
            t->open();
    }
    // The rules go after the tables close and before the connection does.
    void closeAll() {
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
            (*it)->close();
    }

    cs::Table* table(const QString& componentName) override {
        return m_tables.value(componentName.toLower());
    }
    cs::Table& operator[](const char* component) { return *table(QString::fromLatin1(component)); }
    cs::Database& database() override { return *m_db; }
    QDate workingDate() const override { return m_workingDate; }
    const cd::WorkTimeValues& workTime() const override { return m_work; }

    cd::WorkTimeValues m_work;
    QDate m_workingDate = QDate::currentDate();

private:
    std::unique_ptr<cs::Database> m_db;
    QString m_alias;
    QHash<QString, cs::Table*> m_tables;
    std::vector<std::unique_ptr<cs::Table>> m_owned;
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
