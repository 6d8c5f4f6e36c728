#pragma once
// "Brukere på serveren": an administrator lists the login roles of the database on a
// PostgreSQL server and adds one, with its password and its rights, through the same core
// functions as `orvika-cli server users` and `server add-user`. The server decides who may:
// a login without the right to create roles is refused with the server's reason.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvika::gui::settings {

class TServerUsersDialog : public QDialog {
    Q_OBJECT
public:
    // `server` as the login window holds it ("name@host[:port]"), `alias` the database.
    TServerUsersDialog(const QString& server, const QString& alias, const QString& admin,
                       const QString& adminPassword, QWidget* parent = nullptr);

    // Fills the list from the server; false (and the reason shown) when it cannot.
    bool listUsers();
    // Adds the user of the "Ny bruker" fields; false (and why shown) when it is not done.
    bool addUser();

    QString message() const;

private:
    void say(const QString& text, bool error);

    QString m_server;
    QString m_alias;
    QLineEdit* m_admin;
    QLineEdit* m_adminPassword;
    QPushButton* m_list;
    QTreeWidget* m_users;
    QLineEdit* m_newName;
    QLineEdit* m_newPassword;
    QLineEdit* m_repeat;
    QCheckBox* m_readOnly;
    QPushButton* m_add;
    QLabel* m_message;
};

} // namespace orvika::gui::settings
