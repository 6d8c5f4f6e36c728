#pragma once
// The letter hand-over between the main window and the editor: six slots the main window
// fills (four address lines, the contact person, a heading) and the editor composes a
// letter from and empties.

#include <QDate>
#include <QString>
#include <array>

class QTextDocument;

namespace orvika::core::documents {

inline constexpr int kLetterSlots = 6;
inline constexpr int kLetterSlotLength = 255;

class LetterBuffer {
public:
    // Slot 1..6; text past 255 characters is cut.
    void set(int slot, const QString& text);
    QString get(int slot) const;
    bool empty() const { return m_slots[0].isEmpty(); }
    void clear();

private:
    std::array<QString, kLetterSlots> m_slots;
};

LetterBuffer& TheLetterBuffer();

// Appends the letter to the document: address lines, "Att: ", the place and date on the
// right, the heading in bold, the greeting and the user's full name.
void ComposeLetter(QTextDocument& document, const LetterBuffer& letter, const QString& place,
                   const QString& fullName, const QDate& date);
// "&Underskrift": the greeting and the full name at the end.
void AppendSignature(QTextDocument& document, const QString& fullName);

// The date as the letter shows it ("24.12.2026").
QString LetterDate(const QDate& date);

} // namespace orvika::core::documents
