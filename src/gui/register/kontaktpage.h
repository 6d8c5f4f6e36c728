#pragma once
// The "Kontaktliste" page: the contacts of the current company, with their navigator.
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

class KontaktPage : public QWidget {
public:
    explicit KontaktPage(QWidget* parent = nullptr);

    // The page's controls, by the names of their fields.
    QLabel* m_contactCompany = nullptr;
    widgets::DataGrid* m_contactGrid = nullptr;
    widgets::DataNavigator* m_contactNavigator = nullptr;
};

} // namespace orvika::gui::register_
