/*
 * Composes letters from numbered text slots and compares them with the expected paragraphs. The
 * lines helper turns a document into a plain list of text, alignment and weight, so a whole letter
 * is checked in one comparison, blank paragraphs included. A second test covers the buffer's
 * limits and the signature added to a text that already exists.
 */
#include "documents/letter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace cd = orvika::core::documents;

namespace {
struct Line {
    QString text;
    Qt::Alignment align;
    bool bold;
    // Lets two vectors of lines be compared with a single EXPECT_EQ.
    bool operator==(const Line&) const = default;
};
std::vector<Line> lines(const QTextDocument& doc) {
    std::vector<Line> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // One bold fragment makes the line bold. An empty paragraph has no fragments and so counts
        // as not bold, even where a heading would stand.
        bool bold = false;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            bold = bold || it.fragment().charFormat().font().bold();
        // The mask drops the vertical alignment bits, which would otherwise upset the comparison
        // with plain left or right.
        out.push_back({b.text(), b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, bold});
    }
    return out;
}
} // namespace

TEST(Letter, ComposedFromTheBuffer) {
    const QDate date(2026, 12, 24);
    struct Case {
        const char* name;
        const char* place;
        // In slot order: four address lines, the contact person, the heading. An empty address
        // line or contact takes its paragraph with it, while an empty heading keeps a blank one.
        QStringList slotTexts;
        std::vector<Line> want;
    };
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;
    const Case cases[] = {
        {"full address with contact and heading",
         "Bodø",
         {"Fjellvind AS", "Postboks 12", "Storgata 1", "9008 Tromsø", "Kari", "Tilbud"},
         {{"Fjellvind AS", L, false},
          {"Postboks 12", L, false},
          {"Storgata 1", L, false},
          {"9008 Tromsø", L, false},
          {"", L, false},
          {"Att: Kari", L, false},
          {"", L, false},
          {"", L, false},
          {"Bodø, 24.12.2026", R, false},
          {"", L, false},
          {"", L, false},
          {"Tilbud", L, true},
          {"", L, false},
          {"", L, false},
          {"Med vennlig hilsen,", L, false},
          {"Ola Nordmann", L, false}}},
        {"empty slotTexts leave no line, the empty heading stays",
         "Bodø",
         {"Fjellvind AS", "", "Storgata 1", "", "", ""},
         {{"Fjellvind AS", L, false},
          {"Storgata 1", L, false},
          {"", L, false},
          {"", L, false},
          {"", L, false},
          {"Bodø, 24.12.2026", R, false},
          {"", L, false},
          {"", L, false},
          {"", L, false},
          {"", L, false},
          {"", L, false},
          {"Med vennlig hilsen,", L, false},
          {"Ola Nordmann", L, false}}},
        {"without a place the date stands alone",
         "",
         {"Fjellvind AS", "", "", "", "", ""},
         {{"Fjellvind AS", L, false},
          {"", L, false},
          {"", L, false},
          {"", L, false},
          {"24.12.2026", R, false},
          {"", L, false},
          {"", L, false},
          {"", L, false},
          {"", L, false},
          {"", L, false},
          {"Med vennlig hilsen,", L, false},
          {"Ola Nordmann", L, false}}},
    };
    for (const Case& c : cases) {
        cd::LetterBuffer buffer;
        // Slots count from one, so the text at index 0 goes into slot 1.
        for (int i = 0; i < c.slotTexts.size(); ++i)
            buffer.set(i + 1, c.slotTexts[i]);
        QTextDocument doc;
        // A fixed date is passed in, so the expected "24.12.2026" does not depend on the day of
        // the run.
        cd::ComposeLetter(doc, buffer, QString::fromUtf8(c.place), QStringLiteral("Ola Nordmann"),
                          date);
        EXPECT_EQ(lines(doc), c.want) << c.name;
    }
}

TEST(Letter, BufferSlotsAndSignature) {
    cd::LetterBuffer b;
    EXPECT_TRUE(b.empty());
    // A slot holds at most 255 characters; the rest of the 300 is cut off without an error.
    b.set(1, QString(300, QLatin1Char('x')));
    // One past the six slots the letters use; setting it must do no harm.
    b.set(7, QStringLiteral("ignored"));
    EXPECT_EQ(b.get(1).size(), 255);
    EXPECT_FALSE(b.empty());
    b.clear();
    EXPECT_TRUE(b.empty());

    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Hei"));
    cd::AppendSignature(doc, QStringLiteral("Kari"));
    // The greeting and the name each become a paragraph of their own, and toPlainText puts a
    // newline between paragraphs.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Hei\nMed vennlig hilsen,\nKari"));
}
