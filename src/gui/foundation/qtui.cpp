/*
 * Carries out the program's requests for dialogs, progress windows, the busy cursor, the clipboard
 * and other programs with Qt. Dialogs run modally over the active window and give their answer to
 * the caller directly. Progress windows form a stack in m_progress, where text, position and
 * cancel checks concern the newest, while m_wait holds at most one waiting dialog. The work they
 * report on runs on the same thread as the windows, so the show and cancel calls process events
 * themselves. Functions set in m_yesNoWindow and m_errorWindow replace the built-in boxes, and
 * m_openFinished is told how opening an address ended.
 */
#include "qtui.h"

#include "taboutbox.h"
#include "taboutre.h"
#include "tjaneiavbrytform.h"
#include "tmsgform.h"
#include "tvelgfirmavindu.h"
#include "tvisprosessform.h"

#include "foundation/log.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace orvika::gui::foundation {

using namespace core::foundation;

// Turns pairs of description and patterns divided by '|' into Qt's form. For example "Tekst
// (*.txt)|*.txt;*.csv|Alle|*" becomes "Tekst (*.txt *.csv);;Alle (*)". A filter without '|' is
// taken to be in Qt's form already and comes back unchanged.
QString QtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts.at(i);
        // A description that already names its patterns keeps them once.
        const qsizetype paren = name.indexOf(QLatin1String(" ("));
        if (paren >= 0)
            name.truncate(paren);
        out << QStringLiteral("%1 (%2)").arg(name, patterns.simplified());
    }
    // An odd number of parts leaves a last one without a partner, which is added as it stands.
    // After a closing '|' that part is empty and is dropped: "A|*.a|" gives just "A (*.a)".
    if (parts.size() % 2 == 1 && !parts.last().isEmpty())
        out << parts.last();
    return out.join(QStringLiteral(";;"));
}

QtUi::QtUi() = default;

// Takes down what is still showing: progressHide removes one window for each round, and a busy
// cursor still set is given back, as the override belongs to the application and would outlive
// this object.
QtUi::~QtUi() {
    while (!m_progress.empty())
        progressHide();
    if (m_busy)
        QApplication::restoreOverrideCursor();
}

// Asked anew for each dialog, so a box opened from another dialog lies above that one. It is null
// when no window of the program is active, and the dialog then has no parent.
QWidget* QtUi::dialogParent() {
    return QApplication::activeWindow();
}

// Made at the first request and then kept, so later messages use the same form.
TMsgForm* QtUi::messageForm() {
    if (!m_msgForm)
        m_msgForm = std::make_unique<TMsgForm>();
    return m_msgForm.get();
}

void QtUi::messageBox(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, dialogParent());
    box.setObjectName(QStringLiteral("MessageBox"));
    // Keeps Qt from reading a text with angle brackets as markup, so messages with file names or
    // error texts show exactly as given.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Enter answers yes through the default button. Esc or closing the box counts as a click on Nei,
// so the result is false.
bool QtUi::askYesNo(const QString& caption, const QString& question) {
    if (m_yesNoWindow)
        return m_yesNoWindow(caption, question);
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? QStringLiteral("?") : caption,
                    question, QMessageBox::NoButton, dialogParent());
    box.setObjectName(QStringLiteral("JaNeiForm"));
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("JaKnapp"));
    QPushButton* no = box.addButton(QStringLiteral("&Nei"), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("NeiKnapp"));
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

DialogResult QtUi::askYesNoCancel(const QString& question) {
    TJaNeiAvbrytForm form(question, dialogParent());
    return form.execute();
}

bool QtUi::showMessageDialog(const QString& first, const QString& second, const QString& third,
                             MessageKind kind, QString* answer) {
    return messageForm()->execute(first, second, third, static_cast<int>(kind), answer);
}

CompanyKindChoice QtUi::chooseCompanyKind(const QString& first, const QString& second) {
    TVelgFirmaVindu form(first, second, dialogParent());
    return form.execute();
}

