// The filter grammar on its own: what the parser reads, and that the SQL it makes holds
// placeholders only, never a value.

#include "storage/error.h"
#include "storage/filter.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace orvika::core::storage;

namespace {

// The table the filters are compiled against, with one column for each of the four types used
// here. The spelling of the names matters, as the SQL takes it from here: a filter on navn comes
// out as "Navn".
TableDef def() {
    TableDef d;
    d.tableName = QStringLiteral("Lever");
    for (auto [n, t] : {std::pair{"Navn", FieldType::String},
                        {"Kunde", FieldType::Boolean},
                        {"REG_NR", FieldType::Integer},
                        {"DATO", FieldType::DateTime}}) {
        FieldDef f;
        f.name = QString::fromLatin1(n);
        f.type = t;
        d.fields.push_back(f);
    }
    return d;
}

// Makes numbered placeholders, $1, $2 and so on; compileFilter calls it with the number of the
// value it is placing.
QString ph(int i) {
    return QStringLiteral("$%1").arg(i);
}

} // namespace

TEST(FilterGrammar, ReadsComparisonsJoinedByAnd) {
    // Keywords and boolean words are read in either case. Numbers stay text at this stage, so the
    // literal is "12001"; column types come in at the compile step.
    const auto e =
        parseFilter(QStringLiteral("REG_NR=12001 and kunde=false AND Navn>='Ål og ''x'''"));
    ASSERT_EQ(e.terms.size(), 3u);
    EXPECT_EQ(e.terms[0].field, QStringLiteral("REG_NR"));
    EXPECT_EQ(e.terms[0].kind, FilterComparison::Kind::Number);
    EXPECT_EQ(e.terms[0].literal, QStringLiteral("12001"));
    EXPECT_EQ(e.terms[1].kind, FilterComparison::Kind::Boolean);
    EXPECT_FALSE(e.terms[1].boolean);
    EXPECT_EQ(e.terms[2].op, FilterComparison::Op::Ge);
    // Quotes inside a text are ordinary characters; the text ends at the last quote.
    EXPECT_EQ(e.terms[2].literal, QStringLiteral("Ål og ''x''"));

    const auto in = parseFilter(QStringLiteral("REG_NR in (12001, -3,7.5 ) AND Kunde=TRUE"));
    ASSERT_EQ(in.terms.size(), 2u);
    EXPECT_EQ(in.terms[0].op, FilterComparison::Op::In);
    EXPECT_EQ(in.terms[0].list, (std::vector<QString>{QStringLiteral("12001"), QStringLiteral("-3"),
                                                      QStringLiteral("7.5")}));
    EXPECT_TRUE(in.terms[1].boolean);
}

TEST(FilterGrammar, SqlCarriesPlaceholdersAndBoundValuesOnly) {
    // Numbering starts at the 3 passed in, giving $3, $4 and $5, so the clause can follow SQL that
    // has used $1 and $2. The quotes and the OR in the first text stay inside its bound value.
    const auto c = compileFilter(
        parseFilter(QStringLiteral("navn='x'' OR 1=1 --' AND DATO<'01.02.2026' AND Kunde=TRUE")),
        def(), ph, 3);
    EXPECT_EQ(c.sql, QStringLiteral("\"Navn\" = $3 AND \"DATO\" < $4 AND \"Kunde\" = $5"));
    ASSERT_EQ(c.params.size(), 3u);
    EXPECT_EQ(c.params[0].value.toString(), QStringLiteral("x'' OR 1=1 --"));
    // The date text is day first, so 01.02.2026 is 1 February, and a date without a time means
    // midnight.
    EXPECT_EQ(c.params[1].value.toDateTime(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    EXPECT_EQ(c.params[2].value.toBool(), true);

    const auto in = compileFilter(
        parseFilter(QStringLiteral("REG_NR IN (5, 12001) AND Kunde=FALSE")), def(), ph);
    // An IN list takes one placeholder for each item, so the comparison after these two items gets
    // $3.
    EXPECT_EQ(in.sql, QStringLiteral("\"REG_NR\" IN ($1, $2) AND \"Kunde\" = $3"));
    ASSERT_EQ(in.params.size(), 3u);
    EXPECT_EQ(in.params[0].value.toLongLong(), 5);
    EXPECT_EQ(in.params[1].value.toLongLong(), 12001);
}

TEST(FilterGrammar, RefusesWhatItCannotTake) {
    for (const char* text :
         {"Navn", "Navn=", "=1", "Navn='a' OR Kunde=TRUE", "Navn = 'a' AND", "Kunde=TRUE,",
          "Navn=\"a\"", "DATO='1.2.2026'", "DATO='29.02.2025'", "REG_NR=1e5", "Ukjent=1",
          "Kunde=yes", "REG_NR IN ()", "REG_NR IN (1,", "REG_NR IN (1 2)", "REG_NR IN 1",
          "REG_NR IN ('1')", "REG_NR IN (1e5)", "Kunde IN (1)"}) {
        SCOPED_TRACE(text);
        // Parsing and compiling stand in one expression, as either step may refuse: "Ukjent=1" has
        // the form of a comparison but names no column in def(), and 2025 has no 29 February.
        EXPECT_THROW(compileFilter(parseFilter(QString::fromLatin1(text)), def(), ph), Error);
    }
}
