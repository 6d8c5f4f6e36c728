#pragma once
// The main window: the company register. It opens with the program and closing it ends
// the run. The list of companies in name order on the left, the current company on pages
// on the right, a button bar above and a column of actions beside the list.

#include "foundation/actionregistry.h"
#include "storage/table.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace orvika::core::database {
class DataModule;
}
namespace orvika::gui::widgets {
class DataCheckBox;
class DataComboBox;
class DataGrid;
class DataLineEdit;
class DataMemo;
class DataNavigator;
} // namespace orvika::gui::widgets

namespace orvika::gui::register_ {

class TFirmadialog : public QMainWindow {
    Q_OBJECT
public:
    // The actions of other windows come from `actions` (the program's registry unless a
    // caller gives its own); it is read once, here.
    explicit TFirmadialog(QWidget* parent = nullptr, const foundation::ActionRegistry& actions =
                                                         foundation::MainWindowActions());
    ~TFirmadialog() override;

    // The data module whose company, contact and posting tables the window shows. Set once,
    // before or after the window is shown; the tables are opened (if they are not yet) when
    // the window opens.
    void setDataModule(core::database::DataModule* dm);
    core::database::DataModule* dataModule() const { return m_dm; }

    // The user's words for the kinds of company name some menu items, tabs and check boxes,
    // fill the filter box and the industry choices; run on creation and again after the
    // settings dialog.
    void SetupCaptions();

    // The two "Diverse" letters of the window state: button bar shown, company list always
    // shown.
    QString WindowStateExtra() const;

    // The filter box item in force (the printing of lists titles its output by it).
    int selection() const;
    // The last search text (upper case).
    QString searchText() const { return m_searchText; }

    enum Page { NavnPage, KontaktPage, KundePage, LeverandorPage, NotatPage, KontobokPage };

    static constexpr const char* kWindowStateName = "ORVIKA";

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildButtonBar();
    void buildActionColumn();
    void buildPages();
    QWidget* buildNavnPage();
    QWidget* buildKontaktPage();
    QWidget* buildKundePage();
    QWidget* buildLeverandorPage();
    QWidget* buildNotatPage();
    QWidget* buildKontobokPage();
    void bindControls();
    void ApplyActionRegistry(const foundation::ActionRegistry& actions);
    void UpdateRegisteredActions();
    foundation::ActionContext ActionContextFor(QWidget* control) const;
    void RunRegistered(const foundation::ActionContribution& c, QWidget* control);
    void OpenWindowTables();
    void RestoreState();
    void SaveState();

    core::storage::Table* company() const;
    core::storage::Table* contacts() const;
    core::storage::Table* postings() const;

    // Menu and button actions.
    void OmProgrammetClick();
    void VisMenuShow();
    void LetMenuShow();
    void RegnskapMenuShow();
    void NyClick();
    void RedigerClick();
    void LagreClick();
    void SlettClick();
    void FriskOppClick();
    void KobleTilDatabaseClick();
    void LukkTabellClick();
    void Search(bool withDialog);
    void ChooseSelection(int item, bool fromMenu);
    void ToggleButtonBar();
    void ToggleAlwaysList();
    void SwitchPages();
    void PageChanged();
    void ShowListPanel();
    void SelectPostings();
    void SpeedEditChanged(const QString& text);
    void CopyAddress();
    void CompanyFolder();
    void ChooseFolder();
    void CompanyHomePage();
    void BalanceClick();
    void BalanceListClick();
    void RegisterPaymentClick();
    void MailToAll();
    void OwnHomePage();
    void Intranet();
    void DataFolder();
    void ChooseDataFolder();
    void TelefaxEntered();
    void PoststedEntered();
    void ShowLargePhone(const QString& number);
    void HideLargePhone();
    void UpdateContentButtons();
    void CompanyRecordChanged();

    core::database::DataModule* m_dm = nullptr;
    QPointer<core::storage::Table> m_firmaTable;
    QPointer<core::storage::Table> m_kontaktTable;
    QPointer<core::storage::Table> m_posterTable;
    bool m_tablesOpenedHere = false;
    bool m_opened = false;
    QString m_searchText;
    int m_searchChoice = 0;
    bool m_mailAtFax = false;
    // The company number the postings were last selected for, and a guard against selecting
    // inside a selection.
    QString m_postingsNr;
    bool m_selectingPostings = false;
    bool m_reselectQueued = false;

