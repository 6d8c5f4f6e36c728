/*
 * Plays the user: each method that shows something records its text, then takes the front of a
 * queue the test filled beforehand, or a fixed fallback when that queue is empty. Yes/no, text,
 * file and other answers have separate queues, so order matters only within one kind. Progress
 * calls just update public fields and a step count, which decides when cancelling is reported.
 */
#include "scriptedui.h"

namespace orvika::test {

ScriptedUi::ScriptedUi() {
    orvika::core::foundation::setUi(this);
}
ScriptedUi::~ScriptedUi() {
    // Leaves no Ui installed rather than bringing back an earlier one, so two of these should not
    // overlap.
    orvika::core::foundation::setUi(nullptr);
}

// Shared by askYesNo and showMessageDialog, so both draw on one queue in the order they are
// called.
bool ScriptedUi::takeBool(const QString& what) {
    if (m_bools.empty()) {
        unanswered << what;
        return false;
    }
    const bool b = m_bools.front();
    m_bools.pop_front();
    return b;
}

void ScriptedUi::messageBox(const QString& title, const QString& text) {
    shown << title + QLatin1Char('|') + text;
}

bool ScriptedUi::askYesNo(const QString& caption, const QString& question) {
    shown << caption + QLatin1Char('|') + question;
    return takeBool(question);
}

DialogResult ScriptedUi::askYesNoCancel(const QString& question) {
    shown << QStringLiteral("Bekreft|") + question;
    if (m_results.empty()) {
        unanswered << question;
        return DialogResult::Cancel;
    }
    const DialogResult r = m_results.front();
    m_results.pop_front();
    return r;
}

bool ScriptedUi::showMessageDialog(const QString& first, const QString& second,
                                   const QString& third, MessageKind kind, QString* answer) {
    // The three texts are filled in by one arg call, so a percent sign followed by a digit inside
    // them is not taken for a placeholder.
    shown << QStringLiteral("%1|%2|%3|%4").arg(int(kind)).arg(first, second, third);
    // An input dialog uses two queues: answerText("Lager") with answerYes() sets *answer to
    // "Lager" and returns true. Without a queued text *answer keeps its value. The text is used up
    // even when the yes/no answer is no.
    if (kind == MessageKind::Input && answer) {
        if (!m_texts.empty()) {
            *answer = m_texts.front();
            m_texts.pop_front();
        }
    }
    // These kinds ask nothing, so they must not use up a yes/no answer meant for a later question.
    if (kind == MessageKind::Information || kind == MessageKind::Error)
        return true;
    return takeBool(first);
}

CompanyKindChoice ScriptedUi::chooseCompanyKind(const QString& first, const QString& second) {
    shown << QStringLiteral("Registrer nytt firma|") + first + QLatin1Char('|') + second;
    if (m_kinds.empty()) {
        unanswered << QStringLiteral("Registrer nytt firma");
        // Not a customer, and cancelled.
        return {false, true};
    }
    const CompanyKindChoice c = m_kinds.front();
    m_kinds.pop_front();
    return c;
}

bool ScriptedUi::askText(const QString& caption, const QString& prompt, QString* text) {
    shown << caption + QLatin1Char('|') + prompt;
    if (m_texts.empty()) {
        unanswered << prompt;
        return false;
    }
    // A null pointer drops the text, but the answer is still used up.
    if (text)
        *text = m_texts.front();
    m_texts.pop_front();
    return true;
}

ErrorChoice ScriptedUi::showErrorWindow(const ErrorWindowInfo& info) {
    errors << info;
    shown << QStringLiteral("FEIL NR.%1|%2|%3").arg(info.code).arg(info.codeText, info.message);
    // Falls back to Continue without an entry in unanswered; the error itself is already in
    // errors.
    if (m_errorChoices.empty())
        return ErrorChoice::Continue;
    const ErrorChoice c = m_errorChoices.front();
    m_errorChoices.pop_front();
    return c;
}

void ScriptedUi::progressShow(const QString& title, const QString& text, int) {
    progressVisible = true;
    progressTexts << title + QLatin1Char('|') + text;
}
void ScriptedUi::progressText(const QString& text) {
    progressTexts << text;
}
void ScriptedUi::progressPosition(int pos) {
    progressPos = pos;
    // Counts calls, not the position given, and is not reset by progressShow or progressHide, so
    // steps add up across progress windows.
    ++m_progressSteps;
}
void ScriptedUi::progressHide() {
    progressVisible = false;
}
bool ScriptedUi::progressCancelRequested() {
    // After requestCancelAfter(3) this turns true at the third progressPosition call and stays
    // true; 0 cancels at once, and the initial -1 never does.
    return m_cancelAfter >= 0 && m_progressSteps >= m_cancelAfter;
}

QString ScriptedUi::chooseFolder(const QString& title, const QString&) {
    shown << title;
    if (m_folders.empty())
        return QString();
    const QString f = m_folders.front();
    m_folders.pop_front();
    return f;
}

QString ScriptedUi::chooseOpenFile(const QString& title, const QString&, const QString&) {
    shown << title;
    // An empty queue gives an empty string and no entry in unanswered. Save dialogs come through
    // here too and share the queue.
    if (m_files.empty())
        return QString();
    const QString f = m_files.front();
    m_files.pop_front();
    return f;
}

QString ScriptedUi::chooseSaveFile(const QString& title, const QString& start,
                                   const QString& filter) {
    return chooseOpenFile(title, start, filter);
}

QString ScriptedUi::chooseOpenFileReadOnly(const QString& title, const QString& start,
                                           const QString& filter, bool* readOnly) {
    // The tick and the file come from separate queues, one of each per call, so they stay paired
    // only if these dialogs are answered with answerFileReadOnly.
    const bool ticked = !m_readOnly.empty() && m_readOnly.front();
    if (!m_readOnly.empty())
        m_readOnly.pop_front();
    if (readOnly)
        *readOnly = ticked;
    return chooseOpenFile(title, start, filter);
}

bool ScriptedUi::openUrl(const QUrl& url) {
    openedUrls << url;
    return true;
}

bool ScriptedUi::startProgram(const QString& program, const QStringList& args, const QString&) {
    // Program and arguments become one string joined by blanks; the working folder is not
    // recorded.
    startedPrograms << (QStringList{program} + args).join(QLatin1Char(' '));
    return true;
}

int ScriptedUi::runProgram(const QString& program, const QStringList& args, QString* error) {
    startProgram(program, args, QString());
    // Written whatever programStatus is, so a test sets both to describe a failure.
    if (error)
        *error = programError;
    return programStatus;
}

void ScriptedUi::showAbout(bool richEditor) {
    shown << (richEditor ? QStringLiteral("TAboutRE") : QStringLiteral("TAboutBox"));
}

} // namespace orvika::test
