// Every table of the catalogue becomes a real table on both backends, and every stored
// field takes a value of its type and gives it back after a reopen.

#include "database/catalogue/catalogue.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"
#include "support/servers.h"
#include "support/tempprofile.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace orvika::core;
using storage::FieldType;

namespace {

// One test walks the catalogue on a database from connect(), whose backend is chosen when the file
// is compiled. For each table it creates the table, fills one row from sample(), posts, reopens
// and compares field by field, then tries an overlong text. sample() gives the same value for the
// same field and row, so the expected values are made anew instead of being kept. A null pointer
// from connect() means no server is named, and the test checks for it before using the database.
std::unique_ptr<storage::Database> connect(QTemporaryDir& dir, QString& alias) {
#if ORVIKA_SCHEMA_ON_PG
    const QString conninfo = qEnvironmentVariable("ORVIKA_TEST_PG");
    if (conninfo.isEmpty())
        return nullptr;
    auto db = storage::Database::openServer(conninfo);
    // Twelve random hex digits keep runs that share a server out of each other's schemas.
    alias = QStringLiteral("cat_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    db->addAlias(alias);
    return db;
#else
    auto db = storage::Database::openEmbedded(dir.path() + QStringLiteral("/etc"));
    alias = QStringLiteral("Vindral");
    db->addAlias(alias, dir.path() + QStringLiteral("/data/ff2"));
    return db;
#endif
}

// A value that fills the field to its limits.
QVariant sample(const storage::FieldDef& f, int row) {
    switch (f.type) {
    case FieldType::String:
        // The row's last digit replaces the first letter, so the length stays at f.size: size 5
        // and row 1 give "1ØØØØ". Ø takes two bytes in UTF-8, so a column that counted bytes would
        // be too short.
        return QString(f.size, QChar(u'Ø')).replace(0, 1, QString::number(row % 10));
    case FieldType::Integer:
    case FieldType::AutoInc:
        return 2147483647 - row;
    case FieldType::Smallint:
        return -32768 + row;
    case FieldType::Word:
        // Row 1 gives 65534, which would come back negative if it were stored as a signed 16-bit
        // number.
        return 65535 - row;
    case FieldType::Float:
    case FieldType::Currency:
        // A fraction of .25 is exact in binary, so no rounding comes from the sample itself.
        return 1234567.25 + row;
    case FieldType::Boolean:
        return true;
    case FieldType::Date:
        return QDateTime(QDate(2026, 12, 22), QTime(0, 0));
    case FieldType::Time:
        return QDateTime(QDate(1899, 12, 30), QTime(13, 45, 10));
    case FieldType::DateTime:
        return QDateTime(QDate(2026, 12, 22), QTime(7, 30, 15));
    case FieldType::Memo:
        return QStringLiteral("Notat med æøå\nog flere linjer");
    case FieldType::Graphic:
    case FieldType::Blob:
        // The length is given because the data holds a zero byte, where a plain C string would
        // end.
        return QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11);
    }
    return {};
}

} // namespace

TEST(CatalogueSchema, EveryTableTakesAndGivesBackEveryFieldAtItsLimits) {
    orvika::test::EnsureCoreApplication();
    // Declared before db, so the folder is removed only after the database object is gone.
    QTemporaryDir dir;
    QString alias;
    auto db = connect(dir, alias);
    ORVIKA_REQUIRE_SERVER(db, "no PostgreSQL server (ORVIKA_TEST_PG)");
    for (const storage::TableDef& def : database::Catalogue()) {
        SCOPED_TRACE(def.tableName.toStdString());
        ASSERT_NO_THROW(db->createTable(alias, def));
        ASSERT_TRUE(db->tableExists(alias, def.tableName));
        storage::TableDef plain = def;
        // Without its master a detail table can be opened and filled alone, with no parent row to
        // follow.
        plain.master = {};
        storage::Table t(*db, plain);
        t.setDatabaseName(alias);
        ASSERT_NO_THROW(t.open());
        t.append();
        // Fields kept only for the shared layout exist as columns but are neither read nor
        // written by this program.
        for (const auto& f : def.fields) {
            if (!f.calculated && !f.unused) {
                ASSERT_NO_THROW(t.field(f.name).setValue(sample(f, 1))) << f.name.toStdString();
            }
        }
        ASSERT_NO_THROW(t.post());
        // Closing and opening again makes the values come from storage and not from the record
        // just edited.
        t.close();
        t.open();
        t.first();
        ASSERT_EQ(t.recordCount(), 1);
        for (const auto& f : def.fields) {
            if (f.calculated || f.unused)
                continue;
            SCOPED_TRACE(f.name.toStdString());
            const QVariant want = sample(f, 1);
            storage::Field got = t.field(f.name);
            switch (f.type) {
            case FieldType::String:
            case FieldType::Memo:
                EXPECT_EQ(got.asString(), want.toString());
                break;
            case FieldType::Float:
            case FieldType::Currency:
                EXPECT_DOUBLE_EQ(got.asFloat(), want.toDouble());
                break;
            case FieldType::Boolean:
                EXPECT_TRUE(got.asBoolean());
                break;
            case FieldType::Date:
            case FieldType::DateTime:
                EXPECT_EQ(got.asDateTime(), want.toDateTime());
                break;
            case FieldType::Time:
                // Only the clock time counts for a Time field; the date in the sample is just a
                // carrier.
                EXPECT_EQ(got.asDateTime().time(), want.toDateTime().time());
                break;
            case FieldType::Graphic:
            case FieldType::Blob:
                EXPECT_EQ(got.asBytes(), want.toByteArray());
                break;
            default:
                // Integer, AutoInc, Smallint and Word end here and are compared as 64-bit numbers,
                // wide enough for both signed and unsigned limits.
                EXPECT_EQ(got.asInteger(), want.toLongLong());
                break;
            }
        }
        // One character more than a String field holds is cut, never an error.
        for (const auto& f : def.fields) {
            if (f.type != FieldType::String || f.calculated || f.unused)
                continue;
            t.edit();
            t.field(f.name).setAsString(QString(f.size + 1, QLatin1Char('x')));
            // Checked before any post(), so the cut happens on assignment: with size 5, six
            // letters go in and five are read back.
            EXPECT_EQ(t.field(f.name).asString().size(), f.size) << f.name.toStdString();
            t.cancel();
            // The first stored String field is enough for each table.
            break;
        }
        t.close();
    }
}
