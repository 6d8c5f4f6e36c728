// The XML writer, the HTML pieces and the SQL generator, on buffers and on real tables,
// with the documents read back by xmllint and tidy.

#include "exchange/html.h"
#include "exchange/sqlgen.h"
#include "exchange/tablexml.h"
#include "exchange/xmlwriter.h"
#include "exchangefixture.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ex = orvika::core::exchange;
namespace st = orvika::core::storage;
using orvika::test::exchange::ExchangeTest;
using orvika::test::exchange::RunTool;

namespace {

// Ends each line with CR LF, the last one too, so a document that lacks its final line break does
// not match. The literals are copied as bytes, so any non-ASCII text in them must already be
// UTF-8.
QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* l : lines)
        out += QByteArray(l) + "\r\n";
    return out;
}

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

TEST(XmlWriterTest, WritesTheDocumentLineByLine) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ex::XmlWriter w;
    ASSERT_TRUE(w.create(&buf, QStringLiteral("Vindral"), QStringLiteral("stil.css")));
    // The attribute text is given ready-made and goes to the next element opened: Lever carries
    // it, while Navn and the end tag of Lever do not.
    w.setAttributes(QStringLiteral("a=\"1\""));
    w.openElement(QStringLiteral("Lever"));
    w.valueElement(QStringLiteral("Navn"), u8("Blåbær AS"));
    w.valueElement(QStringLiteral("Notat"), u8("A & B <c> \"d\""));
    // A null value still gives its element, written as a start and an end tag on one line.
    w.valueElement(QStringLiteral("Tom"), QString());
    // Without a name this ends the innermost open element, here Lever. The root stays open until
    // close() writes its end tag.
    w.closeElement();
    EXPECT_TRUE(w.close());
    // The root has no tab and each level below it adds one. Double quotes stay as they are in
    // element text, while &, < and > are escaped. The Navn literal is split after \xa5 because a
    // hex escape takes every hex digit that follows, and the b of "bær" is one.
    EXPECT_EQ(bytes, crlf({"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>",
                           "<?xml-stylesheet href=\"stil.css\" type=\"text/css\" ?>", "<Vindral>",
                           "\t<Lever a=\"1\">",
                           "\t\t<Navn>Bl\xc3\xa5"
                           "b\xc3\xa6r AS</Navn>",
                           "\t\t<Notat>A &amp; B &lt;c&gt; \"d\"</Notat>", "\t\t<Tom></Tom>",
                           "\t</Lever>", "</Vindral>"}));
}

TEST(XmlWriterTest, IndentsAtMostElevenTabsAndSkipsTheHeaderOnce) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ex::XmlWriter w;
    // Has to come before create(), which would otherwise write the header. It leaves out the root
    // element as well as the XML declaration: the name "Ignored" appears nowhere in the lines
    // counted below.
    w.skipHeader();
    ASSERT_TRUE(w.create(&buf, QStringLiteral("Ignored")));
    // Element e0 opens at depth 0 with one tab, as if the root were there, so the tabs are the
    // depth plus one until the limit: e9 has 10, e10 has 11, and e11 would have 12 but stays at
    // 11.
    for (int i = 0; i < 12; ++i)
        w.openElement(QStringLiteral("e%1").arg(i));
    w.valueElement(QStringLiteral("v"), QStringLiteral("x"));
    for (int i = 11; i >= 0; --i)
        w.closeElement(QStringLiteral("e%1").arg(i));
    EXPECT_EQ(w.depth(), 0);
    EXPECT_TRUE(w.close());
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 26); // 12 + 1 + 12 lines and the empty rest after the last CR LF
    // Counts tabs as the length lost when they are removed. replace() changes the array it is
    // called on, so it works on the copy from sliced(0) and leaves the line alone.
    auto tabs = [](const QByteArray& l) {
        return int(l.size() - l.sliced(0).replace('\t', "").size());
    };
    // The split takes away the LF and leaves the CR, which is why the expected lines end in \r.
    EXPECT_EQ(lines[0], "\t<e0>\r");
    EXPECT_EQ(tabs(lines[9]), 10);  // depth 9
    EXPECT_EQ(tabs(lines[10]), 11); // depth 10: the limit
    EXPECT_EQ(tabs(lines[12]), 11); // the value at depth 12
    EXPECT_EQ(lines[24], "\t</e0>\r");

    // The switch cleared itself: the next document has its header again.
    QByteArray second;
    QBuffer buf2(&second);
    buf2.open(QIODevice::WriteOnly);
    w.create(&buf2, QStringLiteral("R"));
    w.close();
    // No stylesheet was given to create(), so there is no stylesheet line. A root without content
    // still takes two lines.
    EXPECT_EQ(second, crlf({"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", "<R>",
                            "</R>"}));
}

