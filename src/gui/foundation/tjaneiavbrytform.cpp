/*
 * Asks a question with three buttons and returns the one pressed. Each click handler stores its
 * own DialogResult in m_result and then ends the modal loop with done(); execute() resets the
 * field before the loop and returns it afterwards. The dialog's own exit code is not enough, since
 * Ok and No both end as Accepted.
 */
#include "tjaneiavbrytform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvika::gui::foundation {

using core::foundation::DialogResult;

TJaNeiAvbrytForm::TJaNeiAvbrytForm(const QString& question, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("JaNeiAvbrytForm"));
    setWindowTitle(QStringLiteral("Bekreft"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_label1 = new QLabel(question, this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setAlignment(Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [this, buttons](const char* name, const QString& text, DialogResult r) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // The result is captured by value because the handler runs long after addButton has
        // returned.
        connect(b, &QPushButton::clicked, this, [this, r] {
            m_result = r;
            done(r == DialogResult::Cancel ? QDialog::Rejected : QDialog::Accepted);
        });
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = addButton("OkKnapp", QStringLiteral("O&k"), DialogResult::Ok);
    ok->setDefault(true);
    ok->setFocus();
    addButton("NeiKnapp", QStringLiteral("&Nei"), DialogResult::No);
    addButton("AvbrytKnapp", QStringLiteral("&Avbryt"), DialogResult::Cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

DialogResult TJaNeiAvbrytForm::execute() {
    // Closing with Escape leaves m_result untouched, so without this reset a second run could
    // return the previous answer.
    m_result = DialogResult::Cancel;
    exec();
    return m_result;
}

} // namespace orvika::gui::foundation
