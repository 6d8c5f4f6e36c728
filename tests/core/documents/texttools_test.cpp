/*
 * Exercises the line tools of the text editor, which exist in two forms: one returns the changed
 * line, the other returns a list of edits that turn the old line into the new. The tests check the
 * results, that the edits stay minimal, and how columns and whole texts are split into lines. The
 * last test covers the Windows-1252 conversion in both directions.
 */
#include "documents/texttools.h"

#include <gtest/gtest.h>

namespace cd = orvika::core::documents;
using cd::LineTool;

namespace {
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

TEST(TextTools, EachToolOnItsLines) {
    struct Case {
        LineTool tool;
        QString in, out;
    };
    // RemoveDoubleBlanks turns each pair of blanks into one, not each run: 2 become 1, 3 become 2
    // and 4 become 2. FirstCapitals starts a new word after signs such as a hyphen, apostrophe,
    // bracket, slash or underscore, and lowers the rest. A leading ø or å is not raised, and a
    // capital one is even lowered, so "ØYSTEIN ÅS" gives "øystein ås". RemoveTabs puts a blank for
    // a tab and drops blanks and tabs at the end.
    const Case cases[] = {
        {LineTool::RemoveDoubleBlanks, s("a  b"), s("a b")},
        {LineTool::RemoveDoubleBlanks, s("a   b"), s("a  b")},
        {LineTool::RemoveDoubleBlanks, s("  a    b  "), s(" a  b ")},
        {LineTool::RemoveDoubleBlanks, s("a\t\tb"), s("a\t\tb")},
        {LineTool::FirstCapitals, s("ole-per o'hara"), s("Ole-Per O'Hara")},
        {LineTool::FirstCapitals, s("øystein"), s("øystein")},
        {LineTool::FirstCapitals, s("ØYSTEIN ÅS"), s("øystein ås")},
        {LineTool::FirstCapitals, s("KARI (nordmann)/as,bjørn"), s("Kari (Nordmann)/As,Bjørn")},
        {LineTool::FirstCapitals, s("a_b{c}d=e\"f"), s("A_B{C}D=E\"F")},
        // The Nordic code page's å, æ, ø as Windows-1252 bytes 134, 145, 155: † ‘ ›.
        {LineTool::FirstCapitals, s("† ‘ ›"), QChar(0x8F) + s(" ’ ") + QChar(0x9D)},
        {LineTool::Upper, s("tromsø æ å ß"), s("TROMSØ Æ Å SS")},
        {LineTool::Lower, s("TROMSØ Æ Å"), s("tromsø æ å")},
        {LineTool::AppleLetters, QChar(0x81) + s("Œ®¯¾¿ x"), s("ÅåÆØæø x")},
        {LineTool::AppleLetters, s("Łódź"), s("Łódź")},
        {LineTool::RemoveTabs, s("a\tb\t \t"), s("a b")},
        {LineTool::RemoveTabs, s("\t"), s("")},
        {LineTool::FirstBlankToTab, s("12 Kari Nordmann"), s("12\tKari Nordmann")},
        {LineTool::FirstBlankToTab, s("ingen"), s("ingen")},
        {LineTool::RemoveLineNumber, s("12 Kari Nordmann"), s("Kari Nordmann")},
        {LineTool::RemoveLineNumber, s("ingenblanke"), s("ingenblanke")},
        {LineTool::AddLineNumber, s("tekst"), s("7 tekst")},
    };
    // Every tool is given line number 7, but only AddLineNumber puts it in its result.
    for (const Case& c : cases)
        EXPECT_EQ(cd::ApplyTool(c.tool, c.in, 7), c.out) << c.in.toStdString();
}

TEST(TextTools, LongLinesAreHandledWhole) {
    const QString line = QString(300, QLatin1Char('x')) + QStringLiteral("  y   z");
    EXPECT_EQ(cd::ApplyTool(LineTool::RemoveDoubleBlanks, line),
              QString(300, QLatin1Char('x')) + QStringLiteral(" y  z"));
    EXPECT_EQ(cd::ApplyTool(LineTool::Upper, line).right(7), QStringLiteral("  Y   Z"));
}

TEST(TextTools, EditsTouchOnlyWhatChanges) {
    // The editor keeps the formats of untouched characters: a case change replaces only the
    // characters that change, one by one.
    const cd::LineEdits edits =
        cd::ToolEdits(LineTool::FirstCapitals, QStringLiteral("ola nordmann"));
    // An edit holds the start, the number of characters replaced and the new text. In "ola
    // nordmann" the n stands at position 4, after three letters and a blank.
    EXPECT_EQ(edits, (cd::LineEdits{{0, 1, QStringLiteral("O")}, {4, 1, QStringLiteral("N")}}));
    EXPECT_EQ(cd::ToolEdits(LineTool::RemoveDoubleBlanks, QStringLiteral("a   b")),
              (cd::LineEdits{{1, 1, QString()}}));
    EXPECT_EQ(cd::ToolEdits(LineTool::RemoveTabs, QStringLiteral("a\tb \t")),
              (cd::LineEdits{{1, 1, QStringLiteral(" ")}, {3, 2, QString()}}));
    // A line that is already right gives no edits at all.
    EXPECT_TRUE(cd::ToolEdits(LineTool::Upper, QStringLiteral("ALT STORT")).isEmpty());
}

TEST(TextTools, PasteColumnAndWholeText) {
    const QStringList text = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                              QStringLiteral("d"), QStringLiteral("e")};
    const QList<cd::LineEdits> edits =
        cd::PasteColumnEdits(text, QStringLiteral("1\r\n2\r\n3\r\n"));
    // One edit list comes back for each line of the text, not for each pasted line. Three values
    // on five lines leave "d" and "e" unchanged, and the line break after "3" does not count as a
    // fourth value.
    ASSERT_EQ(edits.size(), 5);
    QStringList out;
    for (int i = 0; i < text.size(); ++i)
        out << cd::ApplyEdits(text[i], edits[i]);
    EXPECT_EQ(out, (QStringList{QStringLiteral("a 1"), QStringLiteral("b 2"), QStringLiteral("c 3"),
                                QStringLiteral("d"), QStringLiteral("e")}));
    const QList<cd::LineEdits> longer =
        cd::PasteColumnEdits({QStringLiteral("x")}, QStringLiteral("1\n2\n3"));
    EXPECT_EQ(cd::ApplyEdits(QStringLiteral("x"), longer[0]), QStringLiteral("x 1"));

    // Numbering starts at 1, and both kinds of line break come out as a plain newline.
    EXPECT_EQ(cd::ApplyToolToText(LineTool::AddLineNumber, QStringLiteral("a\r\nb\nc")),
              QStringLiteral("1 a\n2 b\n3 c"));
}

TEST(TextTools, Windows1252Bytes) {
    struct Case {
        uchar byte;
        char16_t ch;
    };
    // 0x8F has no character in Windows-1252 and maps to the code point of the same number, so that
    // it too survives the way there and back.
    for (const Case c : {Case{0xF8, u'ø'}, Case{0x80, u'€'}, Case{0x8F, 0x8F}, Case{0x41, u'A'},
                         Case{0x9C, u'œ'}}) {
        EXPECT_EQ(cd::FromWindows1252(c.byte), QChar(c.ch));
        uchar b = 0;
        ASSERT_TRUE(cd::ToWindows1252(QChar(c.ch), &b));
        EXPECT_EQ(b, c.byte);
    }
    uchar b = 0;
    // A character outside the code page is refused through the return value.
    EXPECT_FALSE(cd::ToWindows1252(QChar(0x141), &b)); // Ł
}
