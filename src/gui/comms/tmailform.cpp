/*
 * Lets the user write a mail and send it over SMTP, and edits the settings this needs. Core opens
 * TMailForm through the function set by InstallMailWindow; setMessage fills the fields and
 * SendClick collects them, sends and closes the form on success. TSmtpDialog writes its values to
 * the stored settings rather than returning them, so TMailForm reads them again after the dialog
 * is accepted. Both windows are modal, and SendClick waits for SendMail to finish before it goes
 * on.
 */
#include "tmailform.h"

#include "comms/smtp.h"
#include "environment/environment.h"
#include "foundation/ui.h"
#include "settings/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvika::gui::comms {

namespace cc = orvika::core::comms;
namespace f = orvika::core::foundation;
namespace ce = orvika::core::environment;
namespace s = orvika::core::settings;

TMailForm::TMailForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MailForm"));
    setWindowTitle(QStringLiteral("Send e-post"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_from = edit("Fra");
    m_to = edit("Til");
    m_cc = edit("Kopi");
    m_subject = edit("Emne");
    m_attachment = edit("Vedlegg");
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("VedleggKnapp"));
    // QDialog makes its push buttons auto-default, so Enter in a line edit would press one of
    // them. With this off on all the form's buttons, Enter neither sends a half-written mail nor
    // opens a file chooser.
    browse->setAutoDefault(false);
    browse->setFixedWidth(32);
    auto* attachRow = new QHBoxLayout;
    attachRow->addWidget(m_attachment);
    attachRow->addWidget(browse);
    form->addRow(QStringLiteral("&Fra:"), m_from);
    form->addRow(QStringLiteral("&Til:"), m_to);
    form->addRow(QStringLiteral("&Kopi:"), m_cc);
    form->addRow(QStringLiteral("&Emne:"), m_subject);
    // addRow sets a label's buddy for a widget but not for a layout, so this row's label is made
    // by hand to let its shortcut reach the field.
    auto* attachLabel = new QLabel(QStringLiteral("&Vedlegg:"), this);
    attachLabel->setBuddy(m_attachment);
    form->addRow(attachLabel, attachRow);
    lay->addLayout(form);
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("Tekst"));
    // Tab moves on to the next control instead of writing a tab into the text.
    m_body->setTabChangesFocus(true);
    lay->addWidget(m_body, 1);

    auto* buttons = new QHBoxLayout;
    auto* setup = new QPushButton(QStringLiteral("&Oppsett..."), this);
    setup->setObjectName(QStringLiteral("OppsettKnapp"));
    setup->setAutoDefault(false);
    auto* send = new QPushButton(QStringLiteral("&Send"), this);
    send->setObjectName(QStringLiteral("SendKnapp"));
    send->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    cancel->setObjectName(QStringLiteral("Avbryt"));
    cancel->setAutoDefault(false);
    buttons->addWidget(setup);
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    connect(send, &QPushButton::clicked, this, &TMailForm::SendClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &TMailForm::VedleggClick);
    connect(setup, &QPushButton::clicked, this, &TMailForm::OppsettClick);

    m_from->setText(cc::ReadSmtpSettings().from);
    resize(560, 420);
}

// Fills recipient, subject, text and attachment; the sender and copy fields are left as they are.
// A missing body or attachment clears its field. Focus then goes to the first gap: the recipient
// if empty, else the subject if empty, else the text. The cast gives the choices a common pointer
// type, since QLineEdit and QPlainTextEdit pointers do not convert to each other.
void TMailForm::setMessage(const cc::MailMessage& m) {
    m_to->setText(m.to);
    m_subject->setText(m.subject);
    m_body->setPlainText(m.body.value_or(QString()));
    m_attachment->setText(m.attachment.value_or(QString()));
    (m_to->text().isEmpty()        ? m_to
     : m_subject->text().isEmpty() ? m_subject
                                   : static_cast<QWidget*>(m_body))
        ->setFocus();
}

void TMailForm::VedleggClick() {
    const QString file = f::ui().chooseOpenFile(QStringLiteral("Vedlegg"), m_attachment->text(),
                                                QStringLiteral("Alle filer (*)"));
    // An empty answer leaves the field alone, so a path already entered survives. The field holds
    // one path, and a new choice replaces it.
    if (!file.isEmpty())
        m_attachment->setText(file);
}

void TMailForm::OppsettClick() {
    TSmtpDialog d(this);
    // The stored sender is filled in only where the field is empty, so one typed for this mail is
    // kept.
    if (d.exec() == QDialog::Accepted && m_from->text().isEmpty())
        m_from->setText(cc::ReadSmtpSettings().from);
}

void TMailForm::SendClick() {
    cc::SmtpSettings settings = cc::ReadSmtpSettings();
    // Without a server the setup dialog comes first, and cancelling it returns to the mail with
    // nothing sent.
    if (settings.server.isEmpty()) {
        TSmtpDialog d(this);
        if (d.exec() != QDialog::Accepted)
            return;
        // The copy read above still has the empty server, as the dialog saves to the stored
        // settings only.
        settings = cc::ReadSmtpSettings();
    }
    cc::OutgoingMail mail;
    mail.from = m_from->text();
    mail.to = m_to->text();
    mail.cc = m_cc->text();
    mail.subject = m_subject->text();
    mail.body = m_body->toPlainText();
    // Trimming turns a field of blanks into no attachment. The other fields are passed on as
    // typed.
    mail.attachment = m_attachment->text().trimmed();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const cc::SendResult r = cc::SendMail(settings, mail);
    // Has to come before the message box, or the user would meet it with the wait cursor still on.
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        f::ui().messageBox(QStringLiteral("FEIL"), r.message);
        return; // the message stays for another try
    }
    accept();
}

