#pragma once
// The one way core code talks to the user. gui/ implements it with real windows, tests
// with a scripted implementation that answers from a queue and records every text.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace orvika::core::foundation {

enum class DialogResult { Ok, Yes, No, Cancel };

// Message kinds of the general message window.
enum class MessageKind { Question = 0, Information = 1, Input = 2, Error = 3 };

struct CompanyKindChoice {
    bool customer = false;
    bool cancelled = true;
};

// Choice made in the common error window.
enum class ErrorChoice { Continue, ExitProgram, AbortProgram };

struct ErrorWindowInfo {
    int code = 0;
    QString codeText; // from the code tables
    QString message;  // the failing operation's own text
    QString tableName;
    QString componentName;
    QString alias;
    QStringList details;
};

class Ui {
public:
    virtual ~Ui();

    // A plain box with one OK button ("FEIL" boxes of the text files, notices).
    virtual void messageBox(const QString& title, const QString& text) = 0;
    // Yes/no question; true for yes.
    virtual bool askYesNo(const QString& caption, const QString& question) = 0;
    // Yes/no/cancel question ("Bekreft").
    virtual DialogResult askYesNoCancel(const QString& question) = 0;
    // The general message window. For MessageKind::Input `answer` receives the text.
    virtual bool showMessageDialog(const QString& first, const QString& second,
                                   const QString& third, MessageKind kind, QString* answer) = 0;
    // The new-company window with its two entries.
    virtual CompanyKindChoice chooseCompanyKind(const QString& first, const QString& second) = 0;
    // A text question (caption, prompt, start text); false when cancelled.
    virtual bool askText(const QString& caption, const QString& prompt, QString* text);

    // The common error window.
    virtual ErrorChoice showErrorWindow(const ErrorWindowInfo& info);

    // Progress window.
    virtual void progressShow(const QString& title, const QString& text, int max);
    virtual void progressText(const QString& text);
    virtual void progressPosition(int pos);
    virtual void progressHide();
    virtual bool progressCancelRequested();

    // A wait for something outside the program (a database another process holds): a small
    // window with the text and "Avbryt". The waiting code polls waitCancelRequested().
    virtual void waitShow(const QString& title, const QString& text);
    virtual bool waitCancelRequested();
    virtual void waitHide();

    // Choosers; an empty result means cancelled.
    virtual QString chooseFolder(const QString& title, const QString& start);
    virtual QString chooseOpenFile(const QString& title, const QString& start,
                                   const QString& filter);
    virtual QString chooseSaveFile(const QString& title, const QString& start,
                                   const QString& filter);
    // An open dialog with a "Skrivebeskyttet" box; `readOnly` tells whether it was ticked.
    virtual QString chooseOpenFileReadOnly(const QString& title, const QString& start,
                                           const QString& filter, bool* readOnly);

    virtual void beep();
    virtual void setBusy(bool busy);
    virtual QString clipboardText();
    virtual void setClipboardText(const QString& text);

    // Desktop hand-over: a document, folder or URL through the desktop's handler, a program
    // with an argument list (never through a shell).
    virtual bool openUrl(const QUrl& url);
    virtual bool startProgram(const QString& program, const QStringList& args,
                              const QString& workingFolder);
    // A short program run to its end (handing a file to the print system), so its failure
    // can be told: its exit status, -1 when it could not be started; `errorOutput` gets what
    // it wrote on stderr.
    virtual int runProgram(const QString& program, const QStringList& args, QString* errorOutput);
    // The about boxes (the program's, or the rich text editor's).
    virtual void showAbout(bool richEditor);
    // Ends the event loop at the next chance (normal shutdown).
    virtual void requestQuit();
};

// The process-wide Ui service. When none is installed, a headless one answers with the
// safe default (no, cancel) and writes what it would have shown to stderr.
Ui& ui();
void setUi(Ui* ui); // not owned; nullptr restores the headless one

} // namespace orvika::core::foundation
