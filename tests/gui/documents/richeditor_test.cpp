// "Rich Editor" off screen: the letter, files in and out, the save prompt, the tools and
// the ruler.

#include "guifixture.h"

#include "documents/letter.h"
#include "documents/rtf.h"
#include "documents/ruler.h"
#include "documents/tremainform.h"
#include "settings/settings.h"
#include "support/servers.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <sys/stat.h>

namespace cd = orvika::core::documents;
namespace cs = orvika::core::settings;
namespace gd = orvika::gui::documents;
using orvika::core::foundation::DialogResult;
using namespace orvika::test;

namespace {

// Runs the rich text editor off screen and checks the text, formats, files and paragraph layout it
// ends up with. A test builds the form, shows it, queues answers in the scripted Ui before the
// call that asks, and reads the document back. A letter travels through one buffer shared by the
// whole process: its slots are filled, and showing the form or calling ComposeLetter turns them
// into text. The fixture therefore clears that buffer around each test, and it stores the name
// that the signature is expected to carry.
class RichEditor : public DocumentWindowTest {
protected:
    void SetUp() override {
        DocumentWindowTest::SetUp();
        cs::WriteString(QStringLiteral("FulltNavn"), QStringLiteral("Ola Nordmann"));
        cs::WriteString(QStringLiteral("Firma_PostSted"), QStringLiteral("Bodø"));
        cd::TheLetterBuffer().clear();
    }
    // Slots left filled here would make the next form compose a letter on its first show, in a
    // test that expects an empty text.
    void TearDown() override {
        cd::TheLetterBuffer().clear();
        DocumentWindowTest::TearDown();
    }
    // Slots 2 and 3 stay empty. The expected letter has no blank lines for them: the name is
    // followed directly by the postal line, then one blank line and the "Att:" line.
    static void fillLetter() {
        cd::LetterBuffer& b = cd::TheLetterBuffer();
        b.set(1, QStringLiteral("Fjellvind AS"));
        b.set(4, QStringLiteral("9008 Tromsø"));
        b.set(5, QStringLiteral("Kari"));
    }
    static QString text(gd::TReMainForm& e) { return e.editor()->toPlainText(); }
};

} // namespace

TEST_F(RichEditor, ComposesTheLetterOnceAndAsksBeforeANewOne) {
    gd::TReMainForm e;
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Uten tittel - Rich Editor"));
    fillLetter();
    e.show();
    EXPECT_TRUE(cd::TheLetterBuffer().empty()) << "the slots are emptied after use";
    const QString letter = text(e);
    EXPECT_TRUE(letter.startsWith(QStringLiteral("Fjellvind AS\n9008 Tromsø\n\nAtt: Kari\n")));
    EXPECT_TRUE(letter.endsWith(QStringLiteral("Med vennlig hilsen,\nOla Nordmann")));
    // A composed letter counts as unsaved although nobody has typed, which is why the next
    // ComposeLetter has to ask first.
    EXPECT_EQ(e.statusPanel(1)->text(), QStringLiteral("Endret"));
    e.hide();
    e.show();
    EXPECT_EQ(text(e), letter) << "a second show composes nothing";

    // A new letter while the old one is unsaved: cancel keeps it, "Nei" replaces it.
    fillLetter();
    m_ui.answer(DialogResult::Cancel);
    EXPECT_FALSE(e.ComposeLetter());
    EXPECT_EQ(text(e), letter);
    EXPECT_TRUE(m_ui.shown.contains(QStringLiteral("Bekreft|Vil du lagre endringer i Uten tittel")))
        << m_ui.shown.join('\n').toStdString();
    // Filled again so that this attempt has a full set of slots whatever the cancelled one did
    // with them; slot 1 then gets another name to tell the new letter from the old.
    fillLetter();
    cd::TheLetterBuffer().set(1, QStringLiteral("Havbris AS"));
    m_ui.answer(DialogResult::No);
    EXPECT_TRUE(e.ComposeLetter());
    EXPECT_TRUE(text(e).startsWith(QStringLiteral("Havbris AS\n")));
    EXPECT_EQ(text(e).count(QStringLiteral("Med vennlig hilsen,")), 1) << "cleared, not appended";
    e.InsertSignature();
    EXPECT_TRUE(
        text(e).endsWith(QStringLiteral("Ola Nordmann\nMed vennlig hilsen,\nOla Nordmann")));
    m_ui.answer(DialogResult::No);
    e.close();
}

