#pragma once
// "Timeliste": the hours of the opener's filter in a period, with their sums, printed as
// "TIMELISTE" in landscape.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvika::core::storage {
class Table;
}
namespace orvika::gui::widgets {
class DataGrid;
class DataNavigator;
} // namespace orvika::gui::widgets

namespace orvika::gui::time {

class TTimeListeVindu : public QDialog {
    Q_OBJECT
public:
    TTimeListeVindu(core::storage::Table& hours, const QString& title, const QString& filter,
                    QWidget* parent = nullptr);

    QLineEdit* fromEdit() const { return m_fra; }
    QLineEdit* toEdit() const { return m_til; }
    QLineEdit* sumEdit(int column) const { return m_sums[column]; } // timer, 50%, 100%, totalt
    widgets::DataGrid* grid() const { return m_grid; }

    void FormShow();
    // Applies the period; false (after the message) when it is no period.
    bool DatoKnappClick();
    void Summer();
    bool UtskriftClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    core::storage::Table& m_hours;
    QString m_title;
    QString m_filter;
    QLineEdit* m_fra = nullptr;
    QLineEdit* m_til = nullptr;
    QLineEdit* m_sums[4] = {};
    widgets::DataGrid* m_grid = nullptr;
    widgets::DataNavigator* m_navigator = nullptr;
};

} // namespace orvika::gui::time
