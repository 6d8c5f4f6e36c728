/*
 * Lets an administrator list the login users of one database and add new ones. The constructor
 * only builds the fields; the server is first contacted when listUsers() or addUser() runs. Both
 * open their own connection with the administrator name and password as they stand in the fields
 * at that moment, so a corrected login counts from the next click. Storage errors are caught
 * inside these two methods, and each outcome, good or bad, ends in the single message line through
 * say(). A successful addition reads the list again.
 */
#include "tserverusersdialog.h"

#include "database/datafiler/serversetup.h"
#include "storage/error.h"
#include "storage/serveradmin.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvika::gui::settings {

namespace cd = orvika::core::database;
namespace cs = orvika::core::storage;

namespace {

// Counted in QLineEdit characters, not bytes. It binds the administrator's password as well as the
// new one and its repeat, since all three fields come from passwordField().
constexpr int kPasswordMax = 63;

QLineEdit* passwordField(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(kPasswordMax);
    return e;
}

// The Norwegian message only: the server's own text (often English) stays out of the window.
QString reason(const cs::Error& e) {
    // Worded here because the user can mend this one in the window itself, by filling in the
    // administrator's password and clicking again.
    if (e.reason() == cs::Reason::PasswordNeeded)
        return QStringLiteral("Serveren krever administratorens passord.");
    return e.message();
}

} // namespace