TEST_F(RichEditor, TheOpenDialogsReadOnlyBoxKeepsTheFileFromEdits) {
    gd::TReMainForm e;
    e.show();
    const QString path = write(QStringLiteral("brev.txt"), "Hei");
    struct Case {
        bool ticked;
        QString after;
    };
    for (const Case& c : {Case{true, QStringLiteral("Hei")}, Case{false, QStringLiteral("xHei")}}) {
        m_ui.answerFileReadOnly(path, c.ticked);
        e.FileOpen();
        ASSERT_EQ(e.windowTitle(), QStringLiteral("brev.txt - Rich Editor"));
        EXPECT_EQ(e.editor()->isReadOnly(), c.ticked);
        // QTextEdit's read-only flag stops the user's typing but not inserts made by code, so the
        // test sends key events. The cursor stands at the start after loading, which gives "xHei"
        // when the box is not ticked.
        QTest::keyClicks(e.editor(), QStringLiteral("x"));
        EXPECT_EQ(text(e), c.after);
        // Marked as saved so that the next FileOpen has no changes to ask about; no answer is
        // queued for such a question.
        e.editor()->document()->setModified(false);
    }
    m_ui.answerFileReadOnly(path, true);
    e.FileOpen();
    e.FileNew();
    EXPECT_FALSE(e.editor()->isReadOnly()) << "a new text is always writable";
    // A file opened another way (a drop, the command line) is writable too.
    m_ui.answerFileReadOnly(path, true);
    e.FileOpen();
    ASSERT_TRUE(e.OpenFile(path));
    EXPECT_FALSE(e.editor()->isReadOnly());
}

TEST_F(RichEditor, FilesKeepTheirFormatAndEncoding) {
    gd::TReMainForm e;
    e.show();
    // The escape \'f8 is one byte in the ANSI code page and must come out as "ø". The closing \par
    // must not leave an empty paragraph at the end of the text.
    const QString rtf =
        write(QStringLiteral("BREV.rtf"), "{\\rtf1\\ansi {\\b Fet} Troms\\'f8\\par}");
    ASSERT_TRUE(e.OpenFile(rtf));
    EXPECT_FALSE(e.plainText());
    EXPECT_EQ(text(e), QStringLiteral("Fet Tromsø"));
    EXPECT_FALSE(e.editor()->document()->isUndoAvailable()) << "loading is no edit to undo";
    e.editor()->undo();
    EXPECT_EQ(text(e), QStringLiteral("Fet Tromsø"));
    QTextCursor c(e.editor()->document());
    // charFormat() describes the character before the cursor, so position 1 reads the "F" of the
    // bold word.
    c.setPosition(1);
    EXPECT_TRUE(c.charFormat().font().bold());
    EXPECT_EQ(e.windowTitle(), QStringLiteral("BREV.rtf - Rich Editor"));

    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // The first file starts like RTF but is named .txt and must stay plain text. Its lone byte F8
    // is not valid UTF-8, so it has to be read as a single-byte "ø"; the second file holds the
    // same letter as the UTF-8 pair C3 B8.
    const Case cases[] = {
        {"brev.txt", "{\\rtf1 ikke rik}\r\nTroms\xf8\r\n",
         QStringLiteral("{\\rtf1 ikke rik}\nTromsø\n")},
        {"utf8.txt", "Troms\xc3\xb8\nlinje 2", QStringLiteral("Tromsø\nlinje 2")},
    };
    for (const Case& k : cases) {
        const QString path = write(QString::fromLatin1(k.name), k.bytes);
        ASSERT_TRUE(e.OpenFile(path)) << k.name;
        EXPECT_TRUE(e.plainText()) << k.name;
        EXPECT_EQ(text(e), k.text) << k.name;
        // The letter goes in at the very end, so the expected file is the old bytes plus the new
        // ones: E6 after the last CR LF in brev.txt, C3 A6 after "linje 2" in utf8.txt.
        e.editor()->moveCursor(QTextCursor::End);
        e.editor()->insertPlainText(QStringLiteral("æ"));
        ASSERT_TRUE(e.FileSave()) << k.name;
        // The same encoding and line ends, one letter more.
        const QByteArray added =
            k.bytes.contains("\r\n") ? QByteArray("\xe6") : QByteArray("\xc3\xa6");
        EXPECT_EQ(m_profile.readFile(path), k.bytes + added) << k.name;
    }
    // A save that cannot be written says so and leaves the file as it was.
    const QString closed = m_dir.filePath(QStringLiteral("lukket"));
    QDir().mkpath(closed);
    const QString kept = write(QStringLiteral("lukket/brev.rtf"), "{\\rtf1 gammel\\par}");
    ::chmod(QFile::encodeName(closed).constData(), 0500);
    // Root is not held back by permission bits, so the check would fail there and is left out. For
    // others mode 0500 bars new entries in the folder, while the file itself keeps its own mode.
    if (::geteuid() != 0) {
        ASSERT_TRUE(e.OpenFile(kept));
        e.editor()->insertPlainText(QStringLiteral("ny "));
        m_ui.shown.clear();
        EXPECT_FALSE(e.FileSave());
        EXPECT_EQ(m_profile.readFile(kept), QByteArray("{\\rtf1 gammel\\par}"));
        EXPECT_EQ(m_ui.shown.size(), 1);
    }
    ::chmod(QFile::encodeName(closed).constData(), 0700);

    // Save as: RTF by the name, read back by the reader.
    e.FileNew();
    e.editor()->insertPlainText(QStringLiteral("Hei Åse"));
    const QString target = m_dir.filePath(QStringLiteral("nytt"));
    // The chosen name has no extension, and the save is expected to add ".RTF" and to remember the
    // full name.
    m_ui.answerFile(target);
    ASSERT_TRUE(e.FileSaveAs());
    EXPECT_EQ(e.fileName(), target + QStringLiteral(".RTF"));
    QTextDocument back;
    ASSERT_TRUE(cd::ReadRtf(m_profile.readFile(target + QStringLiteral(".RTF")), &back));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Hei Åse"));
}

