/*
 * Supplies the Qt windows behind the questions and messages of the database core and of QtUi.
 * InstallTableWindows registers them with both, and UninstallTableWindows takes them out again.
 * Yes/no questions from either side meet in askJaNei, and the dialogs take the window active at
 * that moment as parent.
 */
#include "qttableopsui.h"

#include "foundation/qtui.h"
#include "temptydialog.h"
#include "terrorform.h"
#include "tjaneiform.h"
#include "tslettedialog.h"

#include <QApplication>
#include <QMessageBox>

namespace orvika::gui::database {

namespace text = core::database::dialogtext;

namespace {

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* dialogParent() {
    return QApplication::activeWindow();
}

bool askJaNei(const QString& caption, const QString& question, bool defaultYes) {
    // Building the window can take a moment on a loaded machine: show that something happens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TJaNeiForm form(question, defaultYes, dialogParent());
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    // Restored before execute(), so the user answers with the normal pointer and busy() does not
    // report the wait cursor set here.
    QApplication::restoreOverrideCursor();
    return form.execute();
}

} // namespace

bool QtTableOpsUi::askYesNo(const QString& question, bool defaultYes) {
    return askJaNei(QString(), question, defaultYes);
}

bool QtTableOpsUi::confirmDelete(const QString& question) {
    TSlettedialog dialog(question, dialogParent());
    return dialog.execute();
}

bool QtTableOpsUi::confirmEmptyTable() {
    TEmptyDialog dialog(dialogParent());
    return dialog.execute();
}

void QtTableOpsUi::information(const QString& message) {
    QMessageBox box(QMessageBox::Information, text::kInformationCaption, message, QMessageBox::Ok,
                    dialogParent());
    box.setObjectName(QStringLiteral("Informasjon"));
    // Plain text keeps Qt from reading a message with angle brackets as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Looks at the override cursor in force now, so a different one set on top of a wait cursor gives
// false.
bool QtTableOpsUi::busy() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

void InstallTableWindows(foundation::QtUi& qtUi) {
    // Static because the core is given a bare pointer, which must stay valid after this function
    // returns.
    static QtTableOpsUi windows;
    core::database::setTableOpsUi(&windows);
    qtUi.setYesNoWindow([](const QString& caption, const QString& question) {
        // QtUi passes no default answer, so these questions start on yes.
        return askJaNei(caption, question, true);
    });
    qtUi.setErrorWindow([](const core::foundation::ErrorWindowInfo& info) {
        TErrorForm form(info, dialogParent());
        return form.execute();
    });
}

void UninstallTableWindows(foundation::QtUi& qtUi) {
    core::database::setTableOpsUi(nullptr);
    qtUi.setYesNoWindow({});
    qtUi.setErrorWindow({});
}

} // namespace orvika::gui::database
