#pragma once
// The document inbox: a text file the other programs of the suite write on this machine,
// "DOKUMENT.LOG" in the program's data folder (the setting `DokumentInnboks` names another
// place). A record is "*START*" and up to seven value lines (file path, project number, order
// part, text, equipment number, equipment part, initials), ended by "*STOPP*" or by the
// seventh value.
//
// Reading claims the file by renaming it first, so two windows never post it twice, and
// removes it only after every record is posted. The lines of a record that cannot be posted
// go to the kept file beside it ("DOKUMENT.LOG.feil"), with the reason in the log.

#include <QList>
#include <QString>
#include <QStringList>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::documents {

QString InboxPath();
QString KeptInboxPath();
bool InboxExists(); // a regular file at InboxPath()

struct InboxRecord {
    int firstLine = 0;  // 1-based line number of its "*START*"
    QStringList values; // at most seven
    QStringList lines;  // as read, "*START*" (and "*STOPP*") included
};
QList<InboxRecord> ParseInbox(const QStringList& lines);

struct InboxResult {
    bool claimed = false; // the file was there and taken
    int posted = 0;
    int failed = 0;
    bool keptWritten = true; // false: the claimed file was left as it was, nothing lost
};

// Posts every record of the inbox file at `path` into the document table (open, the
// company's filter on it). Values outside what a field holds are refused, never cut: a path
// longer than `DOKUMENT` holds fails its record; a value that is no number leaves its
// field empty with a warning line in the log.
InboxResult ReadInbox(storage::Table& documents, const QString& path = InboxPath());

} // namespace orvika::core::documents