    QAction* m_visNavigeringspanel = nullptr;
    QAction* m_visAlltidFirmalisten = nullptr;
    QAction* m_finnNeste = nullptr;
    QAction* m_registrerInnbetaling = nullptr;
    QAction* m_utvalgKunder = nullptr;
    QAction* m_utvalgLeverandorer = nullptr;
    QAction* m_utvalgUtstyr = nullptr;
    QAction* m_utvalgBransje = nullptr;
    QActionGroup* m_utvalg = nullptr;
    QList<QAction*> m_utvalgItems;   // by filter item; nullptr where the menu has none
    QList<QAction*> m_windowActions; // with shortcuts: tried before any control sees the key

    // What other windows registered, copied when the window was made, and where each one
    // landed: a menu item, a button, a control's double-click or mouse.
    std::vector<foundation::ActionContribution> m_contributions;
    struct RegisteredAction {
        std::size_t contribution;
        QAction* action = nullptr;
        QWidget* button = nullptr;
    };
    std::vector<RegisteredAction> m_registered;
    struct ControlAction {
        std::size_t contribution;
        QWidget* control;
        foundation::ControlEvent event;
    };
    std::vector<ControlAction> m_controlActions;

    QWidget* m_knappPanel = nullptr;
    QWidget* m_egenPanel = nullptr;
    QWidget* m_venstrePanel = nullptr;
    QSplitter* m_splitter = nullptr;
    widgets::DataNavigator* m_navigator = nullptr;
    QComboBox* m_sortBox = nullptr;
    QToolButton* m_dataFolderButton = nullptr;
    widgets::DataGrid* m_firmaGrid = nullptr;
    QLineEdit* m_speedEdit = nullptr;
    QTabWidget* m_pages = nullptr;

    // Action column buttons shown by content.
    QToolButton* m_folderButton = nullptr;
    QToolButton* m_homePageButton = nullptr;
    QToolButton* m_syncButton = nullptr;
    QToolButton* m_mailButton = nullptr;
    QToolButton* m_smsButton = nullptr;

    // "Navn" page.
    QWidget* m_navnPage = nullptr;
    QWidget* m_navnForm = nullptr;
    widgets::DataLineEdit* m_navn = nullptr;
    widgets::DataLineEdit* m_kontakt = nullptr;
    widgets::DataLineEdit* m_telefon = nullptr;
    widgets::DataLineEdit* m_mobil = nullptr;
    widgets::DataLineEdit* m_privat = nullptr;
    widgets::DataLineEdit* m_telefax = nullptr;
    QToolButton* m_mafButton = nullptr;
    widgets::DataLineEdit* m_postadresse = nullptr;
    widgets::DataLineEdit* m_gateadresse = nullptr;
    widgets::DataLineEdit* m_postnr = nullptr;
    widgets::DataLineEdit* m_poststed = nullptr;
    QLabel* m_bransjeLabel = nullptr;
    widgets::DataComboBox* m_bransje = nullptr;
    widgets::DataLineEdit* m_email = nullptr;
    QLabel* m_largePhone = nullptr;

    // "Kontaktliste".
    widgets::DataNavigator* m_contactNavigator = nullptr;
    QLabel* m_contactCompany = nullptr;
    widgets::DataGrid* m_contactGrid = nullptr;

    // "Kunde" and "Leverandør".
    widgets::DataCheckBox* m_kunde = nullptr;
    widgets::DataCheckBox* m_fastkunde = nullptr;
    widgets::DataCheckBox* m_mva = nullptr;
    widgets::DataCheckBox* m_kreditt = nullptr;
    widgets::DataLineEdit* m_kredittsum = nullptr;
    widgets::DataLineEdit* m_kundeNr = nullptr;
    widgets::DataLineEdit* m_kundeBank = nullptr;
    widgets::DataCheckBox* m_leverandor = nullptr;
    widgets::DataCheckBox* m_utstyr = nullptr;
    widgets::DataCheckBox* m_avtale = nullptr;
    widgets::DataLineEdit* m_leverandorNr = nullptr;
    widgets::DataLineEdit* m_orgNr = nullptr;
    widgets::DataLineEdit* m_leverandorBank = nullptr;
    widgets::DataLineEdit* m_nummer = nullptr;

    // "Notat".
    widgets::DataMemo* m_notat = nullptr;
    widgets::DataLineEdit* m_firmaBane = nullptr;
    widgets::DataLineEdit* m_http = nullptr;

    // "Kontobok".
    widgets::DataNavigator* m_postingNavigator = nullptr;
    widgets::DataGrid* m_postingGrid = nullptr;
    widgets::DataLineEdit* m_omsetning = nullptr;
    widgets::DataLineEdit* m_saldo = nullptr;

    // The button bar arrives hidden or shown from the saved window state.
    bool m_buttonBarShown = true;
    bool m_stateRestored = false;
};

} // namespace orvika::gui::register_
