/*
 * Shows progress for an operation that keeps the GUI thread busy, and turns Esc or closing into a
 * flag instead of ending the window. The setters repaint at once, without waiting for the event
 * loop. The flag changes only when a key or close event is delivered, so the operation must let
 * events through between its steps; once set it stays set.
 */
#include "tvisprosessform.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace orvika::gui::foundation {

TVisProsessForm::TVisProsessForm(const QString& title, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("VisProsessForm"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_visLabel = new QLabel(this);
    m_visLabel->setObjectName(QStringLiteral("VisLabel"));
    m_visLabel->setTextFormat(Qt::PlainText);
    m_shape = new QProgressBar(this);
    m_shape->setObjectName(QStringLiteral("Shape"));
    m_shape->setRange(0, 100);
    m_shape->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_visLabel);
    layout->addWidget(m_shape);
    setFixedSize(360, sizeHint().height());

    const QRect area = owner ? owner->window()->frameGeometry()
                             : (QGuiApplication::primaryScreen()
                                    ? QGuiApplication::primaryScreen()->availableGeometry()
                                    : QRect());
    // Centres on the owner's window, or on the primary screen without an owner.
    if (area.isValid())
        move(area.center() - rect().center());
}

void TVisProsessForm::setText(const QString& text) {
    m_visLabel->setText(text);
    m_visLabel->repaint();
}

void TVisProsessForm::setMaximum(int max) {
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so a total of zero or less
    // becomes 100.
    m_shape->setRange(0, max > 0 ? max : 100);
}

void TVisProsessForm::setPosition(int pos) {
    // QProgressBar ignores values outside its range, so position 60 of 50 is clamped to show 50.
    m_shape->setValue(qBound(m_shape->minimum(), pos, m_shape->maximum()));
    m_shape->repaint();
}

void TVisProsessForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_cancelRequested = true;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window belongs to the operation that opened it; closing it from the title bar is a
// cancel request like Esc, never a way to leave the operation without its window.
void TVisProsessForm::reject() {
    m_cancelRequested = true;
}

} // namespace orvika::gui::foundation
