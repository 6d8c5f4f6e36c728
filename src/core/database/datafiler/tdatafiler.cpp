#include "tdatafiler.h"

#include "database/catalogue/catalogue.h"
#include "database/login/login.h"
#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/ui.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"

#include "database/rules/recordrules.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>
#include <limits>

namespace orvika::core::database {

using environment::CurrentUserName;
using environment::env;
using foundation::ui;
using foundation::WriteLog;
using settings::ReadInteger;
using settings::ReadString;

namespace {

ExitHandler g_programExit;
TDataFiler* g_dataFiler = nullptr;

const QString kVindral = QStringLiteral("Vindral");

QString groupKey(const QString& group, const char* suffix) {
    return QStringLiteral("Database_") + group + QString::fromUtf8(suffix);
}
bool groupFlag(const QString& group, const char* suffix) {
    return ReadInteger(groupKey(group, suffix)) == 1;
}
bool opens(const QString& group) {
    return groupFlag(group, "_Åpnes");
}
bool exclusiveOn(const QString& group) {
    return groupFlag(group, "_Eksklusiv");
}
bool readOnlyOn(const QString& group) {
    return groupFlag(group, "_Skrivebeskyttet");
}

// Flags and databases change only on a closed table; one that would not close keeps its own.
void setDatabase(storage::Table& table, const QString& alias) {
    if (!table.active())
        table.setDatabaseName(alias);
}
void setFlags(storage::Table& table, bool readOnly, bool exclusive) {
    if (table.active())
        return;
    table.setReadOnly(readOnly);
    table.setExclusive(exclusive);
}
// The groups whose switched-off flags stay on for tables opened with them before.
void raiseFlags(storage::Table& table, bool readOnly, bool exclusive) {
    if (table.active())
        return;
    if (readOnly)
        table.setReadOnly(true);
    if (exclusive)
        table.setExclusive(true);
}

} // namespace

void SetProgramExit(ExitHandler handler) {
    g_programExit = handler;
    SetExitHandler(std::move(handler));
}

void ExitProgram(int code) {
    if (g_programExit)
        g_programExit(code);
    else
        std::exit(code);
}

TDataFiler* DataFiler() {
    return g_dataFiler;
}

TDataFiler::TDataFiler(std::unique_ptr<LysbakkEngine> engine, QObject* parent)
    : QObject(parent), m_engine(engine ? std::move(engine) : std::make_unique<LysbakkEngine>()) {
    setObjectName(QStringLiteral("DataFiler"));
    m_fileTimer.setObjectName(QStringLiteral("FileTimer"));
    QObject::connect(&m_fileTimer, &QTimer::timeout, this, &TDataFiler::FileTimerTimer);
    // Ctrl+F11 in a table view opens every table again; the key counts as not handled.
    m_keyExtensions.push_back(
        AddTableKey(Qt::Key_F11, Qt::ControlModifier, [this](storage::Table&) {
            OpenAllFiles();
            return false;
        }));
    // Every key in a table view restarts the idle time.
    m_keyExtensions.push_back(
        AddTableKeyHook([this](storage::Table&, int, Qt::KeyboardModifiers) { SjekkAutoTimer(); }));
    // Mouse and wheel use restart the idle time as keys do, wherever they happen.
    m_monotonic.start();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    InstallDatabaseWaitWindow();
    g_dataFiler = this;
}

TDataFiler::~TDataFiler() {
    for (int id : m_keyExtensions)
        RemoveTableKeyExtension(id);
    RemoveDatabaseWaitWindow();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_fileTimer.stop();
    CloseAllFiles();
    RemoveRecordRules();
    // Details before their masters, then the connection.
    for (auto it = m_tables.rbegin(); it != m_tables.rend(); ++it)
        it->reset();
    m_tables.clear();
    m_db.reset();
    if (g_dataFiler == this)
        g_dataFiler = nullptr;
}

storage::Table* TDataFiler::table(const QString& componentName) {
    for (const auto& t : m_tables)
        if (t->componentName().compare(componentName, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

storage::Database& TDataFiler::database() {
    if (!m_db)
        throw storage::Error(storage::code::DatabaseMissing,
                             QStringLiteral("Databasen finnes ikke"),
                             QStringLiteral("ingen forbindelse"));
    return *m_db;
}

QStringList TDataFiler::aliasNames() {
    if (!m_db)
        return {};
    try {
        return m_db->aliasNames();
    } catch (const storage::Error&) {
        return {};
    }
}

storage::Table& TDataFiler::t(const QString& component) {
    storage::Table* found = table(component);
    Q_ASSERT(found);
    return *found;
}

void TDataFiler::DataFilerCreate(const QStringList& arguments) {
    // Who the user is: autologon skips the login window.
    m_workingDate = QDate::currentDate();
    const bool autologon = settings::ReadBool(QStringLiteral("autologon"));
    bool loginWindowUsed = false;
    bool go = arguments.value(0) == u"-autologon" || autologon;
    if (!go) {
        loginWindowUsed = true;
        go = LoginWindow();
    }
    if (!go) {
        ui().requestQuit();
        return;
    }
    if (!connect(arguments, loginWindowUsed))
        return;

    // The engine serves the tables from the alias database, local or on the server.
    checkAlias();
    // The tables of the groups the settings open, and the working day the hour rules use.
    OpenAllFiles();
    readWorkTime();
}

bool TDataFiler::connect(const QStringList& arguments, bool loginWindowUsed) {
    LysbakkEngine& engine = *m_engine;
    const QString protocol = ReadString(QStringLiteral("Net_Protokoll"));

    // Which server: the setting, or "ff_server" when it is empty.
    WriteLog(QStringLiteral("FF: Klargjør tilkobling til databaseserver"));
    QString server = ReadString(QStringLiteral("Net_Servernavn"));
    ShowProgress(QStringLiteral("Kobler til server, vent ......"));
    if (server.isEmpty())
        server = QStringLiteral("ff_server");
    WriteLog(QStringLiteral("FF: Serv=") + server);

    // A connection left from before goes first.
    try {
        ProgressPosition(10);
        ProgressText(QStringLiteral("Kobler fra ") + server);
        if (engine.active())
            engine.setActive(false);
        WriteLog(QStringLiteral("FF: LysbakkEngine.Active=False"));
    } catch (const storage::Error& e) {
        WriteLog(QStringLiteral("FF: ") + e.message() + QStringLiteral(": ") + e.detail());
        ShowError(4097, engine.serverName(), server);
        HideProgress();
        ExitProgram(4097);
        return false;
    }

    // A server on the command line wins over the setting.
    ProgressPosition(30);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i].contains(QLatin1Char('@'))) {
            server = arguments[i];
            WriteLog(QStringLiteral("FF: ParamStr(%1) Serv=").arg(i + 1) + server);
        }
    }

    // Connect.
    try {
        ProgressText(QStringLiteral("setter servernavn til: ") + server);
        engine.setServerName(server);
        WriteLog(QStringLiteral("FF: LysbakkEngine.ServerName=") + server);
        ProgressText(QStringLiteral("setter protokoll: ") + protocol);
        WriteLog(QStringLiteral("FF: LysbakkEngine.Protocol=") + protocol);
        ProgressPosition(50);
        if (const auto p = ProtocolFromName(protocol))
            engine.setProtocol(*p);
        const QString user = CurrentUserName();
        ProgressText(QStringLiteral("Setter bruker til: ") + user);
        engine.setUserName(user);
        QString password = LoginPassword();
        if (!loginWindowUsed) {
            // With autologon, the password the login window remembered for this user.
            const environment::UserSettingsScope user;
            password = settings::ReadSecret(QStringLiteral("Net_Passord"));
        }
        engine.setPassword(password);
        engine.setTls({ReadString(QStringLiteral("Net_SSLModus")),
                       ReadString(QStringLiteral("Net_SSLRotsertifikat"))});
        WriteLog(QStringLiteral("FF: LysbakkEngine.UserName=") + user);
        ProgressText(QStringLiteral("Aktiviserer database: ") + protocol);
        engine.setActive(true);
        WriteLog(QStringLiteral("FF: LysbakkEngine.Active=True"));
        ProgressPosition(70);
    } catch (const storage::Error& e) {
        WriteLog(QStringLiteral("FF: ") + e.message() + QStringLiteral(": ") + e.detail());
        ShowError(4098, protocol, engine.serverName());
        HideProgress();
        ExitProgram(4098);
        return false;
    }

    // The session the tables are opened in.
    try {
        ProgressText(QStringLiteral("Aktiverer sesjon på ") + engine.serverName());
        m_db = engine.openSession();
        // A login that may not use the database at all cannot work: say so now, not per table.
        m_db->requireAccess(settings::DefaultAlias());
        // Told in the middle of a statement: the message waits until the operation is done.
        m_db->setCommitChecked([this](bool stored) {
            const QString text =
                stored ? QStringLiteral("Endringen som forbindelsen mistet svaret på, ble lagret.")
                       : QStringLiteral(
                             "Endringen som forbindelsen mistet svaret på, ble ikke lagret.");
            WriteLog(QStringLiteral("FF: ") + text);
            QTimer::singleShot(0, this,
                               [text] { ui().messageBox(QStringLiteral("Databaseserver"), text); });
        });
        WriteLog(QStringLiteral("FF: ServerSession.Active=True"));
        ProgressPosition(100);
    } catch (const storage::Error& e) {
        m_db.reset();
        WriteLog(QStringLiteral("FF: ") + e.message() + QStringLiteral(": ") + e.detail());
        // The code stays the session's; why the server refused goes into the message.
        ShowError(4099,
                  e.message().isEmpty() ? protocol : protocol + QStringLiteral(": ") + e.message(),
                  engine.serverName());
        ui().requestQuit();
        HideProgress();
        return false;
    }
    // Connected: the table objects of the catalogue can be made.
    HideProgress();
    makeTables();
    return true;
}

void TDataFiler::makeTables() {
    m_tables.clear();
    for (const storage::TableDef& def : Catalogue()) {
        auto made = std::make_unique<storage::Table>(*m_db, def);
        made->setObjectName(def.componentName);
        const TableOpening o = CatalogueOpening(def.componentName);
        if (!o.fixedDatabase.isEmpty())
            made->setDatabaseName(o.fixedDatabase);
        if (o.alwaysReadOnly)
            made->setReadOnly(true);
        if (!o.openFilter.isEmpty()) {
            made->setFilterText(o.openFilter);
            made->setFiltered(true);
        }
        m_tables.push_back(std::move(made));
    }
    for (const auto& detail : m_tables) {
        const storage::MasterLink& link = detail->definition().master;
        if (link.masterComponent.isEmpty())
            continue;
        if (storage::Table* master = table(link.masterComponent))
            detail->setMaster(master, link.masterField, link.detailField);
    }
    // The one place the record rules are attached to the tables.
    InstallRecordRules(*this);
}

void TDataFiler::checkAlias() {
    QStringList names;
    try {
        names = m_db->aliasNames();
    } catch (const storage::Error&) {
    }
    for (const QString& n : std::as_const(names)) {
        if (n.toUpper() == u"VINDRAL") {
            WriteLog(QStringLiteral("FF: Vindral eksisterer på server"));
            return;
        }
    }
    if (m_db->dialect() == storage::Dialect::PostgreSQL) {
        // On a server the administrator makes the database (orvika-cli server init); an
        // employee's program creates nothing there.
        WriteLog(QStringLiteral("FF: Kan ikke opprette Alias:Vindral"));
        WriteLog(
            QStringLiteral("FF: Vindral er ikke satt opp på serveren, se orvika-cli server init"));
        return;
    }
    try {
        // A new database gets every table of the catalogue, so the first start can open them.
        CreateCatalogueDatabase(*m_db, kVindral,
                                environment::brattolipath(QStringLiteral("data\\ff2")));
        WriteLog(QStringLiteral("FF: Opprettet Alias:Vindral"));
    } catch (const storage::Error& e) {
        WriteLog(QStringLiteral("FF: Kan ikke opprette Alias:Vindral"));
        WriteLog(QStringLiteral("FF: ") + e.message() + QStringLiteral(": ") + e.detail());
    }
}

void TDataFiler::readWorkTime() {
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        m_workTime.pauseLength[size_t(i)] =
            static_cast<quint16>(ReadInteger(QStringLiteral("Arbeid_PauseLengd") + n));
        m_workTime.pauseStart[size_t(i)] =
            ReadString(QStringLiteral("Arbeid_PauseTid") + n).left(5);
    }
    m_workTime.endOfDay = ReadString(QStringLiteral("Arbeid_ArbeidsTidSlutt")).left(5);
}

