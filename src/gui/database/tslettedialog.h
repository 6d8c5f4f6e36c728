#pragma once
// "Slett": the confirmation before a record is deleted.

#include <QDialog>

namespace orvika::gui::database {

class TSlettedialog : public QDialog {
    Q_OBJECT
public:
    explicit TSlettedialog(const QString& question, QWidget* parent = nullptr);

    bool execute(); // true for "O&k"
};

} // namespace orvika::gui::database
