#pragma once
// "Personal informasjon": one employee of the employee table at a time, with a navigator and
// a quick search by initials.

#include <QWidget>

class QLineEdit;

namespace orvika::core::storage {
class DataSource;
class Table;
} // namespace orvika::core::storage
namespace orvika::gui::widgets {
class DataNavigator;
}

namespace orvika::gui::tools {

class TPersonFrame;

class TPersonInfo : public QWidget {
    Q_OBJECT
public:
    TPersonInfo(core::storage::Table* personTable, QWidget* parent = nullptr);
    ~TPersonInfo() override;

    // Opens the table when it is closed, restores the position and focuses the search.
    void ShowInfo();
    void SokChange(const QString& text);
    TPersonFrame* frame() const { return m_frame; }
    QLineEdit* search() const { return m_search; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    core::storage::Table* m_table;
    core::storage::DataSource* m_source;
    TPersonFrame* m_frame = nullptr;
    widgets::DataNavigator* m_navigator = nullptr;
    QLineEdit* m_search = nullptr;
    bool m_openedTable = false;
    bool m_placed = false;
};

// The window of the program run, made on first use and shown again non-modally.
void ShowPersonInfo(core::storage::Table* personTable, QWidget* parent);

} // namespace orvika::gui::tools
