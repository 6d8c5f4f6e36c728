/*
 * Asks for confirmation before a delete, with a question from the caller and two buttons wired to
 * accept and reject. execute gives true on accept alone, so Escape or closing the window means
 * that nothing is confirmed.
 */
#include "tslettedialog.h"

#include "database/tableops/tableopsui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvika::gui::database {

namespace text = core::database::dialogtext;

TSlettedialog::TSlettedialog(const QString& question, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Slettedialog"));
    setWindowTitle(text::kSletteCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // An empty question is replaced by the standard one from dialogtext.
    auto* label = new QLabel(question.isEmpty() ? text::kSletteDefaultQuestion : question, this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(text::kSletteOk, this);
    ok->setObjectName(QStringLiteral("OkKnapp"));
    auto* avbryt = new QPushButton(text::kSletteAvbryt, this);
    avbryt->setObjectName(QStringLiteral("AvbrytKnapp"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(avbryt, &QPushButton::clicked, this, &QDialog::reject);
    // A delete goes ahead only on "O&k" itself: Enter takes "&Avbryt".
    avbryt->setDefault(true);
    // The default button answers Enter; the focus makes Space cancel too.
    avbryt->setFocus();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(avbryt);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(buttons);
    // A minimum, not a fixed width: the layout can still make the window wider for a long
    // question.
    setMinimumWidth(260);
}

bool TSlettedialog::execute() {
    return exec() == QDialog::Accepted;
}

} // namespace orvika::gui::database
