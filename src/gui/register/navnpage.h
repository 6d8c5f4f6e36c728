#pragma once
// The "Navn" page: name, contact, telephones, address, industry and e-mail, with the large
// telephone box that lies hidden over the address block.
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

class NavnPage : public QWidget {
public:
    explicit NavnPage(QWidget* parent = nullptr);

    // The page's controls, by the names of their fields.
    widgets::DataComboBox* m_bransje = nullptr;
    QLabel* m_bransjeLabel = nullptr;
    widgets::DataLineEdit* m_email = nullptr;
    widgets::DataLineEdit* m_gateadresse = nullptr;
    widgets::DataLineEdit* m_kontakt = nullptr;
    QLabel* m_largePhone = nullptr;
    QToolButton* m_mafButton = nullptr;
    widgets::DataLineEdit* m_mobil = nullptr;
    widgets::DataLineEdit* m_navn = nullptr;
    QWidget* m_navnForm = nullptr;
    widgets::DataLineEdit* m_postadresse = nullptr;
    widgets::DataLineEdit* m_postnr = nullptr;
    widgets::DataLineEdit* m_poststed = nullptr;
    widgets::DataLineEdit* m_privat = nullptr;
    widgets::DataLineEdit* m_telefax = nullptr;
    widgets::DataLineEdit* m_telefon = nullptr;
};

} // namespace orvika::gui::register_
