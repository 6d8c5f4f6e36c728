#pragma once
// The login window: who the user is, and behind "Alternativer >>" how the program reaches
// the database. The rules live in core/database/login; this window shows them.

#include "database/login/clientconfig.h"
#include "database/login/login.h"
#include "database/login/ping.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvika::gui::settings {

class TBrukerform : public QDialog {
    Q_OBJECT
public:
    enum class Light { Grey, Green, Red };

    static constexpr int kShownHeight = 280;
    static constexpr int kDesignedHeight = 520;
    static constexpr int kWidth = 420;

    TBrukerform(const QStringList& arguments, core::database::ClientConfig client,
                QWidget* parent = nullptr);

    // What the fields hold now.
    core::database::LoginFields fields() const;
    Light light() const { return m_light; }
    // True when the window closed with "&Logg på" and a user name.
    bool loggedIn() const;

    // Where the "IP" button looks for the hosts file (the system's hosts folder).
    void setHostsFolder(const QString& folder) { m_hostsFolder = folder; }
    void setPingOptions(const core::database::PingOptions& options) { m_pingOptions = options; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOptions(const core::database::LoginFields& f);
    void ProtocolChange();
    void Edit1Exit();
    void ipknappClick();
    void pingknappClick();
    void merknappClick();
    void BitBtn2Click();
    void UseConfigServerClick();
    void brukerknappClick();
    void flyttknappClick();
    void setLight(Light light);

    core::database::ClientConfig m_client;
    QString m_hostsFolder;
    core::database::PingOptions m_pingOptions;
    Light m_light = Light::Grey;
    bool m_inProtocolChange = false;
    bool m_closing = false;

    QLabel* m_banner;
    QLabel* m_versjonlabel;
    QPushButton* m_BitBtn1;
    QPushButton* m_BitBtn2;
    QPushButton* m_merknapp;
    QLineEdit* m_Edit1;
    QLineEdit* m_ePassord;
    QCheckBox* m_Husk;
    QLineEdit* m_eServer;
    QComboBox* m_eProtocol;
    QLineEdit* m_eAlias;
    QPushButton* m_ipknapp;
    QPushButton* m_pingknapp;
    QLabel* m_ipshape;
    QCheckBox* m_InifilAlias;
    QCheckBox* m_UseConfigServer;
    QLineEdit* m_ConfigServer;
    QLabel* m_ConfigLabel;
    QPushButton* m_brukerknapp;
    QPushButton* m_flyttknapp;
};

// Shows the login window modally; true for "&Logg på" with a user name (after SaveLogin).
bool RunLoginWindow();
// Makes RunLoginWindow the login window of core's LoginWindow().
void InstallLoginWindow();

} // namespace orvika::gui::settings
