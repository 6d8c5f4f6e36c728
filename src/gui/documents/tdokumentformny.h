#pragma once
// "Nytt dokument": a new file for the current document, copied from the template of the
// chosen format in "maler\docs".

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orvika::core::database {
class DataModule;
}

namespace orvika::gui::documents {

class TDokumentFormNy : public QDialog {
    Q_OBJECT
public:
    explicit TDokumentFormNy(core::database::DataModule& dm, QWidget* parent = nullptr);
    ~TDokumentFormNy() override;

    QListWidget* formatList() const { return m_formats; }
    QLineEdit* folderField() const { return m_folder; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* fullNameLabel() const { return m_fullName; }
    QLabel* templateLabel() const { return m_template; }
    QPushButton* lagButton() const { return m_lag; }

    QString FullFileName() const;
    // "&Lag": true when the copy was made and the record holds the new path.
    bool LagClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void updateNames();

    core::database::DataModule& m_dm;
    QListWidget* m_formats;
    QLineEdit* m_folder;
    QLineEdit* m_name;
    QLabel* m_fullName;
    QLabel* m_template;
    QPushButton* m_lag;
};

} // namespace orvika::gui::documents
