#pragma once
// The data module: one object owning every table of the catalogue (each with its data
// source), the connection they live on, the working date and the work-time values. Created
// once at start-up, where it logs in, connects, makes sure the database "Vindral" exists and
// opens the tables group by group as the settings say; destroyed at exit, closing them.

#include "database/catalogue/catalogue.h"
#include "database/datamodule/datamodule.h"
#include "database/login/aliaschoice.h"
#include "database/tableops/tableops.h"
#include "lysbakkengine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace orvika::core::database {

// How the program ends at once with an exit code: the connection failures here and the
// error window's "Avbryt program". One handler serves both; empty restores std::exit.
void SetProgramExit(ExitHandler handler);
void ExitProgram(int code);

class TDataFiler : public QObject, public DataModule, public DataModuleLink {
    Q_OBJECT
public:
    // `engine`: the comms engine to use; the default one when null.
    explicit TDataFiler(std::unique_ptr<LysbakkEngine> engine = nullptr, QObject* parent = nullptr);
    ~TDataFiler() override;

    // Login, connection, alias check, OpenAllFiles, work-time values. `arguments` is the
    // command line without the program. A failed connection ends the program (ExitProgram).
    void DataFilerCreate(const QStringList& arguments);

    void OpenAllFiles();
    void CloseAllFiles();
    void SjekkAutoTimer();
    void FileTimerTimer();

    // The user is at work in one of the program's windows (a mouse press, the wheel, a key):
    // the idle time starts again. Only the time is noted; the timer looks at it when it runs
    // out, so a busy user costs nothing but a clock read per event.
    void NoteActivity();
    // Monotonic milliseconds for the idle time; tests put their own clock here.
    void setClock(std::function<qint64()> clock);

    // Connected and the tables made.
    bool connected() const { return m_db != nullptr; }
    LysbakkEngine& engine() { return *m_engine; }
    QTimer& fileTimer() { return m_fileTimer; }
    const std::vector<std::unique_ptr<storage::Table>>& tables() const { return m_tables; }

    // DataModule
    storage::Table* table(const QString& componentName) override;
    storage::Database& database() override;
    QDate workingDate() const override { return m_workingDate; }
    const WorkTimeValues& workTime() const override { return m_workTime; }

    // DataModuleLink (the database dialog)
    QStringList aliasNames() override;
    void closeAllFiles() override { CloseAllFiles(); }
    void openAllFiles() override { OpenAllFiles(); }

protected:
    // Sees every event of the application for the user's activity (NoteActivity).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 now() const;
    bool connect(const QStringList& arguments, bool loginWindowUsed);
    void makeTables();
    void checkAlias();
    void readWorkTime();
    storage::Table& t(const QString& component);
    void openStep(const OpenStep& step, QStringList& groupsGiven);

    std::unique_ptr<LysbakkEngine> m_engine;
    std::unique_ptr<storage::Database> m_db;
    std::vector<std::unique_ptr<storage::Table>> m_tables;
    QTimer m_fileTimer;
    int m_idleInterval = 0; // ms the tables may stay idle; 0 while the timer is off
    qint64 m_lastActivity = 0;
    QElapsedTimer m_monotonic;
    std::function<qint64()> m_clock;
    QDate m_workingDate;
    WorkTimeValues m_workTime;
    std::vector<int> m_keyExtensions;
};

// The data module of this run; nullptr before it is created and after it is destroyed.
TDataFiler* DataFiler();

} // namespace orvika::core::database
