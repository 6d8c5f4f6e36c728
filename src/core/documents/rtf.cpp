/*
 * Converts between a QTextDocument and RTF bytes, in both directions. Writing goes block by block
 * and fragment by fragment, collecting fonts and colours on the way, and then puts the header with
 * their tables in front. Reading has two stages: the bytes are parsed into a list of paragraphs
 * and runs, and the document is filled from that list afterwards. Braces save and restore the
 * character state, while the paragraph state stands apart from them. Both sides start from the
 * same Windows-1252 table and count 20 twips to the point.
 */
#include "rtf.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orvika::core::documents {

bool IsRtfName(const QString& fileName) {
    return fileName.toUpper().contains(QStringLiteral(".RTF"));
}

// ---- Writer ----

namespace {

constexpr double kTwipsPerPoint = 20.0;

// The upper half of a single-byte code page, decoded once.
std::array<char16_t, 128> UpperHalf(const char* codepage) {
    std::array<char16_t, 128> table{};
    for (int b = 0; b < 128; ++b) {
        // A new decoder for each byte keeps a lead byte of a multi-byte page from joining the next
        // one. Whatever does not decode to exactly one UTF-16 unit becomes U+FFFD.
        QStringDecoder dec(codepage);
        const char raw = char(b + 128);
        const QString s = dec.decode(QByteArrayView(&raw, 1));
        table[size_t(b)] = s.size() == 1 && !dec.hasError() ? s.front().unicode() : 0xFFFD;
    }
    return table;
}

const std::array<char16_t, 128>& Cp1252Upper() {
    static const std::array<char16_t, 128> table = UpperHalf("windows-1252");
    return table;
}

// The Windows-1252 byte of a character of the upper half; false when the code page lacks it.
bool Cp1252Byte(char16_t u, uchar* byte) {
    // Built on the first call. Bytes without a character are left out, so U+FFFD itself counts as
    // missing from the page.
    static const QHash<char16_t, uchar> reverse = [] {
        QHash<char16_t, uchar> r;
        const auto& t = Cp1252Upper();
        for (int b = 0; b < 128; ++b)
            if (t[size_t(b)] != 0xFFFD)
                r.insert(t[size_t(b)], uchar(b + 128));
        return r;
    }();
    const auto it = reverse.constFind(u);
    if (it == reverse.constEnd())
        return false;
    *byte = it.value();
    return true;
}

// A font set in pixels has no point size of its own. Pixels count as 1/96 inch, so 16 pixels give
// 12 points; with neither size set, 12 points are taken.
double pointSize(const QFont& font) {
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    if (font.pixelSize() > 0)
        return font.pixelSize() * 0.75;
    return 12.0;
}

int twips(double points) {
    return int(std::lround(points * kTwipsPerPoint));
}

// Made for one write() call, as a second one would add the first font and colour entries again.
// fontIndex and colorIndex hand out table numbers and add an entry on first use. The document is
// held by reference and has to outlive the writer.
class RtfWriter {
public:
    explicit RtfWriter(const QTextDocument& doc) : m_doc(doc) {}

    QByteArray write() {
        m_fonts.append(m_doc.defaultFont().family());
        m_colors.append(QColor()); // index 0: the automatic colour
        // Built ahead of the header, because the font and colour tables are complete only once the
        // last run has been written.
        QByteArray body;
        for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
            body += paragraph(b);
            if (b.next().isValid())
                body += "\\par\n";
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + text(m_fonts[i]) + ";}";
        // The lone semicolon is entry 0, the automatic colour, so the loop starts at 1 and the
        // numbers match those after \cf.
        out += "}\n{\\colortbl;";
        for (int i = 1; i < m_colors.size(); ++i) {
            const QColor& c = m_colors[i];
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ";";
        }
        out += "}\n";
        out += body;
        // Ends the last paragraph, as the loop writes \par just between blocks. The reader makes
        // one paragraph per \par, so the number of blocks survives a round trip.
        out += "\\par\n}\n";
        return out;
    }

private:
    int fontIndex(const QString& family) {
        const QString name = family.isEmpty() ? m_doc.defaultFont().family() : family;
        int i = int(m_fonts.indexOf(name));
        if (i < 0) {
            m_fonts.append(name);
            i = int(m_fonts.size()) - 1;
        }
        return i;
    }
    // Entry 0 is passed over, so text set to black gets an entry of its own and not the automatic
    // colour. rgb() ignores transparency, so colours that differ in that alone share an entry.
    int colorIndex(const QColor& color) {
        for (int i = 1; i < m_colors.size(); ++i)
            if (m_colors[i].rgb() == color.rgb())
                return i;
        m_colors.append(color);
        return int(m_colors.size()) - 1;
    }

