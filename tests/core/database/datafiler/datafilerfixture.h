#pragma once
// A fresh profile with logging on, a scripted Ui that also keeps every progress position,
// the program's exit caught, and a data module made on demand.

#include "database/datafiler/tdatafiler.h"
#include "support/printto.h"
#include "support/scriptedui.h"
#include "support/tempprofile.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace orvika::test {

class RecordingUi : public ScriptedUi {
public:
    QList<int> positions;
    QStringList titles;
    void progressShow(const QString& title, const QString& text, int max) override {
        titles << title;
        ScriptedUi::progressShow(title, text, max);
    }
    void progressPosition(int pos) override {
        positions << pos;
        ScriptedUi::progressPosition(pos);
    }
};

class DataFilerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the main settings ([STANDARD] lines, logging added) and starts the environment.
    void start(const QStringList& settingsLines = {}, const QStringList& args = {});
    // Creates the data module and runs its creation with the command line of the start.
    core::database::TDataFiler&
    create(std::unique_ptr<core::database::LysbakkEngine> engine = nullptr);

    QStringList log() const { return m_profile.logLines(); }
    QStringList logWith(const QString& prefix) const;
    // The progress window's text lines (without the "title|text" of each new window).
    QStringList progressLines() const;
    QString user() const;

    TempProfile m_profile{{}, false};
    RecordingUi m_ui;
    QStringList m_args;
    QList<int> m_exitCodes;
    std::unique_ptr<core::database::TDataFiler> m_df;
};

// Every "_Åpnes" of the ten groups switched on.
QStringList AllGroupsOpen();

// The rows `t`'s table holds in the database, whatever `t` shows, read by a table object of
// its own on the same connection.
int StoredRows(core::storage::Table& t);

} // namespace orvika::test
