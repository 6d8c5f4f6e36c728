#pragma once
// "Database informasjon": the facts of one table, and its layout or contents as SQL
// statements.

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace orvika::core::storage {
class Table;
}

namespace orvika::gui::printing {

class TInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TInfoDialog(core::storage::Table& table, QWidget* parent = nullptr);

    QLabel* value(const QString& caption) const; // the value beside "Filnavn:", "modus:", ...
    QComboBox* choice() const { return m_choice; }
    QPlainTextEdit* text() const { return m_text; }
    void ChoiceChange(int item);

    static void ShowTableInfo(core::storage::Table& table, QWidget* parent = nullptr);

private:
    core::storage::Table& m_table;
    QComboBox* m_choice = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace orvika::gui::printing
