#pragma once
// "Send Melding": a text message to one number, handed to the SMS gateway's drop file.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvika::gui::comms {

class TPsWinComForm : public QDialog {
    Q_OBJECT
public:
    explicit TPsWinComForm(QWidget* parent = nullptr);

    void setNumber(const QString& number);
    void setMessage(const QString& text);
    QString number() const;
    QString message() const;

    void EgetNrClick();
    void SendKnappClick();

private:
    QLineEdit* m_nr;
    QPlainTextEdit* m_memo;
    QPushButton* m_send;
};

// Shows the window with the two values filled in; true when the message was handed over.
bool StartTextMessage(const QString& number, const QString& text = QString(),
                      QWidget* parent = nullptr);

} // namespace orvika::gui::comms
