/*
 * Reads and writes text files line by line through a TextFileHandle, turning Qt's file errors into
 * the numeric codes that SystemErrorText knows. A handle is opened by one of three functions, used
 * with ReadLine or WriteLine, and closed with CloseFile, which is where buffered write errors come
 * to light. Results pass through setResult into one process-wide variable without locking, so it
 * holds only the latest outcome.
 */
#include "textfile.h"

#include "textutil.h"
#include "ui.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace orvika::core::foundation {

namespace {
int g_lastIo = 0;

int setResult(int code) {
    g_lastIo = code;
    return code;
}

// Gives 0 when Qt recorded no error, so callers that already know of a failure supply their own
// fallback code.
int codeOf(const QFile& f) {
    switch (f.error()) {
    case QFileDevice::NoError:
        return 0;
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError: {
        const QFileInfo fi(f.fileName());
        // The folder is tested first, because a file in a missing folder is missing too and would
        // otherwise be reported as 2.
        if (!fi.absoluteDir().exists())
            return 3;
        // A missing file with a permissions error, as when creating one is refused, falls through
        // to 5.
        if (!fi.exists() && f.error() == QFileDevice::OpenError)
            return 2;
        return 5;
    }
    case QFileDevice::ReadError:
        return 100;
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        return 101;
    default:
        return 103;
    }
}

void failBox(const QString& text) {
    ui().messageBox(QStringLiteral("FEIL"), text);
}
} // namespace

int IoCodeFromErrno(int err) {
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
    case EROFS:
        return 5;
    case ENOSPC:
    case EDQUOT:
        return 101;
    case EISDIR:
        return 5;
    // Other errno values pass through unchanged and may meet an unrelated text in SystemErrorText.
    default:
        return err;
    }
}

int LastIoResult() {
    return g_lastIo;
}
void SetLastIoResult(int code) {
    g_lastIo = code;
}

TextFileHandle::~TextFileHandle() {
    if (m_file.isOpen())
        m_file.close();
}

// A closed handle counts as at the end, so a loop that reads until atEnd() stops after a failed
// open.
bool TextFileHandle::atEnd() const {
    return !m_file.isOpen() || m_file.atEnd();
}

int OpenForRead(TextFileHandle& h, const QString& fileName) {
    if (h.m_file.isOpen())
        h.m_file.close();
    h.m_name = fileName;
    h.m_file.setFileName(fileName);
    if (!h.m_file.open(QIODevice::ReadOnly)) {
        const int code = codeOf(h.m_file) ? codeOf(h.m_file) : 2;
        failBox(QStringLiteral("Feil under åpning av %1  (%2)").arg(fileName).arg(code));
        return setResult(code);
    }
    return setResult(0);
}

int OpenForAppend(TextFileHandle& h, const QString& fileName) {
    if (h.m_file.isOpen())
        h.m_file.close();
    h.m_name = fileName;
    h.m_file.setFileName(fileName);
    // Append mode would create a missing file, hence the existence test. No open is then tried, so
    // Qt may have no error to report and 2 is used.
    if (!QFileInfo::exists(fileName) || !h.m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        int code = codeOf(h.m_file);
        if (code == 0)
            code = 2;
        failBox(QStringLiteral("Feil under åpning av %1  (%2)").arg(fileName).arg(code));
        return setResult(code);
    }
    return setResult(0);
}

// An existing file of that name is emptied.
int CreateNew(TextFileHandle& h, const QString& fileName) {
    if (h.m_file.isOpen())
        h.m_file.close();
    h.m_name = fileName;
    h.m_file.setFileName(fileName);
    if (!h.m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        int code = codeOf(h.m_file);
        if (code == 0)
            code = 5;
        failBox(
            QStringLiteral("Feil under oppretting av ny fil: %1  (%2)").arg(fileName).arg(code));
        return setResult(code);
    }
    return setResult(0);
}

int CloseFile(TextFileHandle& h) {
    if (!h.m_file.isOpen()) {
        failBox(QStringLiteral("Feil under lukking av fil"));
        return setResult(103);
    }
    bool ok = true;
    // Flushing separately catches a failure such as a full disk, which close() would not report.
    if (h.m_file.openMode() & QIODevice::WriteOnly)
        ok = h.m_file.flush();
    // Read before close(), which can reset the error.
    const int code = ok ? 0 : (codeOf(h.m_file) ? codeOf(h.m_file) : 101);
    h.m_file.close();
    if (!ok) {
        failBox(QStringLiteral("Feil under lukking av fil"));
        return setResult(code);
    }
    return setResult(0);
}

int ReadLine(TextFileHandle& h, QString& line) {
    if (!h.m_file.isOpen() || !(h.m_file.openMode() & QIODevice::ReadOnly)) {
        failBox(QStringLiteral("Lesefeil i fil "));
        line.clear();
        return setResult(104);
    }
    QByteArray raw = h.m_file.readLine();
    // An empty result without an error is the end of the file and returns 0 with an empty line, so
    // callers need atEnd() to stop.
    if (raw.isEmpty() && h.m_file.error() != QFileDevice::NoError) {
        failBox(QStringLiteral("Lesefeil i fil "));
        line.clear();
        return setResult(100);
    }
    while (raw.endsWith('\n') || raw.endsWith('\r'))
        raw.chop(1);
    QString text = decode(raw, h.m_codePage);
    // Cut before trimming, so leading spaces count towards the 255: five spaces and 300 letters
    // give 250 letters.
    text.truncate(255);
    line = TrimSpaces(text);
    return setResult(0);
}

// Shows no message box, unlike ReadLine. A result of 0 may only mean that the bytes reached the
// buffer.
int WriteLine(TextFileHandle& h, const QString& text) {
    if (!h.m_file.isOpen() || !(h.m_file.openMode() & QIODevice::WriteOnly))
        return setResult(105);
    QByteArray bytes = encode(text, h.m_codePage);
    bytes.append("\r\n");
    if (h.m_file.write(bytes) != bytes.size())
        return setResult(codeOf(h.m_file) ? codeOf(h.m_file) : 101);
    return setResult(0);
}

int AppendLine(const QString& fileName, const QString& text) {
    TextFileHandle h;
    // OpenForAppend refuses a missing file, so the first line goes through CreateNew.
    const int open =
        QFileInfo::exists(fileName) ? OpenForAppend(h, fileName) : CreateNew(h, fileName);
    if (open != 0)
        return open;
    WriteLine(h, text);
    return CloseFile(h);
}

} // namespace orvika::core::foundation
