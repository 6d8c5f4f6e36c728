/*
 * Takes a number and a text from the user and writes them to the file at SmsDropPath.
 * StartTextMessage fills the window and runs it; SendKnappClick converts the number, asks before
 * replacing a file still waiting there, and closes the window only when the write succeeded. That
 * makes Accepted mean written to the file, not delivered to the phone.
 */
#include "tpswincomform.h"

#include "comms/sms.h"
#include "database/tableops/tableops.h"
#include "foundation/ui.h"
#include "settings/settings.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvika::gui::comms {

namespace cc = orvika::core::comms;
namespace f = orvika::core::foundation;

namespace {
// Counted in QString's UTF-16 units, so a character outside the basic plane, such as many emoji,
// takes two.
constexpr int kMaxMessage = 800;
}

TPsWinComForm::TPsWinComForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PsWinComForm"));
    setWindowTitle(QStringLiteral("Send Melding"));
    auto* g = new QGridLayout(this);
    auto* nrLabel = new QLabel(QStringLiteral("GSM nummer:"), this);
    m_nr = new QLineEdit(this);
    m_nr->setObjectName(QStringLiteral("Nr"));
    nrLabel->setBuddy(m_nr);
    auto* own = new QPushButton(QStringLiteral("Eget nr."), this);
    own->setObjectName(QStringLiteral("EgetNr"));
    // Keeps Enter in the number field on the default send button instead of this one.
    own->setAutoDefault(false);
    auto* memoLabel = new QLabel(QStringLiteral("Melding"), this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setTabChangesFocus(true);
    memoLabel->setBuddy(m_memo);
    m_send = new QPushButton(QStringLiteral("Send melding til PsWinCom"), this);
    m_send->setObjectName(QStringLiteral("SendKnapp"));
    m_send->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    cancel->setObjectName(QStringLiteral("Avbryt"));
    cancel->setAutoDefault(false);

    g->addWidget(nrLabel, 0, 0);
    g->addWidget(m_nr, 0, 1);
    g->addWidget(own, 0, 2);
    g->addWidget(memoLabel, 1, 0, Qt::AlignTop);
    g->addWidget(m_memo, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(cancel);
    g->addLayout(buttons, 2, 0, 1, 3);

    connect(own, &QPushButton::clicked, this, &TPsWinComForm::EgetNrClick);
    connect(m_send, &QPushButton::clicked, this, &TPsWinComForm::SendKnappClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cuts typed or pasted text to the limit: 805 units become the first 800. setPlainText raises
    // textChanged again, but that nested call finds 800 and does nothing. The new text puts the
    // cursor at the start, so it is moved to the end for typing to go on there.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = m_memo->toPlainText();
        if (t.size() > kMaxMessage) {
            m_memo->setPlainText(t.left(kMaxMessage));
            QTextCursor c = m_memo->textCursor();
            c.movePosition(QTextCursor::End);
            m_memo->setTextCursor(c);
        }
    });
    resize(460, 260);
}

void TPsWinComForm::setNumber(const QString& number) {
    m_nr->setText(number);
}
void TPsWinComForm::setMessage(const QString& text) {
    m_memo->setPlainText(text.left(kMaxMessage));
}
QString TPsWinComForm::number() const {
    return m_nr->text();
}
QString TPsWinComForm::message() const {
    return m_memo->toPlainText();
}

void TPsWinComForm::EgetNrClick() {
    // Replaces whatever number was entered with the stored Firma_Mobil.
    m_nr->setText(orvika::core::settings::ReadString(QStringLiteral("Firma_Mobil")));
}

void TPsWinComForm::SendKnappClick() {
    // Only the written number is converted; the field keeps what the user typed.
    const QString number = cc::SmsNumber(m_nr->text());
    const QString path = cc::SmsDropPath();
    // The gateway has not yet taken the last message: replacing it loses that one.
    if (QFileInfo::exists(path) &&
        !f::ui().askYesNo(
            QStringLiteral("Send Melding"),
            QStringLiteral("Forrige melding er ikke sendt ennå (%1). Vil du erstatte den?")
                .arg(path)))
        return;
    const cc::SmsWriteResult r = cc::WriteSmsDrop(path, m_memo->toPlainText(), number);
    // Written alone closes the window. After a refusal or a failed write it stays open, so number
    // and text can be corrected and sent again.
    switch (r.outcome) {
    case cc::SmsWrite::Written:
        accept();
        return;
    case cc::SmsWrite::Refused:
        f::ui().messageBox(QStringLiteral("FEIL"), r.reason);
        return; // the window stays open with its text
    case cc::SmsWrite::Failed:
        orvika::core::database::ShowError(0, QStringLiteral("Kan ikke sende melding til tekstfil"),
                                          path);
        return;
    }
}

// Blocks until the window is closed. A text above kMaxMessage is shortened by setMessage before it
// is shown.
bool StartTextMessage(const QString& number, const QString& text, QWidget* parent) {
    TPsWinComForm form(parent);
    form.setNumber(number);
    form.setMessage(text);
    return form.exec() == QDialog::Accepted;
}

} // namespace orvika::gui::comms