// A group's first step gives every table of the group its database (the cable table
// included, which opens later); then its tables open when the group does.
void TDataFiler::openStep(const OpenStep& step, QStringList& groupsGiven) {
    const QString& g = step.group;
    const bool open = opens(g);
    if (!groupsGiven.contains(g)) {
        groupsGiven << g;
        for (const OpenStep& s : OpenAllFilesOrder()) {
            if (s.group != g)
                continue;
            for (const QString& c : s.components) {
                const TableOpening o = CatalogueOpening(c);
                if (!o.fixedDatabase.isEmpty() || (!open && s.databaseOnOpen.contains(c)))
                    continue;
                setDatabase(t(c), ReadString(groupKey(o.folderGroup, "_Mappe")));
            }
        }
    }
    if (open) {
        const bool readOnly = readOnlyOn(g);
        const bool exclusive = exclusiveOn(g);
        for (const QString& c : step.components) {
            if (step.withoutFlags.contains(c))
                continue;
            storage::Table& tb = t(c);
            if (step.flags == OpenStep::Flags::Follow)
                setFlags(tb, readOnly || CatalogueOpening(c).alwaysReadOnly, exclusive);
            else if (step.flags == OpenStep::Flags::Raise)
                raiseFlags(tb, readOnly, exclusive);
        }
        if (step.before >= 0)
            ProgressPosition(step.before);
        for (qsizetype i = 0; i < step.components.size(); ++i) {
            const QString& c = step.components[i];
            if (!step.withoutText.contains(c))
                ProgressText(t(c).tableName());
            OpenTable(t(c));
            if (size_t(i) < step.after.size() && step.after[size_t(i)] >= 0)
                ProgressPosition(step.after[size_t(i)]);
        }
    }
    if (step.end >= 0)
        ProgressPosition(step.end);
}

