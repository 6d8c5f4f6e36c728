#pragma once
// "HUSK:": the small pale yellow note that shows the user's task due first, with buttons to
// mark it done, mark it done and register its next occurrence, postpone it or open it.

#include <QWidget>

class QPushButton;

namespace orvika::core::database {
class DataModule;
}
namespace orvika::core::storage {
class Table;
}

namespace orvika::gui::time {

class TGreenForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 449;
    static constexpr int kHeight = 251;

    explicit TGreenForm(core::database::DataModule& dm, QWidget* parent = nullptr);

    QPushButton* button(const QString& name) const;
    void FormShow();
    void MerkUtfortClick();
    void NesteJobbClick();
    void UtsettClick();
    void DetaljerClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void updateButtons();

    core::database::DataModule& m_dm;
    core::storage::Table* m_tid = nullptr;
    QPushButton* m_next = nullptr;
};

// The note, made when needed and released when closed.
TGreenForm* ShowReminder(core::database::DataModule& dm, QWidget* parent = nullptr);
TGreenForm* Reminder();
// The check for due tasks of the current user: shows the note on the earliest when one is due.
bool CheckDueTasksAndRemind(core::database::DataModule& dm, QWidget* parent = nullptr);

} // namespace orvika::gui::time