    // Opens with \pard, so nothing carries over from the block before and zero values can be left
    // out. Lengths become twips: an indent of 36 points gives \fi720.
    QByteArray paragraph(const QTextBlock& block) {
        const QTextBlockFormat f = block.blockFormat();
        QByteArray out = "\\pard";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        else
            out += "\\ql";
        if (f.textIndent() != 0)
            out += "\\fi" + QByteArray::number(twips(f.textIndent()));
        if (f.leftMargin() != 0)
            out += "\\li" + QByteArray::number(twips(f.leftMargin()));
        if (f.rightMargin() != 0)
            out += "\\ri" + QByteArray::number(twips(f.rightMargin()));
        for (const QTextOption::Tab& tab : f.tabPositions())
            out += "\\tx" + QByteArray::number(twips(tab.position));
        // The first group holds the bullet as ordinary text for programs that do not know \pn; the
        // second describes the list. The reader below drops the text of both and takes the bullet
        // from the word pn.
        if (block.textList())
            out += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'95}}";
        else
            out += ' '; // ends the last control word; after a group it would be text
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            out += run(frag.charFormat(), frag.text());
        }
        return out;
    }

    // Each run is a group of its own, so its formatting ends at the closing brace and nothing has
    // to be switched off. Sizes are in half points: 10.5 points give \fs21.
    QByteArray run(const QTextCharFormat& cf, const QString& s) {
        const QFont font = cf.font();
        QByteArray out = "{\\f" + QByteArray::number(fontIndex(font.family()));
        out += "\\fs" + QByteArray::number(std::max(1, int(std::lround(pointSize(font) * 2))));
        if (font.bold())
            out += "\\b";
        if (font.italic())
            out += "\\i";
        if (font.underline())
            out += "\\ul";
        if (cf.hasProperty(QTextFormat::ForegroundBrush) && cf.foreground().style() != Qt::NoBrush)
            out += "\\cf" + QByteArray::number(colorIndex(cf.foreground().color()));
        out += ' ';
        out += text(s);
        out += '}';
        return out;
    }

    static QByteArray text(const QString& s) {
        QByteArray out;
        out.reserve(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == 0x2028 || u == '\n' || u == 0x2029) {
                out += "\\line ";
            } else if (u == 0xA0) {
                out += "\\~";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u < 0x20) {
                // Other control characters have no place in a letter's text.
            } else {
                uchar b = 0;
                if (Cp1252Byte(u, &b))
                    out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
                else
                    out += "\\u" + QByteArray::number(qint16(u)) + "\\'3f"; // "?" for old readers
            }
        }
        return out;
    }

    const QTextDocument& m_doc;
    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace

QByteArray WriteRtf(const QTextDocument& document) {
    return RtfWriter(document).write();
}

// ---- Reader ----

