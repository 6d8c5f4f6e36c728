#pragma once
// The database dialog: which database one table, or all tables, use from now on. Created
// once at start-up and shown on demand (ReconnectTable and the windows' connect commands).

#include "database/login/aliaschoice.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace orvika::gui::settings {

class TAliasdialog : public QDialog {
    Q_OBJECT
public:
    explicit TAliasdialog(core::database::DataModuleLink* dataModule = nullptr,
                          QWidget* parent = nullptr);
    // The data module comes after this dialog in the start-up order.
    void setDataModule(core::database::DataModuleLink* dataModule);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EndreValgtClick();
    void EndreAlleClick();
    void AvbrytClick();

    core::database::AliasChoice m_choice;
    QLabel* m_heading;
    QLabel* m_text;
    QComboBox* m_Aliasnavn;
    QPushButton* m_endreValgt;
    QPushButton* m_endreAlle;
    QPushButton* m_avbryt;
};

// Makes `dialog` the database dialog of core's ReconnectTable (not owned).
void InstallAliasDialog(TAliasdialog* dialog);

} // namespace orvika::gui::settings
