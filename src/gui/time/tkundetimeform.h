#pragma once
// "Timer til " + the company's name: the company's hours, unread ones first, marked as read
// one by one or all at once, summed, and printed as the hours statement.

#include "time/hoursviews.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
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

class TKundeTimeForm : public QDialog {
    Q_OBJECT
public:
    enum View { Alle, IkkeAvlest, Avlest };

    // Over the current record of the company table.
    TKundeTimeForm(core::database::DataModule& dm, QWidget* parent = nullptr);
    ~TKundeTimeForm() override;

    // Whether the company and the hours are there to show; the window is not shown otherwise.
    bool ready() const { return m_ready; }
    View view() const { return m_view; }
    void SetView(View v);
    bool MerkSomAvlestClick();
    // The number of records marked.
    int MerkAlleClick();
    void OkDatoClick(bool on);
    void SummerClick();
    bool UtskriftClick();
    QLabel* statusPanel(int i) const { return m_panels[i]; }
    widgets::DataGrid* grid() const { return m_grid; }

protected:
    void done(int result) override;

private:
    QString viewFilter(View v) const;

    core::database::DataModule& m_dm;
    core::storage::Table* m_hours = nullptr;
    QString m_number;
    View m_view = IkkeAvlest;
    bool m_ready = false;
    bool m_companyLinkBefore = false;
    bool m_closed = false;
    widgets::DataGrid* m_grid = nullptr;
    widgets::DataNavigator* m_navigator = nullptr;
    QAction* m_viewActions[3] = {};
    QToolButton* m_viewButtons[3] = {};
    QToolButton* m_okDato = nullptr;
    QLabel* m_panels[4] = {};
    std::unique_ptr<core::time::KeptFilter> m_kept; // the hours filter while open
};

} // namespace orvika::gui::time
