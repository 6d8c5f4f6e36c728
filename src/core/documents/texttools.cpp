/*
 * Computes text changes line by line as lists of edits (position, characters removed, text
 * inserted) instead of changing the text itself. ToolEdits makes the list for one tool and one
 * line, and ApplyEdits carries it out on a string. Positions refer to the original line and rise
 * through the list, which ApplyEdits depends on. Two of the tools work on Windows-1252 byte
 * values, through a table that is built once and also serves the public conversions.
 */
#include "texttools.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <array>
#include <functional>

namespace orvika::core::documents {

namespace {

// Maps each byte to its character. Bytes below 128 stand for themselves, and so does a higher byte
// that does not decode, such as 129; the rest are decoded, so 128 becomes U+20AC. Each byte gets a
// new decoder, so an error on one cannot affect the next.
const std::array<char16_t, 256>& ByteTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            t[size_t(b)] = char16_t(b);
            if (b < 128)
                continue;
            QStringDecoder dec("windows-1252");
            const char raw = char(b);
            const QString s = dec.decode(QByteArrayView(&raw, 1));
            if (s.size() == 1 && !dec.hasError() && s.front() != QChar(0xFFFD))
                t[size_t(b)] = s.front().unicode();
        }
        return t;
    }();
    return table;
}

const QLocale& Norwegian() {
    static const QLocale locale(QLocale::NorwegianBokmal, QLocale::Norway);
    return locale;
}

bool isCapitalSeparator(QChar c) {
    static const QString separators = QStringLiteral(" \"'()*+,-./:;=[\\]^_{}");
    return separators.contains(c);
}

// Per-character replacements: one edit for every character that changes.
LineEdits charEdits(const QString& line, const std::function<QString(int, QChar)>& map) {
    LineEdits edits;
    for (int i = 0; i < line.size(); ++i) {
        // The replacement may be longer than the one character it stands for: upper-casing "ß"
        // gives "SS", an edit that removes 1 and inserts 2.
        const QString to = map(i, line[i]);
        if (to != QString(line[i]))
            edits.append({i, 1, to});
    }
    return edits;
}

// Applies a rule on byte values to a character. One that Windows-1252 lacks is returned unchanged.
QChar byteRule(QChar c, const std::function<uchar(uchar)>& rule) {
    uchar b = 0;
    if (!ToWindows1252(c, &b))
        return c;
    const uchar to = rule(b);
    return to == b ? c : FromWindows1252(to);
}

} // namespace

// Looks the character up in a reversed copy of the byte table. On false, `byte` is left untouched.
bool ToWindows1252(QChar c, uchar* byte) {
    static const QHash<char16_t, uchar> reverse = [] {
        QHash<char16_t, uchar> r;
        // Runs downwards so that the lowest byte would win if two shared a character, as insert
        // replaces an earlier entry.
        const auto& t = ByteTable();
        for (int b = 255; b >= 0; --b)
            r.insert(t[size_t(b)], uchar(b));
        return r;
    }();
    const auto it = reverse.constFind(c.unicode());
    if (it == reverse.constEnd())
        return false;
    *byte = it.value();
    return true;
}

QChar FromWindows1252(uchar byte) {
    return QChar(ByteTable()[byte]);
}

