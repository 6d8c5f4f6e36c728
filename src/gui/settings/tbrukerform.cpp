/*
 * Runs the login: it collects the user name, password and connection options and passes them on
 * when the window closes. The controls are read and written as one LoginFields, by fields and
 * showOptions, and the core functions for loading, changing user and closing work on that copy.
 * Options are loaded on creation, again when the window is shown and again when the user leaves
 * the name field. ProtocolChange keeps the server controls in step with the protocol, and done
 * handles every way of closing. InstallLoginWindow hands RunLoginWindow to the core as its login
 * window.
 */
#include "tbrukerform.h"

#include "database/login/hostsfile.h"
#include "environment/environment.h"
#include "foundation/ui.h"
#include "settings/settings.h"
#include "tmovedatabasedialog.h"
#include "tserverusersdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace orvika::gui::settings {

using namespace orvika::core::database;
namespace cf = orvika::core::foundation;
namespace ce = orvika::core::environment;

namespace {

const QString kVersion = QStringLiteral("Vindral versjon 4.98-364 30.01.2011");
// The password field takes no more than this; a longer text is cut, also when code sets it.
constexpr int kPasswordMax = 63;

// Takes the same y as the field beside it and sets the text 4 pixels lower to line up with it: a
// field at 80 gets its label at 84. With a buddy, the letter after & in the text moves the focus
// to that field.
QLabel* label(QWidget* parent, const QString& text, int x, int y, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text, parent);
    l->move(x, y + 4);
    l->adjustSize();
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// Returns the widget in its own type, so it can be created, named, placed and stored in a member
// in one expression.
template <typename W> W* place(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

} // namespace

TBrukerform::TBrukerform(const QStringList& arguments, ClientConfig client, QWidget* parent)
    : QDialog(parent), m_client(std::move(client)), m_hostsFolder(ce::HostsFolder()) {
    setObjectName(QStringLiteral("Brukerform"));
    setWindowTitle(QStringLiteral("Pålogging"));
    setWindowFlag(Qt::Tool);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setSizeGripEnabled(true);

    m_banner = place(new QLabel(QStringLiteral("Vindral"), this), "banner", 0, 0, kWidth, 44);
    QFont big = m_banner->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    m_banner->setFont(big);
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setAutoFillBackground(true);
    m_banner->setStyleSheet(QStringLiteral("background-color: #1f3c68; color: white;"));
    m_versjonlabel = place(new QLabel(this), "versjonlabel", 16, 46, kWidth - 32, 18);
    m_versjonlabel->setAlignment(Qt::AlignCenter);

    // Who: the part that is always shown.
    m_Edit1 = place(new QLineEdit(this), "Edit1", 140, 80, 200, 24);
    label(this, QStringLiteral("&Brukernavn:"), 16, 80, m_Edit1);
    m_ePassord = place(new QLineEdit(this), "ePassord", 140, 112, 200, 24);
    m_ePassord->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown for each character typed in place of the
    // style's own mark.
    m_ePassord->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    m_ePassord->setMaxLength(kPasswordMax);
    label(this, QStringLiteral("&Passord:"), 16, 112, m_ePassord);
    m_Husk =
        place(new QCheckBox(QStringLiteral("Husk innlogging"), this), "Husk", 140, 144, 200, 22);

    m_BitBtn1 =
        place(new QPushButton(QStringLiteral("&Logg på"), this), "BitBtn1", 16, 236, 100, 28);
    m_BitBtn1->setDefault(true);
    m_BitBtn2 =
        place(new QPushButton(QStringLiteral("&Avbryt"), this), "BitBtn2", 124, 236, 100, 28);
    m_merknapp = place(new QPushButton(QStringLiteral("Alternativer >>"), this), "merknapp", 284,
                       236, 120, 28);
    m_merknapp->setToolTip(QStringLiteral("Oppsett"));
    // Enter stays with the login button even when one of these has the focus.
    for (QPushButton* b : {m_BitBtn2, m_merknapp})
        b->setAutoDefault(false);

    // How: the options below the shown height.
    m_eServer = place(new QLineEdit(this), "eServer", 140, 292, 200, 24);
    label(this, QStringLiteral("Database-server:"), 16, 292, m_eServer);
    m_ipknapp = place(new QPushButton(QStringLiteral("IP"), this), "ipknapp", 346, 292, 36, 24);
    m_ipknapp->setToolTip(QStringLiteral("Henter opplysninger i fra HOST-filen"));
    // Sits at the same place as the IP button; ProtocolChange sets which of them is visible.
    m_pingknapp =
        place(new QPushButton(QStringLiteral("Ping"), this), "pingknapp", 346, 292, 44, 24);
    m_ipshape = place(new QLabel(this), "ipshape", 396, 296, 16, 16);
    for (QPushButton* b : {m_ipknapp, m_pingknapp})
        b->setAutoDefault(false);
    m_eProtocol = place(new QComboBox(this), "eProtocol", 140, 324, 200, 24);
    label(this, QStringLiteral("Protokoll:"), 16, 324, m_eProtocol);
    m_eAlias = place(new QLineEdit(this), "eAlias", 140, 356, 200, 24);
    label(this, QStringLiteral("Database (alias): "), 16, 356, m_eAlias);
    m_InifilAlias = place(new QCheckBox(QStringLiteral("Oppsett etter database"), this),
                          "InifilAlias", 140, 388, 240, 22);
    m_UseConfigServer = place(new QCheckBox(QStringLiteral("Bruk oppsett på server"), this),
                              "UseConfigServer", 140, 416, 240, 22);
    m_ConfigServer = place(new QLineEdit(this), "ConfigServer", 140, 446, 200, 24);
    // The label function has already placed this one; it is placed again to give it a name and a
    // fixed size, and kept so that UseConfigServerClick can grey it.
    m_ConfigLabel = place(label(this, QStringLiteral("Servernavn:"), 16, 446, m_ConfigServer),
                          "ConfigLabel", 16, 450, 110, 18);
    // For an administrator: the users of the database on a PostgreSQL server.
    m_brukerknapp = place(new QPushButton(QStringLiteral("Brukere på serveren…"), this),
                          "brukerknapp", 16, 480, 186, 26);
    m_brukerknapp->setAutoDefault(false);
    m_brukerknapp->setToolTip(QStringLiteral("Legg til og vis brukerne av databasen på serveren"));
    // Moving the register between this PC and that server, either way.
    m_flyttknapp = place(new QPushButton(QStringLiteral("Flytt databasen til server…"), this),
                         "flyttknapp", 210, 480, 194, 26);
    m_flyttknapp->setAutoDefault(false);
    m_flyttknapp->setToolTip(
        QStringLiteral("Flytt databasen fra denne PC-en til serveren, eller tilbake"));

    connect(m_merknapp, &QPushButton::clicked, this, &TBrukerform::merknappClick);
    connect(m_BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_BitBtn2, &QPushButton::clicked, this, &TBrukerform::BitBtn2Click);
    connect(m_ipknapp, &QPushButton::clicked, this, &TBrukerform::ipknappClick);
    connect(m_pingknapp, &QPushButton::clicked, this, &TBrukerform::pingknappClick);
    connect(m_UseConfigServer, &QCheckBox::toggled, this, &TBrukerform::UseConfigServerClick);
    connect(m_brukerknapp, &QPushButton::clicked, this, &TBrukerform::brukerknappClick);
    connect(m_flyttknapp, &QPushButton::clicked, this, &TBrukerform::flyttknappClick);
    // textChanged also fires when code sets the text, so showOptions and the IP button bring
    // ProtocolChange into play without calling it.
    connect(m_eServer, &QLineEdit::textChanged, this, &TBrukerform::ProtocolChange);
    connect(m_eProtocol, &QComboBox::currentTextChanged, this, &TBrukerform::ProtocolChange);
    // Leaving the name field and double-clicking the server field have no signals of their own.
    m_Edit1->installEventFilter(this);
    m_eServer->installEventFilter(this);

    // Creating: who the user is, then the options of the open (main) file.
    m_Husk->setChecked(core::settings::ReadBool(QStringLiteral("Login_Remember")));
    m_Edit1->setText(InitialUserName(arguments));
    ce::SetUserName(m_Edit1->text());
    // The list must be filled before a protocol is chosen, since the box is not editable and can
    // only select an entry it has.
    m_eProtocol->addItems(ClientConfig::ProtocolNames());
    m_eProtocol->setCurrentText(m_client.protocol());
    LoginFields f;
    LoadLogin(f);
    // showOptions leaves the user name and the remember box alone, so the values set above stand.
    showOptions(f);
    UseConfigServerClick();
    setLight(Light::Grey);
    // The options are only cut off by the window height. They exist and hold values all the time,
    // and are read by fields whether the user has opened them or not.
    resize(kWidth, kShownHeight);
}

LoginFields TBrukerform::fields() const {
    LoginFields f;
    f.userName = m_Edit1->text();
    f.password = m_ePassord->text();
    f.remember = m_Husk->isChecked();
    f.server = m_eServer->text();
    f.protocol = m_eProtocol->currentIndex() >= 0 ? m_eProtocol->currentText() : QString();
    f.alias = m_eAlias->text();
    f.iniAlias = m_InifilAlias->isChecked();
    f.useConfigServer = m_UseConfigServer->isChecked();
    f.configServer = m_ConfigServer->text();
    return f;
}

// Writes everything in `f` but the user name and the remember box. The password is included, so a
// caller that wants to keep what was typed must start from fields.
void TBrukerform::showOptions(const LoginFields& f) {
    // A protocol the list does not know shows as none chosen.
    m_eProtocol->setCurrentIndex(m_eProtocol->findText(f.protocol));
    // Choosing the protocol may have run ProtocolChange against the old server text. If the text
    // differs, setting it here runs that again with the protocol and server that belong together.
    m_eServer->setText(f.server);
    m_eAlias->setText(f.alias);
    m_ePassord->setText(f.password);
    m_InifilAlias->setChecked(f.iniAlias);
    m_UseConfigServer->setChecked(f.useConfigServer);
    m_ConfigServer->setText(f.configServer);
    // The toggled signal comes only when the box changes. If it was already unchecked, the server
    // name would otherwise stay enabled from its creation.
    UseConfigServerClick();
}

bool TBrukerform::loggedIn() const {
    // Accepting with an empty name does not count as a login.
    return result() == QDialog::Accepted && !m_Edit1->text().isEmpty();
}

void TBrukerform::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event; loading then would overwrite what the
    // user has entered.
    if (event->spontaneous())
        return;
    // Starting from the controls gives LoadUserLogin the current user name and leaves in place
    // whatever it does not change.
    LoginFields f = fields();
    LoadUserLogin(f);
    showOptions(f);
    // Called outright, because showOptions sends no signal when protocol and server are unchanged,
    // and the buttons would then keep their first state.
    ProtocolChange();
    m_ePassord->setFocus();
    // With the text selected, typing replaces a password that was filled in.
    m_ePassord->selectAll();
    setWindowTitle(QStringLiteral("Logg på programmet:"));
    m_versjonlabel->setText(kVersion);
}