TEST_F(RichEditor, ThePromptGuardsOpenDropAndClose) {
    gd::TReMainForm e;
    e.show();
    e.editor()->insertPlainText(QStringLiteral("ulagret"));
    const QString other = write(QStringLiteral("annet.txt"), "annet");

    m_ui.answer(DialogResult::Cancel);
    EXPECT_FALSE(e.DropFile(other));
    EXPECT_EQ(text(e), QStringLiteral("ulagret"));
    // Folders, huge files and binaries are refused before any question.
    const QString binary = write(QStringLiteral("prog.bin"), QByteArray("ELF\0\0\0x", 7));
    for (const QString& refused : {m_dir.path(), binary}) {
        m_ui.shown.clear();
        EXPECT_FALSE(e.DropFile(refused));
        ASSERT_EQ(m_ui.shown.size(), 1) << refused.toStdString();
        EXPECT_TRUE(m_ui.shown.front().startsWith(QStringLiteral("FEIL|")));
    }
    // No answer was queued for the refused files, so an empty list here shows that they were
    // turned away before the save prompt.
    EXPECT_TRUE(m_ui.unanswered.isEmpty());
    m_ui.answer(DialogResult::No);
    EXPECT_TRUE(e.DropFile(other));
    EXPECT_EQ(text(e), QStringLiteral("annet"));

    e.editor()->insertPlainText(QStringLiteral("x"));
    m_ui.answer(DialogResult::Cancel);
    e.close();
    EXPECT_TRUE(e.isVisible()) << "cancel keeps the window open";
    m_ui.answer(DialogResult::No);
    e.close();
    EXPECT_FALSE(e.isVisible());
    // Closing with "Nei" also resets the form: the name and the text are those of a new document
    // if it is shown again.
    EXPECT_EQ(e.fileName(), QStringLiteral("Uten tittel"));
    EXPECT_TRUE(text(e).isEmpty());
}

