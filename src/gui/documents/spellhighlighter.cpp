/*
 * Underlines words the spelling checker rejects and finds the word at a text position. Both use
 * the same word pattern, so a word looked up is bounded exactly as it was when underlined.
 */
#include "spellhighlighter.h"

#include <QRegularExpression>

namespace orvika::gui::documents {

namespace {
const QRegularExpression& wordPattern() {
    // A word starts with a letter and may go on with letters, apostrophes and hyphens, so "e-post"
    // is one word and digits are left out.
    static const QRegularExpression re(QStringLiteral("[\\p{L}][\\p{L}'-]*"));
    return re;
}
} // namespace

SpellHighlighter::SpellHighlighter(const core::documents::SpellChecker& checker, QTextDocument* doc)
    : QSyntaxHighlighter(doc), m_checker(checker) {}

void SpellHighlighter::highlightBlock(const QString& text) {
    if (!m_checker.available())
        return;
    QTextCharFormat wrong;
    wrong.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wrong.setUnderlineColor(Qt::red);
    auto it = wordPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!m_checker.correct(m.captured()))
            setFormat(int(m.capturedStart()), int(m.capturedLength()), wrong);
    }
}

QPair<int, int> WordAt(const QString& text, int pos) {
    auto it = wordPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The end counts as inside: in "en bil", position 2 still gives "en".
        if (pos >= m.capturedStart() && pos <= m.capturedEnd())
            return {int(m.capturedStart()), int(m.capturedLength())};
    }
    return {pos, 0};
}

} // namespace orvika::gui::documents
