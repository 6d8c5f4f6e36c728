#pragma once
// The supplier page: the supplier flags, numbers, organisation number and bank account.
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

class LeverandorPage : public QWidget {
public:
    explicit LeverandorPage(QWidget* parent = nullptr);

    // The page's controls, by the names of their fields.
    widgets::DataCheckBox* m_avtale = nullptr;
    widgets::DataCheckBox* m_leverandor = nullptr;
    widgets::DataLineEdit* m_leverandorBank = nullptr;
    widgets::DataLineEdit* m_leverandorNr = nullptr;
    widgets::DataLineEdit* m_nummer = nullptr;
    widgets::DataLineEdit* m_orgNr = nullptr;
    widgets::DataCheckBox* m_utstyr = nullptr;
    QToolButton* m_nextNumber = nullptr;
};

} // namespace orvika::gui::register_
