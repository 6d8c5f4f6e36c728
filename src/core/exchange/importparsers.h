#pragma once
// Readers of the address files other programs write: Outlook CSV, vCard (2.1, 3.0, 4.0),
// LDIF and the Lotus Notes key-and-value export. Each reads the whole file first and gives
// the companies (with their contact persons) it holds, or a message with the line where the
// file stopped making sense; nothing is written to the register by a reader. They take
// outside input: line length, file size and nesting are bounded.

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

class QIODevice;

namespace orvika::core::exchange {

// Field values by field name of the target table, in the order they were found.
class ImportValues {
public:
    QString value(const QString& field) const;
    // Sets the field; an empty text leaves an earlier value.
    void set(const QString& field, const QString& text);
    // Sets the field only when it has no value yet.
    void setIfEmpty(const QString& field, const QString& text);
    bool isEmpty() const; // no field with a value
    const QList<std::pair<QString, QString>>& items() const { return m_items; }

private:
    QList<std::pair<QString, QString>> m_items;
};

// One company of the file (fields of `Lever`) with the contact persons (fields of
// `Kontakt`) that belong to it.
struct ImportEntry {
    int line = 0;         // where it starts in the file
    ImportValues company; // empty for the contact import
    std::vector<ImportValues> contacts;
    // Made only to hold contacts (an LDIF person under an `o` the file names): an existing
    // company of that name takes the contacts instead.
    bool holdsContacts = false;
};

struct ParseResult {
    std::vector<ImportEntry> entries;
    QString error;     // empty: the whole file was read
    int errorLine = 0; // 0 when the message is about the whole file
    bool ok() const { return error.isEmpty(); }
};

// Bounds on outside files.
inline constexpr qint64 kMaxImportBytes = qint64(512) * 1024 * 1024;
inline constexpr int kMaxLineLength = 64 * 1024;
inline constexpr int kMaxCardNesting = 4;

ParseResult ParseOutlookCsv(QIODevice& in);
ParseResult ParseVCards(QIODevice& in);
ParseResult ParseLdif(QIODevice& in);
// `contacts`: the contact import (only the contact keys, every document one contact).
ParseResult ParseLotus(QIODevice& in, bool contacts);

// The same on bytes in memory (fuzzing, tests).
ParseResult ParseOutlookCsvBytes(const QByteArray& bytes);
ParseResult ParseVCardBytes(const QByteArray& bytes);
ParseResult ParseLdifBytes(const QByteArray& bytes);
ParseResult ParseLotusBytes(const QByteArray& bytes, bool contacts);

// Text of a file whose code page is not named: UTF-8 when it has the mark or reads as
// UTF-8, else Windows-1252.
QString DecodeUnnamedText(const QByteArray& bytes);

// A person's name from its parts, the empty ones dropped.
QString JoinName(std::initializer_list<QString> parts);

} // namespace orvika::core::exchange
