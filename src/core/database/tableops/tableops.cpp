/*
 * Wraps the operations on a table so that storage failures end in the log and the error window,
 * and callers get a plain result instead of an exception. Most operations pass through a guard
 * that treats an Abort as a silent no and hands an Error to ShowError. Two shared flags steer
 * this: the opening-all flag silences ShowError, and env().stopping, set when the user chooses to
 * leave, makes OpenTable refuse. The keyboard part maps keys to the same operations and lets
 * callers register their own keys and hooks.
 */
#include "tableops.h"

#include "environment/environment.h"
#include "foundation/log.h"
#include "foundation/ui.h"
#include "settings/keycatalogue.h"
#include "settings/settings.h"
#include "storage/database.h"
#include "storage/error.h"
#include "storage/table.h"
#include "storage/wait.h"

#include <QUrl>
#include <cstdlib>
#include <map>

namespace orvika::core::database {

using environment::CurrentUserName;
using environment::env;
using foundation::ErrorChoice;
using foundation::ui;
using foundation::WriteLog;
using State = storage::Table::State;

namespace {

// While this is true ShowError neither shows nor logs anything, so it must be switched off again
// after the bulk opening.
bool g_openingAll = false;
ExitHandler g_exit;

// Runs a call into the table layer. A failure is reported with the operation's own text;
// a record rule's Abort is the rule having said no already, so nothing more is shown.
template <typename F> bool guarded(F&& call, const QString& failureText, const Table& table) {
    try {
        call();
        return true;
    } catch (const storage::Abort&) {
        return false;
    } catch (const storage::Error&) {
        ShowError(0, failureText, table.tableName());
        return false;
    }
}

QString tableLabel(const Table& table) {
    return table.databaseName() + QLatin1Char(':') + table.tableName();
}

// Opens and writes the log line; throws what the table layer throws.
void openLogged(Table& table) {
    // An open that throws skips the log line, so the log names only tables that were really
    // opened.
    table.open();
    WriteLog(QStringLiteral("DB: ") + tableLabel(table) + QStringLiteral(" åpnes av ") +
             CurrentUserName());
}

// The two states with changes that can still be posted or cancelled.
bool editing(const Table& table) {
    return table.state() == State::Edit || table.state() == State::Insert;
}

} // namespace

bool OpeningAllFiles() {
    return g_openingAll;
}
void SetOpeningAllFiles(bool on) {
    g_openingAll = on;
}

// Replaces the earlier handler. An empty one brings back std::exit for the abort choice in
// ShowError.
void SetExitHandler(ExitHandler handler) {
    g_exit = std::move(handler);
}

// Logs the error, shows the window and acts on the user's choice. It can return after each choice
// except an abort that ends the process, so callers must still handle the failure themselves.
void ShowError(int code, const QString& message, const QString& detail) {
    if (g_openingAll)
        return;
    const ErrorContent c = MakeErrorContent(code, message, detail);
    const QString head = QStringLiteral("FEIL NR.") + c.codeText() + QStringLiteral(": ");
    WriteLog(head + c.source + QLatin1Char(' ') + c.explanation);
    // Logs the caller's own words, since for client codes the window's main text is a different
    // one.
    WriteLog(head + message + QLatin1Char(' ') + detail);

    foundation::ErrorWindowInfo info;
    info.code = code;
    info.codeText = c.explanation;
    info.message = c.mainText;
    info.details = QStringList{c.detailText};
    switch (ui().showErrorWindow(info)) {
    case ErrorChoice::Continue:
        break;
    case ErrorChoice::ExitProgram:
        // Set before the quit request, so that OpenTable opens nothing more while the program
        // closes down.
        env().stopping = true;
        ui().requestQuit();
        break;
    case ErrorChoice::AbortProgram:
        env().stopping = true;
        if (g_exit)
            g_exit(0);
        else
            std::exit(0);
        break;
    }
}

void ShowLogFile() {
    const QString path = foundation::LogFilePath();
    if (!path.isEmpty())
        ui().openUrl(QUrl::fromLocalFile(path));
}

// Opens the table afresh, closing it first if it is open. Gives true only when the table is open
// afterwards; failures have by then been reported or logged.
bool OpenTable(Table& table) {
    if (env().stopping)
        return false;
    if (table.active())
        CloseTable(table);
    if (table.active()) // the close failed and has been reported
        return false;
    // A table without a database gets the default alias, or "Vindral" when none is set, and keeps
    // that name for later opens.
    if (table.databaseName().isEmpty()) {
        const QString alias = settings::DefaultAlias();
        table.setDatabaseName(alias.isEmpty() ? QStringLiteral("Vindral") : alias);
    }
    const QString database = table.databaseName();
    try {
        openLogged(table);
        return true;
    } catch (const storage::Abort&) {
        return false;
    } catch (const storage::Error&) {
    }
    // ShowError is silent during the bulk opening, so the failure is written to the log here
    // instead.
    if (g_openingAll) {
        WriteLog(QStringLiteral("FEIL UNDER ÅPNING AV TABELL! DB: ") + tableLabel(table));
        return false;
    }
    // Decides which error is shown: a known alias means the table itself failed, otherwise the
    // database is reported as missing. A lookup that fails counts as unknown.
    bool knownAlias = false;
    try {
        knownAlias = table.database().aliasExists(database);
    } catch (const storage::Error&) {
    }
    if (knownAlias)
        ShowError(storage::code::TableCannotOpen, table.tableName(),
                  QStringLiteral("Alias:") + database);
    else
        ShowError(storage::code::DatabaseMissing, database, QString());
    return false;
}

// Gives no result, so a caller that depends on the closing must check active() afterwards, as
// OpenTable does.
void CloseTable(Table& table) {
    if (!table.active())
        return;
    guarded(
        [&] {
            table.close();
            WriteLog(QStringLiteral("DB: ") + tableLabel(table) + QStringLiteral(" lukkes av ") +
                     CurrentUserName());
        },
        QStringLiteral("Feil under lukking av tabellen"), table);
}

// Applies a filter, opening the table first if needed. True means the filter is in force. An empty
// filter gives false and does not remove the one already set.
bool SetFilter(Table& table, const QString& filter) {
    if (!table.active() && !OpenTable(table))
        return false;
    try {
        // An empty table is refused only when it is unfiltered. With a filter on, that filter may
        // be what hides the rows, and a new one can bring them back.
        if (filter.isEmpty() || (table.isEmpty() && !table.filtered()))
            return false;
    } catch (const storage::Error&) {
        ShowError(0, QStringLiteral("Ingenting å filtrere"), table.tableName());
        return false;
    }
    if (table.filtered() && table.filterText() == filter)
        return true;

    // Only the call that turned the busy state on turns it off, so a filter set inside a longer
    // operation does not end that operation's busy state.
    const bool wasBusy = tableOpsUi().busy();
    if (!wasBusy)
        ui().setBusy(true);
    const QString oldText = table.filterText();
    const bool wasFiltered = table.filtered();
    bool ok = true;
    try {
        table.setFilter(filter);
    } catch (const storage::Abort&) {
        ok = false;
    } catch (const storage::Error&) {
        ok = false;
        // A filter that cannot be applied leaves the rows shown as they were.
        try {
            table.setFilterText(oldText);
            table.setFiltered(wasFiltered);
        } catch (const storage::Error&) {
        } catch (const storage::Abort&) {
        }
        ShowError(0, QStringLiteral("Ingenting å filtrere"), table.tableName());
    }
    if (!wasBusy)
        ui().setBusy(false);
    return ok;
}

// Does nothing outside edit and insert, so it can be called without a check. Errors are shown with
// their own code and text here, not with code 0 as in guarded.
void CancelEdits(Table& table) {
    if (!editing(table))
        return;
    try {
        table.cancel();
    } catch (const storage::Abort&) {
    } catch (const storage::Error& e) {
        ShowError(e.code(), e.message(), e.detail());
    }
}

// A table already in edit or insert counts as success and keeps its pending changes.
bool EditRecord(Table& table) {
    if (editing(table))
        return true;
    return guarded([&] { table.edit(); }, QStringLiteral("Kan ikke redigere denne posten"), table);
}

// A table in browse state has nothing to store, which counts as success.
bool PostRecord(Table& table) {
    if (table.state() == State::Browse)
        return true;
    return guarded([&] { table.post(); }, QStringLiteral("Kan ikke lagre denne posten"), table);
}

// True means that fields can be written, not that a new row was begun: a table already in edit or
// insert stays on its current row. Callers that need a fresh row must post or cancel first.
bool InsertRecord(Table& table) {
    if (!table.active() && !OpenTable(table))
        return false;
    if (table.readOnly()) {
        ShowError(0, QStringLiteral("Kan ikke sette inn ny post i skrivebeskyttet tabell"),
                  table.tableName());
        return false;
    }
    if (editing(table))
        return true;
    return guarded([&] { table.insert(); }, QStringLiteral("Kan ikke sette inn ny post"), table);
}

bool FirstRecord(Table& table) {
    if (!table.active() && !OpenTable(table))
        return false;
    return guarded([&] { table.first(); }, QStringLiteral("Kan ikke gå til start av tabell"),
                   table);
}

QString TableModeName(int mode) {
    switch (mode) {
    case 0:
        return QStringLiteral("skrivebeskyttet");
    case 1:
        return QStringLiteral("les/skriv");
    case 2:
        return QStringLiteral("eksklusiv");
    default:
        return QString();
    }
}

// Toggle gives true whatever came of the opening or closing. The other modes close the table, set
// both flags and open it again, and the flags stay in force for later opens.
bool OpenTableMode(Table& table, int mode) {
    if (mode == int(TableMode::Toggle)) {
        if (table.active())
            CloseTable(table);
        else
            OpenTable(table);
        return true;
    }
    if (mode < 0 || mode > 2)
        return false;
    CloseTable(table);
    return guarded(
        [&] {
            table.setReadOnly(mode == int(TableMode::ReadOnly));
            table.setExclusive(mode == int(TableMode::Exclusive));
            openLogged(table);
        },
        QStringLiteral("Kan ikke åpne tabellen i ") + TableModeName(mode) +
            QStringLiteral(" modus"),
        table);
}

namespace {

// Reopens a shared table as exclusive, creates the index and goes back to shared. The index is
// made from `fields`; `name` appears only in the failure text. True requires that both the index
// and the return to shared succeeded.
bool createIndex(Table& table, const QString& name, const QString& fields) {
    if (!table.active())
        return false;
    const bool wasExclusive = table.exclusive();
    const QString failure = QStringLiteral("Kan ikke lage index: ") + name +
                            QStringLiteral(" (felt:") + fields + QLatin1Char(')');
    const bool ok = guarded(
        [&] {
            if (!wasExclusive) {
                table.close();
                table.setExclusive(true);
                table.open();
            }
            table.createIndex(fields);
        },
        failure, table);
    // Back to shared whatever happened, so a failed index never keeps others out.
    if (!wasExclusive) {
        const bool reopened = guarded(
            [&] {
                table.close();
                table.setExclusive(false);
                table.open();
            },
            failure, table);
        return ok && reopened;
    }
    return ok;
}

} // namespace

void CreateIndex(Table& table, const QString& name, const QString& fields) {
    createIndex(table, name, fields);
}

// Selects an index and, if that fails, creates it and tries once more. The name doubles as the
// field list, so a missing index "DATO" is built on the field DATO. A rule's Abort ends the
// attempt without creating anything.
void SetIndex(Table& table, const QString& indexName) {
    if (!table.active())
        return;
    try {
        table.setIndex(indexName);
        return;
    } catch (const storage::Abort&) {
        return;
    } catch (const storage::Error&) {
    }
    // The failure has been shown once; selecting it again would only say it twice.
    if (!createIndex(table, indexName, indexName))
        return;
    guarded([&] { table.setIndex(indexName); },
            QStringLiteral("Kan ikke lage index: ") + indexName + QStringLiteral(" (felt:") +
                indexName + QLatin1Char(')'),
            table);
}

// The two inner calls report their own failures. A table that was closed is open afterwards if the
// opening succeeds.
void ReopenTable(Table& table) {
    guarded(
        [&] {
            CloseTable(table);
            OpenTable(table);
        },
        QStringLiteral("Feil under oppdatering av tabellen"), table);
}

// True lets the deletion go on. The question is put only when the rule-side reading of
// Bekreft_Slett asks for it; DeleteCurrent reads the same setting through a different function.
bool ConfirmDelete() {
    if (!settings::ConfirmDeleteInRules(settings::ReadString(QStringLiteral("Bekreft_Slett"))))
        return true;
    return tableOpsUi().confirmDelete(QStringLiteral("slette denne posten ?"));
}

bool ReserveNumber() {
    return settings::ReserveNewRecordNumber(settings::ReadString(QStringLiteral("LagreNyPost")));
}

void DeleteCurrent(Table& table) {
    if (settings::ConfirmDeleteCurrent(settings::ReadString(QStringLiteral("Bekreft_Slett"))) &&
        !tableOpsUi().confirmDelete(QStringLiteral("slette denne posten ?")))
        return;
    // A delete rule can still refuse here; its Abort ends the operation without a message.
    guarded([&] { table.remove(); }, QStringLiteral("Feil under sletting av post i tabellen"),
            table);
}

// Asks every time, whatever the settings say. The table is opened again even when the emptying
// failed, so the user is not left with a closed table.
void EmptyTable(Table& table) {
    if (!tableOpsUi().confirmEmptyTable())
        return;
    CloseTable(table);
    guarded([&] { table.emptyTable(); }, QStringLiteral("Feil under tømming av tabellen"), table);
    OpenTable(table);
}

void LockTable(Table& table) {
    CloseTable(table);
    tableOpsUi().information(QStringLiteral("Tabellen er stengt til du trykker Ok"));
    OpenTable(table);
}

// An answer of yes, the default, posts the changes, and no drops them. The outcome is not
// returned; a caller that needs it must look at the table's state.
void SaveChangesPrompt(Table& table) {
    if (!editing(table))
        return;
    if (AskYesNo(QStringLiteral("Data er endret, vil du lagre endringer"), true))
        PostRecord(table);
    else
        CancelEdits(table);
}

bool AskYesNo(const QString& question, bool defaultYes) {
    return tableOpsUi().askYesNo(question, defaultYes);
}

void ShowProgress(const QString& title) {
    ui().progressShow(title, QString(), 100);
}
void ProgressText(const QString& text) {
    ui().progressText(text);
}
void ProgressPosition(int pos) {
    ui().progressPosition(pos);
}
// Only reports the wish to cancel. The loop doing the work has to ask regularly, stop itself and
// call HideProgress.
bool ProgressCancelRequested() {
    return ui().progressCancelRequested();
}

namespace {
// Passes the storage layer's waits on to the user interface, including the user's request to
// cancel.
class DatabaseWaitWindow : public storage::WaitObserver {
public:
    void waitStarted(const QString& text) override {
        ui().waitShow(QStringLiteral("Venter på databasen"), text);
    }
    bool waitCancelled() override { return ui().waitCancelRequested(); }
    void waitEnded() override { ui().waitHide(); }
};
// The storage layer is given a plain pointer to this object, so it must outlive the installation;
// at namespace scope it does.
DatabaseWaitWindow g_waitWindow;
} // namespace

void InstallDatabaseWaitWindow() {
    storage::setWaitObserver(&g_waitWindow);
}

// Removes only its own observer, so one that somebody else has installed since is left in place.
void RemoveDatabaseWaitWindow() {
    if (storage::waitObserver() == &g_waitWindow)
        storage::setWaitObserver(nullptr);
}
void HideProgress() {
    ui().progressHide();
}

namespace {

struct KeyExtension {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    TableKeyHandler handler;
};

// Keys and hooks draw their ids from one counter, so an id is found in one map at most. The maps
// are ordered by id, which makes the oldest registration come first.
struct KeyExtensions {
    int nextId = 1;
    std::map<int, KeyExtension> keys;
    std::map<int, TableKeyHook> hooks;
};

KeyExtensions& extensions() {
    static KeyExtensions e;
    return e;
}

// Handles plain keys only; a key with a modifier is left to others. True means that the key was
// used, even if the operation behind it failed.
bool standardKey(Table& table, int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key) {
    case kBreakKey:
        CancelEdits(table);
        return true;
    case Qt::Key_F2:
        EditRecord(table);
        return true;
    case Qt::Key_F3:
        PostRecord(table);
        return true;
    case Qt::Key_F4:
        InsertRecord(table);
        return true;
    case Qt::Key_F11:
        OpenTableMode(table, int(TableMode::Toggle));
        return true;
    default:
        return false;
    }
}

} // namespace