TEST_F(RichEditor, ToolsKeepCharacterFormats) {
    gd::TReMainForm e;
    e.show();
    QTextCursor c(e.editor()->document());
    c.insertText(QStringLiteral("ola "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("nordmann"), bold);
    c.insertBlock();
    // The empty format is passed explicitly, as the cursor would otherwise carry the bold on into
    // the second line.
    c.insertText(QStringLiteral("a   b"), QTextCharFormat());
    e.ApplyLineTool(cd::LineTool::FirstCapitals);
    e.ApplyLineTool(cd::LineTool::RemoveDoubleBlanks);
    // Three blanks become two: one pair shrinks to a single blank and the third stays, so a long
    // run is not squeezed down to one in a single use.
    EXPECT_EQ(text(e), QStringLiteral("Ola Nordmann\nA  B"));
    auto boldAt = [&](int pos) {
        QTextCursor k(e.editor()->document());
        // The cursor goes one past the character asked for, because charFormat() looks at the one
        // before it. In "Ola Nordmann" the bold word covers positions 4 to 11, the two ends
        // checked below.
        k.setPosition(pos + 1);
        return k.charFormat().font().bold();
    };
    EXPECT_FALSE(boldAt(0));
    EXPECT_TRUE(boldAt(4)) << "the capital N keeps its bold";
    EXPECT_TRUE(boldAt(11));

    m_ui.clipboard = QStringLiteral("1\n2\n3");
    // Five lines meet three on the clipboard: line n gets clipboard line n after a blank, and the
    // lines beyond the third are left as they are.
    e.editor()->setPlainText(QStringLiteral("a\nb\nc\nd\ne"));
    e.PasteColumn();
    EXPECT_EQ(text(e), QStringLiteral("a 1\nb 2\nc 3\nd\ne"));
    e.ApplyLineTool(cd::LineTool::AddLineNumber);
    EXPECT_EQ(text(e).section(QLatin1Char('\n'), 0, 0), QStringLiteral("1 a 1"));
    // The numbering changes five lines, yet one undo must take them all back, so the tool has to
    // group its changes in one edit block.
    e.editor()->document()->undo();
    EXPECT_EQ(text(e), QStringLiteral("a 1\nb 2\nc 3\nd\ne")) << "one tool is one undo step";
    m_ui.answer(DialogResult::No);
}

TEST_F(RichEditor, StatusBarAndButtons) {
    gd::TReMainForm e;
    e.show();
    e.editor()->setPlainText(QStringLiteral("første\nandre linje"));
    QTextCursor c = e.editor()->textCursor();
    // "første" takes positions 0 to 5 and the line break 6, so the second line starts at 7.
    // Position 12 is offset 5 there, shown as column 6 since both numbers count from 1.
    c.setPosition(12);
    e.editor()->setTextCursor(c);
    EXPECT_EQ(e.statusPanel(0)->text(), QStringLiteral("Linje:   2   kolonne:   6"));
    EXPECT_FALSE(e.action(QStringLiteral("EditCopy"))->isEnabled());
    EXPECT_FALSE(e.action(QStringLiteral("EditCut"))->isEnabled());
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    e.editor()->setTextCursor(c);
    EXPECT_TRUE(e.action(QStringLiteral("EditCopy"))->isEnabled());
    e.action(QStringLiteral("FormatBold"))->trigger();
    // The selection is dropped and the cursor put behind the first letter, so the button must take
    // its state from the text and not from the click just made.
    c.setPosition(1);
    e.editor()->setTextCursor(c);
    EXPECT_TRUE(e.action(QStringLiteral("FormatBold"))->isChecked()) << "the bar follows the text";
    e.action(QStringLiteral("AlignRight"))->trigger();
    EXPECT_EQ(e.editor()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    e.opacityBar()->setValue(128);
    EXPECT_NEAR(e.windowOpacity(), 128 / 255.0, 0.01);
    // The lowest value is 1 and not 0, since at 0 the window would be fully transparent and hard
    // to find again.
    EXPECT_EQ(e.opacityBar()->minimum(), 1);
    m_ui.answer(DialogResult::No);
}

TEST_F(RichEditor, RulerMarkers) {
    struct Case {
        gd::Indents in;
        int first, left, right;
    };
    for (const Case& c :
         {Case{{0, 0, 0}, 2, 2, 600 - 6 - 8}, Case{{36, -18, 9}, 50, 26, 600 - 6 - 20}}) {
        // Four pixels stand for three indent units, from a zero mark at 2. An indent of 36 gives
        // 48 + 2 = 50; the left indent counts from the first line, so 36 - 18 = 18 gives 24 + 2 =
        // 26.
        EXPECT_EQ(gd::FirstMarkerX(c.in), c.first);
        EXPECT_EQ(gd::LeftMarkerX(c.in), c.left);
        EXPECT_EQ(gd::RightMarkerX(c.in, 600), c.right);
        // Released where it stands, a marker gives its indent back.
        EXPECT_EQ(gd::IndentAt(c.first), c.in.first);
        EXPECT_EQ(gd::IndentAt(c.left), c.in.first + c.in.left);
    }
    // Worked through, this is (14 + 4 - 2) * 3 / 4 - 12 = 0: the marker at its resting place means
    // no right indent.
    EXPECT_EQ(gd::RightIndentAt(600 - 6 - 8, 600), (600 - (600 - 14) + 4 - 2) * 3 / 4 - 12);

    gd::TReMainForm e;
    e.show();
    e.editor()->setPlainText(QStringLiteral("avsnitt"));
    gd::Ruler* r = e.ruler();
    // The marker is grabbed 2 pixels from its x, but the expected indent depends on the release
    // point alone, less half the marker's width.
    r->press(r->markerX(gd::Ruler::First) + 2);
    r->moveTo(50);
    r->release();
    const QTextBlockFormat f = e.editor()->textCursor().blockFormat();
    const int first = gd::IndentAt(50 - gd::kMarkerHalfWidth);
    // In Qt the left margin moves the whole paragraph and the text indent adds to its first line,
    // so their sum is where the first line starts. Dragging this marker must change the indent and
    // leave the margin at 0.
    EXPECT_EQ(int(f.leftMargin() + f.textIndent()), first);
    EXPECT_EQ(int(f.leftMargin()), 0) << "the other lines stay where they were";
    m_ui.answer(DialogResult::No);
}

TEST(RichEditorStart, TheCommandLineFileIsOpenedOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("start.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("fra kommandolinjen");
    f.close();
    // The path is passed as the program's argument, which the shared fixture's profile does not
    // do; hence a plain TEST with its own profile and Ui.
    TempProfile profile({path});
    ScriptedUi ui;
    gd::TReMainForm e;
    e.show();
    EXPECT_EQ(e.editor()->toPlainText(), QStringLiteral("fra kommandolinjen"));
    e.FileNew();
    // The second show must not read the argument again, or it would put the file back over the
    // new, empty text.
    e.hide();
    e.show();
    EXPECT_TRUE(e.editor()->toPlainText().isEmpty());
}

TEST_F(RichEditor, MisspeltWordsAreUnderlinedWithSuggestions) {
    gd::TReMainForm e;
    ORVIKA_REQUIRE_SERVER(e.spelling().available(),
                          "the Bokmål dictionary (hunspell-no) is not installed");
    e.show();
    e.editor()->setPlainText(QStringLiteral("Med vennlig hilsne fra Tromsø"));
    // Lets pending events run, so that marking done after the text change is in place before the
    // layout is read.
    QApplication::processEvents();
    const QTextBlock block = e.editor()->document()->firstBlock();
    bool wrongUnderlined = false, rightUnderlined = false;
    // The underlines are looked up in the layout's extra formats, not in the characters' own, as
    // they are a display matter and no part of the text.
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        const QString word = block.text().mid(r.start, r.length);
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline) {
            wrongUnderlined = wrongUnderlined || word == QLatin1String("hilsne");
            rightUnderlined = rightUnderlined || word != QLatin1String("hilsne");
        }
    }
    EXPECT_TRUE(wrongUnderlined);
    EXPECT_FALSE(rightUnderlined);
    // Positions may fall anywhere in a word: 14 lies inside "hilsne" (12 to 17) and 25 inside
    // "Tromsø" (23 to 28). ReplaceWordAt below must likewise swap the whole word, not just the
    // part after 14.
    EXPECT_TRUE(e.SuggestionsAt(14).contains(QStringLiteral("hilsen")));
    EXPECT_TRUE(e.SuggestionsAt(25).isEmpty()) << "Tromsø is spelt right";
    e.ReplaceWordAt(14, QStringLiteral("hilsen"));
    EXPECT_EQ(e.editor()->toPlainText(), QStringLiteral("Med vennlig hilsen fra Tromsø"));
    m_ui.answer(DialogResult::No);
}
