/*
 * Checks the RTF writer and reader against each other, against hand-written samples and against
 * two independent programs. makeLetter builds the sample document; the round trip writes it, reads
 * it back and compares paragraphs, then single characters through formatAt, and last the bytes of
 * a second writing. Other tests give the reader constructs the writer need not produce, and
 * damaged or extreme input. The final test needs unrtf and pandoc on the machine.
 */
#include "documents/rtf.h"
#include "outsidetool.h"

#include <QFont>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

namespace cd = orvika::core::documents;
using namespace orvika::test;

namespace {

// A letter with what letters use: a bold centred heading, Norwegian letters, a character
// Windows-1252 lacks, a right-aligned line, fonts, sizes, a colour, indents, tabs, bullets.
void makeLetter(QTextDocument& doc) {
    // The letter has six blocks: 0 the heading, 1 place and date, 2 the indented line, 3 and 4 the
    // two points, 5 the closing word. The probes in the round-trip test use these numbers, so a
    // change here must be followed there.
    QTextCursor c(&doc);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centre);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("Liberation Serif")});
    bold.setFontPointSize(16);
    // Braces and the backslash are RTF's own syntax, so this heading survives only if the writer
    // escapes them.
    c.insertText(QStringLiteral("Tilbud på {bord} \\ stoler"), bold);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Liberation Sans")});
    plain.setFontPointSize(11);
    c.insertBlock(right, plain);
    c.insertText(QStringLiteral("Tromsø, 24.12.2026"), plain);

    QTextBlockFormat indented;
    indented.setAlignment(Qt::AlignLeft);
    indented.setLeftMargin(36);
    // Together with the left margin of 36 this is a hanging indent: the first line starts at 18,
    // the following ones at 36.
    indented.setTextIndent(-18);
    indented.setRightMargin(9);
    indented.setTabPositions(
        {QTextOption::Tab(72, QTextOption::LeftTab), QTextOption::Tab(144, QTextOption::LeftTab)});
    c.insertBlock(indented, plain);
    // The euro sign, the dashes and ó exist in Windows-1252, but Ł and ź do not, so the line needs
    // both ways of writing a character.
    c.insertText(QStringLiteral("Ærlig\tØsterdal\tÅse – 100 € – Łódź "), plain);
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 10, 20));
    red.setFontItalic(true);
    red.setFontUnderline(true);
    c.insertText(QStringLiteral("rød"), red);

    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    c.insertBlock(left, plain);
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("første punkt"), plain);
    c.insertBlock(left, plain);
    c.insertText(QStringLiteral("andre punkt"), plain);
    c.insertBlock(left, plain);
    c.setBlockFormat(left);
    // currentList() is null when the block is in no list, hence the test before the removal.
    if (QTextList* l = c.currentList())
        l->remove(c.block());
    c.insertText(QStringLiteral("slutt"), plain);
}

QTextCharFormat formatAt(const QTextDocument& doc, int block, int pos) {
    QTextCursor c(doc.findBlockByNumber(block));
    // A cursor reports the format of the character before it, so one is added to make pos name the
    // character itself: pos 0 puts the cursor after the first character.
    c.setPosition(c.block().position() + pos + 1);
    return c.charFormat();
}

} // namespace

