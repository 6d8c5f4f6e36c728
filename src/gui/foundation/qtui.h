#pragma once
// The Ui service with real windows. The app installs one instance with setUi() for the
// whole run; everything here runs on the user-interface thread.

#include "foundation/ui.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QProgressDialog>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace orvika::gui::foundation {

class TMsgForm;
class TVisProsessForm;

// "Text files|*.txt|All|*.*" (the filter form the callers were written with) becomes
// "Text files (*.txt);;All (*.*)"; a filter already in Qt's form passes unchanged.
QString QtFileFilter(const QString& filter);

class QtUi : public core::foundation::Ui {
public:
    QtUi();
    ~QtUi() override;

    void messageBox(const QString& title, const QString& text) override;
    bool askYesNo(const QString& caption, const QString& question) override;
    core::foundation::DialogResult askYesNoCancel(const QString& question) override;
    bool showMessageDialog(const QString& first, const QString& second, const QString& third,
                           core::foundation::MessageKind kind, QString* answer) override;
    core::foundation::CompanyKindChoice chooseCompanyKind(const QString& first,
                                                          const QString& second) override;
    bool askText(const QString& caption, const QString& prompt, QString* text) override;
    core::foundation::ErrorChoice
    showErrorWindow(const core::foundation::ErrorWindowInfo& info) override;

    void progressShow(const QString& title, const QString& text, int max) override;
    void progressText(const QString& text) override;
    void progressPosition(int pos) override;
    void progressHide() override;
    bool progressCancelRequested() override;
    void waitShow(const QString& title, const QString& text) override;
    bool waitCancelRequested() override;
    void waitHide() override;

    QString chooseFolder(const QString& title, const QString& start) override;
    QString chooseOpenFile(const QString& title, const QString& start,
                           const QString& filter) override;
    QString chooseSaveFile(const QString& title, const QString& start,
                           const QString& filter) override;

    void beep() override;
    void setBusy(bool busy) override;
    QString clipboardText() override;
    void setClipboardText(const QString& text) override;
    bool openUrl(const QUrl& url) override;
    QString chooseOpenFileReadOnly(const QString& title, const QString& start,
                                   const QString& filter, bool* readOnly) override;
    int runProgram(const QString& program, const QStringList& args, QString* errorOutput) override;
    bool startProgram(const QString& program, const QStringList& args,
                      const QString& workingFolder) override;
    void showAbout(bool richEditor) override;
    void requestQuit() override;

    // Windows only the gui layer asks for.
    bool chooseFont(QFont* font, const QString& title = QString());
    bool chooseColor(QColor* color, const QString& title = QString());

    // The yes/no question and the error window are the table operations' own windows; their
    // subsystem installs them here. Until then plain message boxes with the same texts ask.
    using YesNoWindow = std::function<bool(const QString& caption, const QString& question)>;
    using ErrorWindow =
        std::function<core::foundation::ErrorChoice(const core::foundation::ErrorWindowInfo&)>;
    void setYesNoWindow(YesNoWindow window) { m_yesNoWindow = std::move(window); }
    void setErrorWindow(ErrorWindow window) { m_errorWindow = std::move(window); }

    // Told when the desktop has opened a file, folder or address, or failed to (after the
    // message); for the log and the tests.
    using OpenFinished = std::function<void(const QUrl& url, bool ok)>;
    void setOpenFinished(OpenFinished f) { m_openFinished = std::move(f); }

    // The open progress windows, newest last (tests and the operations' own key handling).
    const std::vector<TVisProsessForm*>& progressWindows() const { return m_progress; }
    TMsgForm* messageForm();

private:
    static QWidget* dialogParent();
    OpenFinished m_openFinished;

    std::unique_ptr<TMsgForm> m_msgForm;
    std::vector<TVisProsessForm*> m_progress;
    QPointer<QProgressDialog> m_wait;
    bool m_busy = false;
    YesNoWindow m_yesNoWindow;
    ErrorWindow m_errorWindow;
};

} // namespace orvika::gui::foundation
