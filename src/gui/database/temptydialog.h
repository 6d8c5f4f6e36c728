#pragma once
// "ADVARSEL": the warning before every record of a table is deleted. There is no undo, so
// the safe button has the focus.

#include <QDialog>

namespace orvika::gui::database {

class TEmptyDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEmptyDialog(QWidget* parent = nullptr);

    bool execute(); // true for "O&k, tøm hele tabellen "
};

} // namespace orvika::gui::database
