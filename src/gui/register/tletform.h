#pragma once
// The search dialog "Let etter .....": one edit that takes everything in upper case and the
// three choices. The window keeps the text between searches.

#include <QDialog>

class QLineEdit;

namespace orvika::gui::register_ {

class TLetForm : public QDialog {
    Q_OBJECT
public:
    enum Choice { Avbryt = 0, Neste = 1, FinnForste = 2 };

    explicit TLetForm(QWidget* parent = nullptr);

    // Shows the dialog centred on `parent` with `text`; afterwards `text` is what the edit
    // held, whichever way the dialog closed.
    static int Execute(QWidget* parent, QString& text);

    QString text() const;
    void setText(const QString& text);
    int choice() const { return m_choice; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void finish(int choice);

    QLineEdit* m_edit = nullptr;
    int m_choice = Avbryt;
};

} // namespace orvika::gui::register_
