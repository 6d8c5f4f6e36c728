/*
 * Builds a fresh database in a temporary directory for each test and fills its one table in two
 * ways: record by record through Table, or in bulk through raw SQL. The same definition creates
 * the table and opens it, so the columns agree throughout. Tests add their rows first and then
 * call openTable, whose result the fixture owns until teardown.
 */
#include "widgetfixture.h"

using namespace orvika::core::storage;

namespace orvika::test {

void WidgetTest::SetUp() {
    // A failure here ends SetUp with m_db still null; TearDown still runs, and resetting empty
    // pointers does nothing.
    ASSERT_TRUE(m_dir.isValid());
    m_db = Database::openEmbedded(m_dir.filePath(QStringLiteral("etc")));
    m_db->addAlias(m_alias, m_dir.filePath(QStringLiteral("data")));
    m_db->createTable(m_alias, firmaDef());
}

void WidgetTest::TearDown() {
    // The table was built on a reference to the database, so it has to go first.
    m_table.reset();
    m_db.reset();
}

// Field order matters: the model tests address columns by number, with Saldo as column 4.
TableDef WidgetTest::firmaDef() {
    TableDef d;
    d.componentName = QStringLiteral("FirmaTable");
    d.tableName = QStringLiteral("Firma");
    d.activeIndex = QStringLiteral("Navn");
    // Each returned reference is used within its own statement, before the next push_back.
    auto add = [&](const char* name, FieldType t, int size = 0) -> FieldDef& {
        FieldDef f;
        f.name = QString::fromUtf8(name);
        f.type = t;
        f.size = size;
        d.fields.push_back(f);
        return d.fields.back();
    };
    add("Navn", FieldType::String, 30).label = QStringLiteral("Firmanavn");
    add("Nr", FieldType::Integer);
    add("Fastkunde", FieldType::Boolean).displayFormat = QStringLiteral("Ja;Nei");
    add("Kreditt", FieldType::Boolean);
    add("Saldo", FieldType::Float).money = true;
    add("Pris", FieldType::Float).displayFormat = QStringLiteral("0.00");
    add("Aktiv", FieldType::Smallint);
    add("Notat", FieldType::Memo).visible = false;
    add("Bilde", FieldType::Graphic).visible = false;
    return d;
}

// The recursive query counts from 1 to `rows`, which must be at least 1 because the first row
// comes before the limit is tested. Six-digit padding makes name order equal number order up to
// 999999. Fields not listed stay unwritten.
void WidgetTest::fillNumbered(int rows) {
    const QString ref =
        orvika::core::storage::raw::backend(*m_db).tableRef(m_alias, QStringLiteral("Firma"));
    orvika::core::storage::raw::backend(*m_db).exec(
        QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
            "INSERT INTO %2 (\"Navn\", \"Nr\", \"Saldo\") "
            "SELECT printf('Firma %06d', x), x, x * 1.5 FROM n")
            .arg(rows)
            .arg(ref));
}

void WidgetTest::addCompany(const QString& name, int nr, bool fastkunde, bool kreditt) {
    Table t(*m_db, firmaDef());
    t.setDatabaseName(m_alias);
    t.open();
    t.append();
    t.field(QStringLiteral("Navn")).setAsString(name);
    t.field(QStringLiteral("Nr")).setAsInteger(nr);
    t.field(QStringLiteral("Fastkunde")).setAsBoolean(fastkunde);
    t.field(QStringLiteral("Kreditt")).setAsBoolean(kreditt);
    // Both amounts derive from nr, so tests can predict them: 12001 gives 123010.25 and
    // 4000.333...
    t.field(QStringLiteral("Saldo")).setAsFloat(nr * 10.25);
    t.field(QStringLiteral("Pris")).setAsFloat(nr / 3.0);
    t.post();
    t.close();
}

// A second call destroys the table from the first, so references to that one end there.
Table& WidgetTest::openTable() {
    m_table = std::make_unique<Table>(*m_db, firmaDef());
    m_table->setDatabaseName(m_alias);
    m_table->open();
    return *m_table;
}

} // namespace orvika::test
