#pragma once
// "Utskrift av giroblanketter": giro slips for the companies of the company table, alone or
// under a short letter, and their postings once the print is approved. Kept for the whole
// run, so the chosen layout and the letter stay between uses.

#include "printing/giro.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvika::core::storage {
class DataSource;
}
namespace orvika::gui::widgets {
class DataNavigator;
}

namespace orvika::gui::printing {

class TGiroForm : public QWidget {
    Q_OBJECT
public:
    explicit TGiroForm(QWidget* parent = nullptr);
    ~TGiroForm() override;

    // The company table (payer, navigator) and the ledger the postings go to.
    void setTables(core::storage::Table* companies, core::storage::Table* postings);
    // Fills the fields as on showing the window.
    void FormShow();

    // The window's fields as a run's input.
    core::printing::GiroInput LesVar() const;

    void SkrivUtDenneClick();
    void SkrivUtAlleClick();
    void SkrivUtFraDenneClick();
    void SkrivUtTilDenneClick();
    void OpenMemoClick();
    void SaveMemoClick();

    QPlainTextEdit* memo() const { return m_memo; }
    QLineEdit* kronerEdit() const { return m_kroner; }
    QLineEdit* oreEdit() const { return m_ore; }
    QLineEdit* dueEdit() const { return m_due; }
    QLineEdit* accountEdit() const { return m_account; }
    QLabel* customerNumber() const { return m_customerNr; }
    QLabel* payerName() const { return m_payer[0]; }
    int mode() const;
    void setMode(int mode);

private:
    void refreshPayer();
    void run(void (core::printing::GiroPrinter::*button)(const core::printing::GiroInput&));

    core::storage::Table* m_companies = nullptr;
    core::storage::Table* m_postings = nullptr;
    core::storage::DataSource* m_ownSource = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_customerNr = nullptr;
    QLineEdit* m_message1 = nullptr;
    QLineEdit* m_message2 = nullptr;
    QLineEdit* m_due = nullptr;
    QLabel* m_payer[3] = {};
    QLineEdit* m_payee[4] = {};
    QLineEdit* m_kroner = nullptr;
    QLineEdit* m_ore = nullptr;
    QLineEdit* m_account = nullptr;
    QCheckBox* m_kid = nullptr;
    QButtonGroup* m_modes = nullptr;
    widgets::DataNavigator* m_navigator = nullptr;
};

// The program's one giro window, made on first use.
TGiroForm* GiroForm();

} // namespace orvika::gui::printing
