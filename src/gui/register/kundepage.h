#pragma once
// The customer page: the customer flags, credit limit, number and bank account.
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

class KundePage : public QWidget {
public:
    explicit KundePage(QWidget* parent = nullptr);

    // The page's controls, by the names of their fields.
    widgets::DataCheckBox* m_fastkunde = nullptr;
    widgets::DataCheckBox* m_kreditt = nullptr;
    widgets::DataLineEdit* m_kredittsum = nullptr;
    widgets::DataCheckBox* m_kunde = nullptr;
    widgets::DataLineEdit* m_kundeBank = nullptr;
    widgets::DataLineEdit* m_kundeNr = nullptr;
    widgets::DataCheckBox* m_mva = nullptr;
    QToolButton* m_nextNumber = nullptr;
};

} // namespace orvika::gui::register_
