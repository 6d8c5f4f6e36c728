#pragma once
// The small window of a synchronisation run: the two folders or files in use, "&Avbryt", and
// the program run's counters in the status bar.

#include "sync/syncrun.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStatusBar;

namespace orvika::gui::sync {

class TSyncForm : public QWidget, public core::sync::SyncView {
    Q_OBJECT
public:
    explicit TSyncForm(QWidget* mainWindow);
    ~TSyncForm() override;

    // Shows the window, runs Scan(company, sync) and Scan(sync, company), closes it (the
    // state is saved) and returns how it went.
    core::sync::SyncOutcome Run(const QString& companyFolder, const QString& syncFolder);

    void Scan(const QString& source, const QString& target) { m_run.Scan(source, target); }
    void Synkroniser(const QString& source, const QString& target) {
        m_run.Synkroniser(source, target);
    }
    bool CopyFile(const QString& from, const QString& to) { return m_run.CopyFile(from, to); }
    core::sync::SyncRun& run() { return m_run; }

    void AvbrytClick();

    // SyncView
    void showLines(const QString& first, const QString& second, core::sync::LineColour c1,
                   core::sync::LineColour c2) override;
    void showCounters(const core::sync::SyncCounters& counters) override;
    void showFailure(const QString& text) override;
    void scanStarted() override;
    void processInput() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void restoreState();
    void saveState();

    core::sync::SyncRun m_run;
    QWidget* m_mainWindow;
    QLabel* m_first = nullptr;
    QLabel* m_second = nullptr;
    QLabel* m_failures = nullptr;
    QPushButton* m_avbryt = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_panels[4] = {};
    qint64 m_failedHere = 0;
    bool m_running = false;
};

// True while a run is under way: the command does not start a second one.
bool SyncRunning();

} // namespace orvika::gui::sync
