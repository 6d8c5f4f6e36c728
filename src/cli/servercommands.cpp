/*
 * Sets up a PostgreSQL server for the register, adds users to it and lists them. ServerCommand
 * checks the command line and passes run() to RunInEnvironment, which starts and finishes the
 * environment around it and turns storage errors into exit code 1. run() finds the server,
 * connects as administrator and does one job. Connections are first tried without a password, and
 * the terminal is asked only when the server demands one.
 */
#include "servercommands.h"

#include "database/datafiler/serversetup.h"
#include "environment/environment.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/serveradmin.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace orvika::cli {

namespace f = orvika::core::environment;
namespace db = orvika::core::database;
namespace st = orvika::core::storage;

// run() shows the text up to the first newline as the usage of init, so that entry must stay first
// and on one line.
const char* const kServerUsage = "server init \"navn@vert[:port]\" --admin BRUKER  setter opp "
                                 "databasen på en PostgreSQL-server\n"
                                 "  server add-user NAVN [--read-only] --admin BRUKER "
                                 "--password-stdin  legger til en bruker på serveren\n"
                                 "  server users --admin BRUKER  viser brukerne på serveren";

namespace {

// A line typed on the terminal without showing it; empty when there is no terminal.
QString promptHidden(const QString& prompt) {
    // Opening the terminal itself keeps the prompt and the answer apart from stdin and stdout,
    // which may be redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const QByteArray p = prompt.toUtf8();
    if (::write(fd, p.constData(), size_t(p.size())) < 0) {
        ::close(fd);
        return {};
    }
    termios old{};
    // When the settings cannot be read, the line is still read, but echo is left alone and there
    // is nothing to restore.
    const bool term = tcgetattr(fd, &old) == 0;
    if (term) {
        termios quiet = old;
        // Only echo is turned off. The terminal still collects whole lines, so backspace works,
        // and TCSAFLUSH drops anything typed before the prompt.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    // Reads single bytes until Enter, end of input or an error. They are decoded together
    // afterwards, since a letter such as å takes two bytes in UTF-8.
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line.append(c);
    if (term)
        tcsetattr(fd, TCSAFLUSH, &old);
    // The user's own Enter was not echoed, so the line is ended here. A failed write does not
    // matter, as the answer has been read.
    if (::write(fd, "\n", 1) < 0) {
    }
    ::close(fd);
    return QString::fromUtf8(line);
}

// A non-empty `error` means the other fields must not be used.
struct Options {
    QStringList positional;
    QString admin;
    bool readOnly = false;
    bool passwordStdin = false;
    QString error;
};

// Stops at the first bad option. Other words are collected in `positional`, and run() checks how
// many its subcommand takes.
Options parse(const QStringList& args) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--admin") {
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("--admin mangler brukernavn");
                return o;
            }
            o.admin = args[++i];
        } else if (a == u"--read-only") {
            o.readOnly = true;
        } else if (a == u"--password-stdin") {
            o.passwordStdin = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            o.error = QStringLiteral("Ukjent valg: ") + a;
            return o;
        } else {
            o.positional << a;
        }
    }
    // Reached only when every word was accepted. All three subcommands need an administrator, so
    // the check is made here once.
    if (o.admin.isEmpty())
        o.error = QStringLiteral("--admin BRUKER mangler");
    return o;
}

// The administrator's connection: libpq's PGPASSWORD or password file first, a prompt when
// the server still asks.
std::unique_ptr<st::ServerAdmin> connectAdmin(const QString& server, const QString& admin) {
    try {
        return db::ConnectServerAdmin(server, admin, QString());
    } catch (const st::Error& e) {
        // Only a request for a password leads to the prompt. Any other failure, such as an
        // unreachable server, is passed on unchanged.
        if (e.reason() != st::Reason::PasswordNeeded)
            throw;
    }
    const QString password =
        promptHidden(QStringLiteral("Passord for %1 på %2: ").arg(admin, server));
    // promptHidden also returns an empty text when there is no terminal, so this ends the attempt
    // instead of repeating the one that just failed.
    if (password.isEmpty())
        throw st::Error(st::code::General, QStringLiteral("Administratoren må oppgi passord"),
                        admin);
    return db::ConnectServerAdmin(server, admin, password);
}

