/*
 * Builds the text of a letter from numbered slots and writes it at the end of a text document.
 * LetterBuffer keeps the slots between calls, and ComposeLetter lays them out in a fixed order.
 * Both it and AppendSignature write through LineAdder, so text already in the document stays in
 * front.
 */
#include "letter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace orvika::core::documents {

// Slots count from 1, so slot 1 lies at index 0. A slot out of range is ignored, and text that is
// too long is cut.
void LetterBuffer::set(int slot, const QString& text) {
    if (slot >= 1 && slot <= kLetterSlots)
        m_slots[size_t(slot - 1)] = text.left(kLetterSlotLength);
}

QString LetterBuffer::get(int slot) const {
    return slot >= 1 && slot <= kLetterSlots ? m_slots[size_t(slot - 1)] : QString();
}

void LetterBuffer::clear() {
    for (QString& s : m_slots)
        s.clear();
}

LetterBuffer& TheLetterBuffer() {
    static LetterBuffer buffer;
    return buffer;
}

QString LetterDate(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

namespace {

// Adds one line as its own paragraph at the end, as a memo's "add line" does: an empty
// document takes it as its first line.
class LineAdder {
public:
    explicit LineAdder(QTextDocument& doc) : m_cursor(&doc) {
        m_cursor.movePosition(QTextCursor::End);
        // Read once, before a line is added: it decides whether the first line needs a new
        // paragraph.
        m_first = doc.isEmpty();
        m_format = m_cursor.charFormat();
        // Keeps bold text at the end of the document from carrying over into the new lines.
        m_format.setFontWeight(QFont::Normal);
    }
    void setAlignment(Qt::Alignment a) { m_align = a; }
    void add(const QString& text, bool bold = false) {
        QTextBlockFormat bf = m_cursor.blockFormat();
        bf.setAlignment(m_align);
        QTextCharFormat cf = m_format;
        cf.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        // An empty document already has one paragraph, which is used; inserting another would
        // leave a blank line on top. Adding two lines gives two paragraphs there, but three after
        // an existing one.
        if (m_first) {
            m_cursor.setBlockFormat(bf);
            m_first = false;
        } else {
            m_cursor.insertBlock(bf, cf);
        }
        m_cursor.insertText(text, cf);
    }

private:
    QTextCursor m_cursor;
    QTextCharFormat m_format;
    Qt::Alignment m_align = Qt::AlignLeft;
    bool m_first = false;
};

} // namespace

void ComposeLetter(QTextDocument& document, const LetterBuffer& letter, const QString& place,
                   const QString& fullName, const QDate& date) {
    LineAdder lines(document);
    lines.setAlignment(Qt::AlignLeft);
    // Empty slots leave no gap: with only 1 and 3 filled, their lines follow each other.
    for (int slot = 1; slot <= 4; ++slot)
        if (!letter.get(slot).isEmpty())
            lines.add(letter.get(slot));
    lines.add(QString());
    if (!letter.get(5).isEmpty())
        lines.add(QStringLiteral("Att: ") + letter.get(5));
    lines.add(QString());
    lines.add(QString());
    // The alignment holds for the lines added after it, so it is set back once the date is in.
    lines.setAlignment(Qt::AlignRight);
    // Without a place set up the date stands alone, not after a stray comma.
    lines.add(place.trimmed().isEmpty() ? LetterDate(date)
                                        : place + QStringLiteral(", ") + LetterDate(date));
    lines.setAlignment(Qt::AlignLeft);
    lines.add(QString());
    lines.add(QString());
    // Added even when empty, so the spacing below stays the same.
    lines.add(letter.get(6), true);
    lines.add(QString());
    lines.add(QString());
    lines.add(QStringLiteral("Med vennlig hilsen,"));
    lines.add(fullName);
}

void AppendSignature(QTextDocument& document, const QString& fullName) {
    LineAdder lines(document);
    lines.add(QStringLiteral("Med vennlig hilsen,"));
    lines.add(fullName);
}

} // namespace orvika::core::documents