namespace {

// Where the text of the current group goes: into the document, a font name, a colour entry or
// nowhere.
enum class Dest { Text, FontTable, ColorTable, Skip };

struct CharState {
    bool bold = false, italic = false, underline = false;
    int font = 0;
    int halfPoints = 24;
    int color = 0;
    int ucSkip = 1;
    Dest dest = Dest::Text;
};

// Lengths stay in twips until build() divides them by 20. This state is not on the group stack, so
// it lasts across braces until \pard.
struct ParaState {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    int fi = 0, li = 0, ri = 0;
    QList<int> tabs;
    bool bullet = false;
};

struct Run {
    CharState cs;
    QString text;
};

struct Paragraph {
    ParaState ps;
    std::vector<Run> runs;
};

// Destinations whose contents are not the document's text.
bool isSkippedDestination(const QByteArray& w) {
    static const QList<QByteArray> words = {"info",
                                            "stylesheet",
                                            "pict",
                                            "object",
                                            "header",
                                            "footer",
                                            "headerl",
                                            "headerr",
                                            "headerf",
                                            "footerl",
                                            "footerr",
                                            "footerf",
                                            "footnote",
                                            "fldinst",
                                            "themedata",
                                            "colorschememapping",
                                            "latentstyles",
                                            "datastore",
                                            "xmlnstbl",
                                            "listtable",
                                            "listoverridetable",
                                            "rsidtbl",
                                            "generator",
                                            "filetbl",
                                            "revtbl",
                                            "pntext",
                                            "pn",
                                            "nonshppict",
                                            "shp",
                                            "shpinst",
                                            "bkmkstart",
                                            "bkmkend",
                                            "comment",
                                            "annotation",
                                            "atnid",
                                            "atnauthor",
                                            "template",
                                            "userprops",
                                            "docvar",
                                            "mmathPr",
                                            "listpicture",
                                            "wgrffmtfilter",
                                            "pgdsctbl",
                                            "protusertbl",
                                            "operator",
                                            "author",
                                            "title",
                                            "subject",
                                            "keywords",
                                            "company",
                                            "doccomm",
                                            "xe",
                                            "tc",
                                            "txe",
                                            "objdata",
                                            "blipuid",
                                            "fonttbl_",
                                            "private"};
    return words.contains(w);
}

// parse() reads the bytes once into m_paras, and build() then fills a document from them, so they
// are called in that order. Control words change the character state at hand, m_para or the
// tables; characters pass through addByte and addChar, which sort them by destination. The bytes
// are held by reference and have to outlive the reader.
class RtfReader {
    // Deeper groups are counted in m_overflow and not stored, which bounds the stack however
    // deeply the input nests.
    static constexpr size_t kMaxDepth = 4096;

public:
    explicit RtfReader(const QByteArray& bytes) : m_in(bytes) {}

    bool parse() {
        if (!m_in.startsWith("{\\rtf"))
            return false;
        m_stack.reserve(64);
        CharState cs;
        qsizetype i = 0;
        const qsizetype n = m_in.size();
        int pendingSkip = 0; // characters still to skip after a \uN
        bool starred = false;
        while (i < n) {
            const char c = m_in[i];
            // A group starts with a copy of the state around it, so Skip passes on to the groups
            // inside a skipped one.
            if (c == '{') {
                ++i;
                if (m_stack.size() >= kMaxDepth)
                    ++m_overflow;
                else
                    m_stack.push_back(cs);
                starred = false;
                pendingSkip = 0;
                continue;
            }
            if (c == '}') {
                ++i;
                // Has to come before the state is restored, since endFontName checks the
                // destination. It ends a name whose group closes without a semicolon.
                endFontName(cs);
                // Groups beyond the limit close first, so their braces do not take the state of an
                // outer group. A closing brace with nothing on the stack is ignored.
                if (m_overflow > 0) {
                    --m_overflow;
                } else if (!m_stack.empty()) {
                    cs = m_stack.back();
                    m_stack.pop_back();
                }
                starred = false;
                pendingSkip = 0;
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                ++i;
                if (cs.dest == Dest::Skip)
                    continue;
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                addByte(cs, uchar(c));
                continue;
            }
            // A control word or symbol.
            ++i;
            if (i >= n)
                break;
            const char s = m_in[i];
            if (!isAlpha(s)) {
                ++i;
                if (s == '*') {
                    starred = true;
                    continue;
                }
                if (s == '\'') {
                    int v = 0;
                    int digits = 0;
                    while (digits < 2 && i < n && hexValue(m_in[i]) >= 0) {
                        v = v * 16 + hexValue(m_in[i]);
                        ++i;
                        ++digits;
                    }
                    if (cs.dest == Dest::Skip)
                        continue;
                    if (pendingSkip > 0) {
                        --pendingSkip;
                        continue;
                    }
                    if (digits > 0)
                        addByte(cs, uchar(v));
                    continue;
                }
                // Symbols in a skipped group are still read up to this point, so an escaped brace
                // is not taken for the end of the group.
                if (cs.dest == Dest::Skip)
                    continue;
                switch (s) {
                case '\\':
                case '{':
                case '}':
                    addChar(cs, QChar(QLatin1Char(s)));
                    break;
                case '~':
                    addChar(cs, QChar(0xA0));
                    break;
                case '_':
                    addChar(cs, QChar(0x2011));
                    break;
                // A backslash at the end of a line acts as \par. With CR LF, the CR ends the
                // paragraph and the LF is then dropped as a plain line break.
                case '\r':
                case '\n':
                    newParagraph();
                    break;
                case '\t':
                    addChar(cs, QChar(QLatin1Char('\t')));
                    break;
                default:
                    break; // "\-", "\:", "\|" and the like carry no text
                }
                continue;
            }
            qsizetype start = i;
            while (i < n && isAlpha(m_in[i]) && i - start < 32)
                ++i;
            const QByteArray word = m_in.mid(start, i - start);
            while (i < n && isAlpha(m_in[i]))
                ++i; // an overlong word: the rest of its letters
            bool hasParam = false;
            long long param = 0;
            bool negative = false;
            if (i < n && m_in[i] == '-' && i + 1 < n && isDigit(m_in[i + 1])) {
                negative = true;
                ++i;
            }
            int digits = 0;
            // Digits past the tenth are read but not counted, which keeps param far inside long
            // long; the clamp below then makes it fit an int.
            while (i < n && isDigit(m_in[i])) {
                if (digits < 10)
                    param = param * 10 + (m_in[i] - '0');
                ++digits;
                ++i;
                hasParam = true;
            }
            if (negative)
                param = -param;
            param = std::clamp<long long>(param, -2000000000LL, 2000000000LL);
            // One space belongs to the word as its end mark; a second one is text.
            if (i < n && m_in[i] == ' ')
                ++i;
            // True after \* and for the listed words, at whatever place in the group they stand.
            const bool firstInGroup = starred || isSkippedDestination(word);
            if (cs.dest == Dest::Skip)
                continue;
            if (word == "u" && hasParam) {
                long long v = param < 0 ? param + 65536 : param;
                if (v >= 0 && v <= 0xFFFF)
                    addChar(cs, QChar(char16_t(v)));
                pendingSkip = cs.ucSkip;
                continue;
            }
            // Has to come before the general skip below, which would drop the group without noting
            // the bullet. The flag outlasts the group because braces do not restore m_para.
            if (word == "pn" || word == "pnlvlblt" || word == "pntext") {
                if (word != "pntext")
                    m_para.bullet = true;
                cs.dest = Dest::Skip;
                starred = false;
                continue;
            }
            // An unlisted word after \* drops the rest of its group, while the ones
            // isKnownDestination names go on to control().
            if (firstInGroup && !isKnownDestination(word)) {
                cs.dest = Dest::Skip;
                starred = false;
                continue;
            }
            starred = false;
            control(cs, word, hasParam, int(param));
        }
        finish();
        return true;
    }

