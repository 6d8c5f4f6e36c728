/*
 * Lets the user name a database and applies it to one table or to all of them through AliasChoice.
 * One object serves many showings, so showEvent refills the list and the text each time. The two
 * change buttons act first and then accept, and every way of closing passes through done, which
 * reports the final text to AliasChoice::Closed.
 */
#include "taliasdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orvika::gui::settings {

using orvika::core::database::AliasChoice;
using orvika::core::database::DataModuleLink;

TAliasdialog::TAliasdialog(DataModuleLink* dataModule, QWidget* parent)
    : QDialog(parent), m_choice(dataModule) {
    setObjectName(QStringLiteral("Aliasdialog"));
    setWindowTitle(QStringLiteral("Koble til database:"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    m_heading = new QLabel(QStringLiteral("Database:"), this);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_text =
        new QLabel(QStringLiteral("Velg hvilken database du vil koble deg til. Velg å endre alle "
                                  "hvis du vil lukke alle tabeller i gjeldende database og bruke "
                                  "tabeller fra den nye databasen."),
                   this);
    m_text->setWordWrap(true);
    m_Aliasnavn = new QComboBox(this);
    m_Aliasnavn->setObjectName(QStringLiteral("Aliasnavn"));
    m_Aliasnavn->setEditable(true);
    // A typed name stays as the current text but is not added to the list.
    m_Aliasnavn->setInsertPolicy(QComboBox::NoInsert);
    m_endreValgt = new QPushButton(QStringLiteral("Endre valgt tabell"), this);
    m_endreValgt->setObjectName(QStringLiteral("EndreValgt"));
    m_endreAlle = new QPushButton(QStringLiteral("Endre alle tabeller"), this);
    m_endreAlle->setObjectName(QStringLiteral("EndreAlle"));
    m_avbryt = new QPushButton(QStringLiteral("&Avbryt"), this);
    m_avbryt->setObjectName(QStringLiteral("Avbryt"));
    m_endreValgt->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_endreValgt);
    buttons->addWidget(m_endreAlle);
    buttons->addStretch();
    buttons->addWidget(m_avbryt);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_text);
    layout->addWidget(m_Aliasnavn);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(m_endreValgt, &QPushButton::clicked, this, &TAliasdialog::EndreValgtClick);
    connect(m_endreAlle, &QPushButton::clicked, this, &TAliasdialog::EndreAlleClick);
    connect(m_avbryt, &QPushButton::clicked, this, &TAliasdialog::AvbrytClick);
}

void TAliasdialog::setDataModule(DataModuleLink* dataModule) {
    // The whole choice object is replaced, so nothing held by the earlier one carries over.
    m_choice = AliasChoice(dataModule);
}

void TAliasdialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // must not wipe what the user has typed.
    if (event->spontaneous())
        return;
    // Without this the names of the last showing would stay and the list would hold them twice.
    m_Aliasnavn->clear();
    m_Aliasnavn->addItems(m_choice.aliasNames());
    // The box is editable, so this text need not be among the names just added. It is selected
    // below, and the first key typed replaces it.
    m_Aliasnavn->setCurrentText(AliasChoice::StartText());
    m_Aliasnavn->setFocus();
    m_Aliasnavn->lineEdit()->selectAll();
}

void TAliasdialog::EndreValgtClick() {
    // The change is made before accept, because accept runs done, which already reports the name
    // as final.
    m_choice.changeSelectedTable(m_Aliasnavn->currentText());
    accept();
}

void TAliasdialog::EndreAlleClick() {
    m_choice.changeAllTables(m_Aliasnavn->currentText());
    accept();
}

void TAliasdialog::AvbrytClick() {
    m_Aliasnavn->setCurrentText(AliasChoice::CancelText());
    reject();
}

void TAliasdialog::done(int result) {
    // Escape and the window's close box cancel as "&Avbryt" does.
    if (result != QDialog::Accepted)
        m_Aliasnavn->setCurrentText(AliasChoice::CancelText());
    // By now a cancelled dialog holds the cancel text, so Closed gets either the chosen name or
    // that text.
    AliasChoice::Closed(m_Aliasnavn->currentText());
    QDialog::done(result);
}

void InstallAliasDialog(TAliasdialog* dialog) {
    // The installed function keeps the bare pointer, so the dialog must live as long as the
    // function can be called. A null dialog answers false, the same as a cancel.
    orvika::core::database::SetAliasDialog(
        [dialog] { return dialog && dialog->exec() == QDialog::Accepted; });
}

} // namespace orvika::gui::settings
