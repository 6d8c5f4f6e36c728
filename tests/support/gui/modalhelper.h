#pragma once
// Answers modal windows in widget tests: a timer waits for the next modal window, then acts
// on it as a user would. A window that never appears fails the test instead of hanging it.

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace orvika::test {

// Runs `act` once the next modal window is up (polled from the event loop).
inline void WhenModal(std::function<void(QWidget*)> act, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, timeoutMs, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
            return;
        }
        *waited += 10;
        if (*waited >= timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window appeared";
        }
    });
    timer->start(10);
}

// Clicks the button with the given object name in the next modal window.
inline void ClickInModal(const QString& buttonName) {
    WhenModal([buttonName](QWidget* w) {
        auto* b = w->findChild<QAbstractButton*>(buttonName);
        if (!b) {
            ADD_FAILURE() << "no button " << buttonName.toStdString() << " in "
                          << w->objectName().toStdString();
            w->close();
            return;
        }
        b->click();
    });
}

} // namespace orvika::test