bool TBrukerform::eventFilter(QObject* watched, QEvent* event) {
    // While the window closes, a loss of focus must not load options over the ones being kept.
    if (watched == m_Edit1 && event->type() == QEvent::FocusOut && !m_closing) {
        // Leaving the field, not the window losing the focus to another one.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab or a click in another field runs Edit1Exit. Switching to another program or opening
        // the field's context menu does not, so the options are not reloaded in the middle of
        // typing a name.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit1Exit();
    } else if (watched == m_eServer && event->type() == QEvent::MouseButtonDblClick)
        m_eServer->setText(m_client.serverName());
    // The events are passed on in both cases, so the fields still do their own focus and mouse
    // handling.
    return QDialog::eventFilter(watched, event);
}

void TBrukerform::ProtocolChange() {
    // The setText below sends textChanged, which is connected to this method; the flag stops it
    // from running inside itself.
    if (m_inProtocolChange)
        return;
    m_inProtocolChange = true;
    const LoginFields f = fields();
    // The full name is needed: inside the class, the plain name would find this method and not the
    // core function.
    const ProtocolView v = core::database::ProtocolChange(f.protocol, f.server);
    // setText moves the cursor to the end, so setting an unchanged text would disturb the user at
    // each key typed in the middle of the name.
    if (v.server != f.server)
        m_eServer->setText(v.server);
    m_ipknapp->setVisible(v.ipButton);
    m_pingknapp->setVisible(v.pingButton);
    m_ipshape->setVisible(v.pingButton);
    // Users live on a server: TCP/IP with a server named.
    m_brukerknapp->setEnabled(v.pingButton);
    m_flyttknapp->setEnabled(v.pingButton);
    // A green or red light tells of a ping, and means nothing once no ping can be made.
    if (!v.pingButton)
        setLight(Light::Grey);
    m_inProtocolChange = false;
}

