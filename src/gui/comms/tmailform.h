#pragma once
// The program's own mail window: the message is written here and sent through the user's
// SMTP server ("Oppsett e-post" holds the server; its password is in the keyring).

#include "comms/mail.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace orvika::gui::comms {

class TMailForm : public QDialog {
    Q_OBJECT
public:
    explicit TMailForm(QWidget* parent = nullptr);

    void setMessage(const orvika::core::comms::MailMessage& m);
    QLineEdit* toField() const { return m_to; }
    QLineEdit* subjectField() const { return m_subject; }
    QLineEdit* attachmentField() const { return m_attachment; }
    QPlainTextEdit* bodyField() const { return m_body; }

    void SendClick();
    void VedleggClick();
    void OppsettClick();

private:
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLineEdit* m_cc;
    QLineEdit* m_subject;
    QLineEdit* m_attachment;
    QPlainTextEdit* m_body;
};

// "Oppsett e-post": the own mail window's server, or an outside mail program.
class TSmtpDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSmtpDialog(QWidget* parent = nullptr);
    void save();
};

// Installs the window as the mail window of core's StartMail.
void InstallMailWindow();

} // namespace orvika::gui::comms
