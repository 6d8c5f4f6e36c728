// The imports on a PostgreSQL register (the server of scripts/test): numbering by the record
// rules, the duplicate check through the server's collation, undo from the log table, and
// the rows read back with psql.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/rules/recordrules.h"
#include "exchange/addressimport.h"
#include "exchangefixture.h"
#include "storage/backend.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"
#include "support/printto.h"
#include "support/scriptedui.h"
#include "support/servers.h"
#include "support/tempprofile.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <unistd.h>

namespace ex = orvika::core::exchange;
namespace st = orvika::core::storage;
namespace cd = orvika::core::database;
using orvika::test::exchange::RunTool;

namespace {

// Hands the import its tables by component name, ignoring case, and null for a name it does not
// hold. The test fills the public members itself, in the order Lever, Kontakt, and lever() and the
// master link rely on those positions.
class PgModule : public cd::DataModule {
public:
    st::Table* table(const QString& name) override {
        for (auto& t : tables)
            if (t->componentName().compare(name, Qt::CaseInsensitive) == 0)
                return t.get();
        return nullptr;
    }
    st::Database& database() override { return *db; }
    QDate workingDate() const override { return QDate::currentDate(); }
    const cd::WorkTimeValues& workTime() const override { return work; }

    // Declared before the tables, which are built on it: members are destroyed in reverse order,
    // so the tables go first.
    std::unique_ptr<st::Database> db;
    std::vector<std::unique_ptr<st::Table>> tables;
    cd::WorkTimeValues work;
};

class PgImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_conninfo = qEnvironmentVariable("ORVIKA_TEST_PG");
        ORVIKA_REQUIRE_SERVER(!m_conninfo.isEmpty(), "ORVIKA_TEST_PG not set");
        // The process id and a random number keep runs that share one server apart. The alias
        // serves as the schema name, and the SQL in this file writes it in lower case.
        m_alias = QStringLiteral("imp_%1_%2")
                      .arg(getpid())
                      .arg(QRandomGenerator::global()->generate() % 1000000u);
        m_dm.db = st::Database::openServer(m_conninfo);
        m_dm.db->addAlias(m_alias);
        for (const char* name : {"Lever", "Kontakt"}) {
            const st::TableDef* def = cd::CatalogueTable(QString::fromLatin1(name));
            m_dm.db->createTable(m_alias, *def);
            m_dm.tables.push_back(std::make_unique<st::Table>(*m_dm.db, *def));
            m_dm.tables.back()->setDatabaseName(m_alias);
        }
        lever().open();
        // This row is posted before the record rules are installed, so it is stored with the
        // number 20001 and nothing added by them.
        lever().append();
        lever().field(QStringLiteral("Navn")).setAsString(QStringLiteral("Fjord AS"));
        lever().field(QStringLiteral("E_Mail")).setAsString(QStringLiteral("post@fjord.no"));
        lever().field(QStringLiteral("Nr")).setAsInteger(20001);
        lever().post();
        m_dm.tables[1]->open();
        m_dm.tables[1]->setMaster(&lever(), QStringLiteral("Nr"), QStringLiteral("Nr"));
        cd::InstallRecordRules(m_dm);
    }
    void TearDown() override {
        // The rules come off while the tables they work on still exist. The checks on the table
        // count and the database matter because TearDown also runs when SetUp stopped early, with
        // nothing made yet.
        cd::RemoveRecordRules();
        if (m_dm.tables.size() > 1)
            m_dm.tables[1]->setMaster(nullptr, QString(), QString());
        for (auto& t : m_dm.tables)
            t->close();
        m_dm.tables.clear();
        if (m_dm.db) {
            // A failed drop must not throw out of TearDown, or the database below would not be
            // released.
            try {
                st::raw::backend(*m_dm.db).exec(
                    QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(m_alias.toLower()));
            } catch (const st::Error&) {
            }
        }
        m_dm.db.reset();
    }
    st::Table& lever() { return *m_dm.tables[0]; }
    // Reads through a connection of its own, so it sees only what the import has committed. The
    // -At switch gives bare rows with fields parted by |, without headings or a row count, which
    // is why an empty field shows as two bars together.
    QString psql(const QString& sql) {
        const auto r = RunTool(QStringLiteral("psql"),
                               {m_conninfo, QStringLiteral("-At"), QStringLiteral("-c"), sql});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }

    orvika::test::TempProfile m_profile;
    orvika::test::ScriptedUi m_ui;
    QString m_conninfo, m_alias;
    PgModule m_dm;
};

TEST_F(PgImportTest, ImportsThroughTheRulesFindsTheDuplicateAndUndoes) {
    QBuffer in;
    // The first card shares its company and, apart from case, its e-mail address with the row from
    // SetUp. The second is new and carries letters outside ASCII in its name, company and town.
    in.setData("BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Fjord AS\r\nEMAIL:POST@fjord.no\r\nEND:VCARD\r\n"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ødegård;Åse;;;\r\nORG:Blåbær AS\r\n"
               "ADR;TYPE=WORK:;;Strandveien 12;Tromsø;;9007;\r\nEND:VCARD\r\n");
    in.open(QIODevice::ReadOnly);
    ex::ImportPlan plan = ex::PlanImport(ex::ImportFormat::VCard,
                                         ex::ParseImport(ex::ImportFormat::VCard, in), lever());
    ASSERT_EQ(plan.rows.size(), 2u);
    // The e-mail differs in case only: the server's collation finds it.
    EXPECT_EQ(plan.rows[0].match, ex::ImportMatch::Duplicate);
    EXPECT_EQ(plan.rows[0].existingNr, 20001);
    // The first row would otherwise be added as a second Fjord AS. Skipped, it leaves one new
    // company, which takes 20002, the number after the highest one there.
    ex::ChooseForDuplicates(plan, ex::ImportChoice::Skip);
    plan.fileName = QStringLiteral("kort.vcf");
    const ex::ImportOutcome out = ex::RunImport(plan, m_dm, {});
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(psql(QStringLiteral("SELECT \"Nr\", \"Navn\", \"Kontakt\", \"Gateadresse\", "
                                  "\"Postnr\", \"Poststed\" FROM \"%1\".\"Lever\" ORDER BY \"Nr\"")
                       .arg(m_alias.toLower())),
              QStringLiteral("20001|Fjord AS||||\n20002|Blåbær AS|Åse Ødegård|Strandveien "
                             "12|9007|Tromsø\n"));
    const auto last = ex::LastImport(*m_dm.db, m_alias);
    ASSERT_TRUE(last);
    // Only the company the import added is taken back. The skipped duplicate was there before, so
    // one row remains.
    EXPECT_EQ(ex::UndoImport(*m_dm.db, m_alias, last->id).companiesRemoved, 1);
    EXPECT_EQ(psql(QStringLiteral("SELECT count(*) FROM \"%1\".\"Lever\"").arg(m_alias.toLower())),
              QStringLiteral("1\n"));
}

} // namespace
