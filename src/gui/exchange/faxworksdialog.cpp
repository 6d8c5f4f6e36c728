/*
 * Asks for the file of the FaxWorks export. It is an open window, so an existing file is accepted
 * without an overwrite question, and a missing one is confirmed here instead.
 */
#include "faxworksdialog.h"

#include "foundation/ui.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace orvika::gui::exchange {

QString ChooseFaxWorksFile(QWidget* parent, const QString& start) {
    QFileDialog dialog(parent, QStringLiteral("Eksporter fil til OS/2 FaxWorks"));
    dialog.setObjectName(QStringLiteral("FaxWorksDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile lets a name through that does not exist yet; the question further down depends on
    // it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(
        {QStringLiteral("Alle filer (*)"), QStringLiteral("FaxWorks telefax fil (*.PBK *.pbk)")});
    dialog.setDefaultSuffix(QStringLiteral("PBK"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const QFileInfo fi(start);
    // A remembered folder that has since disappeared gives the home folder, but the file name is
    // still filled in below.
    dialog.setDirectory(start.isEmpty() || !fi.absoluteDir().exists() ? QDir::homePath()
                                                                      : fi.absolutePath());
    if (!start.isEmpty())
        dialog.selectFile(fi.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().first();
    if (!QFileInfo::exists(chosen) &&
        !core::foundation::ui().askYesNo(
            QStringLiteral("Eksporter fil til OS/2 FaxWorks"),
            QStringLiteral("%1 finnes ikke.\nVil du lage filen?").arg(chosen)))
        return {};
    return chosen;
}

} // namespace orvika::gui::exchange
