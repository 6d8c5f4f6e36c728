/*
 * Prepares text for the desktop's opener and turns company names into folder names. ShellOpen lets
 * OpenableUrl decide what may pass, while ShellOpenLocal skips that check and always makes a file
 * address from its path. Both write to the log before handing over.
 */
#include "safeopen.h"

#include "foundation/log.h"
#include "foundation/ui.h"

namespace orvika::core::register_ {

namespace cf = core::foundation;

QUrl OpenableUrl(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (t.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(t);
    QUrl url(t, QUrl::StrictMode);
    // A single letter before the colon, as in a drive letter, doesn't count as a scheme.
    if (url.scheme().isEmpty() ||
        (url.scheme().size() == 1 && t.size() > 1 && t.at(1) == QLatin1Char(':')))
        url = QUrl(QStringLiteral("http://") + t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid())
        return {};
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return {};
        return url;
    }
    if (scheme == QLatin1String("file"))
        return url;
    return {};
}

bool ShellOpen(const QString& text) {
    if (text.trimmed().isEmpty())
        return false;
    const QUrl url = OpenableUrl(text);
    if (!url.isValid()) {
        cf::ui().messageBox(
            QStringLiteral("FEIL"),
            QStringLiteral("Kan ikke åpne \"") + text +
                QStringLiteral("\": bare adresser som begynner med http://, https:// "
                               "eller file:// kan åpnes."));
        return false;
    }
    cf::WriteLog(QStringLiteral("Åpner ") + url.toString());
    return cf::ui().openUrl(url);
}

bool ShellOpenLocal(const QString& path) {
    if (path.isEmpty())
        return false;
    // fromLocalFile takes the path literally, so a # or % in a folder name isn't read as address
    // syntax.
    cf::WriteLog(QStringLiteral("Åpner ") + path);
    return cf::ui().openUrl(QUrl::fromLocalFile(path));
}

QString SafeFolderName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c.category() == QChar::Other_Control || c == QChar(0x7f))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Runs after the separators are replaced: "../x" becomes ".._x" and then "___x". Single dots
    // stay.
    out.replace(QStringLiteral(".."), QStringLiteral("__"));
    out = out.trimmed();
    // An empty name or "." would mean the parent folder itself, so both become "_".
    if (out.isEmpty() || out == QLatin1String("."))
        out = QStringLiteral("_");
    return out;
}

} // namespace orvika::core::register_