TEST(Rtf, RoundTripKeepsTextFormatsAndParagraphs) {
    QTextDocument doc;
    makeLetter(doc);
    const QByteArray rtf = cd::WriteRtf(doc);
    // Only 7-bit bytes: Norwegian letters as \'hh, the rest as \uN.
    for (char ch : rtf)
        ASSERT_LT(uchar(ch), 0x80);
    // ø is byte F8 in Windows-1252.
    EXPECT_TRUE(rtf.contains("Troms\\'f8"));
    EXPECT_TRUE(rtf.contains("\\u321\\'3f")); // Ł

    QTextDocument back;
    ASSERT_TRUE(cd::ReadRtf(rtf, &back));
    // Stops the test on a difference, since the loop below looks up the same block numbers in both
    // documents.
    ASSERT_EQ(back.blockCount(), doc.blockCount());
    for (int b = 0; b < doc.blockCount(); ++b) {
        const QTextBlock want = doc.findBlockByNumber(b), got = back.findBlockByNumber(b);
        EXPECT_EQ(got.text(), want.text()) << b;
        EXPECT_EQ(got.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  want.blockFormat().alignment() & Qt::AlignHorizontal_Mask)
            << b;
        EXPECT_DOUBLE_EQ(got.blockFormat().leftMargin(), want.blockFormat().leftMargin()) << b;
        EXPECT_DOUBLE_EQ(got.blockFormat().textIndent(), want.blockFormat().textIndent()) << b;
        EXPECT_DOUBLE_EQ(got.blockFormat().rightMargin(), want.blockFormat().rightMargin()) << b;
        EXPECT_EQ(got.blockFormat().tabPositions(), want.blockFormat().tabPositions()) << b;
        // Compares whether the paragraph is in a list at all, not the kind of list.
        EXPECT_EQ(got.textList() != nullptr, want.textList() != nullptr) << b;
    }
    struct Probe {
        int block, pos;
    };
    // In block 2, position 33 is the space after "Łódź", still plain, and 35 is the ø of the red,
    // italic, underlined word. The pair shows that the change of format falls in the right place.
    for (const Probe p : {Probe{0, 0}, Probe{0, 5}, Probe{1, 3}, Probe{2, 0}, Probe{2, 33},
                          Probe{2, 35}, Probe{3, 2}}) {
        const QTextCharFormat want = formatAt(doc, p.block, p.pos);
        const QTextCharFormat got = formatAt(back, p.block, p.pos);
        EXPECT_EQ(got.font().bold(), want.font().bold()) << p.block << "/" << p.pos;
        EXPECT_EQ(got.fontItalic(), want.fontItalic()) << p.block << "/" << p.pos;
        EXPECT_EQ(got.fontUnderline(), want.fontUnderline()) << p.block << "/" << p.pos;
        EXPECT_DOUBLE_EQ(got.fontPointSize(), want.fontPointSize()) << p.block << "/" << p.pos;
        EXPECT_EQ(got.fontFamilies(), want.fontFamilies()) << p.block << "/" << p.pos;
        EXPECT_EQ(got.foreground().color().rgb(), want.foreground().color().rgb())
            << p.block << "/" << p.pos;
    }
    // Writing what was read gives the same bytes.
    EXPECT_EQ(cd::WriteRtf(back), rtf);
}