void TBrukerform::Edit1Exit() {
    // Carries the new name in the copy, together with the other fields as they stand; showOptions
    // then shows whatever UserNameChanged has made of them.
    LoginFields f = fields();
    UserNameChanged(f);
    showOptions(f);
}

void TBrukerform::ipknappClick() {
    // When the file gives no server, the field keeps its text.
    if (const auto server = ServerFromHostsFile(m_hostsFolder))
        m_eServer->setText(*server);
}

void TBrukerform::pingknappClick() {
    const auto address = ServerAddress(m_eServer->text());
    if (!address)
        return;
    setLight(Light::Grey);
    // Ping is called straight from this click handler, so an ordinary update would not be drawn
    // until it returned. Painting at once shows grey during the wait.
    m_ipshape->repaint();
    const PingResult r = Ping(*address, m_pingOptions);
    setLight(r.reply ? Light::Green : Light::Red);
}

void TBrukerform::merknappClick() {
    // The height itself is the state. A window dragged to somewhere between the two heights counts
    // as closed, and the next click opens it fully; the width is kept.
    if (height() >= kDesignedHeight) {
        resize(width(), kShownHeight);
        m_merknapp->setText(QStringLiteral("Alternativer >>"));
    } else {
        resize(width(), kDesignedHeight);
        m_merknapp->setText(QStringLiteral("<< Alternativer"));
    }
}

