#pragma once
// "Flytt databasen": moves the register from this PC's embedded database to a PostgreSQL
// server set up with `orvika-cli server init`, or back, as `orvika-cli migrate` does it: every
// table checked before it is kept, a target with data refused unless replaced, a move stopped
// with "Avbryt" leaving the target as it was. Asked for, the settings then point at the new
// place. The password is used for the session only: never logged or stored.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvika::gui::settings {

class TMoveDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    // `server` as the login window holds it ("name@host[:port]"); `user` the login name.
    TMoveDatabaseDialog(const QString& server, const QString& user, const QString& password,
                        QWidget* parent = nullptr);

    // Runs the move the fields describe, with the progress window; false (and why shown)
    // when nothing was moved.
    bool move();

    QString message() const;

signals:
    // The settings now point at `server` (empty: at the embedded database on this PC).
    void switched(const QString& server);
    // Each step the progress window shows ("Kopierer Lever (5 rader)", "Kontrollerer …").
    void progressShown(const QString& text);

private:
    void say(const QString& text, bool error);
    void directionChanged();

    QRadioButton* m_toServer;
    QRadioButton* m_fromServer;
    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_replace;
    QCheckBox* m_switch;
    QPushButton* m_move;
    QLabel* m_message;
};

} // namespace orvika::gui::settings