    // Replaces the whole content of the document. Neighbouring bullet paragraphs share one list; a
    // plain paragraph ends it, so bullets after that start a new one.
    void build(QTextDocument* doc) {
        doc->clear();
        QTextCursor cur(doc);
        cur.beginEditBlock();
        bool first = true;
        QTextList* list = nullptr;
        for (const Paragraph& p : m_paras) {
            QTextBlockFormat bf;
            bf.setAlignment(p.ps.align == 1   ? Qt::AlignHCenter
                            : p.ps.align == 2 ? Qt::AlignRight
                            : p.ps.align == 3 ? Qt::AlignJustify
                                              : Qt::AlignLeft);
            bf.setTextIndent(p.ps.fi / kTwipsPerPoint);
            bf.setLeftMargin(p.ps.li / kTwipsPerPoint);
            bf.setRightMargin(p.ps.ri / kTwipsPerPoint);
            QList<QTextOption::Tab> tabs;
            for (int t : p.ps.tabs)
                tabs.append(QTextOption::Tab(t / kTwipsPerPoint, QTextOption::LeftTab));
            bf.setTabPositions(tabs);
            const QTextCharFormat firstFormat =
                p.runs.empty() ? QTextCharFormat() : charFormat(p.runs.front().cs);
            // A cleared document still has one block, which the first paragraph takes over.
            // Inserting a block here too would leave an empty line at the top.
            if (first) {
                cur.setBlockFormat(bf);
                cur.setBlockCharFormat(firstFormat);
                first = false;
            } else {
                cur.insertBlock(bf, firstFormat);
            }
            if (p.ps.bullet) {
                if (list)
                    list->add(cur.block());
                else
                    list = cur.createList(QTextListFormat::ListDisc);
            } else {
                list = nullptr;
            }
            for (const Run& r : p.runs)
                cur.insertText(r.text, charFormat(r.cs));
        }
        cur.endEditBlock();
    }

private:
    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    static bool isKnownDestination(const QByteArray& w) {
        return w == "fonttbl" || w == "colortbl" || w == "fldrslt" || w == "field";
    }

