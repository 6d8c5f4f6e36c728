/*
 * Asks a yes/no question in a modal dialog and returns the answer as a bool. The constructor takes
 * the question and the preferred button, and sizes the window to the text; execute runs it and
 * counts anything but Ja as no, Escape included.
 */
#include "tjaneiform.h"

#include "database/tableops/tableopsui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvika::gui::database {

namespace text = core::database::dialogtext;

TJaNeiForm::TJaNeiForm(const QString& question, bool defaultYes, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("JaNeiForm"));
    setWindowTitle(text::kJaNeiCaption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // An empty question falls back to the standard one, so the window is not shown without text.
    m_label = new QLabel(question.isEmpty() ? text::kJaNeiDefaultQuestion : question, this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_ja = new QPushButton(text::kJa, this);
    m_ja->setObjectName(QStringLiteral("JaKnapp"));
    m_nei = new QPushButton(text::kNei, this);
    m_nei->setObjectName(QStringLiteral("NeiKnapp"));
    connect(m_ja, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_nei, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ja);
    buttons->addWidget(m_nei);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(buttons);

    // One button gets both roles, so Enter and Space give the same answer.
    QPushButton* focus = defaultYes ? m_ja : m_nei;
    focus->setDefault(true);
    focus->setFocus();

    // The widest single line decides, since the label does not wrap. A line of 300 pixels gives
    // 300 + 50 = 350; one of 180 gives 230, which is raised to kDesignWidth, 260.
    int textWidth = 0;
    for (const QString& line : m_label->text().split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, m_label->fontMetrics().horizontalAdvance(line));
    setFixedWidth(std::max(kDesignWidth, textWidth + 50));
}

bool TJaNeiForm::execute() {
    return exec() == QDialog::Accepted;
}

} // namespace orvika::gui::database