int run(const QString& sub, const Options& o, QTextStream& out) {
    const QString alias = core::settings::DefaultAlias();
    QString server;
    if (sub == u"init") {
        if (o.positional.size() != 1)
            throw st::Error(
                st::code::General,
                QStringLiteral("Bruk: orvika-cli ") +
                    QString::fromUtf8(kServerUsage).section(QLatin1Char('\n'), 0, 0).trimmed());
        server = o.positional.first();
    } else {
        // init is told its server on the command line, while the other subcommands use the one in
        // the settings, and only when the protocol there is TCP/IP.
        server = core::settings::ReadString(QStringLiteral("Net_Servernavn"));
        if (server.isEmpty() ||
            core::settings::ReadString(QStringLiteral("Net_Protokoll")) != u"TCP/IP")
            throw st::Error(
                st::code::General, QStringLiteral("Innstillingene peker ikke på en databaseserver"),
                QStringLiteral("Net_Protokoll=TCP/IP og Net_Servernavn=navn@vert trengs"));
    }
    auto admin = connectAdmin(server, o.admin);
    if (sub == u"init") {
        db::InitServerAlias(*admin, alias);
        out << QStringLiteral("Databasen %1 er satt opp på %2\n").arg(alias, server);
        return 0;
    }
    if (sub == u"add-user") {
        if (o.positional.size() != 1)
            throw st::Error(st::code::General,
                            QStringLiteral("Bruk: orvika-cli server add-user NAVN [--read-only] "
                                           "--admin BRUKER --password-stdin"));
        QString password;
        if (o.passwordStdin) {
            // Takes the first line of stdin without its line end, which lets a script pipe the
            // password in.
            QTextStream in(stdin);
            password = in.readLine();
        } else {
            password = promptHidden(QStringLiteral("Passord for den nye brukeren: "));
            // The typing is invisible, so the password is asked for twice and a difference stops
            // the command before the user is added.
            if (promptHidden(QStringLiteral("Gjenta passordet: ")) != password)
                throw st::Error(st::code::General, QStringLiteral("Passordene er ulike"));
        }
        const QString name = o.positional.first();
        admin->addUser(alias, name, password, o.readOnly);
        out << db::ServerUserAddedText(name, alias, o.readOnly) << '\n';
        return 0;
    }
    // One user per line, with name and rights separated by a tab.
    for (const st::ServerUser& u : admin->users(alias))
        out << u.name << '\t' << db::ServerUserRights(u.readOnly) << '\n';
    return 0;
}

} // namespace

std::unique_ptr<st::Database> ConnectServerRole(const QString& server, const QString& role) {
    try {
        return db::ConnectServerUser(server, role, QString());
    } catch (const st::Error& e) {
        // The same two steps as connectAdmin, but for an ordinary role and returning a database
        // session.
        if (e.reason() != st::Reason::PasswordNeeded)
            throw;
    }
    const QString password =
        promptHidden(QStringLiteral("Passord for %1 på %2: ").arg(role, server));
    if (password.isEmpty())
        throw st::Error(st::code::General, QStringLiteral("Passordet mangler"), role);
    return db::ConnectServerUser(server, role, password);
}

int ServerCommand(const QStringList& args) {
    QTextStream err(stderr);
    // value(0) gives an empty string when there are no arguments, so a bare `server` also gets the
    // usage text and exit code 2.
    const QString sub = args.value(0);
    if (sub != u"init" && sub != u"add-user" && sub != u"users") {
        err << "Bruk: orvika-cli " << kServerUsage << '\n';
        return 2;
    }
    const Options o = parse(args.mid(1));
    if (!o.error.isEmpty()) {
        err << o.error << '\n';
        return 2;
    }
    return RunInEnvironment(err, [&](QTextStream& out) { return run(sub, o, out); });
}

int RunInEnvironment(QTextStream& err, const std::function<int(QTextStream& out)>& run) {
    f::InitEnvironment({}, QCoreApplication::applicationDirPath() + QStringLiteral("/orvika"));
    int code = 1;
    {
        // The inner block destroys `out`, and so flushes it, before the environment is finished.
        QTextStream out(stdout);
        try {
            code = run(out);
        } catch (const st::Error& e) {
            err << e.message();
            if (!e.detail().isEmpty())
                err << " (" << e.detail() << ')';
            err << '\n';
            code = 1;
        }
    }
    err.flush();
    f::FinishEnvironment();
    return code;
}

} // namespace orvika::cli