// The first extension that matches key and modifiers takes the key, and the standard action is
// skipped even if its handler returns false. An extension on F3 thus replaces PostRecord. The
// hooks run afterwards for each key, handled or not, and do not affect the result.
bool HandleTableKey(Table& table, int key, Qt::KeyboardModifiers modifiers) {
    bool handled = false;
    bool matched = false;
    // Copies: a handler may add or remove extensions while it runs.
    const auto keys = extensions().keys;
    for (const auto& [id, ext] : keys) {
        if (ext.key == key && ext.modifiers == modifiers) {
            handled = ext.handler(table);
            matched = true;
            break;
        }
    }
    if (!matched)
        handled = standardKey(table, key, modifiers);
    const auto hooks = extensions().hooks;
    for (const auto& [id, hook] : hooks)
        hook(table, key, modifiers);
    return handled;
}

// The id is what RemoveTableKeyExtension needs later. A second extension for the same key and
// modifiers has no effect until the older one is removed.
int AddTableKey(int key, Qt::KeyboardModifiers modifiers, TableKeyHandler handler) {
    KeyExtensions& e = extensions();
    const int id = e.nextId++;
    e.keys[id] = KeyExtension{key, modifiers, std::move(handler)};
    return id;
}

int AddTableKeyHook(TableKeyHook hook) {
    KeyExtensions& e = extensions();
    const int id = e.nextId++;
    e.hooks[id] = std::move(hook);
    return id;
}

// Trying both maps is enough because ids are not shared between them, and an unknown id changes
// nothing.
void RemoveTableKeyExtension(int id) {
    extensions().keys.erase(id);
    extensions().hooks.erase(id);
}

namespace {

// Unlike guarded, this keeps the error's own code. An empty message gives way to the error's text,
// and the table name stands in when the error has no detail. Exceptions other than Abort and Error
// pass through to the caller.
bool guardedCall(const QString& tableName, const QString& message,
                 const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const storage::Abort&) {
        return false;
    } catch (const storage::Error& e) {
        ShowError(e.code(), message.isEmpty() ? e.message() : message,
                  e.detail().isEmpty() ? tableName : e.detail());
        return false;
    }
}

} // namespace

bool GuardedCall(const std::function<void()>& call) {
    return guardedCall(QString(), QString(), call);
}

bool GuardedCall(Table& table, const std::function<void()>& call) {
    return guardedCall(table.tableName(), QString(), call);
}

bool GuardedCall(Table& table, const QString& message, const std::function<void()>& call) {
    return guardedCall(table.tableName(), message, call);
}

} // namespace orvika::core::database