TEST(XmlWriterTest, AnyValueGivesAWellFormedDocument) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.xml"));
    ex::XmlWriter w;
    ASSERT_TRUE(w.create(file, QStringLiteral("Vindral")));
    w.openElement(QStringLiteral("Lever"));
    // Each value is a different risk to the document: "]]>" may not stand unescaped in XML text,
    // and XML 1.0 allows \x01 and \x02 in no form, not even as character references, so the parser
    // would refuse the file if they came through.
    const char* values[] = {"Ærø & Søn <AS>",       "a]]>b",          "\"sitat\" 'enkel'",
                            "back\\slash",          "tab\there",      "linje1\r\nlinje2",
                            "kontroll\x01\x02tegn", "€ – “typografi”"};
    for (const char* v : values)
        w.valueElement(QStringLiteral("Verdi"), u8(v));
    // A null name works like no name: the innermost element is closed with its own tag, or xmllint
    // would report a mismatch.
    w.closeElement(QString());
    // The document has to be complete on disk before another process reads it.
    ASSERT_TRUE(w.close());
    const auto r = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The first value is read back with its entities decoded, which shows that escaping kept the
    // text. The other values are tested for well-formedness alone. xmllint ends its output with a
    // line break, hence the trimming.
    const auto text =
        RunTool(QStringLiteral("xmllint"),
                {QStringLiteral("--xpath"), QStringLiteral("string(//Verdi[1])"), file});
    EXPECT_EQ(QString::fromUtf8(text.out).trimmed(), u8("Ærø & Søn <AS>"));
}

TEST(XmlWriterTest, ReportsAFileItCannotMakeOrFinish) {
    QTemporaryDir dir;
    QList<std::pair<int, QString>> reported;
    ex::XmlWriter w;
    // The hook is set before the first create(), so that a failure to make the file is caught too.
    // It appends to the list, and the sizes checked below show that each failure is reported once.
    w.setErrorHook([&](int code, const QString& msg) { reported.append({code, msg}); });

    const QString missing = dir.filePath(QStringLiteral("finnes-ikke/a.xml"));
    EXPECT_FALSE(w.create(missing, QStringLiteral("R")));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], std::make_pair(7002, QStringLiteral("Kan ikke lage ") + missing));

    const QString sub = dir.filePath(QStringLiteral("borte"));
    ASSERT_TRUE(QDir().mkpath(sub));
    ASSERT_TRUE(w.create(sub + QStringLiteral("/a.xml"), QStringLiteral("R")));
    // The folder goes while the writer has its file open. The platform allows that, and the
    // failure comes out at close(), whose return value and report are both checked.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    EXPECT_FALSE(w.close());
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[1], std::make_pair(7004, QStringLiteral("Feil under lukking av fil")));
}

