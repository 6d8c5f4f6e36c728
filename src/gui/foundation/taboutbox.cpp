/*
 * Builds a dialog from a list of text lines and wires its three buttons. The public constructor
 * supplies the standard lines and delegates to the protected one, which a derived box calls with
 * its own object name and lines; both end in build(). The opener for the system information window
 * is shared by the whole process and read twice: when a box is built, to enable the button, and
 * again on the click. It must therefore be registered before a box is constructed for the button
 * to be usable.
 */
#include "taboutbox.h"

#include "environment/environment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvika::gui::foundation {

namespace {

// A function-local static is constructed on first use, so registering an opener does not depend on
// the order in which static objects are initialised. An empty function means none is registered.
TAboutBox::SystemInfoOpener& systemInfoOpener() {
    static TAboutBox::SystemInfoOpener opener;
    return opener;
}

} // namespace

// Replaces the previous opener. A box that is already built keeps the button state it was given in
// build().
void TAboutBox::setSystemInfoOpener(SystemInfoOpener opener) {
    systemInfoOpener() = std::move(opener);
}

bool TAboutBox::hasSystemInfoOpener() {
    return static_cast<bool>(systemInfoOpener());
}

// qVersion() names the Qt library loaded at run time, which can differ from the one compiled
// against.
QString TAboutBox::buildTag() {
    return QStringLiteral("(Linux, Qt %1)").arg(QString::fromLatin1(qVersion()));
}

TAboutBox::TAboutBox(QWidget* parent)
    : TAboutBox(QStringLiteral("AboutBox"),
                {QStringLiteral("Vindral versjon 4.98-364 ") + buildTag(),
                 QStringLiteral("30.01.2011"), QStringLiteral("Client / Server"),
                 QStringLiteral("Utviklet av Brattoli"),
                 QStringLiteral("Brukerstøtte: se \"Brattoli på internett\" i Hjelp-menyen")},
                parent) {}

TAboutBox::TAboutBox(const QString& objectName, const QStringList& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    build(lines);
}

void TAboutBox::build(const QStringList& lines) {
    setWindowTitle(QStringLiteral("Program informasjon"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines.at(i), this);
        label->setObjectName(QStringLiteral("Linje%1").arg(i + 1));
        // Plain text keeps characters such as < or & in a line from being read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        if (i == 0) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
        }
        layout->addWidget(label);
    }

    m_systemInfo = new QPushButton(QStringLiteral("System informasjon"), this);
    m_systemInfo->setObjectName(QStringLiteral("SysInfoKnapp"));
    m_systemInfo->setEnabled(hasSystemInfoOpener());
    m_update = new QPushButton(QStringLiteral("Oppdater fra internett"), this);
    m_update->setObjectName(QStringLiteral("OppdaterKnapp"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OkKnapp"));
    m_ok->setDefault(true);
    connect(m_systemInfo, &QPushButton::clicked, this, &TAboutBox::systemInfoClicked);
    connect(m_update, &QPushButton::clicked, this, &TAboutBox::updateClicked);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_systemInfo);
    buttons->addWidget(m_update);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog follows the layout's size hint, so a longer line widens it and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::systemInfoClicked() {
    // Calling an empty std::function throws, so the opener is tested again here.
    if (const auto& open = systemInfoOpener())
        open(this);
}

void TAboutBox::updateClicked() {
    // The updater replaces the running program, so the program ends behind it.
    core::environment::StartProgramUpdate();
    accept();
}

} // namespace orvika::gui::foundation
