#pragma once
// The editor's line tools. Each tool says what it changes in one line as a list of edits
// (position, characters removed, text put in) on the original line, so the editor can apply
// them to its paragraphs and keep the character formats of everything it leaves alone. A
// line is handled whole, however long. The byte rules (capitals of the Nordic letters, the
// Apple letters) work on the Windows-1252 bytes of the text; a character that code page
// lacks is never touched by them.

#include <QList>
#include <QString>
#include <QStringList>

namespace orvika::core::documents {

struct TextEdit {
    int position = 0; // in the original line
    int removed = 0;
    QString inserted;
    bool operator==(const TextEdit&) const = default;
};
using LineEdits = QList<TextEdit>; // ascending, not overlapping

enum class LineTool {
    Upper,              // "STORE tegn"
    Lower,              // "små tegn"
    FirstCapitals,      // "Første Tegn Stor"
    AppleLetters,       // "Ordne Apple ÆØÅ"
    RemoveDoubleBlanks, // "Fjern doble blanke"
    RemoveTabs,         // "Fjern TAB"
    RemoveLineNumber,   // "Linjenummer" under "Fjern"
    FirstBlankToTab,    // "Første blanke" under "Sett inn" > "TAB"
    AddLineNumber,      // "Linjenummer" under "Sett inn"
};

// `lineNumber` is 1-based (only the line numbering uses it).
LineEdits ToolEdits(LineTool tool, const QString& line, int lineNumber = 1);
QString ApplyEdits(const QString& line, const LineEdits& edits);
QString ApplyTool(LineTool tool, const QString& line, int lineNumber = 1);
// Every line of a text (lines split at LF, CR LF or CR; the result joined by LF).
QString ApplyToolToText(LineTool tool, const QString& text);

// "Lim inn kolonne": for each line i that both have, the edit that appends " " and the
// clipboard's line i. The result has one entry per text line (empty past the clipboard).
QList<LineEdits> PasteColumnEdits(const QStringList& lines, const QString& clipboard);

// The Windows-1252 byte of a character, and back; the five unassigned bytes map to the
// control characters of the same value.
bool ToWindows1252(QChar c, uchar* byte);
QChar FromWindows1252(uchar byte);

} // namespace orvika::core::documents