LineEdits ToolEdits(LineTool tool, const QString& line, int lineNumber) {
    switch (tool) {
    case LineTool::Upper:
        return charEdits(line, [](int, QChar c) { return Norwegian().toUpper(QString(c)); });
    case LineTool::Lower:
        return charEdits(line, [](int, QChar c) { return Norwegian().toLower(QString(c)); });
    case LineTool::FirstCapitals: {
        const QString lower = Norwegian().toLower(line);
        if (lower.size() != line.size()) // a letter that lower-cases to two: whole line
            return line == lower ? LineEdits{} : LineEdits{{0, int(line.size()), lower}};
        // Both strings have the same length here, so i fits either. The result is built from the
        // lower-cased line but compared with the original: "OLE-petter" gives edits only at 1, 2
        // and 4, and becomes "Ole-Petter".
        return charEdits(line, [&lower](int i, QChar) {
            const QChar c = lower[i];
            if (i > 0 && !isCapitalSeparator(lower[i - 1]))
                return QString(c);
            return QString(byteRule(c, [](uchar b) -> uchar {
                if (b >= 'a' && b <= 'z')
                    return uchar(b - 'a' + 'A');
                switch (b) {
                case 134:
                    return 143;
                case 145:
                    return 146;
                case 155:
                    return 157;
                default:
                    return b;
                }
            }));
        });
    }
    // Six byte values are exchanged and the others are kept; byte 140, for example, becomes 229.
    case LineTool::AppleLetters:
        return charEdits(line, [](int, QChar c) {
            return QString(byteRule(c, [](uchar b) -> uchar {
                switch (b) {
                case 129:
                    return 197;
                case 140:
                    return 229;
                case 174:
                    return 198;
                case 175:
                    return 216;
                case 190:
                    return 230;
                case 191:
                    return 248;
                default:
                    return b;
                }
            }));
        });
    case LineTool::RemoveDoubleBlanks: {
        // One pass: where this and the next are blanks this one goes, and the pass moves
        // on one place (three blanks become two).
        LineEdits edits;
        // Lets the pass see the line as already shortened while the edits keep original positions.
        // With four blanks at 1 to 4, positions 1 and 3 go and two blanks are left.
        QList<int> rest; // original positions still in the line
        rest.reserve(line.size());
        for (int i = 0; i < line.size(); ++i)
            rest.append(i);
        for (int p = 0; p + 1 < rest.size(); ++p) {
            if (line[rest[p]] == QLatin1Char(' ') && line[rest[p + 1]] == QLatin1Char(' ')) {
                edits.append({rest[p], 1, QString()});
                rest.removeAt(p);
            }
        }
        return edits;
    }
    case LineTool::RemoveTabs: {
        // Blanks and tabs at the end are removed in one edit, added last to keep the positions
        // rising. "a\tb \t" gives {1, 1, " "} and {3, 2, ""}, and so "a b".
        int end = int(line.size());
        while (end > 0 && (line[end - 1] == QLatin1Char(' ') || line[end - 1] == QLatin1Char('\t')))
            --end;
        LineEdits edits;
        for (int i = 0; i < end; ++i)
            if (line[i] == QLatin1Char('\t'))
                edits.append({i, 1, QStringLiteral(" ")});
        if (end < line.size())
            edits.append({end, int(line.size()) - end, QString()});
        return edits;
    }
    // Removes everything up to and including the first blank, digits or not: "12 Hei" becomes
    // "Hei". A line without a blank is kept.
    case LineTool::RemoveLineNumber: {
        const int blank = int(line.indexOf(QLatin1Char(' ')));
        if (blank < 0)
            return {};
        return {{0, blank + 1, QString()}};
    }
    case LineTool::FirstBlankToTab: {
        const int blank = int(line.indexOf(QLatin1Char(' ')));
        if (blank < 0)
            return {};
        return {{blank, 1, QStringLiteral("\t")}};
    }
    case LineTool::AddLineNumber:
        return {{0, 0, QString::number(lineNumber) + QLatin1Char(' ')}};
    }
    return {};
}

// Works from the last edit to the first, so a change in length never moves the positions still to
// come. The edits must be in rising order and must not overlap.
QString ApplyEdits(const QString& line, const LineEdits& edits) {
    QString out = line;
    for (auto it = edits.crbegin(); it != edits.crend(); ++it)
        out.replace(it->position, it->removed, it->inserted);
    return out;
}

QString ApplyTool(LineTool tool, const QString& line, int lineNumber) {
    return ApplyEdits(line, ToolEdits(tool, line, lineNumber));
}

namespace {
// "\r\n" stands first in the pattern so that it counts as one break; otherwise it would give an
// extra empty line.
QStringList splitLines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}
} // namespace

// Numbers lines from 1. The lines are joined with "\n", whatever breaks the text had before.
QString ApplyToolToText(LineTool tool, const QString& text) {
    QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i)
        lines[i] = ApplyTool(tool, lines[i], i + 1);
    return lines.join(QLatin1Char('\n'));
}

// Returns one list for each of `lines`, empty where the column is shorter; surplus column lines
// are dropped. Lines "a", "bb", "c" with clipboard "1\n2\n" become "a 1", "bb 2", "c".
QList<LineEdits> PasteColumnEdits(const QStringList& lines, const QString& clipboard) {
    QStringList column = splitLines(clipboard);
    // A clipboard text ending in a line break has no empty last line to paste.
    if (!column.isEmpty() && column.back().isEmpty() && !clipboard.isEmpty())
        column.removeLast();
    QList<LineEdits> edits(lines.size());
    for (int i = 0; i < lines.size() && i < column.size(); ++i)
        edits[i] = {{int(lines[i].size()), 0, QLatin1Char(' ') + column[i]}};
    return edits;
}

} // namespace orvika::core::documents
