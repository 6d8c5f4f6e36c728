/*
 * Gives the program one access point, ui(), for messages, questions and other desktop services,
 * whether or not there are windows. The Ui defaults do nothing and answer as if the user had
 * declined. HeadlessUi builds on them and writes messages and questions to stderr, and ui() falls
 * back to it until setUi installs another implementation.
 */
#include "ui.h"

#include <QTextStream>
#include <cstdio>

namespace orvika::core::foundation {

Ui::~Ui() = default;

// False means no answer was given; the output string is left untouched.
bool Ui::askText(const QString&, const QString&, QString*) {
    return false;
}
// With no one to ask, the work goes on after an error.
ErrorChoice Ui::showErrorWindow(const ErrorWindowInfo&) {
    return ErrorChoice::Continue;
}
void Ui::progressShow(const QString&, const QString&, int) {}
void Ui::progressText(const QString&) {}
void Ui::progressPosition(int) {}
void Ui::progressHide() {}
bool Ui::progressCancelRequested() {
    return false;
}
void Ui::waitShow(const QString&, const QString&) {}
bool Ui::waitCancelRequested() {
    return false;
}
void Ui::waitHide() {}
QString Ui::chooseFolder(const QString&, const QString&) {
    return QString();
}
QString Ui::chooseOpenFile(const QString&, const QString&, const QString&) {
    return QString();
}
QString Ui::chooseSaveFile(const QString&, const QString&, const QString&) {
    return QString();
}
QString Ui::chooseOpenFileReadOnly(const QString& title, const QString& start,
                                   const QString& filter, bool* readOnly) {
    // The pointer may be null. The flag is set here because chooseOpenFile has no way to report
    // it.
    if (readOnly)
        *readOnly = false;
    return chooseOpenFile(title, start, filter);
}
void Ui::beep() {}
void Ui::setBusy(bool) {}
QString Ui::clipboardText() {
    return QString();
}
void Ui::setClipboardText(const QString&) {}
bool Ui::openUrl(const QUrl&) {
    return false;
}
bool Ui::startProgram(const QString&, const QStringList&, const QString&) {
    return false;
}
// -1 stands for a program that was not run.
int Ui::runProgram(const QString&, const QStringList&, QString*) {
    return -1;
}
void Ui::showAbout(bool) {}
void Ui::requestQuit() {}

namespace {
// Without windows (the command-line tool): say what would have been shown, answer no.
class HeadlessUi final : public Ui {
public:
    void messageBox(const QString& title, const QString& text) override {
        say(title + QStringLiteral(": ") + text);
    }
    // The refusal is written after the question, so the log shows which answer the program went on
    // with.
    bool askYesNo(const QString& caption, const QString& question) override {
        say(caption + QStringLiteral(": ") + question + QStringLiteral(" -> Nei"));
        return false;
    }
    DialogResult askYesNoCancel(const QString& question) override {
        say(question + QStringLiteral(" -> Avbryt"));
        return DialogResult::Cancel;
    }
    bool showMessageDialog(const QString& a, const QString& b, const QString& c, MessageKind,
                           QString*) override {
        say(QStringList{a, b, c}.join(QLatin1Char(' ')).trimmed());
        return false;
    }
    // Returns a value-initialised choice and, unlike the other questions, writes nothing.
    CompanyKindChoice chooseCompanyKind(const QString&, const QString&) override { return {}; }

private:
    // Using stderr keeps these texts out of the tool's normal output.
    static void say(const QString& text) { QTextStream(stderr) << text << Qt::endl; }
};

HeadlessUi& headless() {
    // Built on first use, so messages work even before setUi has been called.
    static HeadlessUi h;
    return h;
}
Ui* g_ui = nullptr;
} // namespace

Ui& ui() {
    return g_ui ? *g_ui : headless();
}
// Keeps only the pointer and never deletes it, so the object must outlive its use here. Null
// brings back the headless version.
void setUi(Ui* u) {
    g_ui = u;
}

} // namespace orvika::core::foundation
