#pragma once
// The shared progress window of long operations: a caption, one text line and a bar.
// Esc asks the running operation to stop; the operation polls cancelRequested().

#include <QDialog>

class QLabel;
class QProgressBar;

namespace orvika::gui::foundation {

class TVisProsessForm : public QDialog {
    Q_OBJECT
public:
    explicit TVisProsessForm(const QString& title, QWidget* owner = nullptr);

    void setText(const QString& text); // repainted at once: the caller keeps the thread busy
    void setMaximum(int max);
    void setPosition(int pos);
    bool cancelRequested() const { return m_cancelRequested; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    QLabel* m_visLabel;
    QProgressBar* m_shape;
    bool m_cancelRequested = false;
};

} // namespace orvika::gui::foundation
