/*
 * Builds the warning shown before a table is emptied: one label per line of kEmptyLines and two
 * buttons, with texts from dialogtext. The buttons end the dialog through accept and reject, and
 * execute turns that result into a bool.
 */
#include "temptydialog.h"

#include "database/tableops/tableopsui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvika::gui::database {

namespace text = core::database::dialogtext;

TEmptyDialog::TEmptyDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EmptyDialog"));
    setWindowTitle(text::kEmptyCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < text::kEmptyLines.size(); ++i) {
        auto* label = new QLabel(text::kEmptyLines.at(i), this);
        // Object names count from 1 while the list counts from 0, so the first line becomes
        // Label1.
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    auto* ok = new QPushButton(text::kEmptyOk, this);
    ok->setObjectName(QStringLiteral("OkKnapp"));
    auto* avbryt = new QPushButton(text::kEmptyAvbryt, this);
    avbryt->setObjectName(QStringLiteral("AvbrytKnapp"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(avbryt, &QPushButton::clicked, this, &QDialog::reject);
    // Enter presses the default button and Space the focused one, so both calls are needed to make
    // either key cancel.
    avbryt->setDefault(true);
    avbryt->setFocus();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(avbryt);
    buttons->addStretch();
    layout->addLayout(buttons);
}

bool TEmptyDialog::execute() {
    // Escape or closing the window rejects as well, and so gives false.
    return exec() == QDialog::Accepted;
}

} // namespace orvika::gui::database
