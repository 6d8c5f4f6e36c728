#include "windowplacement.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace orvika::gui::foundation {

namespace {

// Watches the window until its frame stands where it was asked to, then goes.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget* window, const QPoint& framePos)
        : QObject(window), m_window(window), m_target(framePos) {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
    }
    static constexpr const char* kName = "FramePlacer";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window)
            return false;
        const QEvent::Type t = event->type();
        if (t != QEvent::Move && t != QEvent::Show && t != QEvent::WindowActivate &&
            t != QEvent::Resize)
            return false;
        if (!m_window->isVisible())
            return false;
        const bool framed = m_window->frameGeometry() != m_window->geometry();
        if (m_window->frameGeometry().topLeft() == m_target) {
            if (framed)
                deleteLater();
            return false;
        }
        // A frame that is known but stands elsewhere is moved once; a window that stays
        // unframed (no window manager) has nothing more to correct.
        if (framed && !m_moved) {
            m_moved = true;
            m_window->move(m_target);
        } else if (++m_events > 20) {
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPoint m_target;
    bool m_moved = false;
    int m_events = 0;
};

} // namespace

QPoint FramePosition(const QWidget* window) {
    return window->frameGeometry().topLeft();
}

void PlaceFrame(QWidget* window, const QPoint& framePos) {
    for (QObject* old : window->findChildren<QObject*>(QString::fromLatin1(FramePlacer::kName),
                                                       Qt::FindDirectChildrenOnly))
        delete old;
    window->move(framePos);
    if (window->frameGeometry().topLeft() != framePos ||
        window->frameGeometry() == window->geometry())
        new FramePlacer(window, framePos);
}

} // namespace orvika::gui::foundation