    // A font number that is not in the table sets no family, which leaves the choice to the
    // document's default font. Colour 0, a number past the table and an automatic entry likewise
    // leave the foreground unset.
    QTextCharFormat charFormat(const CharState& cs) const {
        QTextCharFormat f;
        const QString family = m_fontNames.value(cs.font);
        if (!family.isEmpty())
            f.setFontFamilies({family});
        f.setFontPointSize(std::clamp(cs.halfPoints, 2, 3276) / 2.0);
        f.setFontWeight(cs.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(cs.italic);
        f.setFontUnderline(cs.underline);
        if (cs.color > 0 && cs.color < m_colors.size() && m_colors[cs.color].isValid())
            f.setForeground(m_colors[cs.color]);
        return f;
    }

    // The order of the branches matters: the colour table takes every word first, and \f and
    // \ansicpg are handled before the font table branch returns for the rest.
    void control(CharState& cs, const QByteArray& w, bool hasParam, int p) {
        if (cs.dest == Dest::ColorTable) {
            if (w == "red")
                m_color.setRed(std::clamp(p, 0, 255));
            else if (w == "green")
                m_color.setGreen(std::clamp(p, 0, 255));
            else if (w == "blue")
                m_color.setBlue(std::clamp(p, 0, 255));
            m_colorSet = true;
            return;
        }
        if (w == "fonttbl") {
            cs.dest = Dest::FontTable;
        } else if (w == "colortbl") {
            cs.dest = Dest::ColorTable;
            m_color = QColor(0, 0, 0);
            m_colorSet = false;
        } else if (w == "f") {
            cs.font = p;
            if (cs.dest == Dest::FontTable) {
                m_fontNumber = p;
                m_fontName.clear();
            }
        } else if (w == "ansicpg" && hasParam) {
            // The new table applies to bytes read from here on. When Qt has no decoder of that
            // name, the table in use stays.
            const QByteArray name = "windows-" + QByteArray::number(p);
            QStringDecoder probe(name.constData());
            if (probe.isValid())
                m_upper = p == 1252 ? Cp1252Upper() : UpperHalf(name.constData());
        } else if (cs.dest == Dest::FontTable) {
            return; // the font's family and character set words
        } else if (w == "par") {
            newParagraph();
        } else if (w == "line") {
            addChar(cs, QChar(0x2028));
        } else if (w == "tab") {
            addChar(cs, QChar(QLatin1Char('\t')));
        } else if (w == "emdash") {
            addChar(cs, QChar(0x2014));
        } else if (w == "endash") {
            addChar(cs, QChar(0x2013));
        } else if (w == "bullet") {
            addChar(cs, QChar(0x2022));
        } else if (w == "lquote") {
            addChar(cs, QChar(0x2018));
        } else if (w == "rquote") {
            addChar(cs, QChar(0x2019));
        } else if (w == "ldblquote") {
            addChar(cs, QChar(0x201C));
        } else if (w == "rdblquote") {
            addChar(cs, QChar(0x201D));
        } else if (w == "pard") {
            m_para = ParaState();
        } else if (w == "plain") {
            const int uc = cs.ucSkip;
            const Dest d = cs.dest;
            cs = CharState();
            cs.ucSkip = uc;
            cs.dest = d;
        } else if (w == "b") {
            cs.bold = !hasParam || p != 0;
        } else if (w == "i") {
            cs.italic = !hasParam || p != 0;
        } else if (w == "ul") {
            cs.underline = !hasParam || p != 0;
        } else if (w == "ulnone") {
            cs.underline = false;
        } else if (w == "fs" && hasParam) {
            cs.halfPoints = std::clamp(p, 2, 3276);
        } else if (w == "cf" && hasParam) {
            cs.color = std::max(0, p);
        } else if (w == "uc" && hasParam) {
            cs.ucSkip = std::clamp(p, 0, 8);
        } else if (w == "ql") {
            m_para.align = 0;
        } else if (w == "qc") {
            m_para.align = 1;
        } else if (w == "qr") {
            m_para.align = 2;
        } else if (w == "qj") {
            m_para.align = 3;
        } else if (w == "fi") {
            m_para.fi = std::clamp(p, -31680, 31680);
        } else if (w == "li") {
            m_para.li = std::clamp(p, -31680, 31680);
        } else if (w == "ri") {
            m_para.ri = std::clamp(p, -31680, 31680);
        } else if (w == "tx" && hasParam) {
            // The limit of 64 stops keeps a long row of \tx words from growing the list without
            // end.
            if (m_para.tabs.size() < 64)
                m_para.tabs.append(std::clamp(p, 0, 31680));
        }
    }

    void addByte(CharState& cs, uchar b) {
        if (cs.dest == Dest::ColorTable) {
            if (b == ';') {
                // In {\colortbl;\red255\green0\blue0;} the first semicolon has no words before it
                // and adds an invalid colour as entry 0, the automatic one; the second adds red as
                // entry 1. Each entry starts from black, so a component left out counts as 0.
                m_colors.append(m_colorSet ? m_color : QColor());
                m_color = QColor(0, 0, 0);
                m_colorSet = false;
            }
            return;
        }
        if (b < 0x80) {
            addChar(cs, QChar(QLatin1Char(char(b))));
            return;
        }
        addChar(cs, QChar(m_upper[size_t(b - 128)]));
    }

    void addChar(CharState& cs, QChar ch) {
        // A semicolon ends the name; the limit of 256 characters holds it down when none comes.
        if (cs.dest == Dest::FontTable) {
            if (ch == QLatin1Char(';'))
                endFontName(cs);
            else if (m_fontName.size() < 256)
                m_fontName.append(ch);
            return;
        }
        if (cs.dest != Dest::Text)
            return;
        if (!m_open) {
            m_cur = Paragraph();
            m_cur.ps = m_para;
            m_open = true;
        }
        // Neighbouring characters with the same look share a run, so a brace or word that changes
        // nothing visible does not split the text.
        if (m_cur.runs.empty() || !sameChars(m_cur.runs.back().cs, cs))
            m_cur.runs.push_back(Run{cs, QString()});
        m_cur.runs.back().text.append(ch);
    }

    // Called at a semicolon and at each closing brace. Setting the number to -1 makes a second
    // call for the same font do nothing. When a number is defined twice, the first name stays.
    void endFontName(const CharState& cs) {
        if (cs.dest != Dest::FontTable || m_fontNumber < 0)
            return;
        const QString name = m_fontName.trimmed();
        if (!name.isEmpty() && !m_fontNames.contains(m_fontNumber))
            m_fontNames.insert(m_fontNumber, name);
        m_fontNumber = -1;
        m_fontName.clear();
    }

    // ucSkip and dest are left out, as they do not change how the text looks.
    static bool sameChars(const CharState& a, const CharState& b) {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
               a.font == b.font && a.halfPoints == b.halfPoints && a.color == b.color;
    }

    // Adds an empty paragraph when no character has come since the last one, so two \par in a row
    // give a blank line. m_para is kept, so the next paragraph has the same properties until \pard
    // or another word changes them.
    void newParagraph() {
        if (!m_open) {
            m_cur = Paragraph();
            m_cur.ps = m_para;
        }
        // The paragraph's own properties are those in force at its end.
        m_cur.ps = m_para;
        m_paras.push_back(std::move(m_cur));
        m_cur = Paragraph();
        m_open = false;
    }

    // Keeps text that follows the last \par. Input ending in \par gets no extra empty paragraph.
    void finish() {
        if (m_open && !m_cur.runs.empty()) {
            m_cur.ps = m_para;
            m_paras.push_back(std::move(m_cur));
        }
        m_open = false;
    }

    const QByteArray& m_in;
    std::vector<CharState> m_stack;
    std::vector<Paragraph> m_paras;
    Paragraph m_cur;
    // True from a paragraph's first character until its end.
    bool m_open = false;
    ParaState m_para;
    QHash<int, QString> m_fontNames;
    int m_fontNumber = -1;
    QString m_fontName;
    QList<QColor> m_colors;
    QColor m_color;
    bool m_colorSet = false;
    // What bytes from 0x80 on mean, with byte 0x80 at index 0.
    std::array<char16_t, 128> m_upper = Cp1252Upper();
    int m_overflow = 0; // groups opened past the deepest kept state
};

} // namespace

// The document is touched only after parse() succeeds. Input that does not start with {\rtf
// returns false and leaves it as it was; past that check, broken input is read as far as it goes.
bool ReadRtf(const QByteArray& bytes, QTextDocument* document) {
    RtfReader reader(bytes);
    if (!reader.parse())
        return false;
    reader.build(document);
    return true;
}

} // namespace orvika::core::documents
