#pragma once
// The "Kontobok" page: the company's postings with their navigator, turnover and balance.
// The window that shows it binds the controls and wires the buttons.

#include <QWidget>

class QLabel;
class QToolButton;

namespace orvika::gui::widgets {
class DataCheckBox;
class DataComboBox;
class DataGrid;
class DataLineEdit;
class DataMemo;
class DataNavigator;
} // namespace orvika::gui::widgets

namespace orvika::gui::register_ {

class KontobokPage : public QWidget {
public:
    explicit KontobokPage(QWidget* parent = nullptr);

    // The page's controls, by the names of their fields.
    widgets::DataLineEdit* m_omsetning = nullptr;
    widgets::DataGrid* m_postingGrid = nullptr;
    widgets::DataNavigator* m_postingNavigator = nullptr;
    widgets::DataLineEdit* m_saldo = nullptr;
    QToolButton* m_saldoButton = nullptr;
};

} // namespace orvika::gui::register_
