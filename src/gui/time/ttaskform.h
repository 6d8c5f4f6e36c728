#pragma once
// "Oppgaveliste": the hours records that are tasks, in four views (all, not done, done,
// today) for the user or for everyone, marked done, postponed, or completed with the next
// occurrence of a routine job; opened and added through the time-entry window.

#include "time/tasks.h"

#include <QWidget>

class QAction;
class QMenu;
class QToolButton;

namespace orvika::core::database {
class DataModule;
}
namespace orvika::core::storage {
class Table;
}
namespace orvika::gui::widgets {
class DataGrid;
class DataNavigator;
} // namespace orvika::gui::widgets

namespace orvika::gui::time {

class TTaskForm : public QWidget {
    Q_OBJECT
public:
    explicit TTaskForm(core::database::DataModule& dm, QWidget* parent = nullptr);
    ~TTaskForm() override;

    core::time::TaskView view() const { return m_view; }
    bool allPersons() const { return m_allPersons; }
    QString user() const { return m_user; }
    widgets::DataGrid* grid() const { return m_grid; }
    widgets::DataNavigator* navigator() const { return m_navigator; }
    QToolButton* button(const QString& name) const;
    QAction* menuAction(const QString& name) const;

    void FormShow();
    void SetView(core::time::TaskView view);
    void SetAllPersons(bool on);
    // Applies the view in force again (another window may have filtered the hours).
    void ApplyView();
    void EgenskaperClick();
    void MerkUtfortClick();
    void NesteJobbClick();
    void IMorgenClick();
    void StartTimeregistrering();
    void UpdateButtons();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QToolButton* tool(const char* name, const char* text, const char* hint);
    void saveState();

    core::database::DataModule& m_dm;
    core::storage::Table* m_tid = nullptr;
    QString m_user;
    core::time::TaskView m_view = core::time::TaskView::NotDone;
    bool m_allPersons = false;
    widgets::DataGrid* m_grid = nullptr;
    widgets::DataNavigator* m_navigator = nullptr;
    QToolButton* m_viewButtons[4] = {};
    QToolButton* m_allButton = nullptr;
    QToolButton* m_doneButton = nullptr;
    QToolButton* m_nextButton = nullptr;
    QToolButton* m_tomorrowButton = nullptr;
    QMenu* m_visMenu = nullptr;
    QAction* m_viewActions[4] = {};
    QAction* m_allAction = nullptr;
    QAction* m_doneAction = nullptr;
    QAction* m_nextAction = nullptr;
    QAction* m_tomorrowAction = nullptr;
    bool m_restored = false;
};

// The long-lived task list of the program (made at start-up, kept to the end).
TTaskForm* CreateTaskForm(core::database::DataModule* dm);
TTaskForm* TaskForm();
void ShowTaskForm(core::database::DataModule& dm, QWidget* parent);

} // namespace orvika::gui::time
