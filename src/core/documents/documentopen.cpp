/*
 * Checks a document's path and then passes the file to the desktop or to `lp`. Opening and
 * printing both go through mayHandOver, which turns the result of CheckDocument into a refusal, a
 * notice or a question. Printing tries `lp` first for the types it reads and otherwise ends at the
 * same desktop call as opening.
 */
#include "documentopen.h"

#include "database/tableops/tableops.h"
#include "environment/dialogs.h"
#include "foundation/ui.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace orvika::core::documents {

namespace fd = orvika::core::foundation;

DocumentCheck CheckDocument(const QString& path) {
    if (path.trimmed().isEmpty())
        return DocumentCheck::Empty;
    const QFileInfo info(path);
    if (!info.exists())
        return DocumentCheck::Missing;
    // Must come before the executable test: folders normally carry the execute permission too and
    // would otherwise be classed as programs.
    if (!info.isFile())
        return DocumentCheck::NotAFile;
    // A desktop entry can start a program without being executable itself, so its suffix is tested
    // as well, in either case of letters.
    if (info.isExecutable() ||
        info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return DocumentCheck::Program;
    return DocumentCheck::Document;
}

namespace {

// True when the file may go to the desktop.
bool mayHandOver(const QString& path) {
    // An empty path is refused without a word; the other refusals tell the user why. Only a
    // program's fate is left to the user.
    switch (CheckDocument(path)) {
    case DocumentCheck::Empty:
        return false;
    case DocumentCheck::Missing:
        environment::ShowMessageDialog(QStringLiteral("Filen finnes ikke."), QString(), QString(),
                                       fd::MessageKind::Information);
        return false;
    case DocumentCheck::NotAFile:
        environment::ShowMessageDialog(QStringLiteral("Dette er ikke en vanlig fil:"),
                                       QDir::toNativeSeparators(path), QString(),
                                       fd::MessageKind::Information);
        return false;
    case DocumentCheck::Program:
        return database::AskYesNo(
            QStringLiteral("Filen %1 kan starte et program. Vil du åpne den ?")
                .arg(QDir::toNativeSeparators(path)),
            false);
    case DocumentCheck::Document:
        return true;
    }
    return false;
}

} // namespace

bool OpenDocument(const QString& path) {
    if (!mayHandOver(path))
        return false;
    return fd::ui().openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool PrintableByPrintSystem(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Subtypes count through inherits(): a C source file, for instance, is a kind of plain text
    // and so passes.
    for (const char* name : {"application/pdf", "application/postscript", "text/plain", "image/png",
                             "image/jpeg", "image/gif", "image/tiff"})
        if (type.inherits(QString::fromLatin1(name)))
            return true;
    return false;
}

bool PrintDocument(const QString& path) {
    if (!mayHandOver(path))
        return false;
    const QString file = QFileInfo(path).absoluteFilePath();
    if (PrintableByPrintSystem(file)) {
        QString error;
        // The path travels as an argument of its own, and "--" ends the options of `lp`. Zero
        // means done, a positive status is shown as a refusal with the error text, and a negative
        // one falls through to the desktop.
        const int status =
            fd::ui().runProgram(QStringLiteral("lp"), {QStringLiteral("--"), file}, &error);
        if (status == 0)
            return true;
        if (status > 0) {
            environment::ShowMessageDialog(QStringLiteral("Kan ikke skrive ut dokumentet:"),
                                           QDir::toNativeSeparators(file), error,
                                           fd::MessageKind::Error);
            return false;
        }
        // No print system client on this machine: the desktop's handler can still print it.
    }
    return fd::ui().openUrl(QUrl::fromLocalFile(file));
}

bool ExploreDocumentFolder() {
    const QString folder = settings::ReadString(QStringLiteral("Dokument_Mappe")).trimmed();
    // A blank setting or one that names no folder returns false without a notice, so the caller
    // must tell the user if that is wanted.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return fd::ui().openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

} // namespace orvika::core::documents
