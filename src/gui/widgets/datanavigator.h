#pragma once
// The record navigator: a row of buttons that move through a data source's table and
// insert, delete, edit, save and cancel its records. Each button is enabled only when its
// action makes sense (no "first" on the first record, "save" and "cancel" only while
// editing), and carries a hint. It asks no question before deleting; a window that wants
// one does it in `beforeAction`. Table errors go to the common error window.

#include "storage/datasource.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;

namespace orvika::gui::widgets {

class DataNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        First,
        Prior,
        Next,
        Last,
        Insert,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
        ButtonCount
    };

    explicit DataNavigator(QWidget* parent = nullptr);

    void setDataSource(core::storage::DataSource* source);
    core::storage::DataSource* dataSource() const { return m_source; }

    // The buttons shown; all but Refresh at first.
    void setVisibleButtons(const QList<Button>& buttons);
    bool isButtonVisible(Button b) const;
    void setHint(Button b, const QString& hint);
    QString hint(Button b) const;
    QToolButton* button(Button b) const { return m_buttons[b]; }

    // Runs the button's action, as a click does (a disabled button does nothing).
    void click(Button b);

    // Runs before an action; returning false stops it.
    std::function<bool(Button)> beforeAction;

signals:
    void clicked(Button b); // after the action ran

private:
    void updateButtons();
    void run(Button b);

    QPointer<core::storage::DataSource> m_source;
    QToolButton* m_buttons[ButtonCount] = {};
    bool m_visible[ButtonCount] = {};
};

} // namespace orvika::gui::widgets
