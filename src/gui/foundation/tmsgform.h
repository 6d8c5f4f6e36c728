#pragma once
// The general message window: a question, a notice, a text question or an error, in one
// small tool window that sizes itself to its three lines. One instance serves the whole run.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvika::gui::foundation {

// Where the controls go for given label widths. Kept apart from the widgets so the width
// rules can be checked with exact numbers, independent of the fonts on the machine.
struct MsgFormGeometry {
    int width = 0;
    int feilMsgLeft = 0;
    int msg1Left = 0;
    int msg2Left = 0;
    int okLeft = 0;
    int jaLeft = 0;
    int neiLeft = 0;
    int fieldWidth = 0;
    int fieldTop = 0;
};

// kind: 0 question, 1 information, 2 input, 3 error.
MsgFormGeometry LayoutMsgForm(int kind, int feilMsgWidth, int msg1Width, int msg2Width,
                              int buttonWidth);

class TMsgForm : public QDialog {
    Q_OBJECT
public:
    explicit TMsgForm(QWidget* parent = nullptr);

    // Shows the window modally; true when it closed with "Ja" or "Ok". For kind 2 `answer`
    // receives the text field.
    bool execute(const QString& first, const QString& second, const QString& third, int kind,
                 QString* answer);

    static constexpr int kClientWidth = 194;
    static constexpr int kClientHeight = 116;
    static constexpr int kButtonWidth = 75;
    static constexpr int kButtonHeight = 25;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centreOnScreen();

    QPushButton* m_ja;
    QPushButton* m_ok;
    QPushButton* m_nei;
    QLabel* m_feilMsg;
    QLabel* m_msg1;
    QLabel* m_msg2;
    QLabel* m_letLabel;
    QCheckBox* m_hurtig;
    QCheckBox* m_fraStart;
    QLineEdit* m_letStr;
};

} // namespace orvika::gui::foundation
