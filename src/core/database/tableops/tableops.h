#pragma once
// The guarded table operations every part of the program goes through: open and close with
// a log line, filter, edit, post, insert, first, delete with confirmation, empty, index on
// demand, and the standard keys of the table views. Each one catches what the table layer
// throws, reports it in the common error window and returns false; a record rule's silent
// cancel (storage::Abort) returns false without a word.

#include "errorcodes.h"
#include "tableopsui.h"

#include <QString>
#include <Qt>
#include <functional>

namespace orvika::core::storage {
class Table;
}

namespace orvika::core::database {

using storage::Table;

// The error window (caption "FEIL") with its menu. Logs two lines; shows and logs nothing
// while all tables are being opened.
void ShowError(int code, const QString& message, const QString& detail);

// The one boundary of a user action's table calls (controls, actions, windows): a record
// rule's silent cancel ends the call quietly; a storage error shows the error window and
// ends it. The window shows the message given, else the error's own, with the error's
// detail, else the table's name. True when the call ran through.
bool GuardedCall(const std::function<void()>& call);
bool GuardedCall(Table& table, const std::function<void()>& call);
bool GuardedCall(Table& table, const QString& message, const std::function<void()>& call);
// "Vis loggfil" of the error window's menu.
void ShowLogFile();

// Set by the data module while it opens all tables: a table that fails to open is then only
// logged, and the error window stays hidden.
bool OpeningAllFiles();
void SetOpeningAllFiles(bool on);

// "Avbryt program" ends the process at once; tests put their own hand here.
using ExitHandler = std::function<void(int code)>;
void SetExitHandler(ExitHandler handler); // empty restores std::exit

bool OpenTable(Table& table);
void CloseTable(Table& table);
bool SetFilter(Table& table, const QString& filter);
void CancelEdits(Table& table);
bool EditRecord(Table& table);
bool PostRecord(Table& table);
bool InsertRecord(Table& table);
bool FirstRecord(Table& table);

enum class TableMode { ReadOnly = 0, ReadWrite = 1, Exclusive = 2, Toggle = 3 };
QString TableModeName(int mode); // "skrivebeskyttet", "les/skriv", "eksklusiv"; else empty
bool OpenTableMode(Table& table, int mode);

void SetIndex(Table& table, const QString& indexName);
// An index is named after its field (the table layer has no index options).
void CreateIndex(Table& table, const QString& name, const QString& fields);
void ReopenTable(Table& table);

bool ConfirmDelete();
bool ReserveNumber();
void DeleteCurrent(Table& table);
void EmptyTable(Table& table);
void LockTable(Table& table);
void SaveChangesPrompt(Table& table);

bool AskYesNo(const QString& question, bool defaultYes);

// The shared progress window. Callers set the bar (0-100) themselves; Esc in the window asks
// the running operation to stop, which a long loop learns from ProgressCancelRequested().
void ShowProgress(const QString& title);
void ProgressText(const QString& text);
void ProgressPosition(int pos);
bool ProgressCancelRequested();
void HideProgress();

// While installed (the data module does so for its lifetime), a write that waits for a
// database another process holds shows the wait window with "Avbryt" after half a second.
void InstallDatabaseWaitWindow();
void RemoveDatabaseWaitWindow();

// The Pause/Break key pressed on its own: what was key code 3 where the views came from.
inline constexpr int kBreakKey = Qt::Key_Pause;

// The keys of every table view. True when the key was handled.
bool HandleTableKey(Table& table, int key, Qt::KeyboardModifiers modifiers);

// Other subsystems add keys (the data module's Ctrl+F11, the table output keys) and hooks that
// run after every key, handled or not (the data module re-arms its idle timer there). A
// key handler returns whether the key counts as handled. An added key is tried before the
// standard ones; the id removes it again.
using TableKeyHandler = std::function<bool(Table&)>;
using TableKeyHook = std::function<void(Table&, int key, Qt::KeyboardModifiers)>;
int AddTableKey(int key, Qt::KeyboardModifiers modifiers, TableKeyHandler handler);
int AddTableKeyHook(TableKeyHook hook);
void RemoveTableKeyExtension(int id);

} // namespace orvika::core::database
