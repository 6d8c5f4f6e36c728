#pragma once
// The yes/no question "?" of the table operations. The window grows with a long question,
// and the default-yes flag decides which button has the focus.

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvika::gui::database {

class TJaNeiForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 260;

    explicit TJaNeiForm(const QString& question, bool defaultYes, QWidget* parent = nullptr);

    bool execute(); // true for "&Ja"

private:
    QLabel* m_label;
    QPushButton* m_ja;
    QPushButton* m_nei;
};

} // namespace orvika::gui::database
