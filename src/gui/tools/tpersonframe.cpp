/*
 * Shows the current row of an employee table as labels with a picture and an e-mail link.
 * setDataSource hooks showRecord to the source's record, data and state signals, and showRecord
 * rereads the fields, so no copy of the row is kept beyond the label texts. The picture is given
 * the source directly. IsPlainMailAddress decides both whether the link is live and whether a
 * click starts a mail.
 */
#include "tpersonframe.h"

#include "comms/mail.h"
#include "storage/datasource.h"
#include "tsysinfoform.h"
#include "widgets/currenttext.h"
#include "widgets/datapicture.h"

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace orvika::gui::tools {

bool IsPlainMailAddress(const QString& address) {
    // \A and \z tie the pattern to the whole text; with $ a trailing line break would still match.
    // The domain must begin and end with a letter or digit but needs no dot: "a@b" passes, "a@b."
    // does not.
    static const QRegularExpression plain(QStringLiteral(
        "\\A[A-Za-z0-9.!#$%&*+/=^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?\\z"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

TPersonFrame::TPersonFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PersonFrame"));
    auto* v = new QVBoxLayout(this);
    m_picture = new widgets::DataPicture(this);
    m_picture->setObjectName(QStringLiteral("BILDE"));
    m_picture->setDataField(QStringLiteral("BILDE"));
    m_picture->setDataReadOnly(true);
    m_picture->setStretch(true);
    m_picture->setFixedSize(160, 160);
    m_picture->setFrameShape(QFrame::StyledPanel);
    v->addWidget(m_picture, 0, Qt::AlignHCenter);
    m_navn = text("NAVN", true);
    QFont big = m_navn->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_navn->setFont(big);
    m_stilling = text("STILLING", true);
    m_initialer = text("INITIALER", true);
    v->addWidget(m_navn);
    v->addWidget(m_stilling);
    v->addWidget(m_initialer);

    auto* g = new QGridLayout;
    g->setColumnStretch(1, 1);
    auto caption = [this](const char* t) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        return l;
    };
    m_adr = text("ADR", false);
    m_poststed = text("POSTSTED", false);
    m_telefon = text("TELEFON", false);
    m_mobil = text("MOBIL", false);
    g->addWidget(caption("Adresse:"), 0, 0);
    g->addWidget(m_adr, 0, 1);
    g->addWidget(m_poststed, 1, 1);
    g->addWidget(caption("Telefon:"), 2, 0);
    g->addWidget(caption("privat:"), 3, 0);
    g->addWidget(m_telefon, 3, 1);
    g->addWidget(caption("mobil:"), 4, 0);
    g->addWidget(m_mobil, 4, 1);
    g->addWidget(caption("kontor:"), 5, 0);
    g->addWidget(text("Kontor", false), 5, 1);
    g->addWidget(caption("E-post:"), 6, 0);
    m_epost = new LinkLabel(QString(), this);
    m_epost->setObjectName(QStringLiteral("EPOST"));
    connect(m_epost, &LinkLabel::clicked, this, &TPersonFrame::EpostClick);
    g->addWidget(m_epost, 6, 1);
    v->addLayout(g);
    v->addStretch(1);
}

QLabel* TPersonFrame::text(const char* name, bool centred) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    // Without this QLabel guesses the format, and a field that looks like HTML would be drawn as
    // markup.
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (centred)
        l->setAlignment(Qt::AlignCenter);
    return l;
}

void TPersonFrame::setDataSource(core::storage::DataSource* source) {
    // Otherwise an earlier source would go on refreshing the card, and the same source set twice
    // would refresh it twice per signal. The pointer is held raw, so a source must be replaced
    // here before it is destroyed.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_picture->setDataSource(source);
    if (source) {
        connect(source, &core::storage::DataSource::recordChanged, this, &TPersonFrame::showRecord);
        connect(source, &core::storage::DataSource::dataChanged, this, &TPersonFrame::showRecord);
        connect(source, &core::storage::DataSource::stateChanged, this, &TPersonFrame::showRecord);
    }
    showRecord();
}

void TPersonFrame::showRecord() {
    core::storage::Table* t = m_source ? m_source->table() : nullptr;
    auto field = [t](const char* name) { return widgets::CurrentFieldText(t, name).trimmed(); };
    m_navn->setText(field("NAVN"));
    m_stilling->setText(field("STILLING"));
    m_initialer->setText(field("INITIALER"));
    m_adr->setText(field("ADR"));
    // The outer trim removes the joining blank when either part is empty: no POSTNR and "Oslo"
    // gives " Oslo", then "Oslo".
    m_poststed->setText((field("POSTNR") + QLatin1Char(' ') + field("POSTSTED")).trimmed());
    m_telefon->setText(field("TELEFON"));
    m_mobil->setText(field("MOBIL"));
    const QString mail = field("EPOST");
    m_epost->setText(mail);
    // A disabled link still shows its text but turns grey and sends no click; an empty field
    // disables it too, though without the tooltip.
    m_epost->setEnabled(IsPlainMailAddress(mail));
    m_epost->setToolTip(IsPlainMailAddress(mail) || mail.isEmpty()
                            ? QString()
                            : QStringLiteral("Ikke en e-postadresse som kan brukes"));
}

void TPersonFrame::EpostClick() {
    core::storage::Table* t = m_source ? m_source->table() : nullptr;
    // Reads and tests the field again instead of relying on the link's state, since this method is
    // public and can be called without a click.
    const QString mail = widgets::CurrentFieldText(t, "EPOST").trimmed();
    if (IsPlainMailAddress(mail))
        core::comms::StartMail(mail, QString());
}

} // namespace orvika::gui::tools
