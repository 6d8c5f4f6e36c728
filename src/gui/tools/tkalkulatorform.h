#pragma once
// The tape calculator window "Kalkulator": an entry line, the tape with its ticks, and the
// panels of sum, average, VAT and the other calculation.

#include "tools/calculator.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;

namespace orvika::gui::tools {

class TKalkulatorForm : public QWidget {
    Q_OBJECT
public:
    explicit TKalkulatorForm(QWidget* parent = nullptr);
    ~TKalkulatorForm() override;

    core::tools::CalculatorTape& tape() { return m_tape; }
    core::tools::CalculatorState state() const;
    const core::tools::CalculatorFigures& figures() const { return m_figures; }

    void Push();       // Enter in the entry line
    void Recompute();  // panels from the tape
    void CClick();     // clear tape and entry
    void LagreClick(); // write the tape file
    void HentClick();  // read it
    void MiniClick();  // "Mini" / "Normal"
    void StartTape();  // position, state string and tape file: done once, at the first show

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QFrame* panel(const char* name);
    QLabel* figure(QFrame* panel, const char* name);
    void refillList();
    void tapeChanged(int deleted = 0);
    void applyState(const core::tools::CalculatorState& s);
    void setOnTop(bool on);
    void adjustHeight();
    bool entryKey(QKeyEvent* key);

    core::tools::CalculatorTape m_tape;
    core::tools::CalculatorFigures m_figures;
    QMenuBar* m_menu = nullptr;
    QLineEdit* m_entry = nullptr;
    QWidget* m_body = nullptr;
    QListWidget* m_list = nullptr;
    QFrame* m_sumPanel = nullptr;
    QFrame* m_averagePanel = nullptr;
    QFrame* m_vatPanel = nullptr;
    QFrame* m_otherPanel = nullptr;
    QLabel* m_sum = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_square = nullptr;
    QLabel* m_root = nullptr;
    QLabel* m_average = nullptr;
    QLabel* m_vat = nullptr;
    QLabel* m_secondLabel = nullptr;
    QLabel* m_second = nullptr;
    QLabel* m_other = nullptr;
    QCheckBox* m_vatIncluded = nullptr;
    QComboBox* m_operator = nullptr;
    QLineEdit* m_factor = nullptr;
    QAction* m_showAverage = nullptr;
    QAction* m_showVat = nullptr;
    QAction* m_showOther = nullptr;
    QAction* m_adjust = nullptr;
    QAction* m_onTop = nullptr;
    QAction* m_microsoft = nullptr;
    QAction* m_mini = nullptr;
    int m_normalHeight = 0;
    bool m_started = false;
    bool m_filling = false;
};

// The calculator of the program run, made on first use.
TKalkulatorForm* CalculatorForm(QWidget* parent);

} // namespace orvika::gui::tools
