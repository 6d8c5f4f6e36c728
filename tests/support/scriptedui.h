#pragma once
// A Ui that answers from a queue and records every text it was shown, so a test can assert
// the exact Norwegian texts.

#include "foundation/ui.h"

#include <QStringList>
#include <deque>
#include <variant>

namespace orvika::test {

using orvika::core::foundation::CompanyKindChoice;
using orvika::core::foundation::DialogResult;
using orvika::core::foundation::ErrorChoice;
using orvika::core::foundation::ErrorWindowInfo;
using orvika::core::foundation::MessageKind;

class ScriptedUi : public orvika::core::foundation::Ui {
public:
    ScriptedUi();           // installs itself as the process-wide Ui
    ~ScriptedUi() override; // and removes itself

    // Answers, taken in order by whatever asks next. An unanswered question answers "no" /
    // cancel and is recorded in `unanswered`.
    void answerYes() { m_bools.push_back(true); }
    void answerNo() { m_bools.push_back(false); }
    void answer(DialogResult r) { m_results.push_back(r); }
    void answerText(const QString& t) { m_texts.push_back(t); }
    void answerCompanyKind(bool customer, bool cancelled = false) {
        m_kinds.push_back({customer, cancelled});
    }
    void answerError(ErrorChoice c) { m_errorChoices.push_back(c); }
    void answerFolder(const QString& f) { m_folders.push_back(f); }
    void answerFile(const QString& f) { m_files.push_back(f); }
    // The next open dialog with a read-only box answers `f`, the box ticked as `readOnly`.
    void answerFileReadOnly(const QString& f, bool readOnly) {
        m_files.push_back(f);
        m_readOnly.push_back(readOnly);
    }
    void requestCancelAfter(int progressSteps) { m_cancelAfter = progressSteps; }

    // What was shown, one entry per window: "title|text", "question", ...
    QStringList shown;
    QStringList unanswered;
    QList<ErrorWindowInfo> errors;
    QStringList progressTexts;
    QList<QUrl> openedUrls;
    QStringList startedPrograms;
    int programStatus = 0;
    QString programError;
    int beeps = 0;
    int quitRequests = 0;
    int progressPos = 0;
    bool progressVisible = false;
    QString clipboard;

    void messageBox(const QString& title, const QString& text) override;
    bool askYesNo(const QString& caption, const QString& question) override;
    DialogResult askYesNoCancel(const QString& question) override;
    bool showMessageDialog(const QString& first, const QString& second, const QString& third,
                           MessageKind kind, QString* answer) override;
    CompanyKindChoice chooseCompanyKind(const QString& first, const QString& second) override;
    bool askText(const QString& caption, const QString& prompt, QString* text) override;
    ErrorChoice showErrorWindow(const ErrorWindowInfo& info) override;
    void progressShow(const QString& title, const QString& text, int max) override;
    void progressText(const QString& text) override;
    void progressPosition(int pos) override;
    void progressHide() override;
    bool progressCancelRequested() override;
    QString chooseFolder(const QString& title, const QString& start) override;
    QString chooseOpenFile(const QString& title, const QString& start,
                           const QString& filter) override;
    QString chooseSaveFile(const QString& title, const QString& start,
                           const QString& filter) override;
    QString chooseOpenFileReadOnly(const QString& title, const QString& start,
                                   const QString& filter, bool* readOnly) override;
    void beep() override { ++beeps; }
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString& t) override { clipboard = t; }
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& args, const QString& wd) override;
    // Recorded in `startedPrograms` too; answers `programStatus` and `programError`.
    int runProgram(const QString& program, const QStringList& args, QString* error) override;
    void showAbout(bool richEditor) override;
    void requestQuit() override { ++quitRequests; }

private:
    bool takeBool(const QString& what);
    std::deque<bool> m_bools;
    std::deque<DialogResult> m_results;
    std::deque<QString> m_texts;
    std::deque<CompanyKindChoice> m_kinds;
    std::deque<ErrorChoice> m_errorChoices;
    std::deque<QString> m_folders;
    std::deque<QString> m_files;
    std::deque<bool> m_readOnly;
    int m_cancelAfter = -1;
    int m_progressSteps = 0;
};

} // namespace orvika::test
