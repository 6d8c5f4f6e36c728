#pragma once
// The main window: the company register. It opens with the program and closing it ends
// the run.

#include <QMainWindow>

class QAction;
class QActionGroup;
class QMenu;

namespace orvika::gui::register_ {

class TFirmadialog : public QMainWindow {
    Q_OBJECT
public:
    explicit TFirmadialog(QWidget* parent = nullptr);

    // The user's words for the kinds of company name some menu items; run on creation and
    // again after the settings dialog.
    void SetupCaptions();

    // The two "Diverse" letters of the window state: button bar shown, company list always
    // shown.
    QString WindowStateExtra() const;

    static constexpr const char* kWindowStateName = "ORVIKA";

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void RestoreState();
    void SaveState();
    void OmProgrammetClick();
    void VisMenuShow();

    QAction* m_visNavigeringspanel = nullptr;
    QAction* m_visAlltidFirmalisten = nullptr;
    QAction* m_utvalgKunder = nullptr;
    QAction* m_utvalgLeverandorer = nullptr;
    QAction* m_utvalgUtstyr = nullptr;
    QAction* m_utvalgBransje = nullptr;
    QActionGroup* m_utvalg = nullptr;
    // The button bar arrives with the list and pages; until then its shown state is kept
    // here so that the saved window state survives a run.
    bool m_buttonBarShown = true;
    bool m_stateRestored = false;
};

} // namespace orvika::gui::register_