TServerUsersDialog::TServerUsersDialog(const QString& server, const QString& alias,
                                       const QString& admin, const QString& adminPassword,
                                       QWidget* parent)
    : QDialog(parent), m_server(server), m_alias(alias) {
    setObjectName(QStringLiteral("ServerUsers"));
    setWindowTitle(QStringLiteral("Brukere på serveren"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto* where = new QLabel(QStringLiteral("Database %1 på %2").arg(alias, server), this);
    where->setObjectName(QStringLiteral("Hvor"));

    m_admin = new QLineEdit(admin, this);
    m_admin->setObjectName(QStringLiteral("Administrator"));
    m_adminPassword = passwordField(this, "AdminPassord");
    m_adminPassword->setText(adminPassword);
    m_list = new QPushButton(QStringLiteral("&Vis brukere"), this);
    m_list->setObjectName(QStringLiteral("VisBrukere"));
    auto* adminForm = new QFormLayout;
    adminForm->addRow(QStringLiteral("&Administrator:"), m_admin);
    adminForm->addRow(QStringLiteral("Pa&ssord:"), m_adminPassword);

    m_users = new QTreeWidget(this);
    m_users->setObjectName(QStringLiteral("Brukere"));
    m_users->setHeaderLabels({QStringLiteral("Bruker"), QStringLiteral("Rettigheter")});
    m_users->setRootIsDecorated(false);
    m_users->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_users->setMinimumHeight(120);

    auto* group = new QGroupBox(QStringLiteral("Ny bruker"), this);
    m_newName = new QLineEdit(group);
    m_newName->setObjectName(QStringLiteral("NyBruker"));
    m_newPassword = passwordField(group, "NyttPassord");
    m_repeat = passwordField(group, "GjentaPassord");
    m_readOnly = new QCheckBox(QStringLiteral("&Bare lesing"), group);
    m_readOnly->setObjectName(QStringLiteral("BareLesing"));
    m_add = new QPushButton(QStringLiteral("&Legg til"), group);
    m_add->setObjectName(QStringLiteral("LeggTil"));
    auto* newForm = new QFormLayout(group);
    newForm->addRow(QStringLiteral("&Brukernavn:"), m_newName);
    newForm->addRow(QStringLiteral("Pass&ord:"), m_newPassword);
    newForm->addRow(QStringLiteral("&Gjenta passord:"), m_repeat);
    newForm->addRow(QString(), m_readOnly);
    newForm->addRow(QString(), m_add);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Melding"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Lukk"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("Lukk"));

    auto* top = new QHBoxLayout;
    top->addLayout(adminForm, 1);
    top->addWidget(m_list, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addLayout(top);
    layout->addWidget(m_users, 1);
    layout->addWidget(group);
    layout->addWidget(m_message);
    layout->addWidget(buttons);

    // No button takes Enter by itself: a password typed and Enter pressed must not add a user.
    for (QPushButton* b : {m_list, m_add, buttons->button(QDialogButtonBox::Close)}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line
        // edit would then click one of them.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The bool results are dropped: by the time either method returns, its outcome already stands
    // in m_message.
    connect(m_list, &QPushButton::clicked, this, [this] { listUsers(); });
    connect(m_add, &QPushButton::clicked, this, [this] { addUser(); });
    // Close has the reject role in a QDialogButtonBox, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 480);
    m_newName->setFocus();
}

QString TServerUsersDialog::message() const {
    return m_message->text();
}

void TServerUsersDialog::say(const QString& text, bool error) {
    // The empty style sheet takes away the red left by an earlier error.
    m_message->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
    m_message->setText(text);
}

bool TServerUsersDialog::listUsers() {
    // Emptied before the connection is tried, so after a failure no rows from an earlier login
    // remain on show.
    m_users->clear();
    try {
        // The name is trimmed but the password is passed as typed, since a space can be part of a
        // password.
        auto admin =
            cd::ConnectServerAdmin(m_server, m_admin->text().trimmed(), m_adminPassword->text());
        const std::vector<cs::ServerUser> users = admin->users(m_alias);
        // An item made with the tree as parent adds itself and belongs to the tree; clear() above
        // deletes it the next time.
        for (const cs::ServerUser& u : users)
            new QTreeWidgetItem(m_users, {u.name, cd::ServerUserRights(u.readOnly)});
        // With users found the text is empty, which wipes whatever message stood there before.
        // addUser() has to allow for this.
        say(users.empty() ? QStringLiteral("Ingen brukere i databasen %1.").arg(m_alias)
                          : QString(),
            false);
        return true;
    } catch (const cs::Error& e) {
        say(reason(e), true);
        return false;
    }
}

// The checks follow the order of the fields, and the first that fails puts the focus where the
// user must type. No connection is made until all three have passed.
bool TServerUsersDialog::addUser() {
    const QString name = m_newName->text().trimmed();
    if (name.isEmpty()) {
        say(QStringLiteral("Skriv inn navnet på den nye brukeren."), true);
        m_newName->setFocus();
        return false;
    }
    if (m_newPassword->text().isEmpty()) {
        say(QStringLiteral("Den nye brukeren må ha et passord."), true);
        m_newPassword->setFocus();
        return false;
    }
    // Compared exactly, without trimming: "abc" and "abc " are different. Only the repeat is
    // cleared, the first entry stays.
    if (m_newPassword->text() != m_repeat->text()) {
        say(QStringLiteral("Passordene er ulike"), true);
        m_repeat->clear();
        m_repeat->setFocus();
        return false;
    }
    try {
        auto admin =
            cd::ConnectServerAdmin(m_server, m_admin->text().trimmed(), m_adminPassword->text());
        admin->addUser(m_alias, name, m_newPassword->text(), m_readOnly->isChecked());
    } catch (const cs::Error& e) {
        // The fields keep their contents after a refusal, so the user can change one of them and
        // try again.
        say(reason(e), true);
        return false;
    }
    // Only the passwords go; the name and the read-only tick stay in the fields.
    m_newPassword->clear();
    m_repeat->clear();
    const QString done = cd::ServerUserAddedText(name, m_alias, m_readOnly->isChecked());
    // Must come before say(done): listUsers() sets the message line itself and would wipe the
    // confirmation. Its result is not used, as the user has been added whether or not the list
    // could be read again.
    listUsers();
    say(done, false);
    return true;
}

} // namespace orvika::gui::settings