// Each sample is a whole file with the paragraphs it should give. Font tables, pictures, document
// information and unknown \* groups must leave no text behind, and a \par at the very end must not
// add an empty paragraph.
TEST(Rtf, ReadsWhatOtherWritersPutAroundTheText) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QStringList paragraphs;
    };
    const Case cases[] = {
        {"groups of other writers skipped",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
         "{\\f1\\froman{\\*\\panose 02020603050405020304}Times New Roman;}}"
         "{\\colortbl ;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
         "{\\info{\\title Brev}{\\author Kari}}{\\*\\generator Riched20 10.0;}"
         "\\viewkind4\\uc1\\pard\\sa200\\f0\\fs22 Hei {\\b p\\'e5} deg\\par"
         "{\\pict\\wmetafile8 0102030405}{\\*\\unknowndest hidden {\\nested text}}slutt\\par}",
         {QStringLiteral("Hei på deg"), QStringLiteral("slutt")}},
        {"fields keep their result, not the instruction",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt lenke}}\\par}",
         {QStringLiteral("lenke")}},
        {"\\uN with its replacement skipped, \\uc2 and negative values",
         "{\\rtf1\\uc1 \\u8364?{\\uc2\\u-3913ab}x\\par}",
         {QStringLiteral("€") + QChar(0xF0B7) + QStringLiteral("x")}},
        {"escaped characters and symbols",
         "{\\rtf1 a\\{b\\}c\\\\d\\~e\\tab f\\emdash\\ldblquote g\\rdblquote\\par}",
         {QStringLiteral("a{b}c\\d") + QChar(0xA0) + QStringLiteral("e\tf—“g”")}},
        {"a last paragraph without \\par",
         "{\\rtf1 en\\par to}",
         {QStringLiteral("en"), QStringLiteral("to")}},
        {"another code page",
         "{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'e0\\par}",
         {QStringLiteral("Да")}},
        {"a line break stays in its paragraph",
         "{\\rtf1 en\\line to\\par}",
         {QStringLiteral("en") + QChar(0x2028) + QStringLiteral("to")}},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(cd::ReadRtf(c.rtf, &doc)) << c.name;
        QStringList got;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            got << b.text();
        EXPECT_EQ(got, c.paragraphs) << c.name;
    }
    QTextDocument doc;
    // \fs counts half points, so 40 gives 20 points. The colour table opens with an empty entry,
    // number 0, which makes \cf1 the red one. \b0 ends the bold before the "n".
    ASSERT_TRUE(cd::ReadRtf(
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\b\\fs40 R\\b0 n\\par}", &doc));
    const QTextCharFormat r = formatAt(doc, 0, 0), n = formatAt(doc, 0, 1);
    EXPECT_EQ(r.foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(r.font().bold());
    EXPECT_FALSE(n.font().bold());
    EXPECT_DOUBLE_EQ(r.fontPointSize(), 20.0);
}

TEST(Rtf, HostileInputEndsCleanly) {
    QTextDocument doc;
    // Text is put in first, so that a reader which cleared the document before refusing the file
    // would be found out.
    doc.setPlainText(QStringLiteral("før"));
    EXPECT_FALSE(cd::ReadRtf("not rtf at all", &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("før")) << "a refused file leaves the text";

    // In turn: groups nested 200000 deep, numbers too large for an int, escapes cut off by the end
    // of the file, more closing braces than opening ones, a control word and a font name of 100000
    // letters, and a long run of backslashes.
    const QByteArray inputs[] = {
        "{\\rtf1" + QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "\\par}",
        "{\\rtf1\\fs99999999999999999999 \\li-99999999999 \\u99999999 x\\par}",
        "{\\rtf1\\'",
        "{\\rtf1\\'4",
        "{\\rtf1\\u",
        "{\\rtf1}}}}}}} after",
        "{\\rtf1\\" + QByteArray(100000, 'a') + " x}",
        "{\\rtf1{\\fonttbl{\\f0 " + QByteArray(100000, 'F') + ";}}\\f0 x}",
        "{\\rtf1" + QByteArray(1000, '\\').append("*") + "}",
    };
    for (const QByteArray& in : inputs) {
        QTextDocument d;
        // All of these begin with the RTF signature, so the reader must accept them and make what
        // it can of the rest. The document is then written as well, because odd values taken in
        // while reading could still upset the writer.
        EXPECT_TRUE(cd::ReadRtf(in, &d));
        (void)cd::WriteRtf(d);
    }
    QTextDocument deep;
    // Deep nesting must not cost the text inside it; a reader that called itself once for each
    // group could run out of stack here.
    ASSERT_TRUE(cd::ReadRtf(inputs[0], &deep));
    EXPECT_EQ(deep.toPlainText(), QStringLiteral("deep"));
}

// The ending counts in any letter case and with a folder in front, but a bare "rtf" has no dot and
// so is no ending.
TEST(Rtf, FileNamesThatNameRichText) {
    EXPECT_TRUE(cd::IsRtfName(QStringLiteral("BREV.rtf")));
    EXPECT_TRUE(cd::IsRtfName(QStringLiteral("/tmp/brev.Rtf")));
    EXPECT_FALSE(cd::IsRtfName(QStringLiteral("brev.txt")));
    EXPECT_FALSE(cd::IsRtfName(QStringLiteral("rtf")));
}

// Independent readers of the format agree on what the writer wrote.
TEST(Rtf, UnrtfAndPandocReadTheLetter) {
    // Either macro may end the test at this point, before any file is written.
    REQUIRE_TOOL(unrtf, "unrtf");
    REQUIRE_TOOL(pandoc, "pandoc");
    QTextDocument doc;
    makeLetter(doc);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brev.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cd::WriteRtf(doc));
    // Closing flushes the buffered bytes to disk; the programs below open the file by its path and
    // could otherwise read a short one.
    f.close();

    const ToolRun html = RunTool(unrtf, {QStringLiteral("--html"), path});
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    // HTML can hold ø as the letter itself, as a named entity or as character number 248, so any
    // of the three will do.
    EXPECT_TRUE(html.out.contains(QStringLiteral("Tromsø")) ||
                html.out.contains(QStringLiteral("Troms&oslash;")) ||
                html.out.contains(QStringLiteral("Troms&#248;")))
        << html.out.toStdString();
    // Stops before the å, which could likewise come out in several forms.
    EXPECT_TRUE(html.out.contains(QStringLiteral("<b>Tilbud p")));
    EXPECT_TRUE(html.out.contains(QStringLiteral("center")) ||
                html.out.contains(QStringLiteral("CENTER")));
    const ToolRun text = RunTool(unrtf, {QStringLiteral("--text"), path});
    // Looked for in the raw bytes because the text output has ø as the single byte F8, which is
    // not valid UTF-8 and would be lost in the decoded string.
    EXPECT_TRUE(text.rawOut.contains("Troms\xf8, 24.12.2026")) << text.rawOut.toStdString();

    const ToolRun md = RunTool(pandoc, {QStringLiteral("-f"), QStringLiteral("rtf"),
                                        QStringLiteral("-t"), QStringLiteral("markdown"), path});
    ASSERT_EQ(md.exitCode, 0) << md.err.toStdString();
    // Markdown escapes a backslash with another, so the single one in the heading comes back as
    // two; the asterisks are its bold.
    EXPECT_TRUE(md.out.contains(QStringLiteral("**Tilbud på {bord} \\\\ stoler**")))
        << md.out.toStdString();
    EXPECT_TRUE(md.out.contains(QStringLiteral("Tromsø, 24.12.2026")));
    EXPECT_TRUE(md.out.contains(QStringLiteral("Łódź")));
    // The tabs between the words come out of pandoc as spaces.
    EXPECT_TRUE(md.out.contains(QStringLiteral("Ærlig Østerdal Åse")));
    EXPECT_TRUE(md.out.contains(QStringLiteral("[ø]{.underline}"))) << md.out.toStdString();
}
