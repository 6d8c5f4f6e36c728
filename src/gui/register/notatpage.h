#pragma once
// The "Notat" page: the note, the company folder and the home page.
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

class NotatPage : public QWidget {
public:
    explicit NotatPage(QWidget* parent = nullptr);

    // The page's controls, by the names of their fields.
    widgets::DataLineEdit* m_firmaBane = nullptr;
    widgets::DataLineEdit* m_http = nullptr;
    widgets::DataMemo* m_notat = nullptr;
    QToolButton* m_chooseFolder = nullptr;
};

} // namespace orvika::gui::register_