void TBrukerform::brukerknappClick() {
    const QString alias = m_eAlias->text().trimmed();
    // Name, server and alias are trimmed and the name is put in lower case, so " Ola " goes in as
    // "ola". The password goes as typed, since spaces can be part of it. An empty alias field
    // means the default alias.
    TServerUsersDialog dialog(m_eServer->text().trimmed(),
                              alias.isEmpty() ? core::settings::DefaultAlias() : alias,
                              m_Edit1->text().trimmed().toLower(), m_ePassord->text(), this);
    dialog.exec();
}

void TBrukerform::flyttknappClick() {
    TMoveDatabaseDialog dialog(m_eServer->text().trimmed(), m_Edit1->text().trimmed(),
                               m_ePassord->text(), this);
    // The settings now name the new place: the fields show it, so that closing this window
    // keeps it.
    connect(&dialog, &TMoveDatabaseDialog::switched, this, [this](const QString& server) {
        // An empty server means the database is now on this PC. The protocol texts here must match
        // entries of the list, or the box keeps its old choice.
        if (server.isEmpty()) {
            m_eProtocol->setCurrentText(QStringLiteral("Single User"));
        } else {
            m_eProtocol->setCurrentText(QStringLiteral("TCP/IP"));
            m_eServer->setText(server);
        }
    });
    dialog.exec();
}

void TBrukerform::BitBtn2Click() {
    // Cancelling ends the whole program, not just the login. The flag is set before reject, which
    // runs done and CloseLogin. Escape and the close box reject without these two steps.
    ce::env().stopping = true;
    cf::ui().requestQuit();
    reject();
}

void TBrukerform::UseConfigServerClick() {
    const bool on = m_UseConfigServer->isChecked();
    m_ConfigServer->setEnabled(on);
    m_ConfigLabel->setEnabled(on);
}

void TBrukerform::setLight(Light light) {
    m_light = light;
    const char* colour = light == Light::Green ? "#20b020"
                         : light == Light::Red ? "#d02020"
                                               : "#a0a0a0";
    // A corner radius of 8 on the 16 by 16 label makes it a round light.
    m_ipshape->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040; "
                                            "border-radius: 8px;")
                                 .arg(QLatin1String(colour)));
}

// accept and reject both come through here. m_closing is not cleared again, so a window serves one
// login; RunLoginWindow makes a new one each time.
void TBrukerform::done(int result) {
    // Whatever closes the window: the choices are kept (or fetched from the server).
    m_closing = true;
    LoginFields f = fields();
    CloseLogin(f, m_client);
    if (f.useConfigServer)
        showOptions(f);
    // Comes last, as it hides the window and ends exec: the caller goes on only after CloseLogin
    // has run.
    QDialog::done(result);
}

bool RunLoginWindow() {
    TBrukerform form(ce::env().arguments, ClientConfig::ForEnvironment());
    form.exec();
    // Read while the form still exists, since the answer depends on its name field as well as on
    // its result.
    return form.loggedIn();
}

void InstallLoginWindow() {
    SetLoginWindow(RunLoginWindow);
}

} // namespace orvika::gui::settings