// The string is both the proposed value and the result, and it stays as it was on Avbryt. With a
// null pointer the field starts empty and only the yes or no of the dialog comes back.
bool QtUi::askText(const QString& caption, const QString& prompt, QString* text) {
    QInputDialog dialog(dialogParent());
    dialog.setObjectName(QStringLiteral("TekstDialog"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text ? *text : QString());
    dialog.setOkButtonText(QStringLiteral("O&k"));
    dialog.setCancelButtonText(QStringLiteral("&Avbryt"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (text)
        *text = dialog.textValue();
    return true;
}

// The message and the code's text form the main text, the number stands below it, and the details
// go in the part the user can fold out. This box has only an OK button, so its answer is Continue.
ErrorChoice QtUi::showErrorWindow(const ErrorWindowInfo& info) {
    if (m_errorWindow)
        return m_errorWindow(info);
    QString text = info.message;
    if (!info.codeText.isEmpty())
        text += QLatin1Char('\n') + info.codeText;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("FEIL"), text, QMessageBox::Ok,
                    dialogParent());
    box.setObjectName(QStringLiteral("ErrorForm"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QString::number(info.code));
    if (!info.details.isEmpty())
        box.setDetailedText(info.details.join(QLatin1Char('\n')));
    box.exec();
    return ErrorChoice::Continue;
}

// May be called again while a progress window is showing: the new one goes on top of the stack and
// receives the text and position until its own progressHide, after which the one below takes over
// again.
void QtUi::progressShow(const QString& title, const QString& text, int max) {
    auto* form = new TVisProsessForm(title, dialogParent());
    form->setText(text);
    form->setMaximum(max);
    // Input elsewhere waits while the operation runs; Esc in this window still arrives.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    m_progress.push_back(form);
    // Lets the window paint before the operation takes the thread. User input is left in the
    // queue, so a click cannot start something else from inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUi::progressText(const QString& text) {
    if (!m_progress.empty())
        m_progress.back()->setText(text);
}

void QtUi::progressPosition(int pos) {
    if (!m_progress.empty())
        m_progress.back()->setPosition(pos);
}

void QtUi::progressHide() {
    if (m_progress.empty())
        return;
    TVisProsessForm* form = m_progress.back();
    // Taken off the stack before it is deleted, so m_progress holds no pointer to a deleted
    // window.
    m_progress.pop_back();
    form->hide();
    delete form;
}

// Only one waiting dialog exists at a time, so an earlier one is removed first. A range from 0 to
// 0 makes Qt show a moving bar without a percentage, for work whose length is not known.
void QtUi::waitShow(const QString& title, const QString& text) {
    waitHide();
    auto* w = new QProgressDialog(text, QStringLiteral("Avbryt"), 0, 0, dialogParent());
    w->setWindowTitle(title);
    w->setWindowModality(Qt::ApplicationModal);
    w->setMinimumDuration(0);
    // Together with the next line this leaves the closing to waitHide and not to the bar's value.
    w->setAutoReset(false);
    w->setAutoClose(false);
    w->show();
    m_wait = w;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool QtUi::waitCancelRequested() {
    if (!m_wait)
        return false;
    // The wait runs on this thread: let the click on "Avbryt" (or Esc) arrive.
    QCoreApplication::processEvents();
    // Tested again because the events just processed can run code that ends the wait and deletes
    // the dialog.
    return m_wait && m_wait->wasCanceled();
}

void QtUi::waitHide() {
    if (m_wait) {
        m_wait->hide();
        delete m_wait.data();
    }
}

// Meant to be called often from inside a loop. The first call processes events at once and later
// ones only when 50 ms have passed since the last time: calls at 0, 20 and 55 ms process them at 0
// and 55. The calls between only read the flag.
bool QtUi::progressCancelRequested() {
    if (m_progress.empty())
        return false;
    // The operation runs on this thread: let queued input (Esc) reach the window now and
    // then, without slowing a tight loop down to the event loop's pace.
    static QElapsedTimer sinceLastLook;
    if (!sinceLastLook.isValid() || sinceLastLook.elapsed() >= 50) {
        QCoreApplication::processEvents();
        sinceLastLook.restart();
    }
    // The stack is checked again, as the events may have led to progressHide.
    return !m_progress.empty() && m_progress.back()->cancelRequested();
}

QString QtUi::chooseFolder(const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(dialogParent(), title, start);
}

QString QtUi::chooseOpenFile(const QString& title, const QString& start, const QString& filter) {
    return QFileDialog::getOpenFileName(dialogParent(), title, start, QtFileFilter(filter));
}

QString QtUi::chooseOpenFileReadOnly(const QString& title, const QString& start,
                                     const QString& filter, bool* readOnly) {
    // Qt's own dialog, which takes a widget of ours below its file list.
    QFileDialog dialog(dialogParent(), title, start, QtFileFilter(filter));
    // The check box can only be added to a dialog whose layout is Qt's own; the desktop's native
    // dialog has none to offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* box = new QCheckBox(QStringLiteral("Skrivebeskyttet"), &dialog);
    box->setObjectName(QStringLiteral("Skrivebeskyttet"));
    // Rows count from 0, so rowCount is the first free row: with 4 rows the box goes in row 4,
    // across all columns.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // Set to false on cancel as well, so the caller does not keep an old value.
    if (readOnly)
        *readOnly = chosen && box->isChecked();
    return chosen ? dialog.selectedFiles().front() : QString();
}

QString QtUi::chooseSaveFile(const QString& title, const QString& start, const QString& filter) {
    return QFileDialog::getSaveFileName(dialogParent(), title, start, QtFileFilter(filter));
}

// The font is both the starting choice and the result, and it changes only when the user accepts.
bool QtUi::chooseFont(QFont* font, const QString& title) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font ? *font : QFont(), dialogParent(), title);
    if (ok && font)
        *font = chosen;
    return ok;
}

bool QtUi::chooseColor(QColor* color, const QString& title) {
    const QColor chosen =
        QColorDialog::getColor(color ? *color : QColor(Qt::white), dialogParent(), title);
    // QColorDialog reports a cancel as an invalid colour, and the caller's colour is then left
    // alone.
    if (!chosen.isValid())
        return false;
    if (color)
        *color = chosen;
    return true;
}

void QtUi::showAbout(bool richEditor) {
    if (richEditor) {
        TAboutRE box(dialogParent());
        box.exec();
    } else {
        TAboutBox box(dialogParent());
        box.exec();
    }
}

void QtUi::beep() {
    QApplication::beep();
}

// Qt keeps override cursors on a stack, so each one set needs exactly one restore. Acting only on
// a change holds that balance: true, true, false sets one cursor and removes one.
void QtUi::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QString QtUi::clipboardText() {
    return QGuiApplication::clipboard()->text();
}

void QtUi::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

namespace {

QString NoHandlerText(const QUrl& url) {
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return QStringLiteral("Kan ikke åpne \"") + shown +
           QStringLiteral("\": det finnes ikke noe program på maskinen som kan åpne dette.");
}

} // namespace

// With xdg-open the result comes later: true then says only that the start was requested, and a
// failure reaches the user and m_openFinished from the handlers below. Without it QDesktopServices
// is asked, and the outcome is known before the function returns.
bool QtUi::openUrl(const QUrl& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (QDesktopServices::openUrl(url)) {
            if (m_openFinished)
                m_openFinished(url, true);
            return true;
        }
        core::foundation::WriteLog(QStringLiteral("FEIL: ") + NoHandlerText(url));
        messageBox(QStringLiteral("FEIL"), NoHandlerText(url));
        if (m_openFinished)
            m_openFinished(url, false);
        return false;
    }
    // The desktop's opener tells by its exit status whether it found a program; started
    // detached (as QDesktopServices does) a missing handler would go unseen.
    auto* process = new QProcess(qApp);
    process->setProgram(opener);
    // Passed as one argument without a shell, so a path with spaces needs no quotes. Other
    // addresses are sent with special characters escaped.
    process->setArguments(
        {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Copied into both handlers, since they run after this function has returned. The process is
    // deleted later and not at once, because this runs inside one of its own signals.
    auto done = [this, process, url](bool ok) {
        process->deleteLater();
        if (!ok) {
            core::foundation::WriteLog(QStringLiteral("FEIL: ") + NoHandlerText(url));
            messageBox(QStringLiteral("FEIL"), NoHandlerText(url));
        }
        if (m_openFinished)
            m_openFinished(url, ok);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [done](int code, QProcess::ExitStatus status) {
                         done(status == QProcess::NormalExit && code == 0);
                     });
    // A program that never started sends no finished signal, so that case is reported here. A
    // crash is followed by finished, and handling it here too would report it twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [done](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            done(false);
    });
    process->start();
    return true;
}

// The program runs on by itself: true means that it started, and nothing is learned of how it
// ends.
bool QtUi::startProgram(const QString& program, const QStringList& args,
                        const QString& workingFolder) {
    return QProcess::startDetached(program, args, workingFolder);
}

// Blocks until the program ends. The result is -1 when it could not be started, with errorOutput
// left as it was, 0 for success, and otherwise an exit code other than 0.
int QtUi::runProgram(const QString& program, const QStringList& args, QString* errorOutput) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted())
        return -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A print system that does not answer in a minute is taken as failed.
    const bool finished = process.waitForFinished(60000);
    QApplication::restoreOverrideCursor();
    if (!finished) {
        // The second wait lets the killed process end before its error text is read and the
        // QProcess object goes away.
        process.kill();
        process.waitForFinished();
    }
    if (errorOutput)
        *errorOutput = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // A program that crashed or was stopped may still have exit code 0, which would look like
    // success; qMax turns that into 1.
    if (!finished || process.exitStatus() != QProcess::NormalExit)
        return qMax(1, process.exitCode());
    return process.exitCode();
}

void QtUi::requestQuit() {
    // Queued, so a request made before the event loop runs still ends it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

} // namespace orvika::gui::foundation
