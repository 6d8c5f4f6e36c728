#pragma once
// The formats of the new-document dialog, the full file name a new document gets, and the
// templates it is copied from: the working folder "maler\docs", where the program puts the
// templates it ships (made at build time) when they are missing.

#include <QString>
#include <array>

namespace orvika::core::documents {

struct DocumentFormat {
    const char* displayName;
    const char* templateFile; // at most 30 characters
    const char* extension;    // at most 5 characters
};

inline constexpr int kFormatCount = 30;
// In the sorted order of the dialog's list.
const std::array<DocumentFormat, kFormatCount>& DocumentFormats();

// Folder, a separator unless the folder ends with one ("/" or "\"), the name, and "." and the
// extension unless the name already has a "." in it.
QString FullDocumentName(const QString& folder, const QString& name, const QString& extension);

// The template of format `index` in "maler\docs"; empty for an index outside the table.
QString TemplatePath(int index);

// Whether the program ships a template for the format.
bool HasShippedTemplate(int index);
// The shipped template's bytes (empty when there is none).
QByteArray ShippedTemplate(int index);

// Puts every shipped template that is missing from "maler\docs" there (an existing file,
// the user's own, is kept). Returns how many were written.
int InstallTemplates();

// Copies `source` to `destination` through a temporary file beside it and a rename, in
// blocks of 8192 bytes with every read and write checked. An existing destination is
// replaced; asking first is the caller's. On failure the destination is untouched and
// `error` holds "Kan ikke åpne fil <source>" or "Kan ikke lage ny fil <destination>".
bool CopyDocumentFile(const QString& source, const QString& destination, QString* error);

} // namespace orvika::core::documents
