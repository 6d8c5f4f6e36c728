#pragma once
// "Oppsett": the one window in which the user edits the settings, eleven pages, each field
// tied to one key or one working folder. `Les` fills the window from the store, `Skriv`
// writes it back; the configuration server's files are sent and fetched from page "&System".

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace orvika::gui::settings {

class TOppsettDialog : public QDialog {
    Q_OBJECT
public:
    explicit TOppsettDialog(QWidget* parent = nullptr);

    void Les();
    // False when a text list could not be written (the other settings are written all the
    // same, and the user is told).
    bool Skriv();
    bool saved() const { return m_saved; }

    // The printers the lists offer; the system's (CUPS) unless set, for tests.
    void setPrinterNames(const QStringList& names) { m_printers = names; }

    // Handlers, public for tests.
    void OkClick();
    void BrukClick();
    void HentClick();
    void SendTilServerClick();
    void HentFraServerClick();
    void StandardClick(int category);
    void FolderButtonClick(const QString& folderName);
    void ProgramButtonClick(QLineEdit* field, int filterIndex);
    void HeaderFontDoubleClick();

    QTabWidget* pages() const { return m_pages; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildFirma();
    void buildAvdeling();
    void buildArbeid();
    void buildRegnskap();
    void buildFaktura();
    void buildUtskrift();
    void buildTekster();
    void buildDiverse();
    void buildDatabaser();
    void buildMapper();
    void buildSystem();
    bool mayClose();
    void trackChanges();
    QStringList printerNames() const;

    QLineEdit* edit(const QString& name) const;
    QCheckBox* check(const QString& name) const;
    QLineEdit* newEdit(QWidget* parent, const QString& key);
    QCheckBox* newCheck(QWidget* parent, const QString& key, const QString& caption);
    QLineEdit* newTime(QWidget* parent, const QString& key);

    QTabWidget* m_pages = nullptr;
    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QSpinBox*> m_spins;
    QHash<QString, QPlainTextEdit*> m_lists; // file name -> editor
    QHash<QString, QLineEdit*> m_folders;    // working-folder name -> field
    QComboBox* m_fakturaDager = nullptr;
    QComboBox* m_headerFont = nullptr;
    QComboBox* m_listPrinter = nullptr;
    QComboBox* m_letterPrinter = nullptr;
    QRadioButton* m_kroner = nullptr;
    QRadioButton* m_prosent = nullptr;
    QTableWidget* m_goodsFiles = nullptr;
    QLineEdit* m_intranet = nullptr;
    QLineEdit* m_standardDatabase = nullptr;
    QCheckBox* m_hosts = nullptr;
    QStringList m_printers;
    bool m_saved = false;
    bool m_dirty = false;
    bool m_loading = false;
    bool m_landscapeAtShow = false;
    bool m_shown = false;
};

// Creates the window, shows it modally, releases it; true when the settings were saved.
bool ShowSettingsDialog(QWidget* parent = nullptr);

} // namespace orvika::gui::settings
