#pragma once
// The MySQL copy window: the company and contact tables beside the two target tables of the
// MySQL database, and "Start", which copies every company with its contacts.

#include "exchange/mysqlcopy.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QTableView;
class QStandardItemModel;
class QLabel;

namespace orvika::core::database {
class DataModule;
}

namespace orvika::gui::widgets {
class DataGrid;
class DataNavigator;
} // namespace orvika::gui::widgets

namespace orvika::gui::exchange {

class TFirmaSQLForm : public QWidget {
    Q_OBJECT
public:
    explicit TFirmaSQLForm(core::database::DataModule* dataModule, QWidget* parent = nullptr);
    ~TFirmaSQLForm() override;

    // The one window of the program, made when first asked for.
    static TFirmaSQLForm* instance(core::database::DataModule* dataModule, QWidget* parent);

    void StartClick();
    void TilkoblingClick();
    core::exchange::MysqlConnection& connection() { return m_conn; }
    // Reads the target tables again into their grids.
    void refreshTargets();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool ensureConnected(bool askForValues);
    QWidget* targetGrid(const QString& table, QTableView** view, QStandardItemModel** model);

    core::database::DataModule* m_dataModule;
    core::exchange::MysqlConnection m_conn;
    QPushButton* m_start = nullptr;
    QLabel* m_status = nullptr;
    widgets::DataGrid* m_companyGrid = nullptr;
    widgets::DataGrid* m_contactGrid = nullptr;
    widgets::DataNavigator* m_companyNav = nullptr;
    widgets::DataNavigator* m_contactNav = nullptr;
    QTableView* m_companyTarget = nullptr;
    QTableView* m_contactTarget = nullptr;
    QStandardItemModel* m_companyModel = nullptr;
    QStandardItemModel* m_contactModel = nullptr;
};

} // namespace orvika::gui::exchange
