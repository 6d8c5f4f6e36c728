/*
 * Shows an error from an ErrorWindowInfo and reports how the user wants to go on. The constructor
 * spreads the info over two labels and three status panels. The two program-ending menu entries go
 * through choose, which stores the choice before closing, and execute returns what was stored.
 */
#include "terrorform.h"

#include "database/tableops/errorcodes.h"
#include "database/tableops/tableops.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orvika::gui::database {

using core::foundation::ErrorChoice;

TErrorForm::TErrorForm(const core::foundation::ErrorWindowInfo& info, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ErrorForm"));
    setWindowTitle(QStringLiteral("FEIL"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* menuBar = new QMenuBar(this);
    QMenu* handling = menuBar->addMenu(QStringLiteral("&Handling"));
    handling->setObjectName(QStringLiteral("Handling"));
    QAction* avslutt = handling->addAction(QStringLiteral("Avslutt program"));
    avslutt->setObjectName(QStringLiteral("AvsluttProgram"));
    QAction* avbryt = handling->addAction(QStringLiteral("Avbryt program"));
    avbryt->setObjectName(QStringLiteral("AvbrytProgram"));
    handling->addSeparator();
    QAction* visLogg = handling->addAction(QStringLiteral("Vis loggfil"));
    visLogg->setObjectName(QStringLiteral("VisLoggfil"));
    // Both entries close the window through choose; the log entry below leaves it open, so the
    // user can read the log and still decide.
    connect(avslutt, &QAction::triggered, this, [this] { choose(ErrorChoice::ExitProgram); });
    connect(avbryt, &QAction::triggered, this, [this] { choose(ErrorChoice::AbortProgram); });
    connect(visLogg, &QAction::triggered, this, [] { core::database::ShowLogFile(); });

    m_label1 = new QLabel(info.message, this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    // Plain text keeps a message holding characters such as < from being read as markup.
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setWordWrap(true);
    QFont bold = m_label1->font();
    bold.setBold(true);
    m_label1->setFont(bold);
    m_label2 = new QLabel(info.details.join(QLatin1Char('\n')), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setTextFormat(Qt::PlainText);
    m_label2->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("O&k"), this);
    ok->setObjectName(QStringLiteral("OkKnapp"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(false);
    // The order here is the panel number that panelText takes: 0 the source, 1 the code, 2 its
    // explanation.
    const QString texts[3] = {core::database::ErrorSource(info.code), QString::number(info.code),
                              info.codeText};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(texts[i], m_statusBar);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setTextFormat(Qt::PlainText);
        // The last panel has the stretch factor 1 and gets the spare width; the other two stay as
        // wide as their text.
        m_statusBar->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    // A QDialog has no menu bar of its own, so the layout has to place it.
    layout->setMenuBar(menuBar);
    layout->addWidget(m_label1);
    layout->addWidget(m_label2);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_statusBar);
    setMinimumWidth(360);
}

void TErrorForm::choose(ErrorChoice choice) {
    // The choice must be stored before accept, since execute returns it once the modal loop ends.
    m_choice = choice;
    accept();
}

ErrorChoice TErrorForm::execute() {
    // Reset on each run, so a choice from an earlier run does not come back. Ok, Escape and the
    // close button leave it untouched and give Continue.
    m_choice = ErrorChoice::Continue;
    exec();
    return m_choice;
}

QString TErrorForm::panelText(int panel) const {
    // A number outside 0 to 2 gives an empty string instead of reading past the array.
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

} // namespace orvika::gui::database