TEST(HtmlTest, PiecesAreTheirTextsWithEveryValueEscaped) {
    // The texts are compared character by character, so the two spaces in the bordered table tag
    // and the space after a cell's value count as well. Unlike the XML text above, double quotes
    // become &quot; here.
    const struct {
        QString piece, text;
    } cases[] = {
        {ex::HtmlPageHead(QStringLiteral("Lever")),
         QStringLiteral(
             "<html><head><meta Name=\"Generator\" "
             "Content=\"Brattoli\"><title>Lever</title></head><body bgcolor=\"#FFFFFF\">")},
        {ex::HtmlHeading(QStringLiteral("A&B")),
         QStringLiteral("<font size=6><b>A&amp;B</b></font>")},
        {ex::HtmlTableStart(true), QStringLiteral("<table  border=1 cellpadding=3 width=100%>")},
        {ex::HtmlTableStart(false), QStringLiteral("<table cellpadding=3 width=100%>")},
        {ex::HtmlRowStart(), QStringLiteral("<tr>")},
        {ex::HtmlRowEnd(), QStringLiteral("</tr>")},
        {ex::HtmlHeaderCell(QStringLiteral("\"Navn\""), 40),
         QStringLiteral("<td width=40 align=left valign=top bgcolor=#E1E100><p "
                        "align=left><b>&quot;Navn&quot;</b></td>")},
        {ex::HtmlCell(QStringLiteral("<b>x</b>")),
         QStringLiteral("<td align=left valign=top>&lt;b&gt;x&lt;/b&gt; </td>")},
        {ex::HtmlTableEnd(), QStringLiteral("</table>")},
        {ex::HtmlPageEnd(), QStringLiteral("</body></html>")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.piece, c.text);
}

TEST(HtmlTest, APageOfHostileTextsHasNoErrorsForTidy) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Unescaped, this would end the cell and the table and start a script. It is put in all four
    // places that take a text: title, heading, header cell and cell.
    const QString hostile = u8("</td></table><script>alert(\"x\")</script> & \"Ærlig\"");
    for (const QString& piece :
         {ex::HtmlPageHead(hostile), ex::HtmlHeading(hostile), ex::HtmlTableStart(true),
          ex::HtmlRowStart(), ex::HtmlHeaderCell(hostile, 100), ex::HtmlRowEnd(),
          ex::HtmlRowStart(), ex::HtmlCell(hostile), ex::HtmlRowEnd(), ex::HtmlTableEnd(),
          ex::HtmlPageEnd()})
        ASSERT_TRUE(ex::WriteHtmlLine(buf, piece, orvika::core::foundation::CodePage::Utf8));
    // No file is named, so tidy reads the page from its standard input. With -e it reports
    // problems and writes no corrected page.
    const auto r =
        RunTool(QStringLiteral("tidy"),
                {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-utf8")}, bytes);
    EXPECT_LT(r.exitCode, 2) << r.err.toStdString(); // 1: warnings only
    EXPECT_FALSE(r.err.contains("Error:")) << r.err.toStdString();
    // Checked on the bytes themselves, since a script element in a permitted place is valid HTML
    // and tidy would not call it an error.
    EXPECT_FALSE(bytes.contains("<script>"));
}

// The size matters for strings; the other types are made with 0. Names are read as Latin-1, so
// they should be plain ASCII here.
st::FieldDef fd(const char* name, st::FieldType t, int size = 0) {
    st::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = t;
    f.size = size;
    return f;
}

TEST(SqlTest, ColumnTypesAndValueEscapes) {
    using T = st::FieldType;
    // Of these types String alone puts its size in the column type. Word needs INT because its
    // values go past 32767, the top of a signed SMALLINT. AutoInc becomes a plain INT, as the key
    // that counts by itself is a separate column.
    const struct {
        st::FieldDef f;
        const char* type;
    } types[] = {
        {fd("a", T::String, 30), "VARCHAR(30)"},
        {fd("b", T::Smallint), "SMALLINT"},
        {fd("c", T::Integer), "INT"},
        {fd("d", T::Word), "INT"},
        {fd("e", T::Boolean), "CHAR(1)"},
        {fd("f", T::Float), "DOUBLE"},
        {fd("g", T::Date), "DATE"},
        {fd("h", T::DateTime), "DATETIME"},
        {fd("i", T::Memo), "BLOB"},
        {fd("j", T::Graphic), "LONGBLOB"},
        {fd("k", T::AutoInc), "INT"},
    };
    for (const auto& c : types)
        EXPECT_EQ(ex::SqlColumnType(c.f), QString::fromLatin1(c.type)) << c.type;

    // Both sides are C++ literals, so "'a\\\\b'" is two backslashes in the SQL for one in the
    // value. Line breaks turn into the visible pairs \r and \n, which keeps a value on one line of
    // the script. Double quotes need no escape inside single quotes.
    const struct {
        QString in;
        const char* out;
    } strings[] = {
        {QStringLiteral("O'Brien"), "'O''Brien'"},
        {QStringLiteral("a\\b"), "'a\\\\b'"},
        {QString(QChar(0)) + QStringLiteral("x"), "'\\0x'"},
        {QStringLiteral("l1\r\nl2"), "'l1\\r\\nl2'"},
        {QString(QChar(26)), "'\\Z'"},
        {u8("Blåbær \"AS\""), "'Blåbær \"AS\"'"},
    };
    for (const auto& c : strings)
        EXPECT_EQ(ex::SqlString(c.in), u8(c.out)) << c.out;
    // Backquotes let a name hold a hyphen, and a backquote within the name is doubled so that it
    // does not end it.
    EXPECT_EQ(ex::SqlIdentifier(QStringLiteral("E-mail")), QStringLiteral("`E-mail`"));
    EXPECT_EQ(ex::SqlIdentifier(QStringLiteral("a`b")), QStringLiteral("`a``b`"));
}

TEST(SqlTest, CreateStatementsKeepTheGeneratedKeyApartFromAFieldNamedId) {
    st::TableDef def;
    def.tableName = QStringLiteral("Rek");
    def.fields = {fd("id", st::FieldType::AutoInc), fd("Navn", st::FieldType::String, 30),
                  fd("Sum", st::FieldType::Float)};
    QStringList lines;
    ex::SqlCreateStatements([&](const QString& l) { lines << l; }, def, QStringLiteral("Rek"));
    // The table's own id field comes through as an ordinary column that may be NULL. The generated
    // key takes the name sql_id to stay clear of it, and is the one column with AUTO_INCREMENT.
    EXPECT_EQ(
        lines,
        QStringList({QStringLiteral("DROP TABLE IF EXISTS `Rek`;"),
                     QStringLiteral("CREATE TABLE `Rek` ( `sql_id` INT NOT NULL AUTO_INCREMENT, "),
                     QStringLiteral("`id` INT default NULL,"),
                     QStringLiteral("`Navn` VARCHAR(30) default NULL,"),
                     QStringLiteral("`Sum` DOUBLE default NULL,"),
                     QStringLiteral("PRIMARY KEY (`sql_id`)"),
                     QStringLiteral(" ) DEFAULT CHARSET=utf8mb4;")}));
    // With the id field gone the name is free, and the generated key takes it.
    def.fields.erase(def.fields.begin());
    EXPECT_EQ(ex::SqlKeyColumn(def), QStringLiteral("id"));
}

class SqlTableTest : public ExchangeTest {
protected:
    static st::TableDef allTypes() {
        using T = st::FieldType;
        st::TableDef def;
        def.componentName = QStringLiteral("ProveTable");
        def.tableName = QStringLiteral("Prove");
        // The order here is the column order the INSERT test expects, so a field added or moved
        // changes both its column list and its values.
        def.fields = {fd("Tekst", T::String, 20), fd("Tall", T::Integer), fd("Lite", T::Smallint),
                      fd("Ord", T::Word),         fd("Flyt", T::Float),   fd("Sann", T::Boolean),
                      fd("Dato", T::Date),        fd("Tid", T::DateTime), fd("Notat", T::Memo),
                      fd("Bilde", T::Graphic)};
        return def;
    }
};

TEST_F(SqlTableTest, InsertStatementsCarryEveryRealValueAndNullForTheRest) {
    const st::TableDef def = allTypes();
    m_db->createTable(kAlias, def);
    st::Table t(*m_db, def);
    t.setDatabaseName(kAlias);
    t.open();
    t.append();
    t.field(QStringLiteral("Tekst")).setValue(QStringLiteral("O'Brien\\"));
    t.field(QStringLiteral("Tall")).setValue(-42);
    t.field(QStringLiteral("Lite")).setValue(7);
    // Above 32767 on purpose: read as a signed 16-bit number it would come out as -536.
    t.field(QStringLiteral("Ord")).setValue(65000);
    t.field(QStringLiteral("Flyt")).setValue(1234567.12345);
    t.field(QStringLiteral("Sann")).setValue(true);
    t.field(QStringLiteral("Dato")).setValue(QDate(2026, 12, 24));
    t.field(QStringLiteral("Tid")).setValue(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    t.field(QStringLiteral("Notat")).setValue(u8("to\r\nlinjer æ"));
    // The picture is given real bytes, so the NULL expected for Bilde shows that pictures are left
    // out of the script, not that the field was empty.
    t.field(QStringLiteral("Bilde")).setValue(QByteArray("\x89PNG"));
    t.post();
    t.append();
    t.field(QStringLiteral("Tekst")).setValue(QStringLiteral("tom"));
    t.post();

    QStringList lines;
    // Each record gives two lines, the column list and then its values, so two records make four.
    ASSERT_TRUE(
        ex::SqlInsertStatements([&](const QString& l) { lines << l; }, t, QStringLiteral("Prove")));
    const QString head = QStringLiteral(
        "INSERT INTO "
        "`Prove`(`Tekst`,`Tall`,`Lite`,`Ord`,`Flyt`,`Sann`,`Dato`,`Tid`,`Notat`,`Bilde`)");
    // The float is rounded to 1234567.1235, true is an unquoted 1, and dates are quoted in
    // year-month-day order. Fields never set in the second record are NULL, not empty strings.
    EXPECT_EQ(
        lines,
        QStringList(
            {head,
             u8("values('O''Brien\\\\',-42,7,65000,1234567.1235,1,'2026-12-24','2026-01-02 "
                "03:04:05','to\\r\\nlinjer æ',NULL);"),
             head, QStringLiteral("values('tom',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL);")}));
}

TEST_F(ExchangeTest, TableXmlHasOneElementPerRecordWithTheListTexts) {
    using T = st::FieldType;
    st::TableDef def;
    def.componentName = QStringLiteral("SmaTable");
    def.tableName = QStringLiteral("Sma");
    st::FieldDef money = fd("Sum", T::Float);
    // The type is still Float; this flag is what gives the sum its currency text in the XML.
    money.money = true;
    def.fields = {fd("Navn", T::String, 30), fd("Notat", T::Memo), money, fd("Bilde", T::Graphic)};
    m_db->createTable(kAlias, def);
    st::Table t(*m_db, def);
    t.setDatabaseName(kAlias);
    t.open();
    add(t, {{{"Navn", u8("Bø & Co")}, {"Notat", u8("en\r\nto")}, {"Sum", 1500.5}},
            {{"Navn", QStringLiteral("B")}}});

    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ex::TableToXmlDevice(t, buf));
    // The memo loses its line break, so "en" and "to" join as "ento". 1500.5 becomes "kr 1 500,50"
    // with a no-break space (C2 A0) between the thousands, and the literal is split there because
    // the 5 would be read into the hex escape. Fields without a value keep their empty elements,
    // so both records have the same four.
    EXPECT_EQ(bytes,
              crlf({"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", "<Vindral>",
                    "\t<Sma>", "\t\t<Navn>B\xc3\xb8 &amp; Co</Navn>", "\t\t<Notat>ento</Notat>",
                    "\t\t<Sum>kr 1\xc2\xa0"
                    "500,50</Sum>",
                    "\t\t<Bilde></Bilde>", "\t</Sma>", "\t<Sma>", "\t\t<Navn>B</Navn>",
                    "\t\t<Notat></Notat>", "\t\t<Sum></Sum>", "\t\t<Bilde></Bilde>", "\t</Sma>",
                    "</Vindral>"}));
}

} // namespace
