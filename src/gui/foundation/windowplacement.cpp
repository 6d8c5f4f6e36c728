#include "windowplacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace orvika::gui::foundation {

namespace {

bool framed(const QWidget* w) {
    return w->frameGeometry() != w->geometry();
}

QMargins marginsOf(const QWidget* w) {
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// The frame the window manager will give the window: its own when it has one, else that of
// another window of the program (they are framed alike), else none.
QMargins expectedFrame(const QWidget* window) {
    if (window->isVisible() && framed(window))
        return marginsOf(window);
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && !w->isMinimized() && framed(w))
            return marginsOf(w);
    return {};
}

bool fixedSize(const QWidget* w) {
    return w->minimumSize() == w->maximumSize();
}

// Makes the window's inner size fit an area of `room` with frame `m`, as far as its minimum
// size lets it.
void shrinkTo(QWidget* window, const QSize& room, const QMargins& m) {
    if (fixedSize(window))
        return;
    const QSize inner(room.width() - m.left() - m.right(), room.height() - m.top() - m.bottom());
    const QSize wanted = window->size().boundedTo(inner).expandedTo(window->minimumSize());
    if (wanted != window->size())
        window->resize(wanted);
}

// Watches the window until its frame stands where it was asked to (without a target: where
// it was put, as far as the screen allows), then goes.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget* window, std::optional<QPoint> framePos)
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
        const bool isFramed = framed(m_window);
        // Without a target the window manager places the window first.
        if (!isFramed && !m_target)
            return false;
        // With the real frame known the target is fitted once more, exactly.
        const QRect area = AvailableArea(m_window);
        const QRect frame = m_window->frameGeometry();
        const QRect fitted =
            FitFrame(QRect(m_target.value_or(frame.topLeft()), frame.size()), area);
        if (isFramed && fitted.size() != frame.size() && !m_shrunk) {
            m_shrunk = true;
            shrinkTo(m_window, area.size(), marginsOf(m_window));
        }
        const QPoint target = fitted.topLeft();
        if (frame.topLeft() == target) {
            if (isFramed)
                deleteLater();
            return false;
        }
        // A frame that is known but stands elsewhere is moved once; a window that stays
        // unframed (no window manager) has nothing more to correct.
        if (isFramed && !m_moved) {
            m_moved = true;
            m_window->move(target);
        } else if (++m_events > 20) {
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::optional<QPoint> m_target;
    bool m_moved = false;
    bool m_shrunk = false;
    int m_events = 0;
};

} // namespace

QRect FitFrame(const QRect& frame, const QRect& area) {
    const QSize size = frame.size().boundedTo(area.size());
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

int CaptionWidth(const QWidget* window) {
    QFont title = window->font();
    title.setBold(true);
    // The icon and three buttons of a title bar, with their spacing.
    constexpr int kButtons = 140;
    return QFontMetrics(title).horizontalAdvance(window->windowTitle()) + kButtons;
}

QRect AvailableArea(const QWidget* window) {
    const QScreen* s = window->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QPoint FramePosition(const QWidget* window) {
    return window->frameGeometry().topLeft();
}

void PlaceFrame(QWidget* window, const QPoint& framePos) {
    for (QObject* old : window->findChildren<QObject*>(QString::fromLatin1(FramePlacer::kName),
                                                       Qt::FindDirectChildrenOnly))
        delete old;
    const QRect area = AvailableArea(window);
    const QMargins m = expectedFrame(window);
    shrinkTo(window, area.size(), m);
    const QSize outer = window->size().grownBy(m);
    const QPoint pos = FitFrame(QRect(framePos, outer), area).topLeft();
    window->move(pos);
    if (window->frameGeometry().topLeft() != pos || !framed(window))
        new FramePlacer(window, pos);
}

void FitToScreen(QWidget* window) {
    const QRect area = AvailableArea(window);
    const QMargins m = expectedFrame(window);
    shrinkTo(window, area.size(), m);
    // A dialog is centred on its parent within the screen when shown (Qt's own placement);
    // only its real frame may still reach past an edge.
    if (qobject_cast<QDialog*>(window) && !window->testAttribute(Qt::WA_Moved)) {
        if (!window->findChild<QObject*>(QString::fromLatin1(FramePlacer::kName),
                                         Qt::FindDirectChildrenOnly))
            new FramePlacer(window, std::nullopt);
        return;
    }
    QPoint framePos = window->pos();
    if (!window->testAttribute(Qt::WA_Moved)) {
        QRect frame(QPoint(), window->size().grownBy(m));
        frame.moveCenter(area.center());
        framePos = frame.topLeft();
    }
    PlaceFrame(window, framePos);
}

} // namespace orvika::gui::foundation
