/*
 * Moves the register between this PC's embedded database and a server from one modal window.
 * move() reads the fields, connects to both sides, hands them to MigrateRegister with two progress
 * callbacks and, if asked, points the settings at the new place afterwards. The work runs on the
 * calling thread, so the callbacks also have to process events; without that the progress window
 * would neither repaint nor notice "Avbryt". Database failures arrive as cs::Error: the log gets
 * message and detail, the window gets the wording reason() picks.
 */
#include "tmovedatabasedialog.h"

#include "database/datafiler/migration.h"
#include "database/datafiler/serversetup.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/serveradmin.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvika::gui::settings {

namespace cd = orvika::core::database;
namespace ce = orvika::core::environment;
namespace cs = orvika::core::storage;

namespace {

// Longest password the field takes; typing or pasting more is cut off by the field itself.
constexpr int kPasswordMax = 63;

// What the window says about a failed move: the Norwegian message, and for a target with
// data how to go on. The server's own text (often English) goes to the log only.
QString reason(const cs::Error& e) {
    // A missing password is recognised by its reason code, whatever text the server sent. The two
    // cases below are recognised by their exact message.
    if (e.reason() == cs::Reason::PasswordNeeded)
        return QStringLiteral("Serveren krever passord for brukeren.");
    // The comparison needs the whole message to match, letter for letter. If the wording changes
    // where it is raised, the hint about the tick box silently disappears and the bare message is
    // shown.
    if (e.message() == u"Databasen på målet har allerede data")
        return e.message() +
               QStringLiteral(". Kryss av for «Erstatt data på målet» for å erstatte dem.");
    if (e.message() == u"Flyttingen ble avbrutt")
        return QStringLiteral("Flyttingen ble avbrutt. Ingenting er endret på målet.");
    return e.message();
}

} // namespace

