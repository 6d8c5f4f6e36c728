#pragma once
// Handing a document of the register to the desktop. Paths come from the table and the
// inbox, which other users and programs write, so they are checked first: only a regular
// file is opened; one that can start a program (an executable, a ".desktop" file) only after
// a question whose default is "Nei". The path reaches the desktop as a file address, never
// through a shell.

#include <QString>

namespace orvika::core::documents {

enum class DocumentCheck { Empty, Missing, NotAFile, Program, Document };
DocumentCheck CheckDocument(const QString& path);

// "Rediger dokument" and the double-click: "Filen finnes ikke." for a missing file.
bool OpenDocument(const QString& path);

// "Skriv ut dokument": what the print system reads itself (PDF, PostScript, plain text,
// pictures) goes to the default printer through `lp`, whose refusal is shown; anything else,
// or everything when `lp` is not installed, to the desktop's handler.
bool PrintDocument(const QString& path);
// Whether `lp` prints the file without another program.
bool PrintableByPrintSystem(const QString& path);

// "Utforsk dataområde": the folder of the setting `Dokument_Mappe`.
bool ExploreDocumentFolder();

} // namespace orvika::core::documents
