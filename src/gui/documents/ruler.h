#pragma once
// The editor's ruler: tab marks, and three markers for the paragraph's first-line, left and
// right indents that follow the mouse while dragged. Indents are in points the way the
// editor's paragraphs keep them: `first` where the first line starts, `left` where the
// other lines start counted from it, `right` from the right edge.

#include <QWidget>
#include <functional>

namespace orvika::gui::documents {

struct Indents {
    int first = 0, left = 0, right = 0;
    bool operator==(const Indents&) const = default;
};

inline constexpr int kMarkerHalfWidth = 4;

// Where each marker's left edge sits, in pixels.
int FirstMarkerX(const Indents& i);
int LeftMarkerX(const Indents& i);
int RightMarkerX(const Indents& i, int rulerWidth);
// The indent a marker released at `x` gives (truncated).
int IndentAt(int x, int halfWidth = kMarkerHalfWidth);
int RightIndentAt(int x, int rulerWidth, int halfWidth = kMarkerHalfWidth);

class Ruler : public QWidget {
public:
    enum Marker { None, First, Left, Right };
    explicit Ruler(QWidget* parent = nullptr);

    void setIndents(const Indents& i);
    const Indents& indents() const { return m_indents; }
    int markerX(Marker m) const;
    // Dragging by hand: press on a marker, move, release (tests drive these too).
    void press(int x);
    void moveTo(int x);
    void release();

    std::function<void(const Indents&)> indentsChanged;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Indents m_indents;
    Marker m_drag = None;
    int m_dragX = 0;
};

} // namespace orvika::gui::documents