TSmtpDialog::TSmtpDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SmtpDialog"));
    setWindowTitle(QStringLiteral("Oppsett e-post"));
    auto* lay = new QVBoxLayout(this);
    auto* external = new QCheckBox(QStringLiteral("Bruk et annet e-postprogram"), this);
    external->setObjectName(QStringLiteral("ExternalProgram"));
    auto* program = new QComboBox(this);
    program->setObjectName(QStringLiteral("MailProgram"));
    program->setEditable(true);
    program->addItems({QString(), QStringLiteral("Thunderbird"), QStringLiteral("SeaMonkey"),
                       QStringLiteral("Mozilla"), QStringLiteral("Lotus Notes")});
    program->setToolTip(QStringLiteral("Tomt: skrivebordets e-postprogram"));
    // lineEdit() exists only once the combo box is editable, so setEditable(true) must come first.
    // The 30 here goes with the left(30) in save().
    program->lineEdit()->setMaxLength(30);
    auto* progForm = new QFormLayout;
    progForm->addRow(external);
    progForm->addRow(QStringLiteral("E-post&program:"), program);
    lay->addLayout(progForm);

    auto* group = new QGroupBox(QStringLiteral("Utgående e-post (SMTP)"), this);
    auto* form = new QFormLayout(group);
    auto* server = new QLineEdit(group);
    server->setObjectName(QStringLiteral("Server"));
    auto* port = new QSpinBox(group);
    port->setObjectName(QStringLiteral("Port"));
    port->setRange(0, 65535);
    // The special text stands in for the lowest value, so port 0 is shown as "standard" and stored
    // as 0.
    port->setSpecialValueText(QStringLiteral("standard"));
    auto* security = new QComboBox(group);
    security->setObjectName(QStringLiteral("Sikkerhet"));
    // The order of the items must follow the values of SmtpSecurity: the index is cast to the enum
    // in save() and back again when the fields are loaded below.
    security->addItems(
        {QStringLiteral("Ingen"), QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    auto* user = new QLineEdit(group);
    user->setObjectName(QStringLiteral("Bruker"));
    auto* password = new QLineEdit(group);
    password->setObjectName(QStringLiteral("Passord"));
    password->setEchoMode(QLineEdit::Password);
    auto* from = new QLineEdit(group);
    from->setObjectName(QStringLiteral("Avsender"));
    form->addRow(QStringLiteral("&Server:"), server);
    form->addRow(QStringLiteral("P&ort:"), port);
    form->addRow(QStringLiteral("S&ikkerhet:"), security);
    form->addRow(QStringLiteral("&Brukernavn:"), user);
    form->addRow(QStringLiteral("Pass&ord:"), password);
    form->addRow(QStringLiteral("&Avsender:"), from);
    lay->addWidget(group);
    auto* box = new QDialogButtonBox(this);
    auto* ok = box->addButton(QStringLiteral("O&k"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkKnapp"));
    ok->setDefault(true);
    box->addButton(QStringLiteral("&Avbryt"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Avbryt"));
    lay->addWidget(box);
    // Saving comes before accept(), so a caller that reads the settings after exec() gets the new
    // ones. Cancelling skips save() and leaves the stored settings unchanged.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        save();
        accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const cc::MailSettings mail = cc::ReadMailSettings();
    const cc::SmtpSettings smtp = cc::ReadSmtpSettings();
    external->setChecked(mail.externalProgram);
    program->setCurrentText(mail.mailProgram);
    server->setText(smtp.server);
    port->setValue(smtp.port);
    security->setCurrentIndex(static_cast<int>(smtp.security));
    user->setText(smtp.user);
    password->setText(smtp.password);
    from->setText(smtp.from);
    // With a height of 0, the layout's minimum height decides how tall the dialog is.
    resize(420, 0);
}

// Finds the fields by the object names given in the constructor. A name changed in one place only
// makes findChild return null, which is then dereferenced here. Server and sender lose blanks at
// the ends, while user name and password are kept exactly as typed, since a blank may belong to
// them.
void TSmtpDialog::save() {
    cc::SmtpSettings smtp;
    smtp.server = findChild<QLineEdit*>(QStringLiteral("Server"))->text().trimmed();
    smtp.port = findChild<QSpinBox*>(QStringLiteral("Port"))->value();
    smtp.security = static_cast<cc::SmtpSecurity>(
        findChild<QComboBox*>(QStringLiteral("Sikkerhet"))->currentIndex());
    smtp.user = findChild<QLineEdit*>(QStringLiteral("Bruker"))->text();
    smtp.password = findChild<QLineEdit*>(QStringLiteral("Passord"))->text();
    smtp.from = findChild<QLineEdit*>(QStringLiteral("Avsender"))->text().trimmed();
    cc::WriteSmtpSettings(smtp);
    // The scope and the section are named locals so that they last to the end of the function and
    // cover both writes below; as unnamed temporaries they would be gone before the first one.
    const ce::UserSettingsScope user;
    const s::SettingsSection section(QStringLiteral("Smtp"));
    s::WriteBool(QStringLiteral("ExternalProgram"),
                 findChild<QCheckBox*>(QStringLiteral("ExternalProgram"))->isChecked());
    s::WriteString(QStringLiteral("MailProgram"),
                   findChild<QComboBox*>(QStringLiteral("MailProgram"))->currentText().left(30));
}

void InstallMailWindow() {
    // Builds a new form for each message, so nothing typed in one mail turns up in the next.
    // exec() returns once the form is closed, and its result is dropped: whether the mail was sent
    // is not passed on.
    cc::SetMailWindow([](const cc::MailMessage& m) {
        TMailForm form(QApplication::activeWindow());
        form.setMessage(m);
        form.exec();
    });
}

} // namespace orvika::gui::comms
