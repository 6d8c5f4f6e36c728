/*
 * Asks for a search text and which search to run, and hands both back to the caller. Execute is
 * the way in: it builds the dialog on the stack, fills the edit, runs it modally and reads the
 * text and the choice once it has closed. The buttons, F7 and Escape all end in finish, which
 * stores the choice and closes.
 */
#include "tletform.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvika::gui::register_ {

TLetForm::TLetForm(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("LetForm"));
    setWindowTitle(QStringLiteral("Let etter ....."));
    setModal(true);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("LetEdit"));
    m_edit->setMinimumWidth(260);
    // Everything typed is upper case, as the search compares.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited comes only from the user's own editing, so the setText below does not call
        // this again.
        const QString upper = t.toUpper();
        if (upper != t) {
            // setText moves the cursor to the end. With "AC" and a "b" typed between, the position
            // 2 is put back, so typing goes on after the B.
            const int pos = m_edit->cursorPosition();
            m_edit->setText(upper);
            m_edit->setCursorPosition(pos);
        }
    });
    m_edit->installEventFilter(this);

    auto* first = new QPushButton(QStringLiteral("&Finn første .."), this);
    first->setObjectName(QStringLiteral("FinnForste"));
    first->setDefault(true);
    auto* next = new QPushButton(QStringLiteral("&Neste ..."), this);
    next->setObjectName(QStringLiteral("Neste"));
    // Without auto-default, Enter still means the first button when the focus is here.
    next->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("&Avbryt"), this);
    cancel->setObjectName(QStringLiteral("Avbryt"));
    cancel->setAutoDefault(false);
    connect(first, &QPushButton::clicked, this, [this] { finish(FinnForste); });
    connect(next, &QPushButton::clicked, this, [this] { finish(Neste); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(Avbryt); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(first);
    buttons->addWidget(next);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
}

QString TLetForm::text() const {
    return m_edit->text();
}
void TLetForm::setText(const QString& text) {
    m_edit->setText(text.toUpper());
}

void TLetForm::finish(int choice) {
    m_choice = choice;
    // Both searches give Accepted; only m_choice tells them apart.
    done(choice == Avbryt ? QDialog::Rejected : QDialog::Accepted);
}

void TLetForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F7 && e->modifiers() == Qt::NoModifier) {
        finish(FinnForste);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        finish(Avbryt);
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TLetForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_edit && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            finish(Avbryt);
            // True keeps the key from going on to the edit and then to keyPressEvent, so finish
            // runs once.
            return true;
        }
        if (k->key() == Qt::Key_F7 && k->modifiers() == Qt::NoModifier) {
            finish(FinnForste);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

int TLetForm::Execute(QWidget* parent, QString& text) {
    TLetForm form(parent);
    form.setText(text);
    // The size must be settled first, as the move below uses it. A 300 by 100 dialog has its
    // centre at (149, 49), so over a parent centred at (800, 500) it goes to (651, 451).
    form.adjustSize();
    if (parent) {
        const QRect r = parent->frameGeometry();
        form.move(r.center() - form.rect().center());
    }
    form.m_choice = Avbryt; // closing the window by other means is a cancel
    form.exec();
    text = form.text();
    return form.m_choice;
}

} // namespace orvika::gui::register_