void TDataFiler::OpenAllFiles() {
    if (env().stopping || !m_db)
        return;
    CloseAllFiles();
    WriteLog(QStringLiteral("DB: Datafiler åpnes av ") + CurrentUserName());
    SetOpeningAllFiles(true);
    ShowProgress(QStringLiteral("database: ") + settings::DefaultAlias() +
                 QStringLiteral(", bruker: ") + CurrentUserName());
    ProgressText(QStringLiteral("Åpner datafiler....."));
    ProgressPosition(4);

    try {
        QStringList groupsGiven;
        for (const OpenStep& step : OpenAllFilesOrder())
            openStep(step, groupsGiven);
    } catch (const storage::Error& e) {
        // Only a table that could not be closed refuses a new database or flags; it stays as it
        // was.
        WriteLog(QStringLiteral("FEIL: ") + e.message() + QStringLiteral(" ") + e.detail());
    }

    ui().setBusy(false);
    ProgressText(QStringLiteral("Ferdig."));
    ProgressPosition(0);
    HideProgress();
    SetOpeningAllFiles(false);
    SjekkAutoTimer();
}

void TDataFiler::CloseAllFiles() {
    if (m_tables.empty())
        return;
    ui().setBusy(true);
    for (const QString& c : CloseAllFilesOrder())
        if (storage::Table* table = this->table(c))
            CloseTable(*table);
    ui().setBusy(false);
}

