/*
 * Gives each parameterized storage test its own database and clears it away afterwards. SetUp
 * draws a random alias, connects to the backend named by the test parameter, registers the alias
 * on a folder under the temporary directory and creates two empty tables there. Tests then build
 * Table objects from the same definitions through makeTable, which uses m_db unless another
 * connection is passed. TearDown drops the server schema while m_db is still connected and only
 * then releases it.
 */
#include "storagefixture.h"
#include "support/servers.h"

#include <QDir>
#include <QRandomGenerator>
#include <unistd.h>

using namespace orvika::core::storage;

namespace orvika::test {

std::string backendName(const ::testing::TestParamInfo<BackendKind>& info) {
    return info.param == BackendKind::SQLite ? "sqlite" : "postgres";
}

void StorageTest::SetUp() {
    // Process id plus a random number below 1000000000, so test processes running side by side on
    // one server do not share a schema.
    m_alias = QStringLiteral("t_%1_%2").arg(getpid()).arg(QRandomGenerator::global()->generate() %
                                                          1000000000u);
    if (kind() == BackendKind::PostgreSQL) {
        m_pg = qEnvironmentVariable("ORVIKA_TEST_PG");
        ORVIKA_REQUIRE_SERVER(!m_pg.isEmpty(), "ORVIKA_TEST_PG not set");
    }
    ASSERT_TRUE(m_dir.isValid());
    m_db = connect();
    m_db->addAlias(m_alias, m_dir.filePath(QStringLiteral("data")));
    m_db->createTable(m_alias, leverDef());
    m_db->createTable(m_alias, kontaktDef());
}

void StorageTest::TearDown() {
    // m_db is still null when SetUp stopped before connecting, and then there is no schema to
    // drop.
    if (m_db && kind() == BackendKind::PostgreSQL) {
        try {
            // CASCADE takes the tables along with the schema. A failed drop is swallowed, so
            // cleanup cannot turn a passed test into a failed one.
            orvika::core::storage::raw::backend(*m_db).exec(
                QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(m_alias.toLower()));
        } catch (const Error&) {
        }
    }
    m_db.reset();
}

std::unique_ptr<Database> StorageTest::connect() const {
    if (kind() == BackendKind::PostgreSQL)
        return Database::openServer(m_pg);
    return Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
}

TableDef StorageTest::leverDef() const {
    TableDef d;
    d.componentName = QStringLiteral("FirmaTable");
    d.tableName = QStringLiteral("Lever");
    d.activeIndex = QStringLiteral("Navn");
    auto add = [&](const char* n, FieldType t, int size = 0) {
        FieldDef f;
        f.name = QString::fromUtf8(n);
        f.type = t;
        f.size = size;
        d.fields.push_back(f);
        // Points into the vector, so it holds only until the next add call; the two uses below set
        // one flag at once and let it go.
        return &d.fields.back();
    };
    add("Navn", FieldType::String, 30);
    add("Postnr", FieldType::String, 6);
    add("Nr", FieldType::Integer);
    add("Kunde", FieldType::Boolean);
    add("Leverandor", FieldType::Boolean);
    add("Utstyr", FieldType::Boolean);
    add("Saldo", FieldType::Float);
    add("aktiv", FieldType::Smallint);
    add("KontoInn", FieldType::Word);
    add("Dato", FieldType::DateTime);
    add("Notat", FieldType::Memo);
    add("Bilde", FieldType::Graphic);
    add("Bransje", FieldType::String, 30)->required = false;
    add("KODE", FieldType::String, 10)->calculated = true;
    return d;
}

TableDef StorageTest::kontaktDef() const {
    TableDef d;
    d.componentName = QStringLiteral("KontaktTable");
    d.tableName = QStringLiteral("Kontakt");
    d.activeIndex = QStringLiteral("Nr");
    FieldDef nr;
    nr.name = QStringLiteral("Nr");
    nr.type = FieldType::Integer;
    FieldDef k;
    k.name = QStringLiteral("Kontakt");
    k.type = FieldType::String;
    k.size = 30;
    k.required = true;
    d.fields = {nr, k};
    return d;
}

std::unique_ptr<Table> StorageTest::makeTable(const TableDef& def, Database* db) {
    auto t = std::make_unique<Table>(db ? *db : *m_db, def);
    // The definition names the table but not where it lives; the alias supplies that, so it has to
    // be set before open.
    t->setDatabaseName(m_alias);
    return t;
}

void StorageTest::addCompanies(const QStringList& names) {
    auto t = makeTable(leverDef());
    t->open();
    int nr = 1;
    for (const QString& n : names) {
        t->append();
        t->field(QStringLiteral("Navn")).setAsString(n);
        t->field(QStringLiteral("Nr")).setAsInteger(nr++);
        t->post();
    }
}

QStringList StorageTest::namesInOrder(Table& t) {
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.field(QStringLiteral("Navn")).asString();
    return out;
}

} // namespace orvika::test