// Server and password are shown as passed in, but the user name goes through roleName() first, so
// the field shows the name in the form move() will log on with.
TMoveDatabaseDialog::TMoveDatabaseDialog(const QString& server, const QString& user,
                                         const QString& password, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("MoveDatabase"));
    setWindowTitle(QStringLiteral("Flytt databasen"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    // Both radio buttons have this box as parent, which makes them exclude each other; reading
    // m_toServer alone therefore tells the direction.
    auto* direction = new QGroupBox(QStringLiteral("Retning"), this);
    m_toServer = new QRadioButton(QStringLiteral("Fra denne PC-en &til serveren"), direction);
    m_toServer->setObjectName(QStringLiteral("TilServer"));
    m_fromServer = new QRadioButton(QStringLiteral("Fra serveren til denne &PC-en"), direction);
    m_fromServer->setObjectName(QStringLiteral("FraServer"));
    m_toServer->setChecked(true);
    auto* directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(m_toServer);
    directionLayout->addWidget(m_fromServer);

    m_server = new QLineEdit(server, this);
    m_server->setObjectName(QStringLiteral("Server"));
    m_server->setPlaceholderText(QStringLiteral("navn@vert[:port]"));
    m_user = new QLineEdit(cs::ServerAdmin::roleName(user), this);
    m_user->setObjectName(QStringLiteral("Bruker"));
    m_password = new QLineEdit(password, this);
    m_password->setObjectName(QStringLiteral("Passord"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kPasswordMax);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Server:"), m_server);
    form->addRow(QStringLiteral("&Bruker:"), m_user);
    form->addRow(QStringLiteral("Pa&ssord:"), m_password);

    m_replace = new QCheckBox(QStringLiteral("&Erstatt data på målet"), this);
    m_replace->setObjectName(QStringLiteral("Erstatt"));
    // Made without a caption, because the text depends on the direction; directionChanged()
    // supplies it.
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("Bytt"));

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Melding"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_move = new QPushButton(QStringLiteral("&Flytt"), this);
    m_move->setObjectName(QStringLiteral("Flytt"));
    auto* buttons = new QDialogButtonBox(this);
    // ActionRole leaves the dialog open when the button is pressed, so the result and any error
    // can be read in m_message.
    buttons->addButton(m_move, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("&Lukk"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("Lukk"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(direction);
    layout->addLayout(form);
    layout->addWidget(m_replace);
    layout->addWidget(m_switch);
    layout->addWidget(m_message, 1);
    layout->addWidget(buttons);

    // Enter in the password field must not start a move that replaces data.
    for (QPushButton* b : {m_move, close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_move, &QPushButton::clicked, this, [this] { move(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // One button's toggled signal is enough, as it fires both when it gains and when it loses the
    // mark. The default was set before this connection existed, so the caption has to be filled in
    // by the direct call that follows.
    connect(m_toServer, &QRadioButton::toggled, this, &TMoveDatabaseDialog::directionChanged);
    directionChanged();
    resize(440, 400);
    (server.isEmpty() ? m_server : m_password)->setFocus();
}

QString TMoveDatabaseDialog::message() const {
    return m_message->text();
}

void TMoveDatabaseDialog::say(const QString& text, bool error) {
    m_message->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
    m_message->setText(text);
}

void TMoveDatabaseDialog::directionChanged() {
    m_switch->setText(m_toServer->isChecked()
                          ? QStringLiteral("Bruk &serveren etter flyttingen")
                          : QStringLiteral("Bruk &databasen på denne PC-en etter flyttingen"));
}

// Checks the fields, runs the whole move before returning, and leaves the outcome in m_message.
// The two field checks return before anything is connected or logged, with focus on the field to
// mend.
bool TMoveDatabaseDialog::move() {
    const QString server = m_server->text().trimmed();
    // The name is converted before it is tested, so input that roleName() turns into nothing is
    // refused just like an empty field.
    const QString user = cs::ServerAdmin::roleName(m_user->text().trimmed());
    const bool toServer = m_toServer->isChecked();
    if (!server.contains(u'@')) {
        say(QStringLiteral("Skriv inn serveren som navn@vert[:port]."), true);
        m_server->setFocus();
        return false;
    }
    if (user.isEmpty()) {
        say(QStringLiteral("Skriv inn brukernavnet på serveren."), true);
        m_user->setFocus();
        return false;
    }
    const QString where = (toServer ? QStringLiteral("til ") : QStringLiteral("fra ")) + server;
    say(QString(), false);

    QProgressDialog progress(this);
    progress.setWindowTitle(QStringLiteral("Flytt databasen"));
    progress.setCancelButtonText(QStringLiteral("Avbryt"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // The bar reaches its maximum once per table and phase. With auto close or auto reset on,
    // QProgressDialog would hide or reset itself at the first full table while the move was still
    // running.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(360);
    // Told between pieces of rows on this thread: the window repaints, "Avbryt" is heard, and
    // a stop rolls the target back.
    auto step = [&](const char* doing) {
        // `doing` is captured by value because the outer call has returned by the time this runs;
        // the rest is captured by reference, so the callback must not be used after move() ends.
        return [&, doing](const QString& table, qint64 done, qint64 total) {
            const QString text = table.isEmpty() ? QStringLiteral("Lagrer på målet …")
                                                 : QStringLiteral("%1 %2 (%3 rader)")
                                                       .arg(QString::fromLatin1(doing), table)
                                                       .arg(total);
            // Several pieces of one table give the same text, so progressShown is sent once per
            // change and not once per piece.
            if (progress.labelText() != text) {
                progress.setLabelText(text);
                emit progressShown(text);
            }
            // The maximum is at least 1, since a range of 0 to 0 makes Qt show an endless busy
            // bar. An empty table gives 0 of 1, and a done of 7 with total 5 is shown as 5.
            progress.setRange(0, int(std::max<qint64>(total, 1)));
            progress.setValue(int(std::min(done, std::max<qint64>(total, 1))));
            QApplication::processEvents();
            return !progress.wasCanceled();
        };
    };

    // Events are processed during the move, so a second click could otherwise start another move
    // inside this one.
    m_move->setEnabled(false);
    progress.setLabelText(QStringLiteral("Kobler til %1 …").arg(server));
    progress.show();
    QApplication::processEvents();
    core::foundation::WriteLog(QStringLiteral("FF: Flytter databasen ") + where);
    bool moved = false;
    try {
        // The password is given to the session and kept nowhere else.
        std::unique_ptr<cs::Database> remote =
            cd::ConnectServerUser(server, user, m_password->text());
        // Opened after the server connection, so a wrong password or an unreachable server ends
        // the attempt before the local database is touched.
        std::unique_ptr<cs::Database> local = cs::Database::openEmbedded(ce::env().etcFolder);
        cs::Database& source = toServer ? *local : *remote;
        cs::Database& target = toServer ? *remote : *local;
        const cd::MigrationReport report =
            cd::MigrateRegister(source, target, cd::RegisterAliases(), m_replace->isChecked(),
                                step("Kopierer"), step("Kontrollerer"));
        // Counts the rows found on the target, not those read from the source, so the message
        // tells what actually arrived.
        qint64 rows = 0;
        for (const cs::TableCopyCheck& c : report.tables)
            rows += c.targetRows;
        QString text = QStringLiteral("Databasen %1 er flyttet %2: %3 tabeller og %4 rader, "
                                      "alle kontrollert.")
                           .arg(report.aliases.join(QStringLiteral(", ")), where)
                           .arg(report.tables.size())
                           .arg(rows);
        core::foundation::WriteLog(QStringLiteral("FF: ") + text);
        // Reached only when MigrateRegister returned without throwing; a refused or cancelled move
        // leaves the settings pointing where they did. An empty server name stands for the
        // embedded database.
        if (m_switch->isChecked()) {
            cd::SwitchConnectionSettings(toServer ? server : QString());
            text += u' ';
            text += toServer
                        ? QStringLiteral("Innstillingene peker nå på serveren %1.").arg(server)
                        : QStringLiteral("Innstillingene peker nå på den innebygde databasen.");
            emit switched(toServer ? server : QString());
        }
        say(text, false);
        moved = true;
    } catch (const cs::Error& e) {
        // The detail goes to the log only; the window shows the shorter text from reason().
        core::foundation::WriteLog(QStringLiteral("FEIL: Flytting av databasen %1: %2 (%3)")
                                       .arg(where, e.message(), e.detail()));
        say(reason(e), true);
    }
    progress.close();
    // Both the successful path and the caught error come through here, so the button is usable
    // again for a new try.
    m_move->setEnabled(true);
    return moved;
}

} // namespace orvika::gui::settings