void TDataFiler::SjekkAutoTimer() {
    m_fileTimer.stop();
    m_idleInterval = 0;
    m_lastActivity = now();
    if (ReadInteger(QStringLiteral("DataBase_AutoLukk")) != 1)
        return;
    const qint64 ms = qint64(ReadInteger(QStringLiteral("DataBase_AutoTimerSekund"))) * 1000;
    if (ms <= 0)
        return;
    m_idleInterval = int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
    m_fileTimer.setInterval(m_idleInterval);
    m_fileTimer.start();
}

void TDataFiler::FileTimerTimer() {
    if (m_idleInterval > 0) {
        const qint64 idle = now() - m_lastActivity;
        if (idle >= 0 && idle < m_idleInterval) {
            // In use since the timer started: wait out the rest of the idle time from the
            // last activity.
            m_fileTimer.start(int(m_idleInterval - idle));
            return;
        }
        if (m_fileTimer.interval() != m_idleInterval)
            m_fileTimer.start(m_idleInterval);
    }
    CloseAllFiles();
}

void TDataFiler::NoteActivity() {
    m_lastActivity = now();
}

void TDataFiler::setClock(std::function<qint64()> clock) {
    m_clock = std::move(clock);
    m_lastActivity = now();
}

qint64 TDataFiler::now() const {
    return m_clock ? m_clock() : m_monotonic.elapsed();
}

bool TDataFiler::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        // The program's own posted or sent events are no sign of the user.
        if (event->spontaneous())
            NoteActivity();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvika::core::database
