/*
 * Shows the facts of one table in a modal dialog and, on request, its SQL statements. The
 * constructor reads the facts once through ReadTableInfo, while ChoiceChange builds the statements
 * anew from the table at each choice. The table is held by reference and has to outlive the
 * dialog.
 */
#include "tinfodialog.h"

#include "exchange/tableoutput.h"
#include "foundation/windowplacement.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvika::gui::printing {

namespace ex = orvika::core::exchange;

TInfoDialog::TInfoDialog(core::storage::Table& table, QWidget* parent)
    : QDialog(parent), m_table(table) {
    setObjectName(QStringLiteral("InfoDialog"));
    setWindowTitle(QStringLiteral("Database informasjon"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const ex::TableInfo info = ex::ReadTableInfo(table);
    const std::pair<const char*, QString> rows[] = {
        {"Filnavn:", info.fileName},
        {"Fil-type:", info.fileType},
        {"modus:", info.mode},
        {"database:", info.database},
        {"Antall poster:", info.recordCount},
        {"sesjon:", info.session},
        {"Filterstatus:", info.filterStatus},
        {"Filter:", info.filter},
    };
    for (const auto& [caption, text] : rows) {
        auto* v = new QLabel(text, this);
        // The caption doubles as the object name by which value() finds the label, so changing a
        // caption, its colon or its case changes the lookup key too.
        v->setObjectName(QString::fromUtf8(caption));
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(caption), v);
    }
    outer->addLayout(form);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("Valg"));
    m_choice->addItems({QStringLiteral("Databaseinformasjon"), QStringLiteral("SQL Create"),
                        QStringLiteral("SQL Insert")});
    // activated fires on a user's choice, even of the item already shown, so picking it again
    // rebuilds the text. Setting the index from code doesn't fire it.
    connect(m_choice, &QComboBox::activated, this, &TInfoDialog::ChoiceChange);
    outer->addWidget(m_choice);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("SqlTekst"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setMinimumSize(520, 220);
    m_text->hide();
    outer->addWidget(m_text, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("O&k"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    outer->addLayout(row);
    // The labels alone make a narrower window than its caption.
    setMinimumWidth(foundation::CaptionWidth(this));
}

// Needs the exact caption, such as "modus:"; an unknown one gives null.
QLabel* TInfoDialog::value(const QString& caption) const {
    return findChild<QLabel*>(caption);
}

// item is the index in the combo box: 0 hides the text, 1 gives the create statements and higher
// ones the inserts, so the order of addItems matters. The window is resized both ways to follow
// the text box.
void TInfoDialog::ChoiceChange(int item) {
    if (item <= 0) {
        m_text->hide();
        adjustSize();
        return;
    }
    m_text->clear();
    const QStringList lines =
        item == 1 ? ex::TableCreateStatements(m_table) : ex::TableInsertStatements(m_table);
    m_text->setPlainText(lines.join(QLatin1Char('\n')));
    m_text->show();
    adjustSize();
}

void TInfoDialog::ShowTableInfo(core::storage::Table& table, QWidget* parent) {
    // exec blocks until the dialog closes, so it can live on the stack.
    TInfoDialog d(table, parent ? parent : QApplication::activeWindow());
    d.exec();
}

} // namespace orvika::gui::printing
