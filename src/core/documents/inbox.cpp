/*
 * Moves records from a text file into the document table. ReadInbox renames the file to claim it,
 * splits it into lines, lets ParseInbox group them into records, and appends, fills and posts each
 * one within a batch. Records that fail are collected and added to the ".feil" file, and only
 * after that is the claimed file removed. The order matters: until the last step the claimed file
 * still holds everything that was read.
 */
#include "inbox.h"

#include "environment/environment.h"
#include "foundation/atomicfile.h"
#include "foundation/codec.h"
#include "foundation/log.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <unistd.h>

namespace orvika::core::documents {

namespace fd = orvika::core::foundation;
using storage::Table;

QString InboxPath() {
    // The setting holds the path of the file itself, not of a folder, and nothing is appended to
    // it.
    const QString other = settings::ReadString(QStringLiteral("DokumentInnboks")).trimmed();
    if (!other.isEmpty())
        return other;
    return environment::brattolipath(QStringLiteral("data")) + QStringLiteral("DOKUMENT.LOG");
}

QString KeptInboxPath() {
    return InboxPath() + QStringLiteral(".feil");
}

bool InboxExists() {
    return QFileInfo(InboxPath()).isFile();
}

QList<InboxRecord> ParseInbox(const QStringList& lines) {
    QList<InboxRecord> records;
    bool open = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        const QString mark = line.trimmed();
        if (mark == QLatin1String("*START*")) {
            records.append(InboxRecord{i + 1, {}, {line}});
            open = true;
            continue;
        }
        if (!open)
            continue;
        // `open` is set only after a record was appended, so back() has one to return.
        InboxRecord& r = records.back();
        r.lines.append(line);
        if (mark == QLatin1String("*STOPP*")) {
            open = false;
            continue;
        }
        r.values.append(line);
        // fill() uses the position of a value as index into kFields, so no record may hold more
        // than seven. A "*STOPP*" after the seventh value falls outside the record and is skipped.
        if (r.values.size() == 7)
            open = false;
    }
    return records;
}

namespace {

// Field of each value line, in order.
constexpr const char* kFields[7] = {"DOKUMENT", "PROSJEKTNR", "SYSTEMNR", "TEKST",
                                    "UTSTYRNR", "UTSTYRDEL",  "INITIALER"};

// Thrown by fill() for a value the field cannot hold; ReadInbox catches it and logs the reason.
struct Refused {
    QString reason;
};

// Expects the table to stand on a newly appended record. Fields beyond the last value given are
// not touched.
void fill(Table& t, const InboxRecord& r, const QString& fileName) {
    for (int v = 0; v < r.values.size(); ++v) {
        const QString name = QString::fromLatin1(kFields[v]);
        storage::Field f = t.field(name);
        const QString value = r.values[v];
        const storage::FieldDef* def = t.definition().field(name);
        if (def && def->type == storage::FieldType::String) {
            if (value.size() > def->size)
                throw Refused{QStringLiteral("%1 har %2 tegn, feltet tar %3")
                                  .arg(name)
                                  .arg(value.size())
                                  .arg(def->size)};
            f.setAsString(value);
            continue;
        }
        const QString number = value.trimmed();
        if (number.isEmpty()) {
            f.clear();
            continue;
        }
        bool ok = false;
        QString normal = number;
        // A decimal comma is accepted: "12,5" becomes 12.5. With a thousands point, "1.234,5"
        // becomes "1.234.5", which is no number, so the field is cleared and a warning logged.
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = normal.toDouble(&ok);
        if (!ok) {
            f.clear();
            fd::WriteLog(QStringLiteral("ADVARSEL: %1 linje %2: %3 er ikke et tall: \"%4\"")
                             .arg(fileName)
                             .arg(r.firstLine + v + 1)
                             .arg(name, number));
            continue;
        }
        f.setAsFloat(d);
    }
}

QStringList splitLines(const QByteArray& bytes) {
    // The pair comes first in the pattern, or each CR LF would count as two breaks and put an
    // empty value between the lines.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = fd::decode(bytes).split(breaks);
    // A closing line break leaves one empty piece after it, which is no line: "a\r\nb\r\n" gives
    // two lines. Only that one is dropped.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

InboxResult ReadInbox(Table& documents, const QString& path) {
    InboxResult result;
    if (!QFileInfo(path).isFile())
        return result;
    const QString fileName = QFileInfo(path).fileName();
    // Claimed by a name of this process: another window or user that reads at the same
    // time finds no file and posts nothing.
    const QString claimed = path + QStringLiteral(".%1.les").arg(qint64(::getpid()));
    if (!QFile::rename(path, claimed))
        return result;
    result.claimed = true;
    QFile in(claimed);
    QByteArray bytes;
    // The error state is looked at after readAll(), so a read that breaks off halfway counts as a
    // failure and not as a shorter inbox.
    if (!in.open(QIODevice::ReadOnly) || (bytes = in.readAll(), in.error() != QFile::NoError)) {
        fd::WriteLog(QStringLiteral("FEIL: kan ikke lese %1, beholdt som %2").arg(path, claimed));
        result.keptWritten = false;
        return result;
    }
    in.close();
    const QList<InboxRecord> records = ParseInbox(splitLines(bytes));
    QStringList keptLines;
    documents.disableControls();
    // One batch for the whole file: a failed record undoes only itself, and the claimed file
    // stays until the batch is committed, so a crash loses nothing either.
    storage::Database& db = documents.database();
    // Only a batch begun here is ended here; inside a caller's batch the records simply join it.
    const bool batch = !db.inBatch();
    if (batch)
        db.beginBatch();
    for (const InboxRecord& r : records) {
        QString reason;
        try {
            documents.append();
            fill(documents, r, fileName);
            documents.post();
            ++result.posted;
            continue;
        } catch (const Refused& e) {
            reason = e.reason;
        } catch (const storage::Abort&) {
            reason = QStringLiteral("avbrutt");
        } catch (const storage::Error& e) {
            reason = e.message();
        }
        try {
            // A failed fill or post can leave the record in edit; it is dropped before the next
            // append. A storage error from the cancel itself is swallowed so that the remaining
            // records get their turn.
            if (documents.state() == Table::State::Insert ||
                documents.state() == Table::State::Edit)
                documents.cancel();
        } catch (const storage::Error&) {
        }
        ++result.failed;
        keptLines += r.lines;
        fd::WriteLog(QStringLiteral("FEIL: %1 linje %2: posten ble ikke lagret: %3")
                         .arg(fileName)
                         .arg(r.firstLine)
                         .arg(reason));
    }
    if (batch)
        db.endBatch();
    documents.enableControls();
    if (!keptLines.isEmpty()) {
        const QString kept = path + QStringLiteral(".feil");
        // The earlier kept lines go in front, because the whole file is written anew. The closing
        // line break lets the next refused record start on its own line.
        QByteArray old;
        QFile existing(kept);
        if (existing.open(QIODevice::ReadOnly))
            old = existing.readAll();
        const QByteArray add = fd::encode(keptLines.join(QStringLiteral("\r\n")) + "\r\n");
        QString error;
        if (!fd::WriteFileAtomically(kept, old + add, &error)) {
            fd::WriteLog(
                QStringLiteral("FEIL: %1: %2, innboksen beholdt som %3").arg(kept, error, claimed));
            // The claimed file now holds the posted records as well as the failed ones, so feeding
            // it back unchanged would post the former twice.
            result.keptWritten = false;
            return result;
        }
    }
    QFile::remove(claimed);
    return result;
}

} // namespace orvika::core::documents
