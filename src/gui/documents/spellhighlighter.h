#pragma once
// Misspelt words of the editor underlined, as the spelling checker sees them.

#include "documents/spelling.h"

#include <QSyntaxHighlighter>

namespace orvika::gui::documents {

class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SpellHighlighter(const core::documents::SpellChecker& checker, QTextDocument* doc);

protected:
    void highlightBlock(const QString& text) override;

private:
    const core::documents::SpellChecker& m_checker;
};

// The word at a position of a text: start and length; length 0 when there is none.
QPair<int, int> WordAt(const QString& text, int pos);

} // namespace orvika::gui::documents
