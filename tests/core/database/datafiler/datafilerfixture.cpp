/*
 * Starts a profile, builds the data module on it and filters what it logged or showed. A test
 * calls start before create, because create hands the module the arguments that start stored. The
 * exit, login window and opening hooks live outside the fixture object, so TearDown resets them
 * for the next test.
 */
#include "datafilerfixture.h"

#include "database/login/login.h"
#include "database/tableops/tableops.h"
#include "environment/environment.h"
#include "storage/table.h"

namespace orvika::test {

namespace db = orvika::core::database;

void DataFilerTest::SetUp() {
    db::SetProgramExit([this](int code) { m_exitCodes << code; });
}

void DataFilerTest::TearDown() {
    // The module goes before the hooks are cleared, so its destruction still runs under them. The
    // exit hook holds this fixture's address and must not outlive it.
    m_df.reset();
    db::SetProgramExit({});
    db::SetLoginWindow({});
    db::SetOpeningAllFiles(false);
}

void DataFilerTest::start(const QStringList& settingsLines, const QStringList& args) {
    // The section line comes first, so the lines a test adds fall under [STANDARD].
    QStringList lines{QStringLiteral("[STANDARD]"), QStringLiteral("LogToFile=1")};
    lines << settingsLines;
    m_profile.writeMainSettings(lines.join(QStringLiteral("\n")) + QStringLiteral("\n"));
    m_args = args;
    m_profile.start(args);
}

db::TDataFiler& DataFilerTest::create(std::unique_ptr<db::LysbakkEngine> engine) {
    m_df = std::make_unique<db::TDataFiler>(std::move(engine));
    m_df->DataFilerCreate(m_args);
    return *m_df;
}

QStringList DataFilerTest::logWith(const QString& prefix) const {
    QStringList out;
    for (const QString& l : log())
        if (l.startsWith(prefix))
            out << l;
    return out;
}

QStringList DataFilerTest::progressLines() const {
    QStringList out;
    for (const QString& t : m_ui.progressTexts)
        if (!t.contains(QLatin1Char('|')))
            out << t;
    return out;
}

QString DataFilerTest::user() const {
    return core::environment::CurrentUserName();
}

QStringList AllGroupsOpen() {
    QStringList lines;
    for (const char* g : {"Personal", "Utstyr", "Timer", "Dokument", "Varer", "Firma", "Regnskap",
                          "Reise", "Prosjekt", "Salg"})
        lines << QStringLiteral("Database_%1_Åpnes=1").arg(QString::fromLatin1(g));
    return lines;
}

int StoredRows(core::storage::Table& t) {
    core::storage::Table own(t.database(), t.definition());
    own.setDatabaseName(t.databaseName());
    own.open();
    const int n = own.recordCount();
    own.close();
    return n;
}

} // namespace orvika::test
